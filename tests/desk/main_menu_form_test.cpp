/*
 * Drives the main window without a database: its window list, closing, working period, caption,
 * firm change, login, report menus and tool panels. The fixture hands the form a FakeServices and
 * callbacks that count logins and logouts; a test then triggers items and buttons by object name
 * and reads captions, status bar labels and the shell's globals. News between windows travels as
 * posted notifications, so deliver() has to run before their effect can be read. ReloginTest adds
 * the stored firm of a second user, and OneReportCatalogue records what the window asks of a
 * report catalogue.
 */
#include "controls/kiv_date_panel.h"
#include "desk/main_menu_form.h"
#include "desk/report_menus.h"
#include "platform/rtl/date_time.h"
#include "platform/system/help.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/view_notify.h"
#include "shell/services/kiv_memento_list.h"
#include "shell/services/store_vars.h"
#include "tests/desk/fake_startup_services.h"
#include "tests/desk/main_window_stand_ins.h"
#include "tests/support/scripted_answerer.h"
#include "views/entry_points.h"
#include "views/tool_panels.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using apptest::deliver;
using apptest::StandInView;

class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Firm, path and store variables are globals that an earlier test may have changed, so
        // each test starts from the same firm, 1010.
        shell::ClientSelfGlb = QStringLiteral("ООО «Ромашка»");
        shell::DatabasePathGlb.clear();
        shell::StoreVars->SetcdClientSelf(1010);
        shell::MainWindowServices services;
        services.startup = [this]() -> shell::StartupServices * { return &s; };
        // Replaces the login dialog. A success puts user 77 in the globals, as a login does; a
        // failure leaves the former user there, and it is up to the form not to show him.
        services.connectDialog = [this] {
            ++logins;
            if (loginWorks) {
                shell::cdClientUserGlb = 77;
                shell::UserFIOGlb = QStringLiteral("Петров П. П.");
            }
            return loginWorks;
        };
        services.logout = [this] { ++logouts; };
        form.setServices(std::move(services));
        // FakeServices fails a test that reads an option while the settings are closed, and some
        // tests reach such a read without a login that would open them.
        s.openSettings(QStringLiteral("ZOBRAN"));
    }
    void TearDown() override
    {
        // The views go first and their last notifications are delivered while the form still
        // exists to receive them. The memento list is shared by the process, so it is emptied for
        // the next test.
        views.clear();
        deliver();
        shell::KivMementoList().Clear();
    }

    // Shows a window and lets its news arrive, so the window list is up to date on return. `views`
    // keeps the ownership: the pointer is good until a test clears that list.
    StandInView *open(const QString &caption)
    {
        views.push_back(std::make_unique<StandInView>(caption));
        views.back()->show();
        deliver();
        return views.back().get();
    }
    // The items after the fixed ones of "Окна".
    QStringList listed() const
    {
        QStringList captions;
        const QList<QAction *> items = form.WindowsMI->actions();
        // The first four actions are fixed, so a menu of six actions has two windows listed, at 4
        // and 5.
        for (qsizetype i = 4; i < items.size(); ++i)
            captions << items.at(i)->text();
        return captions;
    }
    QAction *item(const char *name) const { return form.findChild<QAction *>(QLatin1String(name)); }
    bool separatorShown() const { return item("WindowsSeparator")->isVisible(); }
    // Label 0 holds the version, 2 the working period and 3 the user's name.
    QString panelText(int i) const
    {
        return form.statusBar()->findChild<QLabel *>(QStringLiteral("MainBarPanel%1").arg(i))->text();
    }

    // The order of these members matters. The form is built after the context, services and
    // answers it works with and destroyed before them; the views come last, so they are gone
    // before the form.
    apptest::ContextScope context;
    apptest::FakeServices s;
    ui::ScriptedAnswerer answers;
    int logins = 0;
    int logouts = 0;
    bool loginWorks = true;
    shell::TMainMenuForm form;
    std::vector<std::unique_ptr<StandInView>> views;
};

TEST_F(MainWindowTest, TheWindowListFollowsTheNotifications)
{
    EXPECT_EQ(ui::mainWindow(), &form);
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_FALSE(separatorShown());
    EXPECT_FALSE(item("CloseAllItem")->isEnabled());

    StandInView *first = open(QStringLiteral("Приходы"));
    StandInView *second = open(QStringLiteral("Расходы"));
    EXPECT_EQ(listed(), (QStringList{"Приходы", "Расходы"}));
    EXPECT_TRUE(separatorShown());
    EXPECT_TRUE(item("CloseAllItem")->isEnabled());

    // A new caption changes the window's item in place: it keeps its position before "Расходы".
    first->rename(QStringLiteral("Приходы за декабрь"));
    first->post(1); // shown again: listed once
    first->post(7); // not the main window's business
    deliver();
    EXPECT_EQ(listed(), (QStringList{"Приходы за декабрь", "Расходы"}));

    // Closing one of two windows removes just its item. "Close all" stays enabled as long as one
    // window is left.
    second->close();
    deliver();
    EXPECT_EQ(listed(), QStringList{"Приходы за декабрь"});
    EXPECT_TRUE(item("CloseAllItem")->isEnabled());

    // Gone before its news arrives: the item still goes, and nothing touches the dead window.
    first->post(2);
    first->post(3);
    views.clear();
    deliver();
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_FALSE(separatorShown());
    EXPECT_FALSE(item("CloseAllItem")->isEnabled());

    // This window is deleted before the form has heard of it at all, so the late "shown" news must
    // not add an item for it.
    auto *late = new StandInView(QStringLiteral("Уже закрыто"));
    late->post(1);
    delete late;
    deliver();
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_FALSE(separatorShown());
}

TEST_F(MainWindowTest, AnItemFocusesItsWindowAndCode16ShowsTheMainWindow)
{
    StandInView *view = open(QStringLiteral("Банк"));
    // The item has to bring back a hidden window too, not just raise a visible one. Index 4 is the
    // first action after the fixed ones.
    view->hide();
    form.WindowsMI->actions().at(4)->trigger();
    EXPECT_TRUE(view->isVisible());

    EXPECT_FALSE(form.isVisible());
    // Posted to the form as another window would do it; nothing happens until deliver() runs.
    ui::postViewNotify(&form, ui::WM_VIEWNOTIFY, 16);
    deliver();
    EXPECT_TRUE(form.isVisible());
    form.hide();
    item("MainFormItem")->trigger();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(item("MainFormItem")->shortcut(), QKeySequence(Qt::Key_F11));
}

TEST_F(MainWindowTest, CloseAllStopsAtTheFirstWindowThatRefuses)
{
    StandInView *first = open(QStringLiteral("Один"));
    StandInView *stubborn = open(QStringLiteral("Два"));
    StandInView *last = open(QStringLiteral("Три"));
    stubborn->refuse = true;

    // "Три" closes, "Два" refuses, and the walk ends there, so "Один" is never asked. The result
    // is false because windows are left.
    EXPECT_FALSE(form.CloseAllWindows());
    EXPECT_FALSE(last->isVisible());
    EXPECT_TRUE(stubborn->isVisible());
    EXPECT_EQ(first->closeRequests, 0) << "the walk goes from the last window back";
    EXPECT_EQ(listed(), (QStringList{"Один", "Два"}));

    // Once nobody refuses, the same command run from its menu item empties the list.
    stubborn->refuse = false;
    item("CloseAllItem")->trigger();
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_FALSE(first->isVisible());
    EXPECT_FALSE(item("CloseAllItem")->isEnabled());
}

TEST_F(MainWindowTest, TheCloseQuestionComesOnlyWithViewWindowsOpen)
{
    form.show();
    // With no view open there is nothing to lose, and the window closes without a question.
    EXPECT_TRUE(form.close());
    EXPECT_TRUE(answers.messages().empty());

    form.show();
    StandInView *view = open(QStringLiteral("Касса"));
    // The answer is queued before close(), because the question is asked and answered inside that
    // call.
    answers.answer(ui::Button::No);
    EXPECT_FALSE(form.close());
    ASSERT_EQ(answers.messages().size(), 1u);
    EXPECT_EQ(answers.messages()[0].caption, QStringLiteral("Выход"));
    EXPECT_EQ(answers.messages()[0].text, QStringLiteral("Завершить работу?"));
    EXPECT_EQ(answers.messages()[0].buttons, (QList<ui::Button>{ui::Button::Yes, ui::Button::No}));
    EXPECT_TRUE(view->isVisible());

    // Even after "Yes" each view is still asked, and one refusal cancels the exit.
    view->refuse = true;
    answers.answer(ui::Button::Yes);
    EXPECT_FALSE(form.close()) << "a window that refuses keeps the program running";
    EXPECT_TRUE(form.isVisible());

    view->refuse = false;
    answers.answer(ui::Button::Yes);
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(view->isVisible());
    // Three answers were queued for three closings, so none left over means that each closing
    // asked just once.
    EXPECT_EQ(answers.unanswered(), 0);
}

TEST_F(MainWindowTest, TheQuarterMenuSetsThePeriodOfThisYear)
{
    // The menu works on the current year, so the expected dates are built from it. Case 5 is the
    // whole year and has the same start as the first quarter.
    const int y = QDate::currentDate().year();
    const struct
    {
        int tag;
        QDate start, stop;
    } cases[] = {{1, {y, 1, 1}, {y, 3, 31}},
                 {2, {y, 4, 1}, {y, 6, 30}},
                 {3, {y, 7, 1}, {y, 9, 30}},
                 {4, {y, 10, 1}, {y, 12, 31}},
                 {5, {y, 1, 1}, {y, 12, 31}}};
    const QList<QAction *> items = form.PeriodPM->actions();
    ASSERT_EQ(items.size(), 5);
    for (const auto &c : cases) {
        // The items stand in the order of their tags, so tag 1 is at index 0.
        items.at(c.tag - 1)->trigger();
        const QString start = c.start.toString(QStringLiteral("dd.MM.yyyy"));
        const QString stop = c.stop.toString(QStringLiteral("dd.MM.yyyy"));
        EXPECT_EQ(shell::StoreVars->StartDate(), start) << c.tag;
        EXPECT_EQ(shell::StoreVars->StopDate(), stop) << c.tag;
        EXPECT_EQ(panelText(2), QStringLiteral("Рабочий период с %1 по %2").arg(start, stop));
    }
    EXPECT_EQ(items.at(3)->text(), QStringLiteral("IV квартал"));
    EXPECT_EQ(items.at(4)->text(), QStringLiteral("Весь год"));

    // A right press on the period button drops the menu below it.
    form.show();
    auto *button = form.MainSBP->findChild<QAbstractButton *>(QStringLiteral("PeriodSelect"));
    // Sent straight to the button, with the position in its own coordinates and on the screen, so
    // no real pointer is needed.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), button->mapToGlobal(QPointF(2, 2)), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    EXPECT_TRUE(form.PeriodPM->isVisible());
    // An open popup would stay in the way of later input.
    form.PeriodPM->hide();
}

TEST_F(MainWindowTest, ThePeriodDialogStartsFromTheContextAndCancelChangesNothing)
{
    form.SetPeriod(QDate(2026, 3, 1), QDate(2026, 3, 31));
    QDate shownStart, shownStop;
    bool ok = false;
    shell::MainWindowServices services;
    // The dates are passed by reference, and the callback overwrites them even when it reports a
    // cancel. A form that used them without looking at the result would move to February here.
    services.choosePeriod = [&](QWidget *, QDate &start, QDate &stop) {
        shownStart = start;
        shownStop = stop;
        start = QDate(2026, 2, 1);
        stop = QDate(2026, 2, 28);
        return ok;
    };
    // Replaces the fixture's whole set of services, not just the period dialog; this test needs no
    // other.
    form.setServices(services);
    // `ok` is still false, so this is the cancelled run: the dialog was given March and March must
    // stay.
    form.SelectPeriodClick();
    EXPECT_EQ(shownStart, QDate(2026, 3, 1));
    EXPECT_EQ(shownStop, QDate(2026, 3, 31));
    EXPECT_EQ(shell::StoreVars->StartDate(), QStringLiteral("01.03.2026"));
    ok = true;
    item("SelectPeriodItem")->trigger();
    EXPECT_EQ(shell::StoreVars->StartDate(), QStringLiteral("01.02.2026"));
    EXPECT_EQ(panelText(2), QStringLiteral("Рабочий период с 01.02.2026 по 28.02.2026"));
}

TEST_F(MainWindowTest, TheCaptionNamesTheFirmAndTodayInRussian)
{
    // The date is an argument, so weekday and month can be checked against fixed text. An empty
    // database path leaves the square brackets out.
    EXPECT_EQ(shell::TMainMenuForm::captionFor(QDate(2026, 12, 15), QStringLiteral("ООО «Ромашка»"), QString()),
              QStringLiteral("ЗИР: Организация - ООО «Ромашка» (вторник, 15 декабря 2026 года)"));
    EXPECT_EQ(shell::TMainMenuForm::captionFor(QDate(2027, 3, 1), QStringLiteral("Склад"),
                                               QStringLiteral("srv:/db/durva.fdb")),
              QStringLiteral("ЗИР: Организация - Склад (понедельник, 1 марта 2027 года) [srv:/db/durva.fdb]"));
    // Month names in the genitive, as they stand after a day number.
    const char *const months[] = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                                  "июля",   "августа", "сентября", "октября", "ноября", "декабря"};
    // Day 3 with a space before it also shows that the day has no leading zero: " 03 марта" would
    // not match.
    for (int month = 1; month <= 12; ++month)
        EXPECT_TRUE(shell::TMainMenuForm::captionFor(QDate(2026, month, 3), QString(), QString())
                        .contains(QStringLiteral(" 3 %1 2026 года").arg(QString::fromUtf8(months[month - 1]))))
            << month;

    form.UpdateCaption();
    const QString caption = form.windowTitle();
    EXPECT_TRUE(caption.startsWith(QStringLiteral("ЗИР: Организация - ООО «Ромашка» (")));
    // The period is moved to the first quarter and the caption built again; it must equal the one
    // taken before.
    form.PeriodPMClick(1);
    form.UpdateCaption();
    EXPECT_EQ(form.windowTitle(), caption) << "the period is not in the caption";
}

TEST_F(MainWindowTest, TheFirmChangeTakesOnlyAFirmTheUserMayUse)
{
    form.PeriodPMClick(2);
    const QString start = shell::StoreVars->StartDate();
    s.choice = shell::FirmChoice{1020, 4, QStringLiteral("Склад «Центральный»"), QVariant(9), 1010};

    // Refused, then the list closed without a choice: nothing changes.
    s.allowed[1020] = false;
    // One click shows the list twice: the first answer is the forbidden firm, which brings the
    // message and the list again, the second closes the list. With no right the globals must all
    // keep firm 1010.
    s.choices = {s.choice, std::nullopt};
    item("FirmSelectMI")->trigger();
    EXPECT_EQ(answers.messageTexts(), QStringList{"Нет права работать с фирмой «Склад «Центральный»»"});
    EXPECT_EQ(s.shownOn, 1010) << "the list opens on the current firm";
    EXPECT_TRUE(s.reason.isEmpty());
    EXPECT_EQ(shell::StoreVars->cdClientSelf(), 1010);
    EXPECT_EQ(shell::ClientSelfGlb, QStringLiteral("ООО «Ромашка»"));

    s.choice = shell::FirmChoice{1020, 4, QStringLiteral("Склад «Центральный»"), QVariant(9), 1010};
    s.allowed[1020] = true;
    // The toolbar button must lead to the same change as the menu item used above. `choices` is
    // empty by now, so the list answers with `choice`.
    form.MainSBP->findChild<QAbstractButton *>(QStringLiteral("FirmSelect"))->click();
    EXPECT_EQ(shell::StoreVars->cdClientSelf(), 1020);
    EXPECT_EQ(shell::cdSignClientSelfGlb, 4);
    EXPECT_EQ(shell::ClientSelfGlb, QStringLiteral("Склад «Центральный»"));
    EXPECT_EQ(shell::cdAccountClientSelfGlb.toQVariant(), QVariant(9));
    EXPECT_EQ(shell::cdClientSelfParentGlb, 1010);
    // the bank and account shown beside the firm, and the department's firm, follow the change
    EXPECT_EQ(shell::BankGlb, QStringLiteral("банк 1020"));
    EXPECT_EQ(shell::AccountGlb, QStringLiteral("счёт 1020"));
    EXPECT_EQ(shell::StoreVars->cdClientFirm(), 1020);
    EXPECT_TRUE(form.windowTitle().startsWith(QStringLiteral("ЗИР: Организация - Склад «Центральный» (")));
    EXPECT_EQ(shell::StoreVars->StartDate(), start) << "the firm change keeps the period";
    // Two showings for the refused change and one for the accepted.
    EXPECT_EQ(s.chooseCalls, 3);
}

// Which commands a user can still reach, by object name.
QStringList enabledCommands(const shell::TMainMenuForm &form)
{
    QStringList names;
    // A top item that opens a menu goes by the menu's object name, since that is the name the
    // tests know; a plain one goes by its own.
    for (QAction *item : form.menuBar()->actions())
        if (item->isEnabled())
            names << (item->menu() ? item->menu()->objectName() : item->objectName());
    for (const char *name : {"ExitItem", "HelpItem", "AboutItem"})
        if (form.findChild<QAction *>(QLatin1String(name))->isEnabled())
            names << QLatin1String(name);
    for (QToolBar *bar : {form.MainSBP, form.KassaP, form.BuhP, form.StoreP, form.PaymentP, form.QuickRepStartP}) {
        // Buttons of the main bar are listed by name, the other bars are only summed up: with 3 of
        // 5 buttons enabled PaymentP gives "PaymentP some", with 5 of 5 "PaymentP all", and with
        // none it is left out.
        int enabled = 0;
        QList<QAbstractButton *> buttons = bar->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly);
        // The bar's own overflow button is not a command.
        buttons.removeIf([](QAbstractButton *b) { return b->objectName() == QLatin1String("qt_toolbar_ext_button"); });
        for (QAbstractButton *b : buttons) {
            if (b->isEnabled() && bar == form.MainSBP)
                names << b->objectName();
            enabled += b->isEnabled() ? 1 : 0;
        }
        if (bar != form.MainSBP && enabled > 0)
            names << bar->objectName() + QLatin1String(enabled == buttons.size() ? " all" : " some");
    }
    return names;
}

TEST_F(MainWindowTest, LoggedOutOnlyTheAlwaysEnabledCommandsAndNoPanelAreLeft)
{
    // A report button as the catalogue puts one on the quick-report panel.
    form.QuickRepStartP->addWidget(new QToolButton);
    // A payroll journal: the journal is always there.
    auto *payroll = form.PaymentP->findChild<QAbstractButton *>(QStringLiteral("PayrollCalcsBtn"));
    form.EnableControls(false);
    EXPECT_FALSE(form.loggedIn());
    // The order is that of enabledCommands: menus first, then the three named items, then the
    // buttons of the main bar. No other bar appears, so no button on them is enabled.
    EXPECT_EQ(enabledCommands(form), (QStringList{"PanelsMI", "HelpMI", "ExitItem", "HelpItem", "AboutItem", "Exit",
                                                  "Connect", "Panels", "Help"}));
    // Items inside a disabled menu keep their short cuts, so each item has to be off by itself.
    EXPECT_FALSE(item("GoodsItem")->isEnabled() || item("IncomeItem")->isEnabled())
        << "no short cut reaches a window while nobody is logged in";
    form.EnableControls(true);
    const QStringList all = enabledCommands(form);
    EXPECT_TRUE(all.contains(QStringLiteral("DocumentsMI")) && all.contains(QStringLiteral("FirmSelectMI")));
    EXPECT_TRUE(all.contains(QStringLiteral("PeriodSelect")));
    // Some payment buttons have no command and stay off, hence "some". The quick-report bar holds
    // just the button added above, which comes back on.
    EXPECT_TRUE(all.contains(QStringLiteral("PaymentP some")) && all.contains(QStringLiteral("QuickRepStartP all")));
    EXPECT_TRUE(all.contains(QStringLiteral("AllDocuments")));
    EXPECT_FALSE(all.contains(QStringLiteral("Product"))) << "a button without a command stays off";
    EXPECT_TRUE(payroll->isEnabled());
}

TEST_F(MainWindowTest, AnItemWithoutACommandSaysSoUntilItGetsOne)
{
    const QString hint = shell::TMainMenuForm::unavailableHint();
    EXPECT_EQ(hint, QStringLiteral("Недоступно в этой версии"));
    QAction *goods = item("GoodsItem");
    EXPECT_FALSE(goods->isEnabled());
    EXPECT_EQ(goods->toolTip(), hint);
    const auto *menu = qobject_cast<QMenu *>(goods->parent());
    // A QMenu does not show its actions' hints by default, so without this setting the reason for
    // the grey item would never be seen.
    EXPECT_TRUE(menu && menu->toolTipsVisible());
    QAbstractButton *all = form.MainSBP->findChild<QAbstractButton *>(QStringLiteral("Product"));
    EXPECT_FALSE(all->isEnabled());
    // The hint is put on a second line below the button's own, so the button can still be told by
    // its name.
    EXPECT_EQ(all->toolTip(), QStringLiteral("Номенклатура\n") + hint);
    // Those the window has commands for are on.
    for (const char *name : {"ExitItem", "SelectPeriodItem", "RebuildReportsItem", "FixCursorItem", "IncomeItem"})
        EXPECT_TRUE(item(name)->isEnabled()) << name;

    // The goods list arrives: the next activation offers it.
    QVariantList made;
    // Records the arguments and returns no view, which is enough to see what the commands would
    // open.
    views::TEntryPoints::instance().RegisterView(QStringLiteral("TMainList"), [&made](const QVariantList &args) {
        made << QVariant(args);
        return views::ViewPtr<views::TView>();
    });
    // Switching the commands off and on makes the form look again at which views are registered.
    form.EnableControls(false);
    form.EnableControls(true);
    EXPECT_TRUE(goods->isEnabled() && all->isEnabled());
    // QAction gives its text as the tool tip when none is set, so both outcomes mean that the hint
    // is gone.
    EXPECT_TRUE(goods->toolTip() == goods->text() || goods->toolTip().isEmpty());
    EXPECT_EQ(all->toolTip(), QStringLiteral("Номенклатура"));
    form.flMainShowDef = 0;
    goods->trigger();
    all->click();
    // The registered function refers to the local `made`, and the registry outlives this test, so
    // it is removed before an assertion can leave the function.
    views::TEntryPoints::instance().Unregister(QStringLiteral("TMainList"));
    ASSERT_EQ(made.size(), 2);
    // Both commands open the same view for firm 1010 and differ in the second argument: 0 from the
    // menu item, 2 from the button.
    EXPECT_EQ(made.at(0).toList(), (QVariantList{QStringLiteral("PriceField=;flListActive=0;cdClientSelf=1010"), 0}));
    EXPECT_EQ(made.at(1).toList().at(1), 2) << "the button opens all goods and materials";
    form.FormActivate();
    EXPECT_FALSE(goods->isEnabled()) << "gone again: greyed at the next activation";
}

TEST_F(MainWindowTest, CaptionAndStatusBarFollowTheSession)
{
    shell::UserFIOGlb = QStringLiteral("Кассирова Ольга Николаевна");
    form.EnableControls(true);
    EXPECT_TRUE(form.windowTitle().startsWith(QStringLiteral("ЗИР: Организация - ООО «Ромашка» (")));
    EXPECT_EQ(panelText(3), shell::UserFIOGlb);
    // Logging out clears firm and user from sight at once, although UserFIOGlb still holds the
    // name.
    form.EnableControls(false);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("ЗИР: Организация"));
    EXPECT_TRUE(panelText(3).isEmpty());
    // A later activation must not bring the firm back while nobody is logged in.
    form.UpdateCaption(); // as an activation does
    EXPECT_EQ(form.windowTitle(), QStringLiteral("ЗИР: Организация"));
}

TEST_F(MainWindowTest, ToolPanelCaptionsAreOneLineWithoutTheBreakHyphen)
{
    QStringList captions;
    for (QToolBar *panel : {form.StoreP, form.PaymentP})
        for (QAbstractButton *b : panel->findChildren<QAbstractButton *>())
            captions << b->text();
    // Two captions are named outright, so the loop below cannot pass just because no button was
    // found.
    EXPECT_TRUE(captions.contains(QStringLiteral("Разукомплектация")));
    EXPECT_TRUE(captions.contains(QStringLiteral("Выгрузка в файл для расчета себест-ти")));
    // A caption once broken over two lines would show as "- " or as two spaces after joining.
    for (const QString &caption : captions)
        EXPECT_FALSE(caption.contains(QLatin1String("- ")) || caption.contains(QLatin1String("  ")))
            << caption.toStdString();
}

TEST_F(MainWindowTest, AltAndEachMenusLetterOpenTheMenus)
{
    // The answer comes from the style, not from the menu bar: it decides whether Alt alone moves
    // the focus to the menus.
    EXPECT_TRUE(form.menuBar()->style()->styleHint(QStyle::SH_MenuBar_AltKeyNavigation, nullptr, form.menuBar()));
    QStringList letters;
    for (QAction *top : form.menuBar()->actions()) {
        const QKeySequence mnemonic = QKeySequence::mnemonic(top->text());
        EXPECT_FALSE(mnemonic.isEmpty()) << top->text().toStdString();
        letters << mnemonic.toString();
    }
    // Two menus with one letter would shrink the list here, and Alt with that letter would no
    // longer open a certain one.
    letters.removeDuplicates();
    EXPECT_EQ(letters.size(), form.menuBar()->actions().size());
}

TEST_F(MainWindowTest, HelpWithoutPagesSaysWhereTheyGo)
{
    QTemporaryDir pages;
    // The temporary folder exists but the help folder in it does not, so the message must name the
    // place where the pages belong.
    sys::setHelpFolder(pages.filePath(QStringLiteral("erpdesk-help")));
    item("HelpItem")->trigger();
    // The help folder is set for the whole process; it is put back before the assertions, one of
    // which can end the test.
    sys::setHelpFolder(QString());
    ASSERT_EQ(answers.messages().size(), 1u);
    EXPECT_TRUE(answers.messages()[0].text.startsWith(QStringLiteral("Справка не установлена")));
    EXPECT_TRUE(answers.messages()[0].text.contains(pages.filePath(QStringLiteral("erpdesk-help"))));
}

class ReloginTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        // The base sets firm and services first; the lines below then replace some of those
        // values.
        MainWindowTest::SetUp();
        // The new user's stored firm and its settings.
        s.options[QStringLiteral("1004/General/cdClient")] = QStringLiteral("1030");
        // The keys read "firm/section/key". The entry under 1004 names 1030 as the firm to open,
        // and the money default is then stored under 1030 itself.
        s.options[QStringLiteral("1030/General/cdMoneyDefault")] = QStringLiteral("3");
        s.clients[1030] = {QStringLiteral("ООО «Василёк»"), 3, 1004};
        s.allowed[1030] = true;
        // User 12 is the one logged in before; the scripted login changes this to 77, so a
        // leftover of the old user can be told by its number.
        shell::cdClientUserGlb = 12;
        shell::cdMoneyDefaultGlb = 1;
        // The fourth quarter is set so that a period reset by the login would be noticed in most
        // months.
        form.PeriodPMClick(4);
        shell::KivMementoList().setUserKey(12);
    }
};

TEST_F(ReloginTest, ANewLoginReadsTheNewUsersFirmAndSettings)
{
    const QString start = shell::StoreVars->StartDate();
    form.ReloginClick();
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(shell::StoreVars->cdClientSelf(), 1030);
    EXPECT_EQ(shell::ClientSelfGlb, QStringLiteral("ООО «Василёк»"));
    // It was 1 before: the settings have to be read again for the new firm, not kept from the old
    // one.
    EXPECT_EQ(shell::cdMoneyDefaultGlb, 3);
    EXPECT_EQ(shell::StoreVars->StartDate(), start) << "the period stays";
    // Layouts are kept per user, so from here on they must be stored and loaded under 77 and not
    // 12.
    EXPECT_EQ(shell::KivMementoList().userKey(), 77);
    EXPECT_EQ(panelText(3), QStringLiteral("Петров П. П."));
    EXPECT_TRUE(form.windowTitle().contains(QStringLiteral("ООО «Василёк»")));
    EXPECT_TRUE(form.loggedIn());
    EXPECT_TRUE(form.menuBar()->actions().first()->isEnabled());
}

TEST_F(ReloginTest, TheOldUsersLayoutsAreNeverCarriedOver)
{
    // Writing fails (no database here): the blobs are dropped all the same.
    shell::KivMementoList().Store(QStringLiteral("Главное окно"), QStringLiteral("<old/>"));
    loginWorks = false;
    // The old layouts are given up before the login is known to work, so they are gone even though
    // nobody new came in.
    form.ReloginClick();
    EXPECT_EQ(shell::KivMementoList().count(), 0);
    EXPECT_FALSE(form.menuBar()->actions().first()->isEnabled()) << "a failed login leaves the commands off";
    // The login button has to stay on, or there would be no way to try again after a failure.
    EXPECT_TRUE(form.MainSBP->findChild<QAbstractButton *>(QStringLiteral("Connect"))->isEnabled());
    EXPECT_EQ(shell::StoreVars->cdClientSelf(), 1010);
}

TEST_F(ReloginTest, ANewUserWithoutAUsableFirmKeepsTheCommandsOff)
{
    // The login itself works, but its stored firm is refused, and the firm list shown in its place
    // is closed without a choice.
    s.allowed[1030] = false;
    s.choice.reset();
    form.ReloginClick();
    EXPECT_EQ(s.chooseCalls, 1);
    // The database session is already open at this point, so it has to be ended and not just
    // hidden behind disabled commands.
    EXPECT_EQ(logouts, 1) << "a session without a firm ends";
    EXPECT_FALSE(form.menuBar()->actions().first()->isEnabled());
    EXPECT_FALSE(form.loggedIn());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("ЗИР: Организация")) << "neither the old firm nor the new";
    EXPECT_TRUE(panelText(3).isEmpty()) << "neither the old user nor the new";
    ASSERT_EQ(answers.messages().size(), 1u);
    EXPECT_EQ(answers.messages()[0].kind, ui::MessageKind::Warning);
}

TEST_F(ReloginTest, AWindowThatRefusesToCloseStopsTheReLogin)
{
    // The view windows are closed before the login dialog opens. One refusal ends the attempt
    // there: no login is counted, and the old session keeps its firm and its commands.
    open(QStringLiteral("Счёт"))->refuse = true;
    form.MainSBP->findChild<QAbstractButton *>(QStringLiteral("Connect"))->click();
    EXPECT_EQ(logins, 0);
    EXPECT_EQ(shell::StoreVars->cdClientSelf(), 1010);
    EXPECT_TRUE(form.menuBar()->actions().first()->isEnabled());
}

} // namespace

namespace {

// A catalogue with one report for menus, as the reports subsystem registers.
class OneReportCatalogue : public shell::ReportCatalogue
{
public:
    void BuildReportMenu(QWidget *menu, const QString &group) override
    {
        // Each request is noted as "widget:group", so a test can check which menus and panels were
        // filled and in what order.
        calls << menu->objectName() + QLatin1Char(':') + group;
        // The call is recorded for any group, but only this one gets an item, so the report
        // appears once.
        if (group != QLatin1String("ReportMnu"))
            return;
        auto *item = new QAction(QStringLiteral("Остатки по складу"), menu);
        item->setProperty(shell::kTagProperty, 42);
        // Marks the item as the catalogue's own, which sets it apart from the recent reports that
        // the window keeps and saves.
        item->setProperty(shell::kReportItemProperty, true);
        // The item is also the context of the connection, so the link ends when a rebuild deletes
        // the item.
        QObject::connect(item, &QAction::triggered, item, [this, item] { ReportClick(item); });
        // The item goes before the first action; in an empty menu value(0) is null and
        // insertAction then appends.
        menu->insertAction(menu->actions().value(0), item);
    }
    void BuildReportPanel(QWidget *panel, const QString &group, QMenu *) override
    {
        calls << panel->objectName() + QLatin1Char(':') + group;
    }
    void ReportClick(QObject *sender) override { ran << sender->property(shell::kTagProperty).toInt(); }
    void ReloadParamBindings(QWidget *widget) override { reloaded << widget; }

    QList<QWidget *> reloaded;
    QStringList calls;
    QList<int> ran;
};

// The catalogue registered for one test, taken back after it.
struct RegisteredCatalogue
{
    RegisteredCatalogue()
    {
        auto owned = std::make_unique<OneReportCatalogue>();
        // The registry takes the ownership, so the plain pointer is taken first. It is good until
        // the destructor registers null in its place.
        catalogue = owned.get();
        shell::RegisterReportCatalogue(std::move(owned));
    }
    ~RegisteredCatalogue() { shell::RegisterReportCatalogue(nullptr); }
    // A copy would take the catalogue out while the first object still relies on it.
    RegisteredCatalogue(const RegisteredCatalogue &) = delete;
    RegisteredCatalogue &operator=(const RegisteredCatalogue &) = delete;

    OneReportCatalogue *catalogue = nullptr;
};

TEST_F(MainWindowTest, TheReportMenusComeFromTheRegisteredCatalogue)
{
    // Registered before the form is shown, because showing it is what asks the catalogue for menus
    // and panels.
    const RegisteredCatalogue registered;
    OneReportCatalogue *catalogue = registered.catalogue;

    form.show();
    EXPECT_EQ(catalogue->calls,
              (QStringList{"ReportMnu:ReportMnu", "MainMenu:ReportMain", "QuickRepStartP:ReportMnu"}));
    const auto texts = [](QMenu *menu) {
        QStringList result;
        for (QAction *item : menu->actions())
            result << (item->isSeparator() ? QStringLiteral("-") : item->text());
        return result;
    };
    // The leading separator divides the recent reports, of which there are none yet, from the
    // catalogue's own.
    EXPECT_EQ(texts(form.ReportsMI), (QStringList{"-", "Остатки по складу", "-", "Аналитический отчет"}));
    form.ReportsMI->actions().at(1)->trigger();
    EXPECT_EQ(catalogue->ran, QList<int>{42});

    // A recent report runs through the same ReportClick as the catalogue's items; its tag 31 tells
    // the two apart.
    form.InsertRecentReport(QStringLiteral("Касса за день"), 31, QStringLiteral("0102"))->trigger();
    EXPECT_EQ(catalogue->ran, (QList<int>{42, 31}));
    form.findChild<QAction *>(QStringLiteral("RebuildReportsItem"))->trigger();
    // The rebuild leaves the recent report at the top and does not double the catalogue's item.
    EXPECT_EQ(texts(form.ReportsMI),
              (QStringList{"Касса за день", "-", "Остатки по складу", "-", "Аналитический отчет"}));

    // Only the recent reports are kept; the catalogue's own come back from it.
    ASSERT_TRUE(form.close());
    const QString body = shell::KivMementoList().Load(QStringLiteral("Главное окно"));
    EXPECT_TRUE(body.contains(
        QStringLiteral("<CashReports><CashRep0 Caption=\"Касса за день\" Tag=\"31\" Hint=\"0102\"/></CashReports>")))
        << body.toStdString();
}

TEST_F(MainWindowTest, TheReportPanelsTakeTheFirmChosenInTheMainWindowOrInAnother)
{
    const RegisteredCatalogue registered;
    OneReportCatalogue *catalogue = registered.catalogue;

    form.show();
    // A refused firm changes nothing, so nothing is reloaded.
    s.choice = shell::FirmChoice{1020, 4, QStringLiteral("Склад «Центральный»"), QVariant(9), 1010};
    s.allowed[1020] = false;
    s.choices = {s.choice, std::nullopt};
    item("FirmSelectMI")->trigger();
    EXPECT_TRUE(catalogue->reloaded.isEmpty());

    s.choice = shell::FirmChoice{1020, 4, QStringLiteral("Склад «Центральный»"), QVariant(9), 1010};
    s.allowed[1020] = true;
    item("FirmSelectMI")->trigger();
    ASSERT_EQ(shell::StoreVars->cdClientSelf(), 1020);
    // Exactly one reload for one change, and it is asked for the form itself, which holds all the
    // panels.
    EXPECT_EQ(catalogue->reloaded, QList<QWidget *>{&form}) << "the firm panel follows the chosen firm";

    // Another window (the staff list's firm button) switches the session's
    // firm and asks the main window anew: its panels show that firm too.
    catalogue->reloaded.clear();
    // The firm is changed behind the main window's back, so no reload happens until the entry
    // point is invoked.
    shell::StoreVars->SetcdClientSelf(1010);
    views::TEntryPoints::instance().Invoke(QStringLiteral("MainWindow.ReInitCaption"), {});
    EXPECT_EQ(catalogue->reloaded, QList<QWidget *>{&form}) << "the firm panel follows a firm chosen elsewhere";
}

TEST_F(MainWindowTest, ThePanelsMenuShowsAndHidesTheToolPanels)
{
    form.show();
    QStringList captions;
    for (QAction *item : form.PanelsMI->actions())
        captions << item->text();
    EXPECT_EQ(captions, (QStringList{"Показать все", "Скрыть все", "", "Быстрый запуск отчетов", "Складской учёт",
                                     "Бухгалтерский учёт", "Кассовые операции", "Зарплата и кадры"}));
    // The panels come in the order of the menu, not of their tags, so the tags are checked
    // position by position.
    const int tags[] = {4, 3, 2, 5, 1};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(shell::toolPanels(&form).at(i)->property(shell::kTagProperty).toInt(), tags[i]);

    // Index 4 is "Складской учёт", after the two commands, the separator and the quick reports.
    // The same item hides the panel and shows it again.
    form.PanelsMI->actions().at(4)->trigger();
    EXPECT_FALSE(views::PanelShown(form.StoreP));
    EXPECT_EQ(form.StoreP->height(), 1) << "a hidden panel stays as a line";
    form.PanelsMI->actions().at(4)->trigger();
    EXPECT_TRUE(views::PanelShown(form.StoreP));
}

// Maximised or not, the main window is a strip across the top of the screen,
// as high as its menu, panels and status bar: never a grey area standing over
// the windows below it.
TEST_F(MainWindowTest, MaximisedTheWindowIsStillAStripOfItsPanels)
{
    form.showMaximized();
    deliver();
    const int strip = form.maximumHeight();
    // Equal minimum and maximum heights fix the window's height, so a maximised window can fill
    // the width and nothing more.
    EXPECT_EQ(form.minimumHeight(), strip);
    EXPECT_GT(strip, form.menuBar()->height() + form.statusBar()->height());
    EXPECT_LT(strip, form.screen()->availableGeometry().height() / 3);
    form.PanelsMI->actions().at(4)->trigger(); // the warehouse panel hidden
    // The new height is taken in after the click has returned, so waiting events have to run
    // before it is measured.
    deliver();
    EXPECT_LT(form.maximumHeight(), strip) << "it follows a panel hidden";
    EXPECT_EQ(form.minimumHeight(), form.maximumHeight());
}

// Report sub menus carry a "Tag" as the panels do, and the windows the main
// window owns have panels of their own: neither is one of its tool panels,
// and recent reports stay in "Отчёты".
TEST_F(MainWindowTest, ThePanelsMenuListsOnlyTheMainWindowsOwnPanels)
{
    auto *submenu = new QMenu(QStringLiteral("Склад"), form.ReportMnu);
    // The menu and its action both carry tag 1, the same as one of the real panels, so a search by
    // tag alone would take them in.
    submenu->setProperty(shell::kTagProperty, 1);
    submenu->menuAction()->setProperty(shell::kTagProperty, 1);
    form.ReportMnu->insertMenu(form.ReportMnu->actions().value(0), submenu);
    // A window with the form as its parent: a search through all of the form's descendants would
    // reach the panel inside it.
    auto *owned = new QWidget(&form, Qt::Window);
    auto *ownedPanel = new QWidget(owned);
    ownedPanel->setToolTip(QStringLiteral("Основная"));
    ownedPanel->setProperty(shell::kTagProperty, 1);
    form.show();
    form.InsertRecentReport(QStringLiteral("Касса за день"), 31, QStringLiteral("0102"));

    QStringList captions;
    for (QAction *item : form.PanelsMI->actions())
        captions << item->text();
    EXPECT_EQ(captions, (QStringList{"Показать все", "Скрыть все", "", "Быстрый запуск отчетов", "Складской учёт",
                                     "Бухгалтерский учёт", "Кассовые операции", "Зарплата и кадры"}));
    EXPECT_FALSE(shell::toolPanels(&form).contains(submenu));
    EXPECT_FALSE(shell::toolPanels(&form).contains(ownedPanel));
    EXPECT_EQ(form.ReportsMI->actions().value(0)->text(), QStringLiteral("Касса за день"));
    EXPECT_FALSE(submenu->isVisible());
}

TEST_F(MainWindowTest, ThePeriodButtonOpensTheTwoCalendarPeriodDialog)
{
    form.SetPeriod(QDate(2026, 3, 1), QDate(2026, 3, 31));
    // Queued before the click, because the click does not return until the modal dialog closes;
    // the callback runs inside the dialog's own event loop.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // An assertion that fails here leaves just the callback, not the test.
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Период"));
        auto *first = dialog->findChild<controls::TKivDatePanel *>(QStringLiteral("FirstPanel"));
        auto *second = dialog->findChild<controls::TKivDatePanel *>(QStringLiteral("SecondPanel"));
        ASSERT_TRUE(first && second);
        // The dialog must open on the current period; the new dates are set after that and taken
        // over by OK.
        EXPECT_EQ(rtl::dateOf(first->GetDate()), QDate(2026, 3, 1));
        first->SetDate(rtl::toDate(QDate(2026, 4, 1)));
        second->SetDate(rtl::toDate(QDate(2026, 4, 30)));
        dialog->findChild<QPushButton *>(QStringLiteral("OkBtn"))->click();
    });
    auto *button = form.MainSBP->findChild<QAbstractButton *>(QStringLiteral("PeriodSelect"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->text().isEmpty() || !qobject_cast<QToolButton *>(button)->icon().isNull());
    button->click();
    EXPECT_EQ(panelText(2), QStringLiteral("Рабочий период с 01.04.2026 по 30.04.2026"));
}

} // namespace

namespace {

TEST_F(MainWindowTest, OnlyTheHistoryUserSeesTheHistory)
{
    QAction *history = item("HistoryItem");
    for (const auto &[user, shown] : {std::pair{60381, true}, std::pair{12, false}}) {
        shell::cdClientUserGlb = user;
        // Visibility is decided again at each activation, so changing the user's number needs no
        // new form.
        form.FormActivate();
        EXPECT_EQ(history->isVisible(), shown) << user;
    }
    // Without settings to say otherwise the firm's optional commands stay hidden.
    for (const char *name : {"SetEconDefItem", "CostPriceItem", "BankImportItem", "CopyDocumsItem"})
        EXPECT_FALSE(item(name)->isVisible()) << name;
}

} // namespace

namespace {

TEST_F(MainWindowTest, ShowingTheWindowFillsTheStatusBarAndStartsThePeriodAtTheMonth)
{
    const QString app = qApp->objectName();
    // The version is looked up under the application's object name, so both get the same name; the
    // old one is put back after the form is shown.
    qApp->setObjectName(QStringLiteral("ZIR"));
    shell::StoreVars->Versions.SetValue(QStringLiteral("ZIR"), rtl::Variant(QStringLiteral("3.1.0")));
    shell::UserFIOGlb = QStringLiteral("Кассирова Ольга Николаевна");
    s.options[QStringLiteral("1010/General/flClientShowDef")] = QStringLiteral("0");
    form.show();
    qApp->setObjectName(app);

    const QDate today = QDate::currentDate();
    EXPECT_EQ(panelText(0), QStringLiteral("вер. 3.1.0"));
    EXPECT_TRUE(panelText(1).isEmpty());
    // The first showing sets the period from the first of this month to today, not to the month's
    // end: on the 15th it covers fifteen days.
    EXPECT_EQ(panelText(2), QStringLiteral("Рабочий период с %1 по %2")
                                .arg(QDate(today.year(), today.month(), 1).toString(QStringLiteral("dd.MM.yyyy")),
                                     today.toString(QStringLiteral("dd.MM.yyyy"))));
    EXPECT_EQ(panelText(3), shell::UserFIOGlb);
    // The stored "0" is taken over here, while the next value has no option behind it and comes
    // out as 1.
    EXPECT_EQ(form.flClientShowDef, 0);
    EXPECT_EQ(form.flMainShowDef, 1);

    // A second form without any services must still open, and with no version recorded it shows 0.
    shell::TMainMenuForm unversioned;
    shell::StoreVars->Versions.Clear();
    unversioned.show();
    EXPECT_EQ(unversioned.statusBar()->findChild<QLabel *>(QStringLiteral("MainBarPanel0"))->text(),
              QStringLiteral("вер. 0"));
}

} // namespace
