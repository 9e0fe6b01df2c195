/*
 * Opens the mileage window, the opening-balance dialog and the operation type reference on the
 * demo database, works them through their public controls and compares what they show with what
 * SQL finds in the tables. Windows shown through TView are looked up again among the open forms
 * and live until the test or the fixture's TearDown deletes them, while the dialogs are locals of
 * their test. The count, value and exec helpers of AssetsTest give the second look at the data, so
 * a form is not judged by its own query alone.
 */
#include "assets/cars_run_m.h"
#include "assets/economy_type_form.h"
#include "assets/rest_form_dlg.h"
#include "controls/kiv_date_edit.h"
#include "controls/kiv_query.h"
#include "controls/kiv_ref_edit.h"
#include "controls/xml_node.h"
#include "platform/rtl/date_time.h"
#include "shell/services/register_form.h"
#include "shell/services/reopen_query.h"
#include "tests/assets/assets_fixture.h"

#include <QCheckBox>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

using assetstest::AssetsTest;

class CarsRunTest : public AssetsTest
{
protected:
    // The window is looked up by type and the first match wins, so a test that opens it twice must
    // delete the first form before the second call. Finding none throws, because a reference
    // cannot be null.
    assets::TCarsRunMForm &open()
    {
        views::TView::Show(views::TView::make<assets::TCarsRunM>(QStringLiteral("ID=0")));
        for (views::TViewForm *form : viewstest::openForms())
            if (auto *cars = dynamic_cast<assets::TCarsRunMForm *>(form))
                return *cars;
        throw std::runtime_error("no mileage window");
    }
    static void setPeriod(assets::TCarsRunMForm &form, QDate from, QDate to)
    {
        form.FromKivDE->SetDate(rtl::toDate(from));
        form.ToKivDE->SetDate(rtl::toDate(to));
    }
    // RunDate is compared exactly, so month has to be the first day of the month; a row stored
    // under another day would not be counted.
    int runs(int cdMain, QDate month)
    {
        return count(QStringLiteral("select 1 from CarsRunMonth where cdMain = :M and RunDate = :D"),
                     {{QStringLiteral("M"), cdMain}, {QStringLiteral("D"), month}});
    }
    // Goes to day 1 before stepping back, so the length of the months does not matter: 31 March
    // 2026 becomes 1 March and then 1 February.
    static QDate lastMonth()
    {
        const QDate today = QDate::currentDate();
        return QDate(today.year(), today.month(), 1).addMonths(-1);
    }
};

TEST_F(CarsRunTest, NewMonthFollowsTheLastAndIsSavedOnPost)
{
    assets::TCarsRunMForm &form = open();
    setPeriod(form, QDate(2020, 1, 1), QDate(2030, 12, 31));
    EXPECT_EQ(form.ListQ->RecordCount(), 24) << "a year of the demo cars";
    EXPECT_EQ(form.CountPanel->text(), QStringLiteral("Позиций в списке: 24"));

    form.NewMonth(6510);
    // The demo rows of car 6510 end with the previous month, so the one NewMonth offers is the
    // first day of the current month.
    const QDate next = lastMonth().addMonths(1);
    ASSERT_TRUE(form.ListQ->isEditing());
    EXPECT_EQ(rtl::dateOf(form.ListQ->FieldByName(QStringLiteral("RUNDATE"))->AsDateTime()), next);
    form.ListQ->FieldByName(QStringLiteral("RUNMONTH"))->setValue(1234);
    // NewMonth only starts the row. Post is the sole write here, and the select below finds the
    // mileage without any further save.
    form.ListQ->Post();
    EXPECT_EQ(value(QStringLiteral("select RunMonth from CarsRunMonth where cdMain = 6510 and RunDate = :D"),
                    {{QStringLiteral("D"), next}})
                  .toInt(),
              1234);
    EXPECT_EQ(form.ListQ->RecordCount(), 25);
}

TEST_F(CarsRunTest, ACarWithoutRowsStartsAtTheWindowsStartDate)
{
    // The update turns asset 6504 into a car that has no mileage rows. NewMonth then has no last
    // month to follow and takes the From date of the period.
    exec(QStringLiteral("update EquipRef set IsCar = 'Y', StateNum = 'В777ОР77' where cdMain = 6504"));
    assets::TCarsRunMForm &form = open();
    setPeriod(form, QDate(2026, 3, 1), QDate(2026, 12, 31));
    form.NewMonth(6504);
    EXPECT_EQ(rtl::dateOf(form.ListQ->FieldByName(QStringLiteral("RUNDATE"))->AsDateTime()), QDate(2026, 3, 1));
    form.ListQ->FieldByName(QStringLiteral("RUNMONTH"))->setValue(500);
    form.ListQ->Post();
    EXPECT_EQ(runs(6504, QDate(2026, 3, 1)), 1);
}

TEST_F(CarsRunTest, ASecondRowOfAMonthIsRefusedAndNotKept)
{
    assets::TCarsRunMForm &form = open();
    setPeriod(form, QDate(2020, 1, 1), QDate(2030, 12, 31));
    const int before = form.ListQ->RecordCount();
    form.ListQ->Append();
    form.ListQ->FieldByName(QStringLiteral("CDMAIN"))->setValue(6510);
    // The 15th of a month whose row is dated the 1st: the dates differ, the month does not. The
    // refusal therefore goes by month, not by an equal date.
    form.ListQ->FieldByName(QStringLiteral("RUNDATE"))->setAsDateTime(rtl::toDate(lastMonth().addDays(14)));
    form.ListQ->FieldByName(QStringLiteral("RUNMONTH"))->setValue(99);
    try {
        form.ListQ->Post();
        ADD_FAILURE() << "a second row of the month was saved";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("Пробег автомобиля за этот месяц уже введён")))
            << e.what();
    }
    // The refused row must be gone from the table, from the list and from the pending changes, or
    // a later save would run into it again.
    EXPECT_EQ(runs(6510, lastMonth()), 1);
    EXPECT_EQ(form.ListQ->RecordCount(), before);
    EXPECT_FALSE(form.ListQ->HasChanges());
}

TEST_F(CarsRunTest, PeriodIsKeptInTheUsersLayout)
{
    controls::XmlNode node(QStringLiteral("FORM"));
    {
        assets::TCarsRunMForm &form = open();
        setPeriod(form, QDate(2025, 4, 1), QDate(2025, 9, 30));
        form.SaveSettings(node);
        // The first window goes before the second is opened, otherwise open() could return the old
        // one with its period still set. The node outlives both.
        delete &form;
    }
    assets::TCarsRunMForm &again = open();
    again.LoadSettings(node);
    EXPECT_EQ(rtl::dateOf(again.FromKivDE->GetDate()), QDate(2025, 4, 1));
    EXPECT_EQ(rtl::dateOf(again.ToKivDE->GetDate()), QDate(2025, 9, 30));
}

class RestFormTest : public AssetsTest
{
protected:
    // The lines of the opening-balance document the dialog made.
    int lines(const assets::TRestFormDlg &dialog)
    {
        return count(QStringLiteral("select 1 from MoveList where cdDocum = :D"),
                     {{QStringLiteral("D"), dialog.CreatedDocum()}});
    }
};

TEST_F(RestFormTest, KindAllTakesEveryKindAndAnUnchosenKindNone)
{
    // The expected number comes straight from the tables: fixed assets (cdSignInv 0) without a
    // liquidation date, for the clients that select_cdclientself returns for 1010.
    const int inOperation = count(QStringLiteral("select 1 from EquipRef E join select_cdclientself(1010, 1) S "
                                                 "on S.cdClientSelf = E.cdClient where E.cdSignInv = 0 "
                                                 "and E.DateLiquid is null"));
    {
        assets::TRestFormDlg dialog;
        dialog.SetKind(0);
        dialog.FormShow();
        EXPECT_EQ(dialog.cdFirm(), 1010);
        EXPECT_TRUE(dialog.ShowChildCB->isChecked());
        // -1 switches the kind filter off, whereas 0 is compared like an ordinary kind, as the
        // next block shows.
        dialog.OSKindKivRE->SetValue(-1, QStringLiteral("Все"));
        dialog.OkBtnClick();
        ASSERT_NE(dialog.CreatedDocum(), 0);
        EXPECT_EQ(answerer.messages().back().text, QStringLiteral("Документ успешно создан"));
        EXPECT_EQ(lines(dialog), inOperation);
        EXPECT_EQ(value(QStringLiteral("select cdSignDocum from DocumRef where cdDocum = :D"),
                        {{QStringLiteral("D"), dialog.CreatedDocum()}})
                      .toInt(),
                  113);
    }
    {
        // Kind 0 ("Нет") when the edit was never chosen: no card has it.
        assets::TRestFormDlg dialog;
        dialog.SetKind(0);
        dialog.FormShow();
        EXPECT_EQ(dialog.cdEquipKind(), 0);
        dialog.OkBtnClick();
        // Matching no card is not an error: the document is still made, only without lines.
        ASSERT_NE(dialog.CreatedDocum(), 0);
        EXPECT_EQ(lines(dialog), 0);
    }
    {
        assets::TRestFormDlg dialog;
        dialog.SetKind(0);
        dialog.FormShow();
        dialog.OSKindKivRE->SetValue(3, QStringLiteral("Транспортные средства"));
        dialog.OkBtnClick();
        EXPECT_EQ(lines(dialog), 2) << "the two cars of ООО «Ромашка»";
    }
}

TEST_F(RestFormTest, AFailedProcedureIsReportedAndMakesNoDocument)
{
    // Counted beforehand, so the last check holds whatever number of such documents the demo data
    // already has.
    const int documents = count(QStringLiteral("select 1 from DocumRef where cdSignDocum = 113"));
    assets::TRestFormDlg dialog;
    dialog.SetKind(0);
    dialog.FormShow();
    // The database refuses every opening-balance document.
    support::runAsOwner(databasePath(), QStringLiteral("create exception E_TEST_REST 'сбой для проверки'"));
    // The trigger names the exception, so the exception is created first, and the grant comes last
    // because it names both.
    support::runAsOwner(databasePath(),
                        QStringLiteral("create or alter trigger TEST_REST_FAIL for DocumRef active before insert "
                                       "position 1 as begin if (new.cdSignDocum = 113) then exception E_TEST_REST; "
                                       "end"));
    support::runAsOwner(databasePath(),
                        QStringLiteral("grant usage on exception E_TEST_REST to trigger TEST_REST_FAIL"));
    dialog.OkBtnClick();
    EXPECT_EQ(dialog.CreatedDocum(), 0);
    ASSERT_FALSE(answerer.messages().empty());
    const ui::MessageRequest &box = answerer.messages().back();
    // The number after the prefix is left open; the trigger's own text, checked next, proves that
    // the database's message reaches the user.
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("Ошибка выполнения процедуры.\n\r Код ошибки: ")))
        << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(QStringLiteral("сбой для проверки")));
    EXPECT_EQ(box.kind, ui::MessageKind::Error);
    EXPECT_EQ(count(QStringLiteral("select 1 from DocumRef where cdSignDocum = 113")), documents);
}

} // namespace

namespace {

using EconomyTypeFormTest = assetstest::AssetsTest;

TEST_F(EconomyTypeFormTest, RegisteredFormListsTheOperationTypes)
{
    // The form comes from the registry and is only hidden at the end, not deleted. The QPointer
    // turns null should the form be destroyed meanwhile.
    QPointer<QWidget> form = shell::GetRegisteredForm(QStringLiteral("EconomyTypeForm"));
    auto *types = qobject_cast<assets::TEconomyTypeForm *>(form.data());
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(types->windowTitle(), QStringLiteral("Справочник типов операций"));
    types->show();
    EXPECT_EQ(types->ListQ->RecordCount(), count(QStringLiteral("select cdEconomyType from EconomyTypeRef")));
    // The same code stands in IDENTCODE of the FILTERCOND rows for this form, so the two have to
    // stay equal.
    EXPECT_EQ(types->ListQ->fltIdentCode, QStringLiteral("EconomyTypeForm"));
    types->hide();
}

} // namespace
