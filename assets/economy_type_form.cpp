/*
 * Sets up an editable list over EconomyTypeRef and registers it with the shell. The constructor
 * gives ListQ its select parts and ListUpd the three write statements; nothing is read until
 * FormShow reopens the query. Handlers on ListQ name the columns after an open and check a row
 * before it is posted.
 */
#include "assets/economy_type_form.h"

#include "controls/hot_button.h"
#include "controls/ref_grid.h"
#include "platform/data/field.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/errors.h"
#include "shell/services/register_form.h"
#include "shell/services/reopen_query.h"

namespace assets {

namespace {

// A QPointer goes back to null by itself when the window is destroyed, so it cannot dangle.
QPointer<QWidget> g_economyTypeForm;

} // namespace

TEconomyTypeForm::TEconomyTypeForm(QWidget *parent)
    : TLForm(parent)
{
    setObjectName(QStringLiteral("EconomyTypeForm"));
    setWindowTitle(QStringLiteral("Справочник типов операций"));
    ListQ->sqlColums = {QStringLiteral("Select *")};
    ListQ->sqlFromTables = {QStringLiteral("EconomyTypeRef")};
    ListQ->sqlOrderBy = {QStringLiteral("CDECONOMYTYPE")};
    // The filter dialog offers the conditions kept under the form's name.
    ListQ->fltIdentCode = QStringLiteral("EconomyTypeForm");
    ListQ->AutoAppUpd = true;
    // The code is an editable column, so the row is found by the code as it was read: changing 5
    // to 7 sets CDECONOMYTYPE to 7 where it was 5.
    ListUpd->setModifySQL(QStringLiteral("update EconomyTypeRef set CDECONOMYTYPE = :CDECONOMYTYPE, ECONOMYTYPE = "
                                         ":ECONOMYTYPE where CDECONOMYTYPE = :OLD_CDECONOMYTYPE"));
    ListUpd->setInsertSQL(QStringLiteral(
        "insert into EconomyTypeRef (CDECONOMYTYPE, ECONOMYTYPE) values (:CDECONOMYTYPE, :ECONOMYTYPE)"));
    ListUpd->setDeleteSQL(QStringLiteral("delete from EconomyTypeRef where CDECONOMYTYPE = :OLD_CDECONOMYTYPE"));
    ListQ->AfterOpen = [](data::DataSet &ds) {
        ds.FieldByName(QStringLiteral("CDECONOMYTYPE"))->setDisplayLabel(QStringLiteral("Код"));
        ds.FieldByName(QStringLiteral("ECONOMYTYPE"))->setDisplayLabel(QStringLiteral("Наименование"));
    };
    // A type without a name stays being edited instead of failing in the
    // database after it left the user's hands.
    ListQ->BeforePost = [](data::DataSet &ds) {
        // Trimming makes a name of blanks count as empty.
        if (ds.FieldByName(QStringLiteral("ECONOMYTYPE"))->AsString().trimmed().isEmpty())
            throw rtl::Error(QStringLiteral("{*Заполните поле «Наименование»*}"));
    };
    LFP.KeyNameField = QStringLiteral("CDECONOMYTYPE");
    SelectBtn->show();
    ListGR->SetStopModalEnter(true);
}

void TEconomyTypeForm::FormShow()
{
    ListQ->Reopen();
}

void RegisterEconomyTypeForm()
{
    shell::RegisterFormClass<TEconomyTypeForm>(QStringLiteral("EconomyTypeForm"), &g_economyTypeForm);
}

} // namespace assets
