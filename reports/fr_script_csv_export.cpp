/*
 * Saves the lines a report's script assembled as a CSV file through the common export filter
 * interface. write joins them, converts the text to Windows-1251 and commits it through QSaveFile;
 * RegisterScriptCSVExport adds the filter to the list.
 */
#include "reports/fr_script_csv_export.h"

#include "core/code_page.h"
#include "platform/report/prepared_report.h"

#include <QSaveFile>

#include <memory>
#include <string>

namespace reports {

QString TfrScriptCSVExport::name() const
{
    return QStringLiteral("scriptcsv");
}

QString TfrScriptCSVExport::description() const
{
    return QStringLiteral("Ручной экспорт в Excel  (*.csv)");
}

QString TfrScriptCSVExport::extension() const
{
    return QStringLiteral("csv");
}

bool TfrScriptCSVExport::write(const report::PreparedReport &report, const QString &fileName, QString &error) const
{
    // The spreadsheet program reads a CSV file in the system's code page.
    const QByteArray text = report.scriptLines().join(QStringLiteral("\r\n")).toUtf8();
    // The string_view only borrows from text, which therefore has to outlive this call.
    const std::string bytes = core::utf8ToWin1251(std::string_view(text.constData(), size_t(text.size())));
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("Не удалось создать файл %1: %2").arg(fileName, file.errorString());
        return false;
    }
    // A short write skips commit, and QSaveFile then drops its temporary file; errorString is read
    // while file still exists.
    if (file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()) || !file.commit()) {
        error = QStringLiteral("Не удалось записать файл %1: %2").arg(fileName, file.errorString());
        return false;
    }
    return true;
}

void RegisterScriptCSVExport()
{
    report::ExportFilters::add(std::make_shared<TfrScriptCSVExport>());
}

} // namespace reports
