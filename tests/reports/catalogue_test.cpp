// The catalogue against a real database: the cache and its reload check,
// bodies refused, menus built from a group, and a report run with its
// globals restored.
#include "platform/data/connection.h"
#include "platform/data/param.h"
#include "platform/data/query.h"
#include "platform/report/module.h"
#include "platform/report/report.h"
#include "platform/report/variables.h"
#include "reports/dialog_controls.h"
#include "reports/menu_generator.h"
#include "reports/report_crc.h"
#include "reports/report_run.h"
#include "shell/services/store_vars.h"
#include "tests/support/database_test.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSet>
#include <QTemporaryDir>

#include <map>

#include <gtest/gtest.h>

namespace {

// Builds a module with one report, whose title is what the tests read back. The title goes into
// the XML unescaped, so it must not contain characters such as & or a double quote.
QByteArray body(const QString &title, int tag = 2)
{
    return QStringLiteral("<module version=\"1\"><report name=\"R\" tag=\"%1\" title=\"%2\">"
                          "<variable name=\"Own\" type=\"integer\">5</variable>"
                          "<page name=\"P\"><band kind=\"reportTitle\" name=\"B\" height=\"5\">"
                          "<text name=\"T\" width=\"50\" height=\"5\">[DefaultInt]</text></band></page>"
                          "</report></module>")
        .arg(tag)
        .arg(title)
        .toUtf8();
}

// Runs the menu generator against a fresh database whose REPORTS table has been emptied, with a
// cache folder of the test's own. Tests fill the catalogue through put(), let the generator load
// modules or build menus, and read from shown which reports reached the shower.
class CatalogueTest : public support::FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        // The generator below is given the cache folder and no connection, so the connection is
        // created under the main database's name and opened before it.
        db = std::make_unique<data::Connection>(shell::kMainDatabase);
        data::ConnectionParams p;
        p.database = databasePath();
        db->setParams(p);
        db->Open();
        // Clears the catalogue's own reports, so the small keys the tests use stand for their rows
        // alone.
        db->ExecSQL(QStringLiteral("delete from REPORTS"));
        generator = std::make_unique<reports::TMenuGenerator>(cacheDir.path());
        // The title is recorded before prepare() runs, so shown counts each report handed over,
        // even one whose preparation returns false.
        reports::setReportShower([this](report::Report &r) {
            shown << r.title();
            return r.prepare();
        });
    }
    void TearDown() override
    {
        // The shower and the preparers are global and hold references to this fixture or to a
        // test's locals, so they are cleared before the next test can run a report. The generator
        // goes before the connection.
        reports::setReportShower({});
        reports::clearRunPreparers();
        generator.reset();
        db.reset();
    }

    // Stores a report and its place in a group under one key; calling it again with the same key
    // and group updates both rows. The checksum is computed from the bytes unless ownCrc is false,
    // and then crc is stored as given, which lets a test record a wrong one.
    void put(int key, const QString &fileName, const QByteArray &bytes, const QString &group = QStringLiteral("G"),
             int type = 0, const QString &root = QString(), qint32 crc = 0, bool ownCrc = true)
    {
        data::Query q(*db);
        q.setSQL(QStringLiteral("update or insert into REPORTS (CDON, FILENAME, CRC32, REPORTBODY, FILESIZE) "
                                "values (:K, :F, :C, :B, :S) matching (CDON)"));
        q.ParamByName(QStringLiteral("K")).setAsInteger(key);
        q.ParamByName(QStringLiteral("F")).setAsString(fileName);
        q.ParamByName(QStringLiteral("C")).setAsInteger(ownCrc ? reports::reportCrc32(bytes) : crc);
        q.ParamByName(QStringLiteral("B")).setAsBlob(bytes);
        q.ParamByName(QStringLiteral("S")).setAsInteger(int(bytes.size()));
        q.ExecSQL();
        data::Query g(*db);
        // The key also serves as the position in the group, so reports are ordered by their keys.
        g.setSQL(QStringLiteral("update or insert into REPORT_GROUPS (CDON, GROUPNAME, REPORTTYPE, ROOTMENU, POSIT) "
                                "values (:K, :G, :T, :R, :K) matching (GROUPNAME, REPORTTYPE, CDON)"));
        g.ParamByName(QStringLiteral("K")).setAsInteger(key);
        g.ParamByName(QStringLiteral("G")).setAsString(group);
        g.ParamByName(QStringLiteral("T")).setAsInteger(type);
        g.ParamByName(QStringLiteral("R")).setAsString(root);
        g.ExecSQL();
    }
    QString cached(const QString &name) const { return cacheDir.filePath(name); }
    // Overwrites a cache file behind the generator's back. A failed ASSERT leaves only this
    // helper, and the calling test goes on.
    void writeCached(const QString &name, const QByteArray &bytes)
    {
        QFile f(cached(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    QTemporaryDir cacheDir;
    std::unique_ptr<data::Connection> db;
    std::unique_ptr<reports::TMenuGenerator> generator;
    QStringList shown;
};

TEST_F(CatalogueTest, TheReloadCheckAsksForTheBuildsOwnReportType)
{
    put(1, QStringLiteral("menu.xml"), body(QStringLiteral("Меню")));
    // Both reports are in group G and differ in their report type, 0 and 1, so the check has to
    // look at the type as well as the group.
    put(2, QStringLiteral("panel.xml"), body(QStringLiteral("Панель")), QStringLiteral("G"), 1);
    // An unknown group has no files that could be out of date, so it needs no reload.
    EXPECT_FALSE(generator->GroupNeedsReload(QStringLiteral("Нет такой"), 0));
    EXPECT_TRUE(generator->GroupNeedsReload(QStringLiteral("G"), 0));
    (void)generator->GetReportModule(1);
    // The menu's file is current; the panel's is still missing.
    EXPECT_FALSE(generator->GroupNeedsReload(QStringLiteral("G"), 0));
    EXPECT_TRUE(generator->GroupNeedsReload(QStringLiteral("G"), 1));
    // The file still exists but its bytes no longer match the catalogue, so its presence alone
    // must not count as current.
    writeCached(QStringLiteral("menu.xml"), "torn");
    EXPECT_TRUE(generator->GroupNeedsReload(QStringLiteral("G"), 0));
}

TEST_F(CatalogueTest, AHitFetchesNoBodyAndAStaleReadOnlyFileIsReplaced)
{
    put(1, QStringLiteral("r.xml"), body(QStringLiteral("Первый")));
    report::Module module;
    generator->LoadReportModule(module, 1);
    EXPECT_EQ(generator->bodiesFetched(), 1);
    // Under an unchanged CRC32 a changed body is never read.
    db->ExecSQL(QStringLiteral("update REPORTS set REPORTBODY = 'garbage' where CDON = 1"));
    generator->LoadReportModule(module, 1);
    EXPECT_EQ(generator->bodiesFetched(), 1);
    EXPECT_EQ(module.reports().at(0)->title(), QStringLiteral("Первый"));

    // put() stores the new body with its new checksum, which makes the cached file stale.
    put(1, QStringLiteral("r.xml"), body(QStringLiteral("Второй")));
    // The stale file is made read-only, so the load succeeds only if it can replace a file that it
    // may not simply open for writing.
    QFile::setPermissions(cached(QStringLiteral("r.xml")), QFileDevice::ReadOwner);
    generator->LoadReportModule(module, 1);
    EXPECT_EQ(generator->bodiesFetched(), 2);
    EXPECT_EQ(module.reports().at(0)->title(), QStringLiteral("Второй"));
    // Hidden files are listed too, so a temporary file left over from the replacement would be
    // noticed.
    EXPECT_EQ(QDir(cacheDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"r.xml"});
}

TEST_F(CatalogueTest, BadNamesAndChecksumsAreRefusedAndABuildSkipsThem)
{
    // Three rows that cannot be used and one that can: a name that leads out of the cache folder,
    // a stored checksum of 12345 that does not belong to the body, a body that is not module XML,
    // and a good report.
    put(1, QStringLiteral("../escape.xml"), body(QStringLiteral("Побег")));
    put(2, QStringLiteral("crc.xml"), body(QStringLiteral("Сумма")), QStringLiteral("G"), 0, QString(), 12345, false);
    put(3, QStringLiteral("old.dfm"), QByteArray("TPF0\x07TRepDM", 11));
    put(4, QStringLiteral("good.xml"), body(QStringLiteral("Хороший")));
    report::Module module;
    EXPECT_THROW(generator->LoadReportModule(module, 1), std::exception);
    EXPECT_THROW(generator->LoadReportModule(module, 2), std::exception);
    // A refused body must leave no file behind, neither under its own name nor outside the cache
    // folder.
    EXPECT_FALSE(QFile::exists(cached(QStringLiteral("crc.xml"))));
    EXPECT_FALSE(QFile::exists(cacheDir.filePath(QStringLiteral("../escape.xml"))));

    QMenu menu;
    // Loading a bad report directly throws, but building the menu skips it and carries on, so the
    // fourth report is still listed.
    generator->BuildReportMenu(&menu, QStringLiteral("G"));
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(menu.actions().at(0)->text(), QStringLiteral("Хороший"));
    EXPECT_EQ(generator->loadedModuleCount(), 1);
    // The listed copy is for menus only.
    EXPECT_TRUE(generator->loadedModule(4)->reports().at(0)->pages().empty());
    // Registering again replaces the entry.
    (void)generator->RegisterReportModule(4);
    EXPECT_EQ(generator->loadedModuleCount(), 1);
}

TEST_F(CatalogueTest, ARunRestoresTheGlobalsWhateverItsEnd)
{
    put(1, QStringLiteral("r.xml"), body(QStringLiteral("Отчёт")));
    // Two reports in one module: D holds only the dialog and P, tagged 2, holds the page to be
    // printed.
    const QByteArray dialog = QStringLiteral("<module version=\"1\"><report name=\"D\" tag=\"1\" title=\"Диалог\">"
                                             "<dialog name=\"Dlg\" caption=\"Параметры\" width=\"100\" height=\"50\"/>"
                                             "</report><report name=\"P\" tag=\"2\" title=\"Печать\">"
                                             "<page name=\"Pg\"/></report></module>")
                                  .toUtf8();
    put(2, QStringLiteral("d.xml"), dialog);
    report::globalVariables().clear();
    // The globals start with one known variable and are copied, so after each run the whole set
    // can be compared with the copy. That would show both a variable left behind and one lost.
    report::globalVariables().set(QStringLiteral("Before"), 1);
    const report::Variables before = report::globalVariables();
    int cancelled = 0;
    // The preparer gives each report a dialog runner that opens no window, counts the call and
    // returns 0, the value of QDialog::Rejected. Thus a dialog counts as cancelled.
    reports::addRunPreparer([&](report::Report &r, const views::TGlbRec &) {
        r.setDialogRunner([&](QDialog &) {
            ++cancelled;
            return 0;
        });
    });

    // A plain object stands in for the menu item: the tag property carries the report's key and
    // the hint property the code that a generated item would hold.
    QObject item;
    item.setProperty(shell::kTagProperty, 1);
    item.setProperty(shell::kHintProperty, QStringLiteral("FF00"));
    generator->ReportClick(&item);
    EXPECT_EQ(shown, QStringList{"Отчёт"});
    // The key of the report that was run stays in cdReportGlb, whereas the report variables go
    // back to what they were.
    EXPECT_EQ(shell::cdReportGlb, 1);
    EXPECT_TRUE(report::globalVariables() == before);

    // The dialog is cancelled: nothing is shown.
    item.setProperty(shell::kTagProperty, 2);
    item.setProperty(shell::kHintProperty, QStringLiteral("0001"));
    generator->ReportClick(&item);
    EXPECT_EQ(cancelled, 1);
    // The list still holds just the first run's title: after the cancelled dialog the shower was
    // not called.
    EXPECT_EQ(shown, QStringList{"Отчёт"});
    EXPECT_TRUE(report::globalVariables() == before);

    // The tag is still 2. The first code is refused as malformed; the other two are well formed
    // but do not fit the module, so they get the message that the report has changed since the
    // menu was built.
    const struct
    {
        const char *hint;
        const char *message;
    } refused[] = {{"0G01", "недопустимый код"},
                   {"0100", "Отчёт изменился после построения меню"},
                   {"FF05", "Отчёт изменился после построения меню"}};
    for (const auto &c : refused) {
        item.setProperty(shell::kHintProperty, QString::fromLatin1(c.hint));
        try {
            generator->ReportClick(&item);
            // ADD_FAILURE records the miss without leaving the loop, so the remaining codes are
            // still tried.
            ADD_FAILURE() << c.hint;
        } catch (const std::exception &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(c.message))) << e.what();
        }
        // Checked after the catch, since a refusal by exception must restore the globals just as a
        // normal end does.
        EXPECT_TRUE(report::globalVariables() == before) << c.hint;
    }
    EXPECT_EQ(shown, QStringList{"Отчёт"});
}

TEST_F(CatalogueTest, TheMainMenusCopyRecordsTheTenMostRecentReports)
{
    // Eleven reports are one more than the recent list holds, so the last one has to push another
    // out.
    for (int key = 1; key <= 11; ++key)
        put(key, QStringLiteral("r%1.xml").arg(key), body(QStringLiteral("Отчёт %1").arg(key)));
    QMenu popup;
    generator->BuildReportMenu(&popup, QStringLiteral("G"));
    QMenu reportsMenu;
    reportsMenu.setObjectName(QStringLiteral("ReportsMI"));
    generator->CopyReportMenu(&popup, &reportsMenu);
    // The separator goes in front of the copied items. Actions placed before it are the recent
    // reports, and the full list follows it.
    auto *mark = new QAction(&reportsMenu);
    mark->setSeparator(true);
    mark->setProperty(shell::kTagProperty, -1);
    reportsMenu.insertAction(reportsMenu.actions().value(0), mark);

    // Returns the first item with the key, so once a report has been run this is its entry in the
    // recent part. The null is cast because both return statements of the lambda must have the
    // same type.
    auto itemOf = [&](int key) {
        for (QAction *a : reportsMenu.actions())
            if (a->property(shell::kTagProperty).toInt() == key && !a->isSeparator())
                return a;
        return static_cast<QAction *>(nullptr);
    };
    // Reads the keys from the top of the menu down to the separator, which is recognised by its
    // pointer.
    auto recent = [&] {
        QList<int> keys;
        for (QAction *a : reportsMenu.actions()) {
            if (a == mark)
                break;
            keys << a->property(shell::kTagProperty).toInt();
        }
        return keys;
    };
    // Each run puts its report at the front, so running 1 to 10 leaves 10 at the top and 1 at the
    // bottom.
    for (int key = 1; key <= 10; ++key)
        itemOf(key)->trigger();
    EXPECT_EQ(recent(), (QList<int>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
    // Index 4 is the fifth entry of 10, 9, 8, 7, 6, so this runs report 6 from the recent part
    // itself.
    reportsMenu.actions().at(4)->trigger(); // a recent one again: no change
    EXPECT_EQ(recent(), (QList<int>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
    QAction *eleventh = nullptr;
    // Report 11 has not been run yet, so its one item is the one in the full list.
    for (QAction *a : reportsMenu.actions())
        if (a->property(shell::kTagProperty).toInt() == 11)
            eleventh = a;
    ASSERT_NE(eleventh, nullptr);
    eleventh->trigger();
    // The list was full, so 11 enters at the front and the oldest, 1, drops out.
    EXPECT_EQ(recent(), (QList<int>{11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
    // The recent entry carries the original item's hint too, which it needs in order to be run
    // like the original.
    EXPECT_EQ(reportsMenu.actions().at(0)->property(shell::kHintProperty).toString(), QStringLiteral("FF00"));
    // Ten first runs, the repeated 6 and then 11 make 12: the repeat was shown although it did not
    // change the list.
    EXPECT_EQ(shown.size(), 12);
}

} // namespace

namespace {

// The demo catalogue of a fresh database, its bodies with the program's
// dialog controls, read into a cache of the test's own.
class DemoCatalogueTest : public support::FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        data::ConnectionParams p;
        p.database = databasePath();
        db.setParams(p);
        db.Open();
        // The demo bodies use these dialog controls, so they are registered before the generator
        // reads a module.
        reports::RegisterReportDialogControls();
        generator = std::make_unique<reports::TMenuGenerator>(cache.path());
    }

    // Members are destroyed in reverse order: the generator first, then its cache folder, and the
    // connection last.
    data::Connection db{shell::kMainDatabase};
    QTemporaryDir cache;
    std::unique_ptr<reports::TMenuGenerator> generator;
};

TEST_F(DemoCatalogueTest, TheDemoGroupBuildsItsMenuAndTheFirmListPrepares)
{
    QMenu menu;
    generator->BuildReportMenu(&menu, QStringLiteral("ReportMnu"));
    QStringList items;
    // A submenu is written as its title with its first item in brackets, so one list of strings
    // checks the top level and a sample of each submenu.
    for (QAction *a : menu.actions())
        items << (a->menu() ? a->text() + QLatin1Char('[') + a->menu()->actions().value(0)->text() + QLatin1Char(']')
                            : a->text());
    EXPECT_EQ(items, (QStringList{"Список фирм", "Справочники[Список клиентов]", "Документы[Платёжное поручение]",
                                  "Кадры[Штатные должности фирмы]", "Бухгалтерия[Обороты по кредиту счетов]",
                                  "Склад[Остатки товаров]"}));

    QMenu orders;
    generator->BuildReportMenu(&orders, QStringLiteral("PlatCMain"));
    ASSERT_EQ(orders.actions().size(), 1);
    EXPECT_EQ(orders.actions().at(0)->property(shell::kTagProperty).toInt(), 3);

    int pages = 0;
    // The page count is read after prepare(), which produces the prepared pages. The lambda refers
    // to a local and this fixture has no TearDown of its own, so the shower is reset right after
    // the click.
    reports::setReportShower([&](report::Report &r) {
        const bool prepared = r.prepare();
        pages = int(r.preparedReport().pages().size());
        return prepared;
    });
    generator->ReportClick(menu.actions().at(0));
    reports::setReportShower({});
    EXPECT_EQ(pages, 1);
}

} // namespace

namespace {

// The report keys of a menu's generated items, at every depth.
void collectKeys(QWidget *menu, QSet<int> &keys)
{
    // Submenus are walked recursively and add only what they contain. An item with an empty hint
    // is not a report and is skipped, and the set keeps a key once even if it is listed twice.
    for (QAction *a : menu->actions()) {
        if (a->menu())
            collectKeys(a->menu(), keys);
        else if (!a->property(shell::kHintProperty).toString().isEmpty())
            keys.insert(a->property(shell::kTagProperty).toInt());
    }
}

// A demo report whose module offers nothing (a report tagged neither 1 nor
// 2) would be listed in its groups and never shown.
TEST_F(DemoCatalogueTest, EveryDemoReportAppearsInTheMenusOfItsGroups)
{
    data::Query rows(db);
    rows.setSQL(QStringLiteral("select GROUPNAME, CDON from REPORT_GROUPS where REPORTTYPE = 0 order by GROUPNAME"));
    rows.Open();
    std::map<QString, QSet<int>> groups;
    // The group name is trimmed before it becomes the map key, and the same trimmed name is later
    // given to BuildReportMenu.
    for (rows.First(); !rows.Eof(); rows.Next())
        groups[rows.FieldByName(QStringLiteral("GROUPNAME"))->AsString().trimmed()].insert(
            rows.FieldByName(QStringLiteral("CDON"))->AsInteger());
    // Without this check the loop below would pass on an empty catalogue; at least 21 groups are
    // required.
    ASSERT_GT(groups.size(), 20u);
    for (const auto &[group, keys] : groups) {
        QMenu menu;
        generator->BuildReportMenu(&menu, group);
        QSet<int> shownKeys;
        collectKeys(&menu, shownKeys);
        // The sets must be equal, so a report absent from its group's menu fails as much as one
        // that does not belong there. EXPECT lets the loop go on and name each failing group.
        EXPECT_EQ(shownKeys, keys) << group.toStdString();
    }
}

} // namespace
