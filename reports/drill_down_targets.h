#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <functional>
#include <map>

namespace report {
class Component;
}

namespace reports {

// Name=Value pairs of one drill-down, in the order the report gave them.
using DrillDownParams = QList<QPair<QString, QVariant>>;

// The value of the first pair of that name (without regard to case); empty
// when there is none.
[[nodiscard]] QVariant drillDownValue(const DrillDownParams &params, const QString &name);

// One SQL list of a report module to show: the component with its stored
// properties, then what the report changes before it is shown.
struct SqlListRequest
{
    const report::Component *list = nullptr;
    QString caption; // empty: the list's own
    QString sql;     // empty: the list's own
    bool hasUniqueId = false;
    int uniqueId = 0;
    DrillDownParams params; // TKivSQLList::SetParam in order
    bool modal = false;     // a choice (Execute) instead of a modeless window
};

// Where the report data module's drill-downs and card-opening functions lead:
// each window's subsystem fills its entry at start-up.
//
//   SKLADCARD  material stock card: cdMain, Obozn, cdClientSelf, cdMsh, Msh,
//              FromDate, ToDate (also SHOWMCARD)
//   MAINCARD   goods card: cdMain
//   SALDOCARD  client balance: cdClientSelf, cdClient
//   VIEWDOCUM  document card: cdDocum, DocType, Mode -> the key or -1
//              (filled here through views::OpenDocument)
//   LOADECON   cost-postings load: cdDocum, cdClientSelf, DateText -> the
//              window's result (filled here through views::LoadCostPostings)
//
// and the SQL lists of report modules through setSqlListOpener.
class DrillDownTargets
{
public:
    using Opener = std::function<QVariant(const DrillDownParams &params)>;
    using SqlListOpener = std::function<QVariant(const SqlListRequest &request)>;

    [[nodiscard]] static DrillDownTargets &instance();

    // A later registration under a name replaces the earlier one.
    void Register(const QString &name, Opener opener);
    void Unregister(const QString &name);
    [[nodiscard]] bool Has(const QString &name) const;
    // Runs the entry; without one says "Расшифровка «NAME» в этой версии
    // недоступна" and answers an empty value. Throws what the entry throws.
    QVariant Open(const QString &name, const DrillDownParams &params) const;

    void setSqlListOpener(SqlListOpener opener) { m_sqlList = std::move(opener); }
    [[nodiscard]] bool hasSqlListOpener() const { return bool(m_sqlList); }
    // Empty value (and the message, named by the list) without an opener.
    QVariant OpenSqlList(const SqlListRequest &request) const;

    // The built-in entries again, the rest dropped (tests).
    void Reset();

private:
    DrillDownTargets();
    std::map<QString, Opener> m_openers; // upper-cased name
    SqlListOpener m_sqlList;
};

[[nodiscard]] QString drillDownUnavailableText(const QString &name);

} // namespace reports
