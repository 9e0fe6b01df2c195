#pragma once

#include "platform/data/query.h"
#include "shell/services/reopen_search_dialog.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace shell {

// A registered default: conditions and tables for a DefaultCode.
void registerReopenDefault(const QString &code, const QString &condition, const QString &tables);

enum UpdateOption { uoInsert = 1, uoEdit = 2, uoDelete = 4 };
using UpdateOptions = int;

// A query whose SELECT is assembled from separately edited parts, that
// reopens in a short transaction of its own and returns to a record by its
// key, applies cached updates after each post and delete when asked, and
// refuses the kinds of change it is told to.
class TReopenQuery : public data::Query
{
    Q_OBJECT

public:
    explicit TReopenQuery(QObject *parent = nullptr);
    ~TReopenQuery() override;

    QStringList sqlColums, sqlTables, sqlFromTables, sqlWhere, sqlMainWhere, sqlGroupBy, sqlOrderBy, sqlTablesDefault,
        sqlWhereDefault;
    QString fltIdentCode;
    QString DefaultCode;
    QString ReopenKey;
    int MaxRecordCount = 0;
    bool AutoAppUpd = false;
    bool AutoReopen = false;
    bool ShowCountMsg = false;
    bool SaveParamValue = false;
    UpdateOptions updateOptions = uoInsert | uoEdit | uoDelete;
    std::function<void(TReopenQuery &)> OnAfterApply;

    // The SELECT the parts give, one entry per line.
    [[nodiscard]] QStringList assembleSQL() const;
    // Replaces the text when the parts give another one, carrying the
    // parameters' types (and, with SaveParamValue, their values) over.
    void RebuildSQL(bool force);
    void Reopen(const QString &keyField = QString());
    void ReopenKeepControls(const QString &keyField = QString());
    void ReopenCore(const QString &keyField, const QVariant &keyValue, bool rebuild, bool keepControls);
    void Search();
    int CountRecords();
    void ApplyCachedUpdates();
    [[nodiscard]] bool isModified() const { return m_modified; }
    [[nodiscard]] data::Connection &EnsureDatabase();

protected:
    void doBeforeInsert() override;
    void doBeforeEdit() override;
    void doBeforeDelete() override;
    void doAfterPost() override;
    void doAfterDelete() override;
    virtual void DoAfterApply();

private:
    bool m_modified = false;
    std::unique_ptr<ReopenSearchDialog> m_dialog;
};

} // namespace shell
