// The filter window and the additional fields in the program's own list
// windows on the demo database.
#include "controls/forms/kiv_filter_edit.h"
#include "controls/forms/kiv_filter_edit_form.h"
#include "controls/kiv_query.h"
#include "controls/ob_add_field_list.h"
#include "platform/data/field.h"
#include "platform/data/mem_data_set.h"
#include "tests/views/test_references.h"
#include "views/catalogue/ref_module.h"
#include "views/kiv_sql_list.h"
#include "views/kiv_sql_list_form.h"
#include "views/kiv_sql_view.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Adds the filter editor to the references fixture. Queries reach the editor through a hook that
// is installed for each test and removed after it.
class ProgramWindowsTest : public viewstest::ReferencesFixture
{
protected:
    void SetUp() override
    {
        ReferencesFixture::SetUp();
        controls::InstallFilterEditor();
    }
    void TearDown() override
    {
        // The hook is static and would stay set for later tests in the same process, so it is
        // cleared before the base fixture goes down.
        controls::TKivQuery::setEditConditionsHook(nullptr);
        ReferencesFixture::TearDown();
    }
    // Returns the first visible list form, or null when there is none, so callers assert on the
    // result before using it.
    static views::TKivSQLListForm *openList()
    {
        for (views::TViewForm *form : viewstest::openForms())
            if (auto *list = dynamic_cast<views::TKivSQLListForm *>(form); list && list->isVisible())
                return list;
        return nullptr;
    }
};

} // namespace

TEST_F(ProgramWindowsTest, TheCurrencyRatesFilterOpensTheFilterWindowAndFilters)
{
    views::ShowCurrencyRates();
    viewstest::processEvents();
    views::TKivSQLListForm *rates = openList();
    ASSERT_TRUE(rates);
    ASSERT_TRUE(controls::TKivQuery::CanEditConditions());
    const int all = rates->ListQ->RecordCount();
    // At least two rows are needed, or the filtered count could not lie strictly between zero and
    // all.
    ASSERT_GE(all, 2);
    QString title;
    // Queued before FilterMIClick, which returns only when the filter window has closed. The
    // locals captured by reference are therefore still alive when the lambda runs.
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *filter = qobject_cast<controls::TKivFilterEditForm *>(w); filter && filter->isVisible()) {
                title = filter->windowTitle();
                ASSERT_TRUE(filter->ListQ->Locate(QStringLiteral("FIELDNAME"), QStringLiteral("MONEY")));
                filter->ListQ->Edit();
                filter->ListQ->FieldByName(QStringLiteral("VAL"))->setAsString(QStringLiteral("евро"));
                filter->ListQ->Post();
                filter->ApplyBtnClick();
            }
    });
    rates->FilterMIClick();
    EXPECT_EQ(title, QStringLiteral("Фильтр"));
    EXPECT_TRUE(rates->ListQ->SQLFiltered());
    const int euros = rates->ListQ->RecordCount();
    EXPECT_GT(euros, 0);
    EXPECT_LT(euros, all);
    // The value was typed as "евро" and the rows hold "Евро", so this also covers matching without
    // regard to case.
    for (rates->ListQ->First(); !rates->ListQ->Eof(); rates->ListQ->Next())
        EXPECT_EQ(rates->ListQ->FieldByName(QStringLiteral("MONEY"))->AsString(), QStringLiteral("Евро"));
    rates->close();
    viewstest::processEvents();
}

TEST_F(ProgramWindowsTest, AListNamingATableShowsItsAdditionalFieldsUnderTheGrid)
{
    auto list = std::make_unique<views::TKivSQLList>();
    list->SetFormCaption(QStringLiteral("Валюты"));
    list->SetSQL({QStringLiteral("select cdMoney, Money from MoneyRef")});
    list->SetKeyField(QStringLiteral("cdMoney"));
    // The SQL reads MoneyRef while the additional fields belong to BANKREF: the panel follows the
    // table named here, not the one in the query.
    list->SetAddFieldsTable(QStringLiteral("BANKREF"));
    // The view works on a raw pointer to the list. The list is declared first and so is destroyed
    // after the view.
    auto view = views::TView::make<views::TKivSQLView>(QStringLiteral("ID=0"), list.get());
    ASSERT_TRUE(view->CreateForm(false));
    auto *form = dynamic_cast<views::TKivSQLListForm *>(view->Form());
    ASSERT_TRUE(form);
    ASSERT_TRUE(form->AddFieldList);
    form->ListQ->Open();
    ASSERT_EQ(form->AddFieldList->rowCount(), 2);
    EXPECT_EQ(form->AddFieldList->item(0, 0)->text(), QStringLiteral("Сайт"));
    EXPECT_EQ(form->AddFieldList->item(1, 0)->text(), QStringLiteral("Примечание"));
    // Row 1 is "Примечание". Changing an additional field has to mark the main query as changed,
    // though none of its own columns was touched.
    form->AddFieldList->setRowValue(1, QStringLiteral("www.example.ru"));
    EXPECT_TRUE(form->ListQ->HasChanges());
    view->CloseForm();
}

TEST_F(ProgramWindowsTest, TheBanksReferenceShowsItsAdditionalFields)
{
    // Stays in scope for the whole test, so the list found in the catalogue is used only while the
    // module exists.
    views::TRefModule catalogue;
    views::TKivSQLList *banks = views::FindCatalogueList(QStringLiteral("BankL"));
    ASSERT_TRUE(banks);
    EXPECT_EQ(banks->AddFieldsTable(), QStringLiteral("BANKREF"));
    auto view = views::TView::make<views::TKivSQLView>(QStringLiteral("ID=0"), banks);
    ASSERT_TRUE(view->CreateForm(false));
    auto *form = dynamic_cast<views::TKivSQLListForm *>(view->Form());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Справочник банков"));
    ASSERT_TRUE(form->AddFieldList);
    // Creating the form may already have opened the query, so it is opened only when still
    // inactive; the field rows are counted on an open query.
    if (!form->ListQ->Active())
        form->ListQ->Open();
    ASSERT_EQ(form->AddFieldList->rowCount(), 2);
    EXPECT_EQ(form->AddFieldList->item(0, 0)->text(), QStringLiteral("Сайт"));
    EXPECT_EQ(form->AddFieldList->item(1, 0)->text(), QStringLiteral("Примечание"));
    view->CloseForm();
}
