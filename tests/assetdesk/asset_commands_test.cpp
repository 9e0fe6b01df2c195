// The fixed-asset client's main window on the demo database: every item and
// button runs a row of its own command table, the document menu opens the
// asset kind's journals, the report pop-ups come from the catalogue.
#include "assetdesk/asset_commands.h"
#include "assetdesk/start_os_sr.h"
#include "controls/kiv_query.h"
#include "desk/about_box.h"
#include "desk/menu_commands.h"
#include "desk/report_menus.h"
#include "masterdata/client_list.h"
#include "masterdata/client_list_form.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/report/report.h"
#include "platform/system/help.h"
#include "reports/menu_generator.h"
#include "reports/report_functions.h"
#include "reports/report_run.h"
#include "tests/views/documents_fixture.h"
#include "views/document_list.h"
#include "views/entry_points.h"
#include "views/kiv_sql_list.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <memory>

namespace {

using shell::MenuCommandRow;
using viewstest::processEvents;

// Builds the real main window afresh for each test on top of the documents fixture. The two
// lookups go by Qt object name and give null for a name the window does not have, so a test that
// dereferences the result relies on the name being right. commands() hands out a reference that is
// valid only while form lives.
class AssetCommandsTest : public viewstest::DocumentsTest
{
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        // The demo asset documents are dated this month up to today: the
        // working period of a first start, whatever day the test runs.
        const QDate today = QDate::currentDate();
        const QString format = QStringLiteral("dd.MM.yyyy");
        // The period runs from the first of the current month to today: on 17 May it is 01.05 to
        // 17.05, and on the first of a month both ends are the same day. Both strings have to use
        // the one format.
        m_storeVars.SetStartDate(QDate(today.year(), today.month(), 1).toString(format));
        m_storeVars.SetStopDate(today.toString(format));
        // The departments test expects exactly this name at the end of its window caption.
        shell::ClientSelfGlb = QStringLiteral("ООО «Ромашка»");
        form = std::make_unique<assetdesk::TStartOs_Sr>();
    }
    void TearDown() override
    {
        // The service-items test registers a call under this name that holds a reference to one of
        // its local variables, so it must not outlive that test. Doing it here covers an assertion
        // that leaves the test early as well.
        views::TEntryPoints::instance().Unregister(QStringLiteral("ShowUserHistory"));
        form.reset();
        // Clicking a panel's documents button changes this global (the low-value panel sets it to
        // 2), so it goes back to 0 before the next test builds its window.
        shell::cdSignInvGlb = 0;
        DocumentsTest::TearDown();
    }

    QAction *item(const char *name) const { return form->findChild<QAction *>(QLatin1String(name)); }
    QAbstractButton *button(const char *name) const { return form->findChild<QAbstractButton *>(QLatin1String(name)); }
    shell::MenuCommands &commands() const { return form->commands(); }
    // Gives the captions in menu order without going into submenus. A separator contributes its
    // own text too, so comparing two such lists also notices an entry that was added, lost or
    // moved.
    QStringList texts(const QMenu *menu) const
    {
        QStringList list;
        for (const QAction *a : menu->actions())
            list << a->text();
        return list;
    }

    std::unique_ptr<assetdesk::TStartOs_Sr> form;
};

// The check goes both ways: first from the table to the window, so that no row names a missing
// item or button, then from the window to the table, so that nothing on screen lacks a row. Either
// half alone would let the other kind of mismatch through.
TEST_F(AssetCommandsTest, EveryItemAndButtonRunsARowAndAnUnavailableOneSaysSo)
{
    for (const MenuCommandRow &row : assetdesk::assetDeskCommands().rows) {
        if (row.item) {
            EXPECT_NE(item(row.item), nullptr) << row.item;
        }
        for (const char *name : row.buttons)
            EXPECT_NE(button(name), nullptr) << name;
    }
    QList<QAction *> items;
    // A std::function rather than auto, because the lambda calls itself by name. Only leaves are
    // collected: an action that opens a submenu is replaced by that submenu's contents, and
    // separators are dropped since they have no command.
    const std::function<void(QMenu *)> walk = [&](QMenu *menu) {
        for (QAction *a : menu->actions()) {
            if (a->menu())
                walk(a->menu());
            else if (!a->isSeparator())
                items << a;
        }
    };
    // A top-level entry without a menu is itself a command and is checked like the others.
    for (QAction *top : form->menuBar()->actions()) {
        if (top->menu())
            walk(top->menu());
        else
            items << top;
    }
    // The pop-ups are walked by name, so they are covered even though the loop above starts only
    // from the menu bar. An action reached by both routes would merely be checked twice.
    for (QMenu *popup : {form->MenuDocs, form->RefMenu, form->RefMenuMC, form->RefMenuNA})
        walk(popup);
    const QString hint = views::notAvailableText();
    for (QAction *a : items) {
        // The lookup has to succeed before anything else is compared, because the row is
        // dereferenced below; hence an assertion that stops the test.
        const MenuCommandRow *row = commands().rowOf(a);
        ASSERT_NE(row, nullptr) << a->text().toStdString();
        if (a->objectName() == QLatin1String("CloseAllWindowsMI"))
            continue; // the window list decides
        EXPECT_EQ(a->isEnabled(), commands().available(*row)) << a->objectName().toStdString();
        // Comparing two truth values tests both directions at once: an unavailable item must carry
        // the hint, and an available one must not have it left over.
        EXPECT_EQ(a->toolTip() == hint, !commands().available(*row)) << a->objectName().toStdString();
    }
    for (QToolBar *bar : {form->MainSBP, form->OSP, form->MCP, form->NAP}) {
        // Only direct children are taken, so buttons nested inside other widgets of the bar are
        // not expected to have rows. The name skipped below belongs to the overflow button that Qt
        // itself adds to a tool bar.
        for (QAbstractButton *b : bar->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly)) {
            if (b->objectName() == QLatin1String("qt_toolbar_ext_button"))
                continue;
            const MenuCommandRow *row = commands().rowOf(b);
            ASSERT_NE(row, nullptr) << b->objectName().toStdString();
            EXPECT_EQ(b->isEnabled(), commands().available(*row)) << b->objectName().toStdString();
        }
    }
    // What this build has and what later parts bring.
    for (const char *name : {"DocIntroMI", "DocActInMI", "RebuildReportsMI", "DocTypesMI", "HelpOSMI", "FirmMI"})
        EXPECT_TRUE(item(name)->isEnabled()) << name;
    for (const char *name : {"WearMonthMI", "AmGrKindNAMI", "IntoMCMI", "OSNormAmRefMI", "LoadFromCSVMI"})
        EXPECT_FALSE(item(name)->isEnabled()) << name;
    EXPECT_FALSE(button("MCPRegBtn")->isEnabled());
    // Unlike a menu item, whose tooltip equals the hint, a button is only required to end with it,
    // so its own text may stand in front.
    EXPECT_TRUE(button("MCPRegBtn")->toolTip().endsWith(hint));
    EXPECT_TRUE(button("PeriodB")->isEnabled());
}

// Both receipts share the document sign, state, date, firm and client, and differ in number and in
// the goods they move. What separates them in the journal is therefore the item on their lines:
// 99201, inserted here with sign 245, against the demo item 10001.
TEST_F(AssetCommandsTest, TheReceiptsJournalListsTheInvoicesThatBringAssets)
{
    // Two receipts of ООО «Ромашка» today: a machine of the asset group not
    // yet put into operation, and ordinary goods.
    const auto exec = [this](const QString &sql) {
        data::Query q(db());
        q.setSQL(sql);
        q.ExecSQL();
    };
    exec(QStringLiteral("insert into MainRef (cdMain, Obozn, cdSign, cdMsh) values (99201, 'Станок сверлильный', 245, "
                        "796)"));
    exec(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdSignState, DocNumber, DocDate, cdClientSelf, "
                        "cdClient) values (99201, 1, 0, 'ПОС-1', 'TODAY', 1010, 1030)"));
    exec(QStringLiteral("insert into MoveList (cdMove, cdDocum, cdMain, cdMsh, HowManyVisible, PriceVisible, "
                        "SummaVisible) values (99201, 99201, 99201, 796, 1, 84000, 84000)"));
    exec(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdSignState, DocNumber, DocDate, cdClientSelf, "
                        "cdClient) values (99202, 1, 0, 'ПТ-1', 'TODAY', 1010, 1030)"));
    exec(QStringLiteral("insert into MoveList (cdMove, cdDocum, cdMain, cdMsh, HowManyVisible, PriceVisible, "
                        "SummaVisible) values (99202, 99202, 10001, 166, 1, 100, 100)"));
    // The button opens the shared documents menu for its own panel. The pop-up is closed at once
    // and the item triggered directly, because the choice of panel outlasts the menu.
    button("OSPDocsBtn")->click();
    form->MenuDocs->close();
    item("DocIncomeMI")->trigger();
    processEvents();
    views::TDocumentListForm *receipts = journal(1, 3);
    ASSERT_NE(receipts, nullptr);
    QStringList numbers;
    for (receipts->ListQ->First(); !receipts->ListQ->Eof(); receipts->ListQ->Next())
        numbers << receipts->ListQ->FieldByName(QStringLiteral("DOCNUMBER"))->AsString();
    // Joining the numbers checks the whole list, not just the presence of one: if the goods
    // receipt got in as well, the text would hold two numbers with a bar between them.
    EXPECT_EQ(numbers.join(QLatin1Char('|')).toStdString(), "ПОС-1") << "the goods invoices of erpdesk stay out";
}

TEST_F(AssetCommandsTest, LowValueDocumentsOpenTheJournalOfKindFiveOverTheDemoDocuments)
{
    button("MCPDocsBtn")->click();
    form->MenuDocs->close();
    // The form and the global must agree on the kind the button chose, here 2, before the item is
    // triggered and the journal opens.
    EXPECT_EQ(form->menuAssetKind(), 2);
    EXPECT_EQ(shell::cdSignInvGlb, 2);
    item("DocIntroMI")->trigger();
    processEvents();
    views::TDocumentListForm *intro = journal(105, 5);
    ASSERT_NE(intro, nullptr);
    EXPECT_TRUE(intro->ListQ->effectiveSQL().contains(QStringLiteral("select_documlist_OS")))
        << intro->ListQ->effectiveSQL().toStdString();
    QStringList numbers;
    for (intro->ListQ->First(); !intro->ListQ->Eof(); intro->ListQ->Next())
        numbers << intro->ListQ->FieldByName(QStringLiteral("DOCNUMBER"))->AsString();
    // Sorted because the order of the rows is not what this test is about; without it the
    // comparison would depend on how the journal sorts.
    numbers.sort();
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("АВ-1"), QStringLiteral("АВ-2")}))
        << "firm 1010's and its warehouse's putting into operation this month";

    // Acts keep kind 0 and the general select whatever the panel.
    button("NAPDocsBtn")->click();
    form->MenuDocs->close();
    item("DocActOutMI")->trigger();
    processEvents();
    views::TDocumentListForm *acts = journal(41, 0);
    ASSERT_NE(acts, nullptr);
    EXPECT_FALSE(acts->ListQ->effectiveSQL().contains(QStringLiteral("select_documlist_OS")));
}

TEST_F(AssetCommandsTest, ServiceItemsAreHiddenFromOthersAndRefusedWhenReachedAnyway)
{
    int runs = 0;
    // Takes the place of the real history window and only counts calls. It holds a reference to
    // the local counter, which is why TearDown unregisters the name.
    views::TEntryPoints::instance().RegisterCall(QStringLiteral("ShowUserHistory"), [&runs](const QVariantList &) {
        ++runs;
        return QVariant();
    });
    const MenuCommandRow *history = commands().rowOf(item("HistoryMI"));
    ASSERT_NE(history, nullptr);
    shell::cdClientUserGlb = kAdminKey;
    // Changing the user global is followed by a refresh each time, and the visibility of the items
    // is looked at only after it.
    commands().refresh();
    for (const char *name : {"HistoryMI", "LoadFromCSVMI", "ImpDBFMI"})
        EXPECT_FALSE(item(name)->isVisible()) << name;
    // Running the row directly bypasses the hidden item, so this shows that the refusal sits in
    // the command itself and not just in the menu. The counter staying at 0 proves that the throw
    // came before the call.
    EXPECT_THROW(commands().run(*history), std::exception);
    EXPECT_EQ(runs, 0);

    shell::cdClientUserGlb = 60381; // the installation's service user unless configured otherwise
    commands().refresh();
    EXPECT_TRUE(item("HistoryMI")->isVisible());
    item("HistoryMI")->trigger();
    EXPECT_EQ(runs, 1);
}

TEST_F(AssetCommandsTest, TheDepartmentsListOpensModallyForTheFirmWithItsNameInTheCaption)
{
    // Owns the list below and deletes it when the test ends. The resolver keeps a bare pointer to
    // that list, so it is cleared further down while the list still exists.
    QObject owner;
    auto *departments = new views::TKivSQLList(&owner);
    departments->setObjectName(QStringLiteral("OSShopKivRef"));
    // The query has two parameters that the test does not fill. Their values are checked at the
    // end, which shows that the menu command supplied them.
    departments->SetSQL({QStringLiteral("select cdClient, Client from ClientRef where cdClientParent = :cdClientSelf "
                                        "and :ShowChild = 1")});
    departments->SetFormCaption(QStringLiteral("Подразделения"));
    shell::MenuCommands::setListResolver(
        [departments](const QString &name) { return name == QLatin1String("OSShopKivRef") ? departments : nullptr; });
    // The resolver is new to a window that is already built, so availability is worked out again
    // before the item is expected to be enabled.
    commands().refresh();
    ASSERT_TRUE(item("OSShopKivRefMI")->isEnabled());
    QString caption;
    bool modal = false;
    // Queued before the trigger, because a modal window blocks there until it is closed; the timer
    // then fires inside the modal loop. If no modal window appears, the flag stays false and the
    // caption empty, and the checks below fail.
    QTimer::singleShot(0, [&] {
        if (QWidget *window = QApplication::activeModalWidget()) {
            caption = window->windowTitle();
            modal = true;
            window->close();
        }
    });
    item("OSShopKivRefMI")->trigger();
    shell::MenuCommands::setListResolver({});
    EXPECT_TRUE(modal);
    // The design caption, a space and the firm's name from SetUp make up the window title.
    EXPECT_EQ(caption, QStringLiteral("Подразделения ООО «Ромашка»"));
    EXPECT_EQ(departments->ParamText(QStringLiteral("cdClientSelf")), QStringLiteral("1010"));
    EXPECT_EQ(departments->ParamText(QStringLiteral("ShowChild")), QStringLiteral("1"));
    EXPECT_EQ(departments->FormCaption(), QStringLiteral("Подразделения")) << "the design caption is kept";
}

TEST_F(AssetCommandsTest, TheSuppliersReferenceListsTheClientsWithoutAFilter)
{
    masterdata::RegisterClientList();
    commands().refresh();
    ASSERT_TRUE(item("SuppliersMI")->isEnabled());
    QString caption;
    int rows = 0;
    // Starts as true, the opposite of what is expected, so a callback that never reaches the list
    // cannot pass for an unfiltered one. The other results start at failing values for the same
    // reason.
    bool filtered = true;
    bool supplier = false;
    QTimer::singleShot(0, [&] {
        auto *list = qobject_cast<masterdata::TClientListForm *>(QApplication::activeModalWidget());
        if (!list)
            return;
        caption = list->windowTitle();
        rows = list->ListQ->Active() ? list->ListQ->RecordCount() : 0;
        filtered = list->FilterOnSBtn->isChecked();
        // Locate is reached only when the query is active; a closed list leaves the flag false.
        supplier = list->ListQ->Active() && list->ListQ->Locate(QStringLiteral("CDCLIENT"), 4001);
        list->close();
    });
    item("SuppliersMI")->trigger();
    processEvents();
    EXPECT_EQ(caption, QStringLiteral("Общий справочник клиентов"));
    EXPECT_GT(rows, 50);
    EXPECT_FALSE(filtered);
    EXPECT_TRUE(supplier) << "ООО «Торговый дом Волга»";
}

TEST_F(AssetCommandsTest, AboutShowsTheBoxAndHelpThatCannotOpenSaysWhere)
{
    int boxes = 0;
    // Counts the box instead of showing it, so the trigger returns without anyone having to close
    // a window. It refers to a local variable and is taken out again right after the check.
    shell::setAboutBoxRunner([&](shell::TAboutBox &) { ++boxes; });
    item("AboutMI")->trigger();
    EXPECT_EQ(boxes, 1);
    shell::setAboutBoxRunner({});

    // The folder begins empty, so the first attempt finds no page and the message must name the
    // folder. With the pages created below, the same opener fails for another reason and the
    // message names the page instead.
    QTemporaryDir pages;
    sys::setHelpFolder(pages.path());
    sys::setHelpOpener([](const QUrl &) { return false; }); // a desktop without a browser
    item("HelpOSMI")->trigger();
    ASSERT_EQ(answerer.messageTexts().size(), 1);
    EXPECT_TRUE(answerer.messageTexts().last().startsWith(QStringLiteral("Справка не установлена.")));
    EXPECT_TRUE(answerer.messageTexts().last().contains(pages.path()));

    // Empty files are enough, since the opener is replaced and nothing reads the pages.
    for (const char *name : {"index.html", "topic-1501.html"}) {
        QFile file(QDir(pages.path()).filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    button("HelpContextBtn")->click();
    ASSERT_EQ(answerer.messageTexts().size(), 2);
    EXPECT_EQ(answerer.messageTexts().last(),
              QStringLiteral("Не удалось открыть справку %1: нет программы для файлов .html")
                  .arg(QDir(pages.path()).filePath(QStringLiteral("topic-1501.html"))));

    QUrl opened;
    sys::setHelpOpener([&](const QUrl &url) {
        opened = url;
        return true;
    });
    item("HelpOSMI")->trigger();
    EXPECT_EQ(answerer.messageTexts().size(), 2) << "an opened page says nothing";
    EXPECT_TRUE(opened.toLocalFile().endsWith(QStringLiteral("topic-1501.html")));
    // Both settings live outside the fixture: the opener refers to a local variable and the folder
    // is deleted with the test, so neither may stay behind.
    sys::setHelpOpener({});
    sys::setHelpFolder({});
}

// With the report catalogue over the demo rows.
class AssetReportMenusTest : public AssetCommandsTest
{
protected:
    // The catalogue is registered after the base has built the window, so the tests show the form
    // and let events run before they look for generated items.
    void SetUp() override
    {
        AssetCommandsTest::SetUp();
        reports::RegisterReportFunctions();
        shell::RegisterReportCatalogue(std::make_unique<reports::TMenuGenerator>(cache.path()));
        // Prepares the report without opening a viewer and keeps its title, result and page count
        // for the test. The result of preparing is also what the caller gets back.
        reports::setReportShower([this](report::Report &r) {
            shown << r.title();
            prepared = r.prepare();
            pages = int(r.pages().size());
            return prepared;
        });
    }
    void TearDown() override
    {
        // The shower captures this fixture, so it goes first; the catalogue is withdrawn next, and
        // only then does the base destroy the window.
        reports::setReportShower({});
        shell::RegisterReportCatalogue(nullptr);
        AssetCommandsTest::TearDown();
    }
    // Looks generated items up by exact caption and gives the first match, or null when the menu
    // has none.
    QAction *generated(QMenu *menu, const QString &text) const
    {
        for (QAction *a : menu->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }

    QTemporaryDir cache;
    QStringList shown;
    int pages = 0;
    bool prepared = false;
};

TEST_F(AssetReportMenusTest, RebuildingReplacesTheGeneratedItemsOnceAndLeavesTheReferencesMenu)
{
    form->show();
    processEvents();
    const QString assetDocs = QStringLiteral("Документы по основным средствам");
    for (QMenu *menu : {form->RefMenu, form->RefMenuMC, form->RefMenuNA})
        EXPECT_EQ(texts(menu).count(assetDocs), 1) << menu->objectName().toStdString();
    EXPECT_EQ(texts(form->ReferenceMenu).count(QStringLiteral("Подразделения фирмы")), 1);
    // Whole caption lists are kept, so a rebuild that added the items a second time, dropped one
    // or changed their order would show up as a difference.
    const QStringList before[] = {texts(form->RefMenu), texts(form->RefMenuMC), texts(form->RefMenuNA)};
    const QStringList references = texts(form->ReferenceMenu);
    // The pointer is kept because a caption comparison could not tell a surviving action from a
    // new one with the same text.
    QAction *handMade = item("IntroMCMI");

    item("RebuildReportsMI")->trigger();
    EXPECT_EQ(texts(form->RefMenu), before[0]);
    EXPECT_EQ(texts(form->RefMenuMC), before[1]);
    EXPECT_EQ(texts(form->RefMenuNA), before[2]);
    EXPECT_EQ(texts(form->ReferenceMenu), references);
    EXPECT_EQ(item("IntroMCMI"), handMade) << "hand-made items stay the same objects";
}

TEST_F(AssetReportMenusTest, AReportRunsOnTheDemoRowsAndLeavesNoRecentItem)
{
    form->show();
    processEvents();
    button("MCPRepBtn")->click();
    form->RefMenuMC->close();
    // Taken before the report runs, so that an entry added for a recently run report would make
    // the later comparison fail.
    const QStringList before = texts(form->RefMenuMC);
    QAction *report = generated(form->RefMenuMC, QStringLiteral("Документы по основным средствам"));
    ASSERT_NE(report, nullptr);
    report->trigger();
    processEvents();
    // Comparing the whole list means the report was shown exactly once. On failure the texts of
    // the message boxes are printed, as they may say why it did not run.
    ASSERT_EQ(shown, QStringList{QStringLiteral("Документы по основным средствам")})
        << answerer.messageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(prepared);
    EXPECT_GE(pages, 1);
    EXPECT_EQ(texts(form->RefMenuMC), before);
    EXPECT_EQ(form->findChild<QMenu *>(QStringLiteral("ReportsMI")), nullptr);
}

} // namespace
