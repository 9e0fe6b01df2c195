#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace data {
class Query;
}

// Named text blobs per user in obj$repository (window, grid and report-menu
// layouts): a write-back cache. A blob is read the first time its name is
// asked for; later reads and every change stay in memory until SaveAll.
// Both statements bind the client's own user key, so two users on one server
// never read or write each other's layouts.
namespace shell {

class TKivMementoList
{
public:
    TKivMementoList();
    ~TKivMementoList();

    // The registered connection both statements run on.
    [[nodiscard]] QString DatabaseName() const { return m_databaseName; }
    void setDatabaseName(const QString &name);
    // The logged-in user's key (cdClientUserGlb), set after every login.
    [[nodiscard]] int userKey() const { return m_userKey; }
    void setUserKey(int key) { m_userKey = key; }

    // throws data::Error (nothing is cached then)
    QString Load(const QString &name);
    void Store(const QString &name, const QString &body);
    // Writes every cached entry, in cache order; stops at the first failure.
    // throws data::Error
    void SaveAll();
    void Clear();

    [[nodiscard]] int count() const { return static_cast<int>(m_names.size()); }
    [[nodiscard]] const QStringList &names() const { return m_names; }

private:
    [[nodiscard]] int indexOf(const QString &name) const;

    QStringList m_names;
    QStringList m_bodies;
    QString m_databaseName;
    int m_userKey = 0;
    std::unique_ptr<data::Query> m_read;
    std::unique_ptr<data::Query> m_write;
};

// The single store of the program, made on first use.
[[nodiscard]] TKivMementoList &KivMementoList();

} // namespace shell
