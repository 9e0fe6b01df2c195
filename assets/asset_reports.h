#pragma once

#include <QObject>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class QDialog;

namespace report {
class Module;
class Report;
struct PreparedObject;
} // namespace report

namespace assets {

class TSQLListSimple;

// A report module of the asset client: the reports of one compiled-in file
// with its detail lists, made for one run and freed after it (the register's
// prints excepted). Its hover and click handlers come first on its reports;
// objects it does not know go on to the handlers the reports had.
class TAssetReportModule : public QObject
{
    Q_OBJECT

public:
    explicit TAssetReportModule(const QString &file, QObject *parent = nullptr);
    ~TAssetReportModule() override;

    // Modules alive now: a run frees its module also when it fails.
    [[nodiscard]] static int LiveCount();

    [[nodiscard]] report::Module &Module() const { return *m_module; }
    // throws rtl::Error "Нет отчета NAME"
    [[nodiscard]] report::Report &Report(const QString &name) const;
    // A detail list owned by the module.
    TSQLListSimple &AddList(const QString &name);
    [[nodiscard]] TSQLListSimple *List(const QString &name) const;

    using Hover = std::function<bool(const QString &object)>;
    using Click = std::function<bool(report::Report &report, const report::PreparedObject &object)>;
    // Installs the module's drill-down on the report in front of what it had.
    void SetDrillDown(report::Report &report, Hover hover, Click click);

    // The dialog's variables as the user last answered them, for next time.
    // names[i] = values[i], dates as texts, bound as DATE parameters.
    bool Preview(const QString &reportName, const QString &dialogName, QStringList names, QVariantList values,
                 const QStringList &answerNames);

private:
    std::unique_ptr<report::Module> m_module;
};

// The value of line index of a clicked parameter memo: what stands after
// "Name=", else the whole line; empty past the end.
[[nodiscard]] QString MemoLine(const report::PreparedObject &object, int index);

// The dialogs of the asset reports are shown through this in tests (the
// report engine's dialog runner); empty: the windows' own exec.
void SetAssetReportDialogRunner(std::function<int(QDialog &)> runner);

// The first day of the month and "март 2005" for RunSvod.
[[nodiscard]] QString SvodMonthText(const QDate &month);

// Registers the run functions of the asset reports under their entry names
// ("RunAmGrKind" ... "RunSvod", the register's "RunAmCalc", "PrintAvail" ...,
// "ShowAverCostFR") and creates the register's printing module;
// UnregisterAssetReports takes them back.
void RegisterAssetReports();
void UnregisterAssetReports();
// The entry names RegisterAssetReports registers.
[[nodiscard]] QStringList AssetReportEntries();

} // namespace assets
