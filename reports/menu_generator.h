#pragma once

#include "desk/report_menus.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QTimer;
class QWidget;

namespace controls {
class XmlNode;
}
namespace report {
class Component;
class Module;
} // namespace report

namespace reports {

class ReportCache;

// The report catalogue of both clients: brings each catalogue row's report
// file into the local cache (fetching a body only when the file is missing or
// its checksum differs), builds the windows' report menus and panels from the
// modules, keeps the modules it read for menus, and runs a report when an
// item is clicked. It is also the "Инициализация" window shown while a build
// takes longer than a second, and the sender of the report worker's run
// (its "Tag" and "Hint" properties name the report).
class TMenuGenerator : public QObject, public shell::ReportCatalogue
{
    Q_OBJECT
public:
    using ClickHandler = std::function<void(QAction *)>;

    // The cache folder is made (or refused) on first use; empty: the default.
    explicit TMenuGenerator(const QString &cacheFolder = QString(), QObject *parent = nullptr);
    ~TMenuGenerator() override;

    // Catalogue and cache.
    struct Row
    {
        int key = 0;
        QString rootMenu;
        QString fileName;
        qint32 crc = -1;
    };
    // The group's rows of the report type, in menu order.
    [[nodiscard]] std::vector<Row> groupRows(const QString &group, int reportType) const;
    // True when a file of the group's rows of that type is missing or stale.
    [[nodiscard]] bool GroupNeedsReload(const QString &group, int reportType);
    // Brings the report's file up to date and reads it into the module.
    // throws rtl::Error (a bad file name, a body whose checksum is not its
    // row's, the report gone), report::Error (a body the engine refuses),
    // data::Error
    void LoadReportModule(report::Module &module, int cdReport);
    // Read, stripped for menu use and listed (replacing an earlier entry).
    report::Module &RegisterReportModule(int cdReport);
    // The listed module, else a registered one.
    report::Module &GetReportModule(int cdReport);
    void FreeReportModule(int cdReport);
    [[nodiscard]] int loadedModuleCount() const { return int(m_loaded.size()); }
    [[nodiscard]] const report::Module *loadedModule(int cdReport) const;
    // Bodies written into the cache since start (a hit writes none).
    [[nodiscard]] int bodiesFetched() const { return m_fetched; }
    [[nodiscard]] ReportCache &cache();

    // Menus.
    struct Scan
    {
        bool hasDialogReport = false;
        bool hasPrintReport = false;
        int crossIndex = -1;
        bool hasSqlList = false;
    };
    [[nodiscard]] static Scan ScanReportModule(const report::Module &module);
    void AddModuleReportsToMenu(const report::Module &module, QWidget *menu, const ClickHandler &onClick, int tag,
                                const QString &path);
    QAction *AddReportMenuItem(QWidget *root, const QString &path, const ClickHandler &onClick, int secondIndex,
                               int firstIndex, int tag);
    static QMenu *FindOrAddSubmenu(QWidget *parent, const QString &caption);
    static void SortMenuItemsByTag(QWidget *menu);
    // Report parameter controls: one per report of the module for each
    // string holder that has lines, on the panel. A holder whose controls
    // cannot be made says so ("Ошибка в параметрах отчета") and the next
    // one is built. The handler runs instead of ReportClick when given.
    using ParamClickHandler = std::function<void(QObject *control)>;
    virtual void AddModuleParamControls(report::Module &module, QWidget *panel, const ParamClickHandler &onClick,
                                        int tag, const QString &path);
    // One control of the holder's description (throws rtl::Error for a
    // property text that does not convert, naming the line, or a "Узел"
    // that is no XML name).
    QWidget *CreateParamControl(QWidget *panel, const report::Module &module, const report::Component &holder,
                                const ParamClickHandler &onClick, int secondIndex, int firstIndex, int tag,
                                const QString &hint);
    void SetParamControlQuery(QObject *control, QObject *query) override;
    void LoadParamControlState(QObject *control, const controls::XmlNode &node) override;
    void SaveParamControlState(QObject *control, controls::XmlNode &node) override;
    void ReloadParamBindings(QWidget *widget) override;

    void BuildReportMenu(QWidget *menu, const QString &group) override;
    void BuildReportPanel(QWidget *panel, const QString &group, QMenu *menu) override;
    // The same with the menu items in any menu widget (a window's menu bar).
    void BuildReportPanelAndMenu(QWidget *panel, const QString &group, QWidget *menu);
    void RemoveReportItems(QWidget *menu) override;
    void CopyReportMenu(QMenu *source, QMenu *destination) override;
    void ReportClick(QObject *sender) override;
    // throws rtl::Error for a file the catalogue lacks or a module with no
    // printable report
    void PrintTemplate(QObject *sender, const QString &fileName) override;

    // The progress window, made on first build.
    [[nodiscard]] QWidget *progressWindow() const { return m_progress; }

private:
    template <class PerRow>
    void build(const QString &group, int reportType, PerRow perRow);
    void beginProgress(int rows);
    void endProgress();
    void connectClick(QAction *item, const ClickHandler &onClick);
    void runReport(QObject *sender, int key, const QString &code);
    void bindParamControl(QWidget *control, const ParamClickHandler &onClick);

    QString m_cacheFolder;
    std::unique_ptr<ReportCache> m_cache;
    std::vector<std::pair<int, std::unique_ptr<report::Module>>> m_loaded;
    int m_fetched = 0;
    QPointer<QWidget> m_progress;
    QLabel *m_productLabel = nullptr;
    QLabel *m_versionLabel = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QTimer *m_showTimer = nullptr;
};

// The catalogue the clients register at start-up, with the report dialog
// controls ("frRefEdit", "frContext", "DateTimeControl"), the SQL lists of
// report modules and the calls through which the windows reach the
// catalogue ("TMenuGenerator.BuildReportMenu", ".BuildReportPanel",
// ".RemoveReportItems", ".PrintTemplate", ".SetParamControlQuery",
// ".LoadParamControlState", ".SaveParamControlState").
void InstallReportCatalogue();

} // namespace reports
