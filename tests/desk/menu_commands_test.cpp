// The main window's commands on the demo database: every item and button
// belongs to a row of the command table, runs it, and is offered exactly
// when its target is registered.
#include "controls/hot_button.h"
#include "desk/main_menu_form.h"
#include "desk/menu_commands.h"
#include "desk/report_menus.h"
#include "platform/rtl/date_time.h"
#include "shell/services/register_form.h"
#include "shell/services/reopen_query.h"
#include "shell/services/store_vars.h"
#include "tests/support/demo_session.h"
#include "tests/views/documents_fixture.h"
#include "views/document_list.h"
#include "views/entry_points.h"
#include "views/kiv_sql_list.h"
#include "views/kiv_sql_list_form.h"
#include "views/l_form.h"
#include "views/reference_collector.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <memory>

namespace {

using shell::MenuCommandRow;
using viewstest::processEvents;

// Pop-up menus whose items belong to the table (the quarter menu is the
// period's, the report and panels menus the catalogue's).
const char *const kPopups[] = {"ReportMnu", "SickListPopupMnu", "VacationPopupMnu", "PayPopupMnu", "NarPM"};

class MenuCommandsTest : public viewstest::DocumentsTest
{
protected:
    // The form is made after the base set-up and after the firm's name is set, since the expected
    // prompts further down quote that name. EnableControls(true) then stands for a login; without
    // it the commands would not be in their logged-in state.
    void SetUp() override
    {
        DocumentsTest::SetUp();
        shell::ClientSelfGlb = QStringLiteral("ООО «Ромашка»");
        form = std::make_unique<shell::TMainMenuForm>();
        form->EnableControls(true);
    }
    // Entry points, the list resolver, the form registry and the alcohol mode are shared by the
    // whole process, so each is put back here or the next test would start with this one's
    // targets. The names are unregistered whether or not the test registered them.
    void TearDown() override
    {
        for (const char *name : {"TClientList", "TTestView"})
            views::TEntryPoints::instance().Unregister(QLatin1String(name));
        // ListsTest installs a resolver that captures the fixture itself, so it must not outlive
        // the fixture.
        shell::MenuCommands::setListResolver({});
        shell::resetFormRegistry();
        shell::VodkaModeGlb = false;
        // The window goes before the base tears down what it was built on.
        form.reset();
        DocumentsTest::TearDown();
    }

    // Finds by object name and gives null when there is no such object; the first test relies on
    // that to check the names in the table.
    QAction *item(const char *name) const { return form->findChild<QAction *>(QLatin1String(name)); }
    QAbstractButton *button(const char *name) const { return form->findChild<QAbstractButton *>(QLatin1String(name)); }
    shell::MenuCommands &commands() const { return form->commands(); }

    // Every item of the menu bar (sub menus included, the catalogue's and
    // the window list's left out) and of the pop-up menus.
    QList<QAction *> tableItems() const
    {
        // Collects leaves only: an action that opens a sub menu is walked into and not listed,
        // because the command rows belong to the items inside it.
        QList<QAction *> items;
        // Held in a std::function so that the lambda can call itself for the sub menus.
        std::function<void(QMenu *)> walk = [&](QMenu *menu) {
            for (QAction *a : menu->actions()) {
                if (a->isSeparator())
                    continue;
                if (a->menu())
                    walk(a->menu());
                else
                    items << a;
            }
        };
        for (QAction *top : form->menuBar()->actions()) {
            // An entry may sit straight on the bar with no menu under it; it is then a command
            // itself.
            if (!top->menu()) {
                items << top;
                continue;
            }
            const QString name = top->menu()->objectName();
            if (name == QLatin1String("ReportsMI") || name == QLatin1String("PanelsMI"))
                continue;
            // This menu also holds the list of open windows, which has no rows, so its two fixed
            // commands are fetched by name instead of walking it.
            if (name == QLatin1String("WindowsMI")) {
                items << item("CloseAllItem") << item("MainFormItem");
                continue;
            }
            walk(top->menu());
        }
        // walk dereferences its argument, so each name in kPopups has to be a menu the form really
        // has.
        for (const char *popup : kPopups)
            walk(form->findChild<QMenu *>(QLatin1String(popup)));
        return items;
    }
    QList<QAbstractButton *> tableButtons() const
    {
        QList<QAbstractButton *> buttons;
        // Direct children only, so that buttons nested inside other widgets on a bar are not
        // counted. The excluded name is the overflow button that QToolBar makes for itself; it has
        // no row.
        for (QToolBar *bar : {form->MainSBP, form->KassaP, form->BuhP, form->StoreP, form->PaymentP})
            for (QAbstractButton *b : bar->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly))
                if (b->objectName() != QLatin1String("qt_toolbar_ext_button"))
                    buttons << b;
        return buttons;
    }
    // Runs body while a modal window is open and records which one it was.
    QString modalDuring(const std::function<void()> &body)
    {
        // The timer is queued before body runs. When body opens a modal window, that window's own
        // event loop fires the timer, which notes the class and closes the window, and so body can
        // return. The result stays empty if no modal window was up, which is what the callers test
        // for.
        QString seen;
        QTimer::singleShot(0, [&seen] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                seen = modal->metaObject()->className();
                modal->close();
            }
        });
        body();
        return seen;
    }

    std::unique_ptr<shell::TMainMenuForm> form;
};

// Checks the table and the window against each other in both directions: each name in a row must
// exist in the window, and each item and button collected from the window must have a row. Then
// the state on screen is compared with what the commands object reports, and a few items are
// pinned by name so that the two cannot simply be wrong together.
TEST_F(MenuCommandsTest, EveryItemAndButtonBelongsToARowAndSaysWhenItIsUnavailable)
{
    // Every row names objects the window has.
    for (const MenuCommandRow &row : shell::menuCommandTable()) {
        // A row may have buttons alone, and then its item is null.
        if (row.item) {
            EXPECT_NE(item(row.item), nullptr) << row.item;
        }
        for (const char *name : row.buttons)
            EXPECT_NE(button(name), nullptr) << name;
    }
    // Activation is when enabled and visible states are worked out again, so the checks below need
    // it first.
    form->FormActivate();
    const QString hint = views::notAvailableText();
    for (QAction *a : tableItems()) {
        const MenuCommandRow *row = commands().rowOf(a);
        ASSERT_NE(row, nullptr) << a->text().toStdString();
        const bool available = commands().available(*row);
        // "Закрыть все" also waits for a window to close.
        if (a->objectName() != QLatin1String("CloseAllItem")) {
            EXPECT_EQ(a->isEnabled(), available) << a->objectName().toStdString();
        }
        // Only the unavailable case is checked, as an available item is free to have any tooltip.
        if (!available) {
            EXPECT_EQ(a->toolTip(), hint) << a->objectName().toStdString();
        }
        EXPECT_EQ(a->isVisible(), commands().shown(*row)) << a->objectName().toStdString();
    }
    for (QAbstractButton *b : tableButtons()) {
        const MenuCommandRow *row = commands().rowOf(b);
        ASSERT_NE(row, nullptr) << b->text().toStdString();
        EXPECT_EQ(b->isEnabled(), commands().available(*row)) << b->objectName().toStdString();
        if (!commands().available(*row)) {
            // Compared by its ending, unlike the items above, so a button may keep its own hint in
            // front of the notice.
            EXPECT_TRUE(b->toolTip().endsWith(hint)) << b->objectName().toStdString();
        }
    }
    // Hidden for good, whoever logs in, or (the distillery's operations)
    // outside the alcohol mode.
    for (const char *name : {"SettingsItem", "OldOptionsItem", "AlcPricesItem", "LossesItem", "BottleLossItem",
                             "MarketOutItem", "BottleMoveItem", "MarketLoadItem", "MarketPricesItem"})
        EXPECT_FALSE(item(name)->isVisible()) << name;
    // A sub menu is offered when one of its items is.
    EXPECT_FALSE(item("TaxRegistersItem")->isEnabled());
    // The item's parent is the menu that holds it, and menuAction() is that menu's entry one level
    // up, the thing the user sees greyed.
    EXPECT_FALSE(qobject_cast<QMenu *>(item("TaxRegistersItem")->parent())->menuAction()->isEnabled());
    EXPECT_TRUE(qobject_cast<QMenu *>(item("IncomeItem")->parent())->menuAction()->isEnabled());
    // What this build has: journals, the document types, the rates, the shell's own.
    for (const char *name : {"AllDocumentsItem", "IncomeItem", "DocTypesItem", "CurrencyRatesItem", "ExitItem",
                             "RebuildReportsItem", "PayListItem", "VacationStartItem", "PayDoc1000Item"})
        EXPECT_TRUE(item(name)->isEnabled()) << name;
}

// The items start greyed because nothing is registered under the view's name. Registering alone is
// not what the test relies on: the state is read again after FormActivate.
TEST_F(MenuCommandsTest, ARegisteredClientListEnablesItsThreeItemsAtTheNextActivation)
{
    for (const char *name : {"ClientsItem", "FirmsItem", "EmployeesItem"})
        EXPECT_FALSE(item(name)->isEnabled()) << name;
    QList<QVariantList> made;
    // The factory runs once for each opening and keeps the arguments it got, so the list shows
    // both how often and with what the three commands called it. The captions count up from
    // "Клиенты 1" to "Клиенты 3".
    views::TEntryPoints::instance().RegisterView(QStringLiteral("TClientList"), [&made](const QVariantList &args) {
        made << args;
        return views::TView::make<viewstest::TestView>(QStringLiteral("NAME=Клиенты %1").arg(made.size()));
    });
    form->FormActivate();
    form->flClientShowDef = 0;
    for (const char *name : {"ClientsItem", "FirmsItem", "EmployeesItem"}) {
        ASSERT_TRUE(item(name)->isEnabled()) << name;
        item(name)->trigger();
    }
    processEvents();
    // One view serves three commands that differ only in arguments, listed in the order triggered:
    // clients {0, 0}, firms {3, 0}, employees {1, 1}.
    EXPECT_EQ(made, (QList<QVariantList>{{0, 0}, {3, 0}, {1, 1}}));
    EXPECT_EQ(viewstest::openForms().size(), 3u) << "each shown modeless";
}

// Pay is confidential: the payroll menu's items and buttons are offered to
// the holders of the payroll right of the current firm only, asked of the
// session's proven user; the other menus stay as they were.
TEST_F(MenuCommandsTest, ThePayrollMenuIsOfferedOnlyWithThePayrollRightOfTheFirm)
{
    // The right is asked for one firm, so the working context must exist and name that firm before
    // the first user is tried.
    ASSERT_TRUE(shell::StoreVars);
    shell::StoreVars->SetcdClientSelf(1010);
    // The two users in group 102 come first and the two with the right after them, so the offer
    // has to change from off to on within one window, which shows that an activation asks again
    // and keeps no earlier answer.
    const struct
    {
        const char *group;
        const char *login;
        int key;
        int userGroup;
        bool payroll;
    } users[] = {
        {"ZIR_SKLAD", "кассир", 1104, 102, false},
        {"ZIR_SKLAD", "кладовщик", 1103, 102, false},
        {"ZIR_BUH", "бухгалтер", 1102, 101, true},
        {"ZIR_ADMIN", "администратор", kAdminKey, 73958, true},
    };
    for (const auto &u : users) {
        // The session is reopened before the globals are set and the form is activated, so the
        // activation sees the session, user key and group of the same person.
        support::openAsUser(db(), databasePath(), QString::fromUtf8(u.group), QString::fromUtf8(u.login));
        shell::cdClientUserGlb = u.key;
        shell::cdClientUserGroupGlb = u.userGroup;
        form->FormActivate();
        EXPECT_EQ(item("PayrollCalcsItem")->isEnabled(), u.payroll) << u.login;
        EXPECT_EQ(button("PayrollCalcsBtn")->isEnabled(), u.payroll) << u.login;
        // The control for the two lines above: a login that greyed everything would pass them for
        // the first two users.
        EXPECT_TRUE(item("IncomeItem")->isEnabled()) << u.login;
    }
}

// The journal opens without any card registered for its documents; only its New command needs one.
// The same click is made twice, before and after the registration, so the card's presence is the
// one thing that changes.
TEST_F(MenuCommandsTest, IncomesOpenJournalOneWhoseNewWaitsForTheDocumentClass)
{
    item("IncomeItem")->trigger();
    processEvents();
    // The arguments are the document class and the kind within it. Incomes are class 1 with kind
    // 0, while the production test below finds kinds 1 and 2 of the same class.
    views::TDocumentListForm *incomes = journal(1, 0);
    ASSERT_NE(incomes, nullptr);
    incomes->NewBtnClick();
    EXPECT_EQ(answerer.messageTexts(), QStringList{QStringLiteral("Недоступно в этой версии")});
    {
        // The block bounds the life of the registration. The card is deleted and events are
        // drained before it ends, so no card is left open without its registration.
        Registration incomeCard{1};
        incomes->NewBtnClick();
        processEvents();
        int cards = 0;
        // The journal itself is among the open forms, so the cards have to be picked out by type
        // before they are counted.
        for (views::TViewForm *f : viewstest::openForms())
            cards += dynamic_cast<viewstest::TestDocumentForm *>(f) ? 1 : 0;
        EXPECT_EQ(cards, 1);
        for (views::TViewForm *f : viewstest::openForms())
            if (dynamic_cast<viewstest::TestDocumentForm *>(f))
                delete f;
        processEvents();
    }
}

// An item and its button may share a row, and then they must act as one command: the second of
// them finds the window the first one opened.
TEST_F(MenuCommandsTest, ProductionPassesItsKindAndCaptionAndItsButtonRunsTheSameRow)
{
    // Compares addresses, so the button must lead to the very same row and not to one with equal
    // contents.
    EXPECT_EQ(commands().rowOf(button("ProductionBtn")), commands().rowOf(item("ProductionItem")));
    EXPECT_EQ(commands().rowOf(button("Product")), commands().rowOf(item("MaterialsItem")));
    button("ProductionBtn")->click();
    processEvents();
    views::TDocumentListForm *production = journal(1, 1);
    ASSERT_NE(production, nullptr);
    // Only part of the title is checked, as the journal may add more to the caption it is given.
    EXPECT_TRUE(production->windowTitle().contains(QStringLiteral("Изготовления")))
        << production->windowTitle().toStdString();
    item("ProductionItem")->trigger();
    processEvents();
    EXPECT_EQ(viewstest::openForms().size(), 1u) << "the item focuses the journal its button opened";
    item("DisassemblyItem")->trigger();
    processEvents();
    // The kind is part of what identifies a journal: kind 2 gets a window of its own although kind
    // 1 of the same class is open.
    EXPECT_NE(journal(1, 2), nullptr);
}

// SQL lists as the catalogue would hand them out.
class ListsTest : public MenuCommandsTest
{
protected:
    // The form comes from the base set-up, before the lists exist, so it is activated once more at
    // the end to take them in.
    void SetUp() override
    {
        MenuCommandsTest::SetUp();
        for (const char *name : {"StaffPostL", "StaffListL", "RelishL"}) {
            // The fixture's owner object frees the lists; the hash below holds plain pointers for
            // the lookup.
            auto *list = new views::TKivSQLList(&owner);
            list->setObjectName(QLatin1String(name));
            list->SetSQL({QStringLiteral("select cdClient, Client from ClientRef where cdClient < 1100")});
            list->SetFormCaption(QLatin1String(name));
            lists[QLatin1String(name)] = list;
        }
        // value() gives null for a name not in the hash, which is how the catalogue says that it
        // has no such list. "ProfessionsItem" stays greyed in the test below for that reason.
        shell::MenuCommands::setListResolver([this](const QString &name) { return lists.value(name); });
        form->FormActivate();
    }
    void TearDown() override
    {
        // The forms show lists that belong to this fixture, so they go first, while the lists and
        // the database are still there.
        closeLists();
        MenuCommandsTest::TearDown();
    }
    void closeLists()
    {
        // The forms are gathered before any is deleted, and through QPointer: if deleting one
        // takes another with it, that entry turns null, and deleting null does nothing.
        QList<QPointer<QWidget>> forms;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<views::TKivSQLListForm *>(w))
                forms << w;
        for (const QPointer<QWidget> &f : forms)
            delete f.data();
        processEvents();
    }

    QObject owner;
    QHash<QString, views::TKivSQLList *> lists;
};

// Covers three ways of opening: modeless, with the firm as a parameter, and modal. The forms are
// closed between the steps so that one step cannot find the window of the step before.
TEST_F(ListsTest, ListsOpenModelessOrModallyWithTheFirmAsTheirParameter)
{
    EXPECT_TRUE(item("StaffPostsItem")->isEnabled());
    EXPECT_FALSE(item("ProfessionsItem")->isEnabled()) << "a list the catalogue lacks stays greyed";
    item("StaffPostsItem")->trigger();
    processEvents();
    views::TKivSQLListForm *shown = nullptr;
    // Hidden forms are passed over, so the check holds only if the command really showed one.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<views::TKivSQLListForm *>(w); f && f->isVisible())
            shown = f;
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->isModal());
    closeLists();

    // The firm changes after the last activation and the form is not activated again. The
    // parameter reads 1011 only if the command looks the firm up as it runs.
    shell::StoreVars->SetcdClientSelf(1011);
    item("StaffScheduleActualItem")->trigger();
    EXPECT_EQ(lists.value(QStringLiteral("StaffListL"))->ParamText(QStringLiteral("cdClientSelfIn")),
              QStringLiteral("1011"))
        << "the firm of the moment the command runs";
    closeLists();

    // A modeless list would leave the result empty, so a non-empty class name is the proof that
    // this one opened modally.
    EXPECT_FALSE(modalDuring([this] { item("VodkaRelishItem")->trigger(); }).isEmpty());
}

// The list is registered by its reference name alone; it has no object name, and this fixture
// installs no resolver. That sets it apart from the next test, where the object name decides.
TEST_F(MenuCommandsTest, TheBankReferenceOpensModallyOnceTheCollectorHasIt)
{
    EXPECT_FALSE(item("BanksItem")->isEnabled());
    views::TKivSQLList banks;
    banks.ReferenceNameValue = QStringLiteral("BankRef");
    banks.SetSQL({QStringLiteral("select cdClient, Client from ClientRef where cdClient < 1100")});
    views::ReferenceCollector().RegisterSQLList(&banks);
    form->FormActivate();
    ASSERT_TRUE(item("BanksItem")->isEnabled());
    EXPECT_FALSE(modalDuring([this] { item("BanksItem")->trigger(); }).isEmpty());
    // The collector was given the address of a local list, so the list is taken out again before
    // it goes out of scope.
    views::ReferenceCollector().RemoveSQLList(&banks);
}

// Uses the base fixture, where no resolver is installed. The list has a different object name and
// reference name, and the object name is the one the command looks for. Removing the list greys
// the item again at the next activation, so a found list is not remembered.
TEST_F(MenuCommandsTest, WithoutAResolverAListIsFoundAmongTheCollectorsListsByItsName)
{
    EXPECT_FALSE(item("PeriodsItem")->isEnabled());
    views::TKivSQLList periods;
    periods.setObjectName(QStringLiteral("PeriodKivL"));
    periods.ReferenceNameValue = QStringLiteral("PeriodRef");
    views::ReferenceCollector().RegisterSQLList(&periods);
    form->FormActivate();
    EXPECT_TRUE(item("PeriodsItem")->isEnabled());
    views::ReferenceCollector().RemoveSQLList(&periods);
    form->FormActivate();
    EXPECT_FALSE(item("PeriodsItem")->isEnabled());
}

TEST_F(MenuCommandsTest, ARegisteredFormOpensModallyAndIsFreedThroughTheRegistry)
{
    EXPECT_FALSE(item("VodkaColorItem")->isEnabled());
    // Static because the registry is handed its address, and the registry is reset only in
    // TearDown, after this function has returned.
    static QPointer<QWidget> instance;
    shell::RegisterForm(QStringLiteral("VodkaColorRefForm"), &instance,
                        [] { return static_cast<QWidget *>(new QDialog); });
    form->FormActivate();
    ASSERT_TRUE(item("VodkaColorItem")->isEnabled());
    EXPECT_EQ(modalDuring([this] { item("VodkaColorItem")->trigger(); }), QStringLiteral("QDialog"));
    processEvents();
    // A QPointer turns null by itself when its object is destroyed, so this shows that the dialog
    // was deleted and not merely hidden.
    EXPECT_TRUE(instance.isNull()) << "freed after it closed";
}

// The factory leaves the select button shown, so the disabled state seen while the form is open
// has to come from the command that opened it.
TEST_F(MenuCommandsTest, AnOlderListFormOpensWithoutItsSelectButton)
{
    static QPointer<QWidget> instance;
    shell::RegisterForm(QStringLiteral("VodkaExtViewRefForm"), &instance, [] {
        auto *list = new views::TLForm;
        list->ListQ->sqlColums = {QStringLiteral("select cdClient, Client")};
        list->ListQ->sqlFromTables = {QStringLiteral("ClientRef")};
        list->LFP.KeyNameField = QStringLiteral("cdClient");
        list->SelectBtn->show();
        return static_cast<QWidget *>(list);
    });
    form->FormActivate();
    bool selectOff = false;
    // modalDuring would only tell the class of the window. Here the button must be read while the
    // form is still up, and then the form is rejected so that trigger() can return.
    QTimer::singleShot(0, [&selectOff] {
        if (auto *list = qobject_cast<views::TLForm *>(QApplication::activeModalWidget())) {
            selectOff = !list->SelectBtn->isEnabled();
            list->reject();
        }
    });
    item("VodkaLookItem")->trigger();
    processEvents();
    // Starts out false, so this also fails if no modal list form appeared at all.
    EXPECT_TRUE(selectOff);
    EXPECT_TRUE(instance.isNull());
}

// The service commands over procedures the test declares, recording what
// they were given.
class ServiceCommandsTest : public MenuCommandsTest
{
protected:
    // Gives the database the two procedures that the commands call. Each writes its arguments to
    // MENU_LOG, so the tests can see both that a command ran and what it passed.
    void declare()
    {
        asOwner(QStringLiteral("create table MENU_LOG (WHAT varchar(20), FIRM integer, MODE integer, D date)"));
        asOwner(QStringLiteral("create procedure correct_small_rests (FIRM integer, MODE integer) as begin "
                               "insert into MENU_LOG values ('correct', :FIRM, :MODE, null); end"));
        // The call is logged for any firm, but only 1010 gets a result row. With 1011 the caller
        // receives an empty result, the case the repricing test uses for the failure message.
        asOwner(QStringLiteral("create procedure reprice_goods (D date, FIRM integer, F integer) "
                               "returns (ICount integer) as begin "
                               "insert into MENU_LOG values ('reprice', :FIRM, :F, :D); "
                               "if (FIRM = 1010) then begin ICount = 12; suspend; end end"));
        for (const char *p : {"correct_small_rests", "reprice_goods"})
            asOwner(QStringLiteral("grant execute on procedure %1 to ZIR_ADMIN").arg(QLatin1String(p)));
        // The right to insert goes to the procedures themselves, so the role needs no more than to
        // execute them and to read the log.
        asOwner(QStringLiteral("grant insert on MENU_LOG to procedure correct_small_rests"));
        asOwner(QStringLiteral("grant insert on MENU_LOG to procedure reprice_goods"));
        asOwner(QStringLiteral("grant select on MENU_LOG to ZIR_ADMIN"));
        form->EnableControls(true); // as a login does
    }
    QStringList log()
    {
        data::Query q(db());
        q.setSQL(QStringLiteral("select WHAT, FIRM, MODE, D from MENU_LOG"));
        q.Open();
        QStringList rows;
        // One line a call, with "-" for a null date: "correct 1010 1 -" or "reprice 1010 1
        // 2026-12-15".
        for (; !q.Eof(); q.Next())
            rows << QStringLiteral("%1 %2 %3 %4")
                        .arg(q.Fields(0)->AsString(), q.Fields(1)->AsString(), q.Fields(2)->AsString(),
                             q.Fields(3)->IsNull() ? QStringLiteral("-")
                                                   : rtl::dateOf(q.Fields(3)->AsDateTime()).toString(Qt::ISODate));
        return rows;
    }
};

// The same form is checked before and after the procedures appear. There is no FormActivate
// between, so the EnableControls(true) at the end of declare() is what makes it look at the
// database again.
TEST_F(ServiceCommandsTest, TheServiceCommandsAreGreyedWhileTheDatabaseLacksTheirProcedures)
{
    for (const char *name : {"CorrectSmallRestsItem", "RepriceItem"}) {
        EXPECT_FALSE(item(name)->isEnabled()) << name;
        EXPECT_EQ(item(name)->toolTip(), views::notAvailableText());
    }
    declare();
    for (const char *name : {"CorrectSmallRestsItem", "RepriceItem"})
        EXPECT_TRUE(item(name)->isEnabled()) << name;
}

// The firm's option decides two things that must agree: the wording of the question and the mode
// passed to the procedure. With 1 the question says "с ее подразделениями" and the log shows mode
// 1; with 0 it says "без подразделений" and the log shows 0.
TEST_F(ServiceCommandsTest, CorrectingSmallRestsAsksWithTheFirmsModeAndRunsOnlyOnYes)
{
    declare();
    setOption(1010, QStringLiteral("General"), QStringLiteral("ShowChildFirmsInReports"), QStringLiteral("1"));
    // The reply is set before the trigger, because the question is asked and answered inside that
    // call.
    answerer.answer(ui::Button::No);
    item("CorrectSmallRestsItem")->trigger();
    ASSERT_EQ(answerer.messages().size(), 1u);
    EXPECT_EQ(answerer.messages().back().caption, QStringLiteral("Подтверждение"));
    EXPECT_EQ(answerer.messages().back().text,
              QStringLiteral("Корректировать маленькие остатки на приходах по фирме \"ООО «Ромашка»\" с ее "
                             "подразделениями ?"));
    EXPECT_EQ(answerer.messages().back().defaultButton, ui::Button::No);
    EXPECT_TRUE(log().isEmpty()) << "No runs nothing";

    answerer.answer(ui::Button::Yes);
    item("CorrectSmallRestsItem")->trigger();
    // The log holds a single line although the command was triggered twice, which confirms again
    // that the first answer ran nothing.
    EXPECT_EQ(log(), QStringList{QStringLiteral("correct 1010 1 -")});
    EXPECT_EQ(answerer.messages().back().text, QStringLiteral("Операция успешно завершена"));

    setOption(1010, QStringLiteral("General"), QStringLiteral("ShowChildFirmsInReports"), QStringLiteral("0"));
    answerer.answer(ui::Button::Yes);
    item("CorrectSmallRestsItem")->trigger();
    // The last message is the report of success, so the question is the one before it.
    EXPECT_EQ(answerer.messages().at(answerer.messages().size() - 2).text,
              QStringLiteral("Корректировать маленькие остатки на приходах по фирме \"ООО «Ромашка»\" без "
                             "подразделений ?"));
    EXPECT_EQ(log().last(), QStringLiteral("correct 1010 0 -"));
}

// The date in the question and the date in the log have to be the same day, here 15.12.2026 and
// 2026-12-15, so the user confirms what is actually passed.
TEST_F(ServiceCommandsTest, RepricingPassesTheStopDateAndTellsHowManyItemsOrThatItFailed)
{
    declare();
    answerer.answer(ui::Button::Yes);
    item("RepriceItem")->trigger();
    ASSERT_GE(answerer.messages().size(), 2u);
    EXPECT_EQ(answerer.messages().at(0).caption, QStringLiteral("Переоценка"));
    EXPECT_EQ(answerer.messages().at(0).text, QStringLiteral("Провести переоценку на ООО «Ромашка» на 15.12.2026?"));
    EXPECT_EQ(answerer.messages().at(1).text, QStringLiteral("Переоценено 12 позиций номенклатуры."));
    EXPECT_EQ(log(), QStringList{QStringLiteral("reprice 1010 1 2026-12-15")});

    // For this firm the procedure returns no row, and the command must report an error instead of
    // a count.
    shell::StoreVars->SetcdClientSelf(1011);
    answerer.answer(ui::Button::Yes);
    item("RepriceItem")->trigger();
    EXPECT_EQ(answerer.messages().back().text, QStringLiteral("При проведении переоценки прозошла ошибка."));
}

TEST_F(ServiceCommandsTest, TheShopLoadsAskOverThePeriodAndReportTheirCounts)
{
    // Rows come back only for the exact period and firm, so the count in the message also proves
    // the arguments. There are two rows, 7 and then 3, while the message says 7: the count is read
    // from the first row and not summed to 10.
    asOwner(QStringLiteral("create procedure LUMAK_LOAD_MARKET_NACLS (D1 date, D2 date, FIRM integer) "
                           "returns (ICount integer) as begin "
                           "if (D1 = '2026-12-01' and D2 = '2026-12-15' and FIRM = 1010) then begin "
                           "ICount = 7; suspend; ICount = 3; suspend; end end"));
    asOwner(QStringLiteral("create procedure LUMAK_SET_ROZN_PRICES (D1 date, D2 date, FIRM integer) "
                           "returns (ICount integer) as begin ICount = 5; suspend; end"));
    for (const char *p : {"LUMAK_LOAD_MARKET_NACLS", "LUMAK_SET_ROZN_PRICES"})
        asOwner(QStringLiteral("grant execute on procedure %1 to ZIR_ADMIN").arg(QLatin1String(p)));
    // The procedures were created after the set-up's login, so the controls are enabled anew to
    // have them noticed.
    form->EnableControls(true);
    // One reply for each question: both commands ask before they run, and each question is
    // followed by its report in the list checked below.
    answerer.answer(ui::Button::Yes);
    item("MarketLoadItem")->trigger();
    answerer.answer(ui::Button::Yes);
    item("MarketPricesItem")->trigger();
    EXPECT_EQ(answerer.messageTexts(),
              (QStringList{"Загрузить приходы на ООО «Ромашка» c 01.12.2026 по 15.12.2026 ? ",
                           "Загружено 7 приходов на ООО «Ромашка»",
                           "Проставить розничные цены на ООО «Ромашка» c 01.12.2026 по 15.12.2026 ? ",
                           "Проставлена цена на 5 строках."}));
    EXPECT_EQ(answerer.messages().front().caption, QStringLiteral("Диалог"));
}

// One window is taken through several states in turn, and each change is followed by an
// activation, as visibility is worked out there. Most conditions are tried both ways, so an item
// that is simply always shown or always hidden would fail.
TEST_F(MenuCommandsTest, VisibilityFollowsTheUserTheSettingsAndTheAlcoholMode)
{
    shell::cdClientUserGlb = 60381; // the installation's history user unless configured otherwise
    form->FormActivate();
    EXPECT_TRUE(item("HistoryItem")->isVisible());
    shell::cdClientUserGlb = kAdminKey;
    form->FormActivate();
    EXPECT_FALSE(item("HistoryItem")->isVisible());

    // The demo switches the import on for every firm; a firm's own 0 hides it.
    EXPECT_TRUE(item("BankImportItem")->isVisible());
    setOption(1010, QStringLiteral("General"), QStringLiteral("Bank_Import"), QStringLiteral("0"));
    form->FormActivate();
    EXPECT_FALSE(item("BankImportItem")->isVisible());
    setOption(1010, QStringLiteral("General"), QStringLiteral("Bank_Import"), QStringLiteral("1"));
    form->FormActivate();
    EXPECT_TRUE(item("BankImportItem")->isVisible());

    // Deleting a firm and the reference export (stored SQL) are the administrators'.
    const auto deletion = [this] {
        // True only when all three are visible. The opposite case below is written out with "or",
        // since a false result here would already follow from one hidden entry, while all three
        // must be hidden.
        return item("DeleteFirmItem")->isVisible() && item("DeleteFirmSeparator")->isVisible()
               && item("ReferenceExportItem")->isVisible();
    };
    shell::cdClientUserGroupGlb = 73958;
    form->FormActivate();
    EXPECT_TRUE(deletion());
    shell::cdClientUserGroupGlb = 101;
    form->FormActivate();
    EXPECT_FALSE(item("DeleteFirmItem")->isVisible() || item("DeleteFirmSeparator")->isVisible()
                 || item("ReferenceExportItem")->isVisible());

    // A menu's place in the bar is its menuAction(), so that is what is hidden or shown with the
    // mode.
    QMenu *vodka = form->findChild<QMenu *>(QStringLiteral("VodkaMI"));
    EXPECT_FALSE(vodka->menuAction()->isVisible());
    const char *const distillery[] = {"AlcPricesItem", "LossesItem", "BottleLossItem", "MarketOutItem",
                                      "BottleMoveItem"};
    for (const char *name : distillery)
        EXPECT_FALSE(item(name)->isVisible()) << name;
    shell::VodkaModeGlb = true;
    form->FormActivate();
    EXPECT_TRUE(vodka->menuAction()->isVisible());
    for (const char *name : distillery)
        EXPECT_TRUE(item(name)->isVisible()) << name;
    // The other two shop operations stay hidden in the alcohol mode too.
    for (const char *name : {"MarketLoadItem", "MarketPricesItem"})
        EXPECT_FALSE(item(name)->isVisible()) << name;

    // Switching the controls off and on again, as a logout and a login do, must not enable
    // everything: commands whose target is absent stay greyed, and so do their buttons.
    form->EnableControls(false);
    form->EnableControls(true);
    for (const char *name : {"GoodsItem", "VodkaColorItem", "CorrectSmallRestsItem"})
        EXPECT_FALSE(item(name)->isEnabled()) << name;
    EXPECT_FALSE(button("Product")->isEnabled());
    EXPECT_FALSE(button("TimeSheetsBtn")->isEnabled());
}

// The catalogue as the rebuild sees it.
class RecordingCatalogue : public shell::ReportCatalogue
{
public:
    // The overrides only write down the call and leave the menus as they are, so the test sees the
    // order of the rebuild without a real catalogue.
    void RemoveReportItems(QWidget *menu) override { calls << QStringLiteral("remove ") + menu->objectName(); }
    void BuildReportMenu(QWidget *menu, const QString &group) override
    {
        calls << QStringLiteral("build ") + menu->objectName() + QLatin1Char(' ') + group;
    }
    void CopyReportMenu(QMenu *source, QMenu *destination) override
    {
        calls << QStringLiteral("copy ") + source->objectName() + QLatin1Char(' ') + destination->objectName();
    }
    QStringList calls;
};

TEST_F(MenuCommandsTest, RebuildingTheReportMenusRemovesBuildsAndCopiesInOrder)
{
    auto owned = std::make_unique<RecordingCatalogue>();
    // Ownership moves to the registry on the next line. The object itself stays where it is, so
    // the reference goes on working after the move.
    RecordingCatalogue &catalogue = *owned;
    shell::RegisterReportCatalogue(std::move(owned));
    item("RebuildReportsItem")->trigger();
    // Copied before the catalogue is unregistered, as the recorder may be destroyed with its
    // registration.
    const QStringList calls = catalogue.calls;
    shell::RegisterReportCatalogue(nullptr);
    // The order matters: old items go before new ones are built, and the copy into "ReportsMI"
    // comes last so that it takes the freshly built "ReportMnu".
    EXPECT_EQ(calls, (QStringList{"remove ReportMnu", "build ReportMnu ReportMnu", "remove MainMenu",
                                  "build MainMenu ReportMain", "copy ReportMnu ReportsMI"}));
}

// The command is run from the menu item, yet the pop-up has to appear at the matching button, so
// the position does not depend on where the command came from.
TEST_F(MenuCommandsTest, DropDownsPopAtTheButtonsLowerLeftCorner)
{
    // The form is shown at a fixed size and its events are handled first, so the buttons have been
    // laid out before their screen positions are read.
    form->showNormal();
    form->resize(1000, 400);
    processEvents();
    for (const auto &[itemName, buttonName, menuName] :
         {std::tuple{"VacationItem", "VacationBtn", "VacationPopupMnu"},
          std::tuple{"SickListItem", "SickListBtn", "SickListPopupMnu"}}) {
        QAbstractButton *b = button(buttonName);
        auto *menu = form->findChild<QMenu *>(QLatin1String(menuName));
        item(itemName)->trigger();
        ASSERT_TRUE(menu->isVisible()) << menuName;
        EXPECT_EQ(menu->pos().x(), b->mapToGlobal(QPoint(0, b->height())).x()) << menuName;
        EXPECT_EQ(menu->pos().y(), b->mapToGlobal(QPoint(0, b->height())).y()) << menuName;
        // Closed before the next round, so that an open pop-up does not get in the way of the next
        // one.
        menu->hide();
    }
    // The long pay list keeps to the screen: it drops from the button's left edge.
    button("PayListBtn")->click();
    auto *pay = form->findChild<QMenu *>(QStringLiteral("PayPopupMnu"));
    ASSERT_TRUE(pay->isVisible());
    // Only the horizontal position is compared, since the height at which a long menu fits depends
    // on the screen.
    EXPECT_EQ(pay->pos().x(), button("PayListBtn")->mapToGlobal(QPoint(0, 0)).x());
    pay->hide();
}

} // namespace
