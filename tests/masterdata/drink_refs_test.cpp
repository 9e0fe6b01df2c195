// The small drink references and the allowed-units choice, fetched from the
// form registry by name on the demo database.
#include "controls/hot_button.h"
#include "controls/my_db_navigator.h"
#include "controls/ref_grid.h"
#include "masterdata/drink_refs.h"
#include "masterdata/mshk_ref_form.h"
#include "shell/services/register_form.h"
#include "shell/services/reopen_query.h"
#include "tests/shell/services/services_fixture.h"

#include <QTimer>
#include <QToolButton>
#include <gmock/gmock.h>

namespace {

// Takes the forms from the registry by name, as the program does, and checks the tables through
// the module's own connection.
class DrinkRefsTest : public servicestest::ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        // The registry is emptied before the forms are registered, so that their positions are
        // known; one test below looks at an entry by its index.
        shell::resetFormRegistry();
        masterdata::RegisterOlderListForms();
    }
    void TearDown() override
    {
        // The forms are freed first, while the registry that finds them by name and the module
        // with their database connection still exist.
        for (const char *name : {"VodkaExtViewRefForm", "VodkaColorRefForm", "VodkaProtivopokRefForm", "MSHKRefForm"})
            shell::FreeRegisteredForm(QString::fromLatin1(name));
        shell::resetFormRegistry();
        ServicesTest::TearDown();
    }

    // Reads the first column of the first row, so it suits queries that return exactly one, such
    // as count(*).
    int count(const QString &sql)
    {
        data::Query q(module->MainBase());
        q.setSQL(sql);
        q.Open();
        return q.Fields(0)->AsInteger();
    }
};

TEST_F(DrinkRefsTest, EachReferenceListsItsTableWithTheFixedRows)
{
    // fixedKey is the key of the row "Нет" that the list must open on: 0 for two of the
    // references, but 1 for the contraindications.
    const struct
    {
        const char *name, *caption, *key, *text;
        int fixedKey;
    } refs[] = {
        {"VodkaExtViewRefForm", "Внешний вид спирт. напитков", "CDEXTVIEW", "EXTVIEW", 0},
        {"VodkaColorRefForm", "Цвета спирт. напитков", "CDCOLOR", "COLOR", 0},
        {"VodkaProtivopokRefForm", "Противопоказания к спирстным напиткам", "CDPROTIVOPOK", "PROTIVOPOK", 1},
    };
    for (const auto &r : refs) {
        // The cast gives null both for an unknown name and for a form of another class, so the
        // assertion covers the two.
        auto *form = qobject_cast<views::TLForm *>(shell::GetRegisteredForm(QString::fromLatin1(r.name)));
        ASSERT_NE(form, nullptr) << r.name;
        EXPECT_EQ(form->windowTitle(), QString::fromUtf8(r.caption));
        form->show();
        // The query is opened by showing the form. The field checks below read the row the cursor
        // stands on right after that, the fixed one.
        ASSERT_TRUE(form->ListQ->Active()) << r.name;
        EXPECT_EQ(form->ListQ->FieldByName(QString::fromLatin1(r.key))->AsInteger(), r.fixedKey);
        EXPECT_EQ(form->ListQ->FieldByName(QString::fromLatin1(r.text))->AsString(), QStringLiteral("Нет"));
        EXPECT_EQ(form->ListQ->FieldByName(QString::fromLatin1(r.key))->DisplayLabel(), QStringLiteral("Код"));
        EXPECT_EQ(form->ListGR->model()->columnCount(), 2);
        EXPECT_GE(form->ListGR->model()->rowCount(), 1);
        EXPECT_FALSE(form->SelectBtn->isHidden());
        EXPECT_FALSE(form->ListNV->button(controls::TNavigateBtn::nbPost)->isHidden());
        EXPECT_TRUE(form->ListNV->button(controls::TNavigateBtn::nbInsert)->isHidden());
        form->hide();
    }
}

TEST_F(DrinkRefsTest, ANewRowGetsItsKeyAndAPendingEditIsPostedOnClose)
{
    auto *form = qobject_cast<views::TLForm *>(shell::GetRegisteredForm(QStringLiteral("VodkaColorRefForm")));
    ASSERT_NE(form, nullptr);
    const int before = count(QStringLiteral("select count(*) from VODKA_COLORREF"));
    // ShowRegisteredListForm does not return until the form is closed, so the steps are queued
    // beforehand and run inside its event loop. The click on CancelBtn at the end is what lets the
    // call return.
    QTimer::singleShot(0, [&] {
        form->NewBtnClick();
        // New keys lie above 100, which also lets the checks below tell added rows from the
        // supplied ones.
        EXPECT_GT(form->ListQ->FieldByName(QStringLiteral("CDCOLOR"))->AsInteger(), 100) << "from NEXT_KEY";
        form->ListQ->FieldByName(QStringLiteral("COLOR"))->setAsString(QStringLiteral("Рубиновый"));
        form->ListQ->Post();
        // This second edit is left without a Post: closing the form has to write it, even through
        // the cancel button.
        form->ListQ->Edit();
        form->ListQ->FieldByName(QStringLiteral("COLOR"))->setAsString(QStringLiteral("Гранатовый"));
        form->CancelBtn->click();
    });
    views::ShowRegisteredListForm(QStringLiteral("VodkaColorRefForm"));
    // The form is freed once the call returns, so the pointer taken above must not be used from
    // here on. Index 1 is the colour reference in the order of registration.
    EXPECT_EQ(shell::registeredForms()->ListForm().at(1).instance->data(), nullptr) << "freed afterwards";
    // One row more, not two: the edit changed the row that had been added.
    EXPECT_EQ(count(QStringLiteral("select count(*) from VODKA_COLORREF")), before + 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from VODKA_COLORREF where COLOR = 'Гранатовый' and CDCOLOR > 100")),
              1);
}

TEST_F(DrinkRefsTest, ARowWithoutItsTextIsRefusedAndKept)
{
    auto *form = qobject_cast<views::TLForm *>(shell::GetRegisteredForm(QStringLiteral("VodkaColorRefForm")));
    ASSERT_NE(form, nullptr);
    form->show();
    form->NewBtnClick();
    EXPECT_THROW(form->ListQ->Post(), std::exception);
    // The refused row stays in insert state, so the user can fill in the text and post the same
    // row again, as is done below.
    EXPECT_EQ(form->ListQ->State(), data::DataSetState::Insert);
    EXPECT_EQ(count(QStringLiteral("select count(*) from VODKA_COLORREF where CDCOLOR > 100")), 0);
    form->ListQ->FieldByName(QStringLiteral("COLOR"))->setAsString(QStringLiteral("Рубиновый"));
    form->ListQ->Post();
    EXPECT_EQ(count(QStringLiteral("select count(*) from VODKA_COLORREF where CDCOLOR > 100")), 1);
    form->hide();
}

TEST_F(DrinkRefsTest, TheUnitChoiceListsTheItemsAllowedUnits)
{
    auto *form = qobject_cast<masterdata::TMSHKRefForm *>(shell::GetRegisteredForm(QStringLiteral("MSHKRefForm")));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Допустимые единицы измерения"));
    form->show();
    ASSERT_TRUE(form->ListQ->Active());
    // The item's key is written into the query as the procedure's argument; 0 stands for no item
    // and gives no rows.
    EXPECT_EQ(form->ListQ->sqlFromTables, QStringList{QStringLiteral("MshMayRef(0)")});
    EXPECT_EQ(form->ListQ->RecordCount(), 0) << "no item, no units";
    // The form is hidden and shown again because the new item's key takes effect on showing.
    form->hide();

    // A wholesale pack of cement: its pieces and its own pack of 12.
    form->cdMain = 10148;
    form->show();
    EXPECT_EQ(form->ListQ->sqlFromTables, QStringList{QStringLiteral("MshMayRef(10148)")});
    // Joins each unit with its ratio, so "упак=12" means a pack of 12 pieces. Comparing the lists
    // checks the order too, the pack before the single piece.
    QStringList units;
    for (form->ListQ->First(); !form->ListQ->Eof(); form->ListQ->Next())
        units << form->ListQ->FieldByName(QStringLiteral("MSH"))->AsString() + QLatin1Char('=')
                     + QString::number(form->ListQ->FieldByName(QStringLiteral("RATIO"))->AsFloat());
    EXPECT_EQ(units, (QStringList{QStringLiteral("упак=12"), QStringLiteral("шт=1")}));
    // The units are only chosen here: the list cannot be edited, but the select button remains.
    EXPECT_FALSE(form->ListQ->CanModify());
    EXPECT_TRUE(form->FilterBtn->isHidden());
    EXPECT_FALSE(form->SelectBtn->isHidden());
}

} // namespace
