#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace data {
class Connection;
} // namespace data

namespace shell {

// What the firm deletion window checks before it switches the database's
// delete and update triggers off or deletes: who else is attached, and which
// of its triggers exist and which are inactive.
class DeleteClientChecks
{
public:
    explicit DeleteClientChecks(data::Connection &connection);

    // The triggers the window switches, in the order it switches them.
    [[nodiscard]] static const QStringList &triggers();

    struct TriggerStates
    {
        QStringList present;  // listed and in the database, in the list's order
        QStringList inactive; // of those, the ones switched off
        QStringList missing;  // listed but not in the database
    };
    // throws data::Error
    [[nodiscard]] TriggerStates readTriggers() const;

    // The user attachments to the database besides this one (and the
    // program's own other attachment, when given); empty when this login may
    // see only its own (a login without administrator rights), so that
    // nobody is assumed absent. throws data::Error
    [[nodiscard]] std::optional<int> otherAttachments(std::optional<qint64> sibling = std::nullopt) const;
    // The database's number of a connection's attachment. throws data::Error
    [[nodiscard]] static qint64 attachmentId(data::Connection &connection);
    // The refusal for what otherAttachments answered; empty when nobody else
    // is attached.
    [[nodiscard]] static QString attachmentsRefusal(const std::optional<int> &others);

private:
    data::Connection &m_connection;
};

} // namespace shell
