#pragma once

#include "platform/report/export_filter.h"

namespace reports {

// "Ручной экспорт в Excel  (*.csv)": instead of the pages, the lines the
// report's own script assembled (AddScriptExpLine, or a grid print) as its
// preparation left them, one a line in Windows-1251, CR LF between the lines
// and none after the last, so that the spreadsheet program reads them as the
// report meant. A report that filled no line gives an empty file.
class TfrScriptCSVExport final : public report::ExportFilter
{
public:
    [[nodiscard]] QString name() const override;
    [[nodiscard]] QString description() const override;
    [[nodiscard]] QString extension() const override;
    // The file is written beside the target and renamed over it, so that a
    // failure leaves what was there before.
    bool write(const report::PreparedReport &report, const QString &fileName, QString &error) const override;
};

// Offers it in every preview's save dialog; both programs' catalogue
// installation calls it.
void RegisterScriptCSVExport();

} // namespace reports
