#pragma once

#include <QChar>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace report {

class PreparedReport;

// A way to write prepared pages to a file, offered in the preview's save
// dialog (the original engine's export filters).
class ExportFilter
{
public:
    virtual ~ExportFilter();
    [[nodiscard]] virtual QString name() const = 0;        // "pdf"
    [[nodiscard]] virtual QString description() const = 0; // shown in the save dialog
    [[nodiscard]] virtual QString extension() const = 0;   // without the dot
    // False with error set when the file cannot be written.
    virtual bool write(const PreparedReport &report, const QString &fileName, QString &error) const = 0;
};

// The registry of export filters; PDF, text, CSV (";"), HTML and PNG pages
// are there from the start.
class ExportFilters
{
public:
    using AfterExport = std::function<void(const QString &fileName)>;

    static void add(std::shared_ptr<ExportFilter> filter);
    [[nodiscard]] static std::vector<std::shared_ptr<ExportFilter>> all();
    [[nodiscard]] static std::shared_ptr<ExportFilter> find(const QString &name);
    // Called with the file name after every successful export.
    static void setAfterExport(AfterExport hook);
    // Writes through the filter and calls the after-export hook on success.
    static bool exportReport(const ExportFilter &filter, const PreparedReport &report, const QString &fileName,
                             QString &error);

    // A CSV filter with its own delimiter (the registered one uses ";").
    [[nodiscard]] static std::shared_ptr<ExportFilter> csv(QChar delimiter);
};

} // namespace report
