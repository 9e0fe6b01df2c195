/*
 * Turns rows of the report catalogue into menu items and tool panel controls, and runs the report
 * behind one when it is clicked. A build reads a group's rows, takes each module from memory or
 * through the file cache, and gives each item the row's key as its tag and a four-digit
 * hexadecimal code as its hint. ReportClick reads both back; runReport then loads a fresh module,
 * checks that the code still fits it, fills the engine's global variables and shows the result.
 * InstallReportCatalogue registers the generator, the run preparers and the named calls through
 * which windows reach it.
 */
#include "reports/menu_generator.h"

#include "controls/glyphs.h"
#include "controls/ob_speed_button.h"
#include "controls/xml_node.h"
#include "platform/data/connection.h"
#include "platform/data/param.h"
#include "platform/data/query.h"
#include "platform/report/component.h"
#include "platform/report/data_query_executor.h"
#include "platform/report/data_set_source.h"
#include "platform/report/error.h"
#include "platform/report/module.h"
#include "platform/report/report.h"
#include "platform/report/variables.h"
#include "platform/report/window_data_sets.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/errors.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "reports/dialog_controls.h"
#include "reports/exchange/ro_main_form.h"
#include "reports/fr_script_csv_export.h"
#include "reports/param_button.h"
#include "reports/param_check_box.h"
#include "reports/param_control.h"
#include "reports/param_kiv_date_edit.h"
#include "reports/param_ref_edit_spec.h"
#include "reports/param_speed_button.h"
#include "reports/preview_adv_form.h"
#include "reports/rep_dm.h"
#include "reports/report_cache.h"
#include "reports/report_crc.h"
#include "reports/report_functions.h"
#include "reports/report_run.h"
#include "shell/services/log_file.h"
#include "shell/services/store_vars.h"
#include "views/entry_points.h"
#include "views/glb_rec.h"
#include "views/kiv_sql_list_form.h"
#include "views/tool_panels.h"
#include "views/view_form.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <map>
#include <vector>

namespace reports {

namespace {

constexpr char kSelectGroup[] =
    "select CDON, ROOTMENU, FILENAME, CRC32 from Get_ReportDo (0, :ReportType, 1, :GroupName)";
// LoadReportModule opens this text up to twice: with InfoOnly 1 for the file name and checksum,
// and with InfoOnly 0 when the body itself is needed.
constexpr char kSelectReport[] =
    "select CDON, FILENAME, CRC32, FILEDATE, REPORTBODY from Get_ReportDo (:cdReport, 0, :InfoOnly, '')";
// Written as FF in the first half of a report code. Loops over components stop below 255, so an
// index they yield is never mistaken for this mark.
constexpr int kNoDialog = 0xFF;
// A print form is found by its file, with or without the extension.
constexpr char kSelectByFile[] = "select first 1 CDON from REPORTS where upper(FILENAME) = upper(:FileName) "
                                 "or upper(FILENAME) = upper(:FileNameXml) order by CDON";

// A catalogue row the client will not use: one bad row must not empty a menu.
class RefusedReport : public rtl::Error
{
public:
    using rtl::Error::Error;
};

QString hintOf(const QObject *item)
{
    return item->property(shell::kHintProperty).toString();
}

int tagOf(const QObject *item)
{
    return item->property(shell::kTagProperty).toInt();
}

// Both marks are needed: sub menus made by FindOrAddSubmenu carry a tag but no hint, so they do
// not count as generated and are descended into instead of deleted.
bool isGenerated(const QObject *item)
{
    return tagOf(item) != 0 && !hintOf(item).isEmpty();
}

// Packs the dialog's index and the index of what to run into four upper-case digits: 255 and 2
// give "FF02", 0 and 10 give "000A". runReport takes the code apart with hexByte.
QString hexCode(int first, int second)
{
    return QStringLiteral("%1%2")
        .arg(first & 0xFF, 2, 16, QLatin1Char('0'))
        .arg(second & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

// Null both for a missing component and for one of another kind, so callers need a single test
// before they look at tag or title.
report::Report *reportAt(const report::Module &module, int index)
{
    report::Component *c = module.component(index);
    return c && c->kind() == report::ComponentKind::Report ? static_cast<report::Report *>(c) : nullptr;
}

// The menu a menu item sits in, through its sub menus, up to the top.
QMenu *parentMenuOf(QAction *item)
{
    return qobject_cast<QMenu *>(item->parent());
}

// Climbs from the item through the enclosing menus until one is named ReportsMI. Null means the
// item sits elsewhere, and runReport then leaves the list of recent reports alone.
QMenu *reportsRoot(QAction *item)
{
    for (QMenu *menu = parentMenuOf(item); menu;) {
        if (menu->objectName() == QLatin1String("ReportsMI"))
            return menu;
        QAction *owner = menu->menuAction();
        QMenu *up = nullptr;
        // A sub menu's parent need not be a menu itself, so the whole chain of parents is searched
        // for the next menu up.
        for (QObject *p = menu->parent(); p && !up; p = p->parent())
            up = qobject_cast<QMenu *>(p);
        if (!up || up == menu || !owner)
            return nullptr;
        menu = up;
    }
    return nullptr;
}

// Finds the window whose context a run uses: the nearest widget above the sender that is not a
// menu gives its window. An action in a parentless pop-up has no owner, and the run then goes on
// with an empty context.
QWidget *ownerWindow(QObject *sender)
{
    for (QObject *o = sender; o; o = o->parent()) {
        if (auto *w = qobject_cast<QWidget *>(o)) {
            if (auto *menu = qobject_cast<QMenu *>(w)) {
                // A pop-up is a window of its own: its owner is the widget it was made for.
                if (menu->parentWidget())
                    continue;
                return nullptr;
            }
            return w->window();
        }
    }
    return nullptr;
}

// The string holder of the parameter control that started the run in
// progress (GETPARAM reads it), empty for menu items.
QString &runParamSource()
{
    static QString name;
    return name;
}

// Reads two hexadecimal digits starting at the given position: for "FF02", position 0 gives 255
// and position 2 gives 2. Text that is not a hexadecimal number raises ConvertError quoting the
// whole code.
int hexByte(const QString &code, int from)
{
    bool ok = false;
    const int value = code.mid(from, 2).toInt(&ok, 16);
    if (!ok)
        throw rtl::ConvertError(QStringLiteral("'%1' - недопустимый код отчёта").arg(code));
    return value;
}

// What a module offers, menu item or panel control alike: each dialog
// report paired with the printed reports after it (up to the first untitled
// one), the cross-table builder run in place of any printed report; without
// both kinds, each report on its own.
struct ModuleEntry
{
    int first = kNoDialog;
    int run = 0;
    QString dialogTitle;
    QString title;
};

std::vector<ModuleEntry> moduleEntries(const report::Module &module)
{
    const TMenuGenerator::Scan scan = TMenuGenerator::ScanReportModule(module);
    // Codes hold two hexadecimal digits an index; 255 marks "no dialog".
    const int count = std::min(module.count(), kNoDialog);
    std::vector<ModuleEntry> entries;
    if (scan.hasDialogReport && scan.hasPrintReport) {
        // The search for printed reports begins at index 0 for each dialog and ends with the first
        // untitled one, which still gets its entry. With a dialog at 0, titled reports at 1 and 3
        // and an untitled one at 2, the entries are 0/1 and 0/2; 3 is not reached.
        for (int d = 0; d < count; ++d) {
            const report::Report *dialog = reportAt(module, d);
            if (!dialog || dialog->tag() != 1)
                continue;
            for (int p = 0; p < count; ++p) {
                const report::Report *printed = reportAt(module, p);
                if (!printed || printed->tag() != 2)
                    continue;
                // With a cross-table builder in the module the printed report lends only its
                // title: dialog 0, printed reports 1 and 2 and a builder at 4 give two entries 0/4
                // under different titles.
                entries.push_back({d, scan.crossIndex >= 0 ? scan.crossIndex : p, dialog->title(), printed->title()});
                if (printed->title().isEmpty())
                    break;
            }
        }
        return entries;
    }
    // Reached when dialogs or printed reports are missing altogether. Reports whose tag is neither
    // 1 nor 2 are left out here as well.
    for (int i = 0; i < count; ++i) {
        const report::Report *r = reportAt(module, i);
        if (r && (r->tag() == 1 || r->tag() == 2))
            entries.push_back({kNoDialog, i, QString(), r->title()});
    }
    return entries;
}

} // namespace

TMenuGenerator::TMenuGenerator(const QString &cacheFolder, QObject *parent)
    : QObject(parent)
    , m_cacheFolder(cacheFolder)
{
    setObjectName(QStringLiteral("MenuGenerator"));
}

TMenuGenerator::~TMenuGenerator()
{
    // The progress window is created without a parent, so it has to be deleted here; its labels,
    // bar and timer are its children and go with it.
    delete m_progress.data();
}

// Created on first use, so a generator that never touches a report file never sets up a cache. An
// empty folder name selects the default one.
ReportCache &TMenuGenerator::cache()
{
    if (!m_cache)
        m_cache = std::make_unique<ReportCache>(m_cacheFolder.isEmpty() ? ReportCache::defaultFolder() : m_cacheFolder);
    return *m_cache;
}

std::vector<TMenuGenerator::Row> TMenuGenerator::groupRows(const QString &group, int reportType) const
{
    data::Query q;
    q.setDatabaseName(shell::kMainDatabase);
    q.setSQL(QString::fromLatin1(kSelectGroup));
    q.ParamByName(QStringLiteral("ReportType")).setAsInteger(reportType);
    q.ParamByName(QStringLiteral("GroupName")).setAsString(group);
    q.Open();
    // The rows are copied out and the query closed before the caller loads modules, so no cursor
    // stays open while the builds fetch bodies and process events.
    std::vector<Row> rows;
    for (q.First(); !q.Eof(); q.Next())
        rows.push_back({q.FieldByName(QStringLiteral("CDON"))->AsInteger(),
                        q.FieldByName(QStringLiteral("ROOTMENU"))->AsString(),
                        q.FieldByName(QStringLiteral("FILENAME"))->AsString(),
                        q.FieldByName(QStringLiteral("CRC32"))->AsInteger()});
    q.Close();
    return rows;
}

// Compares the catalogue's checksum of each row with the cached file and stops at the first that
// differs. One stale row is enough for build to register the whole group again; a group without
// rows needs no reload.
bool TMenuGenerator::GroupNeedsReload(const QString &group, int reportType)
{
    for (const Row &row : groupRows(group, reportType)) {
        // A row whose name is refused is skipped by the build, not reloaded for ever.
        if (!ReportCache::isPlainFileName(row.fileName))
            continue;
        if (!cache().isCurrent(row.fileName, row.crc))
            return true;
    }
    return false;
}

// Fills the module from the cached file, fetching the body from the database only when the cached
// copy does not match the catalogue's checksum. The module is cleared first, so after an exception
// its former content is gone. RefusedReport marks a row that cannot be used: build skips it, while
// a run started by a click lets it through to its caller.
void TMenuGenerator::LoadReportModule(report::Module &module, int cdReport)
{
    module.clear();
    data::Query q;
    q.setDatabaseName(shell::kMainDatabase);
    q.setSQL(QString::fromLatin1(kSelectReport));
    q.ParamByName(QStringLiteral("cdReport")).setAsInteger(cdReport);
    q.ParamByName(QStringLiteral("InfoOnly")).setAsInteger(1);
    q.Open();
    q.First();
    if (q.Eof())
        throw RefusedReport(QStringLiteral("Отчёт %1 не найден в каталоге отчётов").arg(cdReport));
    const QString fileName = q.FieldByName(QStringLiteral("FILENAME"))->AsString();
    // The name comes from the database and becomes part of a path in the cache folder, so it is
    // checked before the cache is asked or written.
    if (!ReportCache::isPlainFileName(fileName)) {
        shell::WriteLog(QStringLiteral("Отчёт %1: недопустимое имя файла «%2»").arg(cdReport).arg(fileName));
        throw RefusedReport(QStringLiteral("Недопустимое имя файла отчёта «%1»").arg(fileName));
    }
    const qint32 crc = q.FieldByName(QStringLiteral("CRC32"))->AsInteger();
    ReportCache &files = cache();
    if (!files.isCurrent(fileName, crc)) {
        // The same query is opened again with only InfoOnly changed; cdReport keeps its value.
        q.Close();
        q.ParamByName(QStringLiteral("InfoOnly")).setAsInteger(0);
        q.Open();
        q.First();
        if (q.Eof())
            throw RefusedReport(QStringLiteral("Отчёт %1 не найден в каталоге отчётов").arg(cdReport));
        const QByteArray body = q.FieldByName(QStringLiteral("REPORTBODY"))->AsBytes();
        // The checksum is read again together with the body, because the row may have changed
        // between the two reads; the body is measured against its own row, not against the earlier
        // value.
        const qint32 rowCrc = q.FieldByName(QStringLiteral("CRC32"))->AsInteger();
        // Written anyway, such a body would be fetched again on every build.
        if (reportCrc32(body) != rowCrc) {
            shell::WriteLog(QStringLiteral("Отчёт %1: контрольная сумма тела не совпадает с каталогом").arg(cdReport));
            throw RefusedReport(QStringLiteral("Отчёт %1 повреждён: контрольная сумма не совпадает").arg(cdReport));
        }
        // A missing file date, or one equal to 0.0, reaches the cache as an invalid QDateTime.
        const double date = q.FieldByName(QStringLiteral("FILEDATE"))->IsNull()
                                ? 0.0
                                : q.FieldByName(QStringLiteral("FILEDATE"))->AsDateTime();
        files.store(fileName, body, date != 0.0 ? rtl::fromDateTime(date) : QDateTime());
        ++m_fetched;
    }
    q.Close();
    // Whether fetched just now or found current, the module is read from the cached file, so both
    // cases take the same path.
    module.loadFile(files.pathOf(fileName));
}

// Loads the report anew and keeps it for menu building. The earlier copy is freed only after the
// load has succeeded, so a failed load leaves it registered. The reference stays good while
// m_loaded grows, since the vector holds pointers, but ends when the same key is registered again
// or freed.
report::Module &TMenuGenerator::RegisterReportModule(int cdReport)
{
    auto module = std::make_unique<report::Module>();
    LoadReportModule(*module, cdReport);
    FreeReportModule(cdReport);
    // The kept copy serves menus and panels only; runReport and PrintTemplate load a full module
    // of their own instead of using this one.
    module->stripForMenu();
    m_loaded.emplace_back(cdReport, std::move(module));
    return *m_loaded.back().second;
}

// Gives the module already in memory without asking the database whether it is current. That
// question belongs to GroupNeedsReload, which build asks beforehand.
report::Module &TMenuGenerator::GetReportModule(int cdReport)
{
    for (auto &entry : m_loaded)
        if (entry.first == cdReport)
            return *entry.second;
    return RegisterReportModule(cdReport);
}

void TMenuGenerator::FreeReportModule(int cdReport)
{
    std::erase_if(m_loaded, [cdReport](const auto &entry) { return entry.first == cdReport; });
}

const report::Module *TMenuGenerator::loadedModule(int cdReport) const
{
    for (const auto &entry : m_loaded)
        if (entry.first == cdReport)
            return entry.second.get();
    return nullptr;
}

// One pass over all components that gathers what decides the pairing in moduleEntries. With
// several cross-table builders the last one's index stays.
TMenuGenerator::Scan TMenuGenerator::ScanReportModule(const report::Module &module)
{
    Scan scan;
    for (int i = 0; i < module.count(); ++i) {
        const report::Component *c = module.component(i);
        switch (c->kind()) {
        case report::ComponentKind::Report:
            scan.hasDialogReport = scan.hasDialogReport || c->tag() == 1;
            scan.hasPrintReport = scan.hasPrintReport || c->tag() == 2;
            break;
        case report::ComponentKind::CrossBuilder:
            scan.crossIndex = i;
            break;
        case report::ComponentKind::SqlList:
            scan.hasSqlList = true;
            break;
        default:
            break;
        }
    }
    return scan;
}

void TMenuGenerator::AddModuleReportsToMenu(const report::Module &module, QWidget *menu, const ClickHandler &onClick,
                                            int tag, const QString &path)
{
    // The path is put before the caption with nothing between, so it needs its own closing
    // backslash to name a sub menu. A dialog's title becomes one more level: "Продажи\" with
    // dialog "Период" and report "Сводка" gives "Продажи\Период\Сводка". With an untitled printed
    // report the dialog's title is the item itself.
    for (const ModuleEntry &entry : moduleEntries(module)) {
        QString caption = entry.title;
        if (entry.first != kNoDialog)
            caption = entry.title.isEmpty() ? entry.dialogTitle : entry.dialogTitle + QLatin1Char('\\') + entry.title;
        AddReportMenuItem(menu, path + caption, onClick, entry.run, entry.first, tag);
    }
}

// Reuses a sub menu whose text equals the caption exactly, so reports with the same path gather in
// one place. A new one belongs to the parent and is appended at its end.
QMenu *TMenuGenerator::FindOrAddSubmenu(QWidget *parent, const QString &caption)
{
    for (QAction *item : parent->actions())
        if (item->menu() && item->text() == caption)
            return item->menu();
    auto *sub = new QMenu(caption, parent);
    sub->menuAction()->setProperty(shell::kTagProperty, 1);
    sub->setProperty(shell::kTagProperty, 1);
    parent->addAction(sub->menuAction());
    return sub;
}

QAction *TMenuGenerator::AddReportMenuItem(QWidget *root, const QString &path, const ClickHandler &onClick,
                                           int secondIndex, int firstIndex, int tag)
{
    QWidget *parent = root;
    QString rest = path;
    // Each part before a backslash opens a level and what remains is the item's text: "A\B\C"
    // makes menus A and B and the item C. A path without a backslash puts the item straight into
    // root.
    for (qsizetype slash = rest.indexOf(QLatin1Char('\\')); slash >= 0; slash = rest.indexOf(QLatin1Char('\\'))) {
        parent = FindOrAddSubmenu(parent, rest.left(slash));
        rest = rest.mid(slash + 1);
    }
    // The menu is made the action's parent on purpose: reportsRoot and ownerWindow start from that
    // parent when the item is clicked.
    auto *item = new QAction(rest, parent);
    item->setProperty(shell::kTagProperty, tag);
    item->setProperty(shell::kHintProperty, hexCode(firstIndex, secondIndex));
    item->setProperty(shell::kReportItemProperty, true);
    connectClick(item, onClick);
    // Goes to the top of its menu, so items added later stand above earlier ones. In an empty menu
    // value(0) is null, and insertAction then appends.
    parent->insertAction(parent->actions().value(0), item);
    return item;
}

// An empty handler means ReportClick. The generator is the connection's context object, so the
// connection ends with it, and the captured item is the signal's own sender and therefore exists
// whenever the lambda starts. The work goes through ui::guarded with the item as its second
// argument.
void TMenuGenerator::connectClick(QAction *item, const ClickHandler &onClick)
{
    QObject::connect(item, &QAction::triggered, this, [this, item, onClick] {
        ui::guarded(
            [&] {
                if (onClick)
                    onClick(item);
                else
                    ReportClick(item);
            },
            item);
    });
}

void TMenuGenerator::SortMenuItemsByTag(QWidget *menu)
{
    views::SortMenuItemsByTag(menu);
}

// Prepares the progress window and starts its one-second timer; the window itself appears only
// when the timer fires during a build, so shorter builds do not flash it. The window is made once
// and reused by later builds.
void TMenuGenerator::beginProgress(int rows)
{
    // Widgets need a QApplication. Under a plain core application no window is made, and the null
    // tests here, in endProgress and in build let the work go on without it.
    if (!m_progress && qobject_cast<QApplication *>(QCoreApplication::instance())) {
        auto *window = new QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
        window->setObjectName(QStringLiteral("MenuGeneratorProgress"));
        window->setWindowTitle(QStringLiteral("Инициализация"));
        window->setFixedSize(282, 127);
        auto *layout = new QVBoxLayout(window);
        m_productLabel = new QLabel(window);
        m_productLabel->setObjectName(QStringLiteral("ProductL"));
        m_versionLabel = new QLabel(window);
        m_versionLabel->setObjectName(QStringLiteral("SysVerL"));
        m_progressBar = new QProgressBar(window);
        m_progressBar->setObjectName(QStringLiteral("ProgressBar"));
        layout->addWidget(m_productLabel);
        layout->addWidget(m_versionLabel);
        layout->addWidget(m_progressBar);
        m_showTimer = new QTimer(window);
        m_showTimer->setObjectName(QStringLiteral("ShowTimer"));
        m_showTimer->setInterval(1000);
        m_showTimer->setSingleShot(true);
        // The texts and the position are worked out at the moment of showing, so they follow the
        // stored values and the primary screen of that moment. The window is the context object,
        // so the timer cannot reach the lambda after the window is deleted.
        QObject::connect(m_showTimer, &QTimer::timeout, window, [this] {
            ui::guarded([this] {
                rtl::Variant version(0);
                const QString app = qApp && !qApp->objectName().isEmpty() ? qApp->objectName() : QStringLiteral("ZIR");
                if (shell::StoreVars)
                    (void)shell::StoreVars->Versions.Find(app, version);
                m_productLabel->setText(shell::StoreVars ? shell::StoreVars->Title : QString());
                m_versionLabel->setText(QStringLiteral("Версия: ") + version.toString());
                if (QScreen *screen = QGuiApplication::primaryScreen())
                    m_progress->move(screen->geometry().center() - m_progress->rect().center());
                m_progress->show();
            });
        });
        m_progress = window;
    }
    if (!m_progress)
        return;
    // Kept at 1 or more, because QProgressBar treats the range 0 to 0 as a busy indicator.
    m_progressBar->setRange(0, std::max(rows, 1));
    m_progressBar->setValue(0);
    m_showTimer->start();
}

void TMenuGenerator::endProgress()
{
    if (!m_progress)
        return;
    // Stopped before hiding; otherwise a timer still pending would show the window after the build
    // had ended.
    m_showTimer->stop();
    m_progress->hide();
}

// The common course of menu and panel builds: it gets a module for each row and hands both to
// perRow. A refused or unreadable report is logged and skipped, while other exceptions end the
// build and pass to the caller.
template <class PerRow>
void TMenuGenerator::build(const QString &group, int reportType, PerRow perRow)
{
    // The asking build's type: a panel build must not decide a menu build's reload.
    const bool reload = GroupNeedsReload(group, reportType);
    const std::vector<Row> rows = groupRows(group, reportType);
    // Its destructor hides the progress window on each way out, including an exception from a row.
    struct End
    {
        TMenuGenerator *self;
        ~End() { self->endProgress(); }
    } end{this};
    beginProgress(int(rows.size()));
    // Lets the interface draw before the first row; the call after each row also gives the
    // progress timer its chance to fire, since the build itself blocks the event loop.
    QCoreApplication::processEvents();
    int ordinal = 0;
    for (const Row &row : rows) {
        if (m_progressBar)
            m_progressBar->setValue(ordinal++);
        try {
            // The decision holds for the whole group: if one row of five is stale, all five are
            // registered again. LoadReportModule still checks each file separately, so only the
            // stale body is fetched.
            report::Module &module = reload ? RegisterReportModule(row.key) : GetReportModule(row.key);
            perRow(module, row);
        } catch (const RefusedReport &e) {
            shell::WriteLog(QStringLiteral("Группа отчётов %1: отчёт %2 пропущен: %3")
                                .arg(group)
                                .arg(row.key)
                                .arg(QString::fromUtf8(e.what())));
        } catch (const report::Error &e) {
            shell::WriteLog(QStringLiteral("Группа отчётов %1: отчёт %2 пропущен: %3")
                                .arg(group)
                                .arg(row.key)
                                .arg(QString::fromUtf8(e.what())));
        }
        QCoreApplication::processEvents();
    }
}

void TMenuGenerator::BuildReportMenu(QWidget *menu, const QString &group)
{
    if (!menu)
        return;
    // The empty handler makes the new items start ReportClick, and the row's key becomes their
    // tag, by which the report is found again.
    build(group, 0, [&](report::Module &module, const Row &row) {
        AddModuleReportsToMenu(module, menu, {}, row.key, row.rootMenu);
    });
}

void TMenuGenerator::BuildReportPanel(QWidget *panel, const QString &group, QMenu *menu)
{
    BuildReportPanelAndMenu(panel, group, menu);
}

void TMenuGenerator::BuildReportPanelAndMenu(QWidget *panel, const QString &group, QWidget *menu)
{
    // One pass serves both targets, so each module is taken once even when panel and menu are both
    // given. Either may be null and is then left out.
    build(group, 1, [&](report::Module &module, const Row &row) {
        if (panel)
            AddModuleParamControls(module, panel, {}, row.key, row.rootMenu);
        if (menu)
            AddModuleReportsToMenu(module, menu, {}, row.key, row.rootMenu);
    });
}

// Deletes the generated items at all depths and leaves other actions alone. Sub menus stay in
// place, even emptied ones, so a following build finds them by caption and fills them again.
void TMenuGenerator::RemoveReportItems(QWidget *menu)
{
    if (!menu)
        return;
    // actions() returns a list of its own, so removing and deleting items does not disturb the
    // loop.
    for (QAction *item : menu->actions()) {
        if (isGenerated(item)) {
            menu->removeAction(item);
            delete item;
        } else if (QMenu *sub = item->menu()) {
            RemoveReportItems(sub);
        }
    }
}

// Makes the destination a copy of the source, sub menus included. Equal menus are turned away
// first, since emptying the destination would also empty the source.
void TMenuGenerator::CopyReportMenu(QMenu *source, QMenu *destination)
{
    if (!source || !destination || source == destination)
        return;
    const QList<QAction *> old = destination->actions();
    for (qsizetype i = old.size() - 1; i >= 0; --i) {
        QAction *item = old.at(i);
        destination->removeAction(item);
        // Only what belongs to the destination is deleted; actions and menus with another parent
        // are merely taken out. Deleting a sub menu also deletes its own menu action, so the
        // action is not deleted separately.
        if (QMenu *sub = item->menu(); sub && sub->parent() == destination)
            delete sub;
        else if (item->parent() == destination)
            delete item;
    }
    for (QAction *item : source->actions()) {
        if (QMenu *sub = item->menu()) {
            auto *copy = new QMenu(item->text(), destination);
            copy->menuAction()->setProperty(shell::kTagProperty, item->property(shell::kTagProperty));
            destination->addAction(copy->menuAction());
            // The copy is still empty here, so the clearing step of the nested call finds nothing
            // to do.
            CopyReportMenu(sub, copy);
            continue;
        }
        auto *copy = new QAction(item->text(), destination);
        copy->setSeparator(item->isSeparator());
        copy->setObjectName(item->objectName());
        copy->setProperty(shell::kTagProperty, item->property(shell::kTagProperty));
        copy->setProperty(shell::kHintProperty, item->property(shell::kHintProperty));
        copy->setProperty(shell::kReportItemProperty, item->property(shell::kReportItemProperty));
        copy->setVisible(item->isVisible());
        copy->setEnabled(item->isEnabled());
        // A copied report item runs its report itself, from the tag and hint just copied. Another
        // action has behaviour this class does not know, so its copy triggers the original; the
        // connection ends when the original is destroyed.
        if (isGenerated(item))
            connectClick(copy, {});
        else if (!item->isSeparator())
            QObject::connect(copy, &QAction::triggered, item, &QAction::trigger);
        destination->addAction(copy);
    }
}

// Runs a print form by its catalogue file name instead of through a menu item. It looks up the
// key, chooses the dialog and the printed report itself and builds the same kind of code a menu
// item carries, so the rest is the ordinary runReport.
void TMenuGenerator::PrintTemplate(QObject *sender, const QString &fileName)
{
    data::Connection *database = data::Connection::find(shell::kMainDatabase);
    if (!database)
        throw rtl::Error(QStringLiteral("Нет подключения к базе данных"));
    data::Query select(*database);
    select.setSQL(QLatin1String(kSelectByFile));
    select.ParamByName(QStringLiteral("FileName")).setAsString(fileName);
    // For the name "act" both "act" and "act.xml" match, in either letter case; when several rows
    // fit, the one with the smallest CDON is taken.
    select.ParamByName(QStringLiteral("FileNameXml")).setAsString(fileName + QStringLiteral(".xml"));
    select.Open();
    if (select.IsEmpty())
        throw rtl::Error(QStringLiteral("Печатная форма «%1» не найдена в каталоге отчётов").arg(fileName));
    const int key = select.FieldByName(QStringLiteral("CDON"))->AsInteger();
    select.Close();

    // The first printed report runs, after the module's first dialog when it has one.
    report::Module module;
    // Loaded here only to find the two indices; runReport loads the module again with its data
    // access in place.
    LoadReportModule(module, key);
    int dialog = kNoDialog;
    int printed = -1;
    const int count = std::min(module.count(), kNoDialog);
    for (int i = 0; i < count; ++i) {
        const report::Report *r = reportAt(module, i);
        if (r && r->tag() == 1 && dialog == kNoDialog)
            dialog = i;
        else if (r && r->tag() == 2 && printed < 0)
            printed = i;
    }
    if (printed < 0)
        throw rtl::Error(QStringLiteral("В печатной форме «%1» нет печатаемого отчёта").arg(fileName));
    // Dialog at 0 and printed report at 2 give "0002"; without a dialog a printed report at 0
    // gives "FF00".
    const QString code =
        QStringLiteral("%1%2").arg(dialog, 2, 16, QLatin1Char('0')).arg(printed, 2, 16, QLatin1Char('0')).toUpper();
    runReport(sender, key, code);
}

// The entry point of clicks from menu items and panel controls. Key and code are read from the
// carrier, but the original sender is passed on, because runReport finds the window, the recent
// list and the parameter control from it.
void TMenuGenerator::ReportClick(QObject *sender)
{
    if (!sender)
        return;
    // A picture control's inner button carries no code: its control does.
    QObject *carrier = sender;
    if (!carrier->property(shell::kHintProperty).isValid() && carrier->parent()
        && carrier->parent()->property(shell::kHintProperty).isValid())
        carrier = carrier->parent();
    runReport(sender, tagOf(carrier), hintOf(carrier));
}

// Runs one report from its key and its four-digit code. The steps depend on their order: data
// access is set before the module is loaded, the indices are checked before anything is shown, and
// the variables and preparers are ready before the preview starts.
void TMenuGenerator::runReport(QObject *sender, int key, const QString &code)
{
    // Whatever happens, the engine's globals and the cursor are as they were.
    struct Restore
    {
        report::GlobalVariablesGuard globals;
        bool cursor = false;
        ~Restore()
        {
            if (cursor)
                QApplication::restoreOverrideCursor();
        }
    } restore;
    // The flag is set only after the cursor has been overridden, so the destructor undoes exactly
    // the one override made here.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        restore.cursor = true;
    }

    // hexByte takes two digits from each half, so other lengths are refused before it is called;
    // an object without a hint arrives here with an empty code.
    if (code.size() != 4)
        throw rtl::ConvertError(QStringLiteral("'%1' - недопустимый код отчёта").arg(code));
    const int dd = hexByte(code, 0);
    const int ii = hexByte(code, 2);

    // Stands in when the sender's window is not a TViewForm, so the code below can use the context
    // without a null test.
    views::TGlbRec emptyContext;
    const views::TGlbRec *context = &emptyContext;
    if (auto *form = qobject_cast<views::TViewForm *>(ownerWindow(sender)))
        context = &form->GlbRec();

    report::Module module;
    data::Connection *database = data::Connection::find(shell::kMainDatabase);
    if (!database)
        throw rtl::Error(QStringLiteral("Нет подключения к базе данных"));
    module.setQueryExecutor(std::make_shared<report::DataQueryExecutor>(*database));
    std::map<QString, std::unique_ptr<report::DataSetSource>> windowSources;
    // The window learns that its rows are being read (it disables its
    // controls and puts its row back afterwards) for as long as this run.
    std::vector<std::unique_ptr<report::WindowDataSetUse>> windowUses;
    // Answers the module's requests for data sets by name. Sources are kept under the upper-cased
    // name, so "Main" and "MAIN" share one; a name that finds no data set gives null and is looked
    // up again next time.
    module.setDataSetResolver([&windowSources, &windowUses](const QString &name) -> report::BandSource * {
        auto found = windowSources.find(name.toUpper());
        if (found != windowSources.end())
            return found->second.get();
        data::DataSet *set = findWindowDataSet(name);
        if (!set)
            return nullptr;
        // Only a set registered in WindowDataSets under this very name is marked as in use; one
        // that findWindowDataSet found by other means is not.
        if (report::WindowDataSets::instance().find(name) == set)
            windowUses.push_back(std::make_unique<report::WindowDataSetUse>(name));
        auto source = std::make_unique<report::DataSetSource>(*set);
        report::BandSource *result = source.get();
        windowSources.emplace(name.toUpper(), std::move(source));
        return result;
    });
    LoadReportModule(module, key);

    // The code was made when the menu was built, and the catalogue may have changed since, so both
    // indices are tested against the module as loaded now. Accepted are a report alone, a dialog
    // with a report, and a dialog with a cross-table builder; a builder without a dialog is
    // refused. The casts further down rely on this test.
    report::Component *run = module.component(ii);
    report::Report *dialog = dd == kNoDialog ? nullptr : reportAt(module, dd);
    const bool runIsReport =
        run && run->kind() == report::ComponentKind::Report && (run->tag() == 1 || run->tag() == 2);
    const bool runIsCross = run && run->kind() == report::ComponentKind::CrossBuilder;
    if ((dd != kNoDialog && (!dialog || dialog->tag() != 1)) || (!runIsReport && !runIsCross)
        || (dd == kNoDialog && !runIsReport))
        throw rtl::Error(QStringLiteral("Отчёт изменился после построения меню. Перестройте меню отчётов."));

    report::Variables &globals = report::globalVariables();
    // The list's name goes in first, then the context's variables, then the parameters of an
    // SQL-list window, so window values are set ahead of list parameters.
    globals.set(QStringLiteral("SQLListNameGlb"), context->SQLListName);
    for (int i = 0; i < context->Vars.Count(); ++i)
        globals.set(context->Vars.NameAt(i), context->Vars.ValueAt(i).toQVariant());
    // From an SQL-list window its list's parameters are the report's variables.
    if (auto *list = qobject_cast<views::TKivSQLListForm *>(ownerWindow(sender)))
        if (auto *listQuery = list->findChild<data::Query *>(QStringLiteral("ListQ"))) {
            const data::Params &params = listQuery->params();
            // A null parameter is still set, as an empty QVariant, so its name exists for the
            // report.
            for (int i = 0; i < params.Count(); ++i)
                globals.set(params[i].Name(), params[i].IsNull() ? QVariant() : params[i].Value());
        }

    // Only menu items below the ReportsMI menu lead here; panel controls are not actions and leave
    // the recent list as it is.
    if (auto *item = qobject_cast<QAction *>(sender))
        if (QMenu *recent = reportsRoot(item)) {
            const QList<QAction *> items = recent->actions();
            qsizetype counted = 0;
            bool known = false;
            // Recent items are those before the first action tagged -1. A report already among
            // them is not added again and keeps its place.
            while (counted < items.size() && tagOf(items.at(counted)) != -1) {
                known = known || tagOf(items.at(counted)) == key;
                ++counted;
            }
            if (!known) {
                // Ten is the limit: with ten items counted, the one at index 9 leaves and the new
                // copy goes to the top, which makes ten again. deleteLater keeps the removed
                // action alive until control is back in the event loop.
                if (counted >= 10) {
                    QAction *oldest = items.at(9);
                    recent->removeAction(oldest);
                    oldest->deleteLater();
                }
                auto *copy = new QAction(item->text(), recent);
                copy->setProperty(shell::kTagProperty, key);
                copy->setProperty(shell::kHintProperty, code);
                copy->setProperty(shell::kReportItemProperty, true);
                connectClick(copy, {});
                recent->insertAction(recent->actions().value(0), copy);
            }
        }

    shell::cdReportGlb = key;
    // Restores the former name when the run ends, by exception too, so a run started from within
    // another gives the outer one its source back.
    struct ParamSource
    {
        QString saved = runParamSource();
        ~ParamSource() { runParamSource() = saved; }
    } paramSource;
    // Has to be set before the preparers run: the one added by InstallReportCatalogue copies this
    // name into the report's data module.
    const TParamControl *control = TParamControl::of(sender);
    runParamSource() = control ? control->DescriptionName : QString();
    // All reports of the module are prepared, not only the one to run, since a dialog report runs
    // ahead of the printed one and its handlers need their data module as well.
    for (report::Report *r : module.reports())
        prepareForRun(*r, *context);

    // Without a dialog the check above has left only a report, so the cast holds. With one, the
    // kind of component decides between the cross-table preview and the ordinary one.
    if (dd == kNoDialog) {
        showReport(*static_cast<report::Report *>(run));
    } else if (runIsCross) {
        PreviewModuleCrossReport(*run, dialog, {QStringLiteral("DefaultInt")}, {0});
    } else {
        PreviewModuleReport(*static_cast<report::Report *>(run), dialog, {QStringLiteral("DefaultInt")}, {0}, {});
    }
}

// The report parameter controls of tool panels.
namespace {

// The kinds of "Вид", compared upper-cased; anything else is a push button.
std::unique_ptr<QWidget> makeControl(const QString &kind)
{
    const QString k = kind.trimmed().toUpper();
    if (k == QStringLiteral("ИКОНКА"))
        return std::make_unique<TParamSpeedButton>();
    if (k == QStringLiteral("ФЛАЖОК"))
        return std::make_unique<TParamCheckBox>();
    if (k == QStringLiteral("СПРАВОЧНИК"))
        return std::make_unique<TParamRefEditSpec>();
    if (k == QStringLiteral("ДАТА"))
        return std::make_unique<TParamKivDateEdit>();
    return std::make_unique<TParamButton>();
}

// Recognises values that name a session or stored value instead of being one. CreateParamControl
// does not assign them as literal text and calls LoadBindings once the control is attached.
bool isBindingValue(const QString &value)
{
    const QString upper = value.trimmed().toUpper();
    return upper == QLatin1String(kFirmGlb) || upper == QLatin1String(kStartDateGlb)
           || upper == QLatin1String(kStopDateGlb) || upper == QString::fromUtf8(kStoredValue);
}

// A layout node is an XML element: a name no reader takes back would lose
// the window's whole stored layout.
bool isXmlName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[\\p{L}_][\\p{L}\\p{N}_.\\-]*$"));
    return pattern.match(name).hasMatch() && !name.startsWith(QLatin1String("XML"), Qt::CaseInsensitive);
}

// BmpName goes before ImageList and ImageIndex. True also covers a description that asks for no
// picture or gives only half of the list and index pair; false means that a picture was asked for
// and could not be had.
bool setPicture(TParamSpeedButton &control, const report::Module &module, const TParamControl &description)
{
    controls::TobSpeedButton &button = *control.Button();
    const QString bmpName = description.DescriptionValue(QStringLiteral("BmpName")).value_or(QString()).trimmed();
    if (!bmpName.isEmpty()) {
        if (!controls::hasGlyph(bmpName))
            return false;
        button.setGlyph(controls::glyphByName(bmpName));
        return true;
    }
    const std::optional<QString> listName = description.DescriptionValue(QStringLiteral("ImageList"));
    const std::optional<QString> indexText = description.DescriptionValue(QStringLiteral("ImageIndex"));
    if (!listName || !indexText || listName->trimmed().isEmpty() || indexText->trimmed().isEmpty())
        return true;
    const report::Component *list = module.find(listName->trimmed());
    bool ok = false;
    const int index = indexText->trimmed().toInt(&ok);
    // The index counts from 0, so a list of three pictures accepts 0 to 2; text that is not a
    // number fails through ok.
    if (!list || list->kind() != report::ComponentKind::ImageList || !ok || index < 0 || index >= list->images().size())
        return false;
    QPixmap picture;
    if (!picture.loadFromData(list->images().at(index)))
        return false;
    button.setGlyph(picture);
    return true;
}

} // namespace

// Connects the control's OnClick to the given handler, or to ReportClick when that is empty. The
// guarded pointer turns the call into nothing once the widget is gone.
void TMenuGenerator::bindParamControl(QWidget *control, const ParamClickHandler &onClick)
{
    TParamControl *param = TParamControl::of(control);
    if (!param)
        return;
    QPointer<QWidget> sender(control);
    param->OnClick = [this, sender, onClick] {
        if (!sender)
            return;
        if (onClick)
            onClick(sender);
        else
            ReportClick(sender);
    };
}

// Builds one panel control from the "name=value" lines of a string holder. Until it is released
// near the end the control belongs to the unique_ptr, so a bad description that throws before then
// leaves no half-made widget on the panel.
QWidget *TMenuGenerator::CreateParamControl(QWidget *panel, const report::Module &module,
                                            const report::Component &holder, const ParamClickHandler &onClick,
                                            int secondIndex, int firstIndex, int tag, const QString &hint)
{
    QString kind;
    // The first line named "Вид" decides, in any letter case and with spaces around the name.
    // Everything after its first equals sign counts as the value, so "Вид=А=Б" gives "А=Б".
    for (const QString &line : holder.lines())
        if (line.section(QLatin1Char('='), 0, 0).trimmed().compare(QStringLiteral("Вид"), Qt::CaseInsensitive) == 0) {
            kind = line.section(QLatin1Char('='), 1);
            break;
        }
    std::unique_ptr<QWidget> made = makeControl(kind);
    TParamControl &control = *TParamControl::of(made.get());
    // Has to come before the DescriptionValue calls below, which look the values up in it.
    control.Description = holder.lines();
    const std::optional<QString> node = control.DescriptionValue(QStringLiteral("Узел"));
    if (node && !node->trimmed().isEmpty() && !isXmlName(node->trimmed().toUpper()))
        throw rtl::Error(QStringLiteral("Неверное имя узла «%1»: это не имя элемента XML").arg(node->trimmed()));
    made->setProperty(shell::kTagProperty, tag);
    made->setProperty(shell::kHintProperty, hexCode(firstIndex, secondIndex));
    // Setting a date or a box while the control is made must not reach the
    // session's values.
    control.Lock();
    try {
        // Properties without a value, with a blank one or with a binding name keep what the new
        // control starts with.
        for (const QString &property : control.PublishedProperties()) {
            const std::optional<QString> value = control.DescriptionValue(property);
            if (!value || value->trimmed().isEmpty() || isBindingValue(*value))
                continue;
            control.SetFromDescription(property, *value);
        }
    } catch (...) {
        // Unlocked on this path too, so Lock and Unlock stay paired before the exception goes on
        // to AddModuleParamControls, which shows it.
        control.Unlock();
        throw;
    }
    control.Unlock();
    auto *picture = qobject_cast<TParamSpeedButton *>(made.get());
    if (picture) {
        picture->setToolTip(hint);
        // The description is still needed here for the picture's name or list, so it is cleared
        // only afterwards. A missing picture is reported, but the button is kept.
        if (!setPicture(*picture, module, control))
            ui::DialogService::instance().MessageBox(QStringLiteral("Ошибка"),
                                                     QStringLiteral("Не удалось получить картинку кнопки."),
                                                     ui::MessageKind::Error, {ui::Button::Ok});
        // A picture button has no description of its own: it only runs its report.
        control.Description.clear();
    } else {
        control.DescriptionName = holder.name();
    }
    QWidget *widget = made.release();
    control.AttachTo(*panel);
    control.LoadBindings();
    // The click handler is bound last, so attaching the control and loading its bindings happen
    // before OnClick can start a report from here.
    bindParamControl(widget, onClick);
    return widget;
}

void TMenuGenerator::AddModuleParamControls(report::Module &module, QWidget *panel, const ParamClickHandler &onClick,
                                            int tag, const QString &)
{
    if (!panel)
        return;
    const std::vector<ModuleEntry> entries = moduleEntries(module);
    for (int h = 0; h < module.count(); ++h) {
        const report::Component *holder = module.component(h);
        if (holder->kind() != report::ComponentKind::StringHolder || holder->lines().isEmpty())
            continue;
        try {
            // Each string holder gives one control for each entry: two holders and three entries
            // make six controls. An error ends only the current holder; controls already made from
            // it stay, and the next holder is still tried.
            for (const ModuleEntry &entry : entries)
                CreateParamControl(panel, module, *holder, onClick, entry.run, entry.first, tag,
                                   entry.title.isEmpty() ? entry.dialogTitle : entry.title);
        } catch (const std::exception &e) {
            ui::DialogService::instance().MessageBox(QStringLiteral("Параметры из ") + holder->name(),
                                                     QStringLiteral("Ошибка в параметрах отчета\n")
                                                         + QString::fromUtf8(e.what()),
                                                     ui::MessageKind::Error, {ui::Button::Ok});
        }
    }
}

// Objects that are not parameter controls are ignored, here and in the two state calls below, so
// callers may pass whatever sits on a panel. A query object of another type is handed on as null.
void TMenuGenerator::SetParamControlQuery(QObject *control, QObject *query)
{
    if (TParamControl *param = TParamControl::of(control))
        param->SetQuery(qobject_cast<data::Query *>(query));
}

void TMenuGenerator::LoadParamControlState(QObject *control, const controls::XmlNode &node)
{
    if (TParamControl *param = TParamControl::of(control))
        param->LoadState(node);
}

void TMenuGenerator::SaveParamControlState(QObject *control, controls::XmlNode &node)
{
    if (TParamControl *param = TParamControl::of(control))
        param->SaveState(node);
}

// Searches the widget's descendants at all depths, but not the widget itself.
void TMenuGenerator::ReloadParamBindings(QWidget *widget)
{
    if (!widget)
        return;
    for (QWidget *child : widget->findChildren<QWidget *>())
        if (TParamControl *param = TParamControl::of(child))
            param->LoadBindings();
}

namespace {

// Asks whether a catalogue is registered before touching it, and gives null also when the
// registered one is of another class.
TMenuGenerator *registeredGenerator()
{
    return shell::ReportCatalogueRegistered() ? dynamic_cast<TMenuGenerator *>(&shell::MenuGenerator()) : nullptr;
}

// The windows of the view layer and of every business subsystem reach the
// catalogue through these calls, in both programs.
void registerCatalogueCalls()
{
    shell::RegisterReportMenuCalls();
    views::TEntryPoints &entries = views::TEntryPoints::instance();
    entries.RegisterCall(QStringLiteral("TMenuGenerator.BuildReportPanel"), [](const QVariantList &args) {
        // Arguments go by position: panel, group name, menu. value() gives an empty QVariant for
        // one left out, which becomes a null pointer or an empty name.
        auto *panel = qobject_cast<QWidget *>(args.value(0).value<QObject *>());
        auto *menu = qobject_cast<QWidget *>(args.value(2).value<QObject *>());
        if (TMenuGenerator *generator = registeredGenerator())
            generator->BuildReportPanelAndMenu(panel, args.value(1).toString(), menu);
        else
            shell::MenuGenerator().BuildReportPanel(panel, args.value(1).toString(), qobject_cast<QMenu *>(menu));
        return QVariant();
    });
    entries.RegisterCall(QStringLiteral("TMenuGenerator.SetParamControlQuery"), [](const QVariantList &args) {
        shell::MenuGenerator().SetParamControlQuery(args.value(0).value<QObject *>(), args.value(1).value<QObject *>());
        return QVariant();
    });
    entries.RegisterCall(QStringLiteral("TMenuGenerator.LoadParamControlState"), [](const QVariantList &args) {
        // The node travels as an untyped pointer, so the caller has to put the address of an
        // XmlNode there; a null one makes the call do nothing.
        if (const auto *node = static_cast<const controls::XmlNode *>(args.value(1).value<const void *>()))
            shell::MenuGenerator().LoadParamControlState(args.value(0).value<QObject *>(), *node);
        return QVariant();
    });
    entries.RegisterCall(QStringLiteral("TMenuGenerator.SaveParamControlState"), [](const QVariantList &args) {
        if (auto *node = static_cast<controls::XmlNode *>(args.value(1).value<void *>()))
            shell::MenuGenerator().SaveParamControlState(args.value(0).value<QObject *>(), *node);
        return QVariant();
    });
}

} // namespace

// Puts the reporting layer in place for a program: functions, preview, export, exchange windows,
// run preparer, dialog controls, generator and named calls.
void InstallReportCatalogue()
{
    RegisterReportFunctions();
    InstallPreviewAdvForm();
    RegisterScriptCSVExport();
    // The exchange windows of both clients' service menus.
    RegisterExchangeWindows();
    // One data module per report: the report's handlers call into it for as
    // long as the report lives, and a later run of it takes a fresh one with
    // that run's window context.
    static std::map<const report::Report *, std::unique_ptr<TRepDM>> dataModules;
    // Earlier preparers are dropped first, so installing again does not prepare each report twice.
    clearRunPreparers();
    addRunPreparer([](report::Report &report, const views::TGlbRec &context) {
        auto dm = std::make_unique<TRepDM>();
        // Context and parameter source are set before attach, so the data module already holds
        // them when it is joined to the report.
        dm->TakeContext(context);
        dm->ParamSource = runParamSource();
        dm->attach(report);
        // The map owns the data module after the lambda returns; assigning under a key already
        // present destroys the earlier one.
        dataModules[&report] = std::move(dm);
    });
    RegisterReportDialogControls();
    shell::RegisterReportCatalogue(std::make_unique<TMenuGenerator>());
    registerCatalogueCalls();
}

} // namespace reports
