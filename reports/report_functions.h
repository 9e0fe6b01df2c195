#pragma once

#include "platform/report/function_library.h"
#include "views/glb_rec.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace controls {
class TMoneyLabel;
}

// The program's own functions of every report expression (amount in words,
// list arithmetic, server date, client names, signatories, settings, the
// working context, the source window, documents, the script-export list)
// and the utility selects other windows call directly.
namespace reports {

class TfrFuncLibEx final : public report::FunctionLibrary
{
public:
    TfrFuncLibEx();
    ~TfrFuncLibEx() override;

    // The 57 names in their fixed order: the index call() receives.
    [[nodiscard]] QStringList names() const override;
    // Null for an index outside the list. Conversion and database errors
    // pass out into the engine and end the expression.
    QVariant call(int index, const report::FunctionCall &call, report::Report *report) override;

private:
    // Keeps its unit words from one SUMMAPROP to the next.
    std::unique_ptr<controls::TMoneyLabel> m_moneyLabel;
};

// The period and firm a report runs in when its window keeps its own
// (StartDateGlb, StopDateGlb, cdClientSelfGlb, ClientSelfGlb answer them);
// set by the report data module as it attaches, unset for the session's.
void SetReportRunContext(const report::Report *report, const std::optional<views::TReportContext> &context);
[[nodiscard]] const views::TReportContext *ReportRunContext(const report::Report *report);

// Registers the library with the engine once; later calls do nothing.
void RegisterReportFunctions();

// One entry of the designer's function list.
struct FunctionDescription
{
    QString name;
    QString category;
    QString text; // signature "/" explanation
};
// The 58 descriptions in the designer's order (the library's names and those
// the report data module answers itself).
[[nodiscard]] const QList<FunctionDescription> &FunctionDescriptions();

// Utility selects on DURVABASE; each text is empty when the select returns
// no row. throws data::Error
[[nodiscard]] QString ServerDateStr();
[[nodiscard]] QString ServerDateTimeStr();
[[nodiscard]] QString GetClientNameByKind(int cdClient, int Kind);
[[nodiscard]] QString GetClientParentName(int cdClient);
[[nodiscard]] QString GetFullClientName(int cdClient);
[[nodiscard]] QString GetClientGroupName(int cdClientGroup);
[[nodiscard]] QString ReportPersonName(int cdFirm, int cdReport, int cdRole);
[[nodiscard]] QString ReportPersonDolg(int cdFirm, int cdReport, int cdRole);
[[nodiscard]] QString ReportPersonNameDate(int cdFirm, const QString &ReportRole, const QString &DateText);
[[nodiscard]] QString ReportPersonDolgDate(int cdFirm, const QString &ReportRole, const QString &DateText);

// A date the data layer answers (days since 1899-12-30, or a date-time).
[[nodiscard]] QDateTime dateTimeOf(const QVariant &value);

// No SQL.
[[nodiscard]] QString CurrentUserFullName();
// throws rtl::ConvertError for a text that is no date
[[nodiscard]] QString OnlyDateText(const QString &Text);
[[nodiscard]] QString NumStrPoint(const QString &Text);
// Mode 1 the locale's short date, 2 its long date, else the picture Format.
[[nodiscard]] QString FormatDateWinAPIText(int Mode, const QString &Format, double Date);
// Commas break items, blanks vanish wherever they stand.
[[nodiscard]] QStringList SplitListText(const QString &List);
[[nodiscard]] QString DiffListsText(const QString &List1, const QString &List2);
[[nodiscard]] QString NormListText(const QString &List);

} // namespace reports
