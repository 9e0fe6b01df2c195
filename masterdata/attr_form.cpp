/*
 * Edits the list of goods parameters with their units, and opens a second list that ties
 * parameters to groups of goods. The constructor sets up the menus, the statements and the hooks
 * of ListQ; Init opens the query. BeforePost completes and checks a row, then the hooks after a
 * post or a delete call writeChange, which saves at once and reopens the list, so no changes are
 * gathered for a later save.
 */
#include "masterdata/attr_form.h"

#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/ob_db_navigator.h"
#include "controls/save_data_sets.h"
#include "masterdata/attr_ref.h"
#include "masterdata/list_form_helpers_p.h"
#include "masterdata/msh_new.h"
#include "masterdata/sign_ref.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/errors.h"
#include "shell/services/sql_utils.h"
#include "views/kiv_sql_list.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace masterdata {

namespace {

// "Параметры по типам номенклатуры": which parameters the goods of a group
// have, written after each post.
void describeSignList(views::TKivSQLList &list)
{
    list.setObjectName(QStringLiteral("AttrSignL"));
    list.SetFormCaption(QStringLiteral("Параметры по типам номенклатуры"));
    list.SetMementoID(QStringLiteral("Список: Параметры по типам номенклатуры"));
    // The left joins keep a link visible even when its parameter or group is not found; the name
    // is then empty.
    list.SetSQL({QStringLiteral("select L.cdAttSign, L.cdAttr, L.cdSign, A.Attr, S.Sign from AttrSignList L "
                                "left join AttrRef A on A.cdAttr = L.cdAttr left join SignRef S on S.cdSign = "
                                "L.cdSign")});
    // The key cdAttSign is not supplied, so the database has to fill it.
    list.SetInsertSQL({QStringLiteral("insert into AttrSignList (cdAttr, cdSign) values (:cdAttr, :cdSign)")});
    list.SetModifySQL({QStringLiteral(
        "update AttrSignList set cdAttr = :cdAttr, cdSign = :cdSign where cdAttSign = :OLD_cdAttSign")});
    list.SetDeleteSQL({QStringLiteral("delete from AttrSignList where cdAttSign = :OLD_cdAttSign")});
    list.SetKeyField(QStringLiteral("cdAttSign"));
    list.SetDefaultOrderingList({QStringLiteral("Sign"), QStringLiteral("Attr")});
    list.SetReadOnly(false);
    list.SetNewBtnEnabled(true);
    list.SetEditBtnEnabled(true);
    list.SetDelBtnEnabled(true);
    list.SetSaveBtnEnabled(true);
    list.SetSaveAfterPost(true);
    list.SelectBtnEnabled = false;
    list.SetEditBtnCaption(QStringLiteral("Редактировать"));
    // Each column shows a name from the joined table and is paired with the code field beside it;
    // the insert and update statements write only the codes.
    list.SetColumns(
        {internal::referenceColumn("Attr", "Параметр", 200, TAttrRef::ReferenceName(), "cdAttr"),
         internal::referenceColumn("Sign", "Группа номенклатуры", 250, TSignRef::ReferenceName(), "cdSign")});
}

} // namespace

TAttrForm::TAttrForm(QWidget *parent)
    : TViewListForm(parent)
{
    setObjectName(QStringLiteral("AttrForm"));
    setWindowTitle(QStringLiteral("Параметры номенклатуры"));
    resize(480, 420);
    MainMI->setTitle(QStringLiteral("Справочник"));
    SignListMI = internal::menuItem(this, "SignListMI", "Справочник по типам номенклатуры");
    // Puts the command first in the menu. For an empty menu value(0) is null, and insertAction
    // then appends.
    MainMI->insertAction(MainMI->actions().value(0), SignListMI);
    ViewMI = new QMenu(QStringLiteral("Вид"), this);
    ViewMI->setObjectName(QStringLiteral("ViewMI"));
    RereadMI = internal::menuItem(this, "RereadMI", "Перечитать", QKeySequence(Qt::Key_F5));
    ViewMI->addAction(RereadMI);
    // Adding the action to the form as well makes F5 belong to the form itself and not just to the
    // menu.
    addAction(RereadMI);
    menuBar()->insertMenu(ParamsMI->menuAction(), ViewMI);
    internal::onCommand(this, nullptr, RereadMI, &TAttrForm::RereadMIClick);
    internal::onCommand(this, nullptr, SignListMI, &TAttrForm::SignListMIClick);

    // Codes of 0 and below stay out of the list; BeforePost treats 0 as a code not yet given.
    ListQ->setSQL(QStringLiteral("select A.cdAttr, A.Attr, A.cdMsh, M.Msh from AttrRef A left join MshRef M on "
                                 "M.cdMsh = A.cdMsh where A.cdAttr > 0 order by A.cdAttr"));
    ListQ->setKeyField(QStringLiteral("CDATTR"));
    // The code itself can be edited, so the row is found by its old value.
    ListUpd->setModifySQL(
        QStringLiteral("update AttrRef set cdAttr = :cdAttr, Attr = :Attr, cdMsh = :cdMsh where cdAttr = :OLD_cdAttr"));
    ListUpd->setInsertSQL(QStringLiteral("insert into AttrRef (cdAttr, Attr, cdMsh) values (:cdAttr, :Attr, :cdMsh)"));
    ListUpd->setDeleteSQL(QStringLiteral("delete from AttrRef where cdAttr = :OLD_cdAttr"));
    // Runs before the row is accepted. A name of blanks alone is refused first, so no key is drawn
    // for a rejected row. A code the user typed is kept; only a null or 0 is replaced by the next
    // key, and an empty unit becomes 0.
    ListQ->BeforePost = [](data::DataSet &set) {
        if (internal::fieldText(set, "ATTR").trimmed().isEmpty())
            throw rtl::Error(QStringLiteral("{*Заполните поле «Параметр»*}"));
        data::Field *key = set.FieldByName(QStringLiteral("CDATTR"));
        if (key->IsNull() || key->AsInteger() == 0)
            key->setValue(shell::NextKey(QStringLiteral("AttrRef")));
        shell::SetFieldIfNull(*set.FieldByName(QStringLiteral("CDMSH")), 0);
    };
    ListQ->AfterPost = [this](data::DataSet &) { writeChange(); };
    ListQ->AfterDelete = [this](data::DataSet &) { writeChange(); };
    using B = controls::TobNavigateBtn;
    ListDBN->SetButtons({B::btAppend, B::btEdit, B::btPost, B::btDelete, B::btCancel, B::btRefresh});
    ListGr->SetColumns({internal::listColumn("CDATTR", "Код", 50), internal::editColumn("ATTR", "Параметр", 220),
                        internal::referenceColumn("MSH", "Ед. измер.", 100, TMshNew::ReferenceName(), "CDMSH")});

    // A child of the form, made once and shown again on each call of the menu command.
    AttrSignL = new views::TKivSQLList(this);
    describeSignList(*AttrSignL);
}

// ListQ belongs to the base class and outlives this part of the object. The hooks are cleared so
// that nothing the base does while closing can call writeChange on a form already half destroyed.
TAttrForm::~TAttrForm()
{
    ListQ->BeforePost = nullptr;
    ListQ->AfterPost = nullptr;
    ListQ->AfterDelete = nullptr;
}

void TAttrForm::Init(bool SelectMode, bool &Cancel)
{
    TViewListForm::Init(SelectMode, Cancel);
    // A cancelled start must not open the query.
    if (Cancel)
        return;
    ListQ->Open();
}

void TAttrForm::writeChange()
{
    // The list reopens on the row the change left current.
    const QVariant key = ListQ->IsEmpty() ? QVariant() : ListQ->FieldByName(QStringLiteral("CDATTR"))->Value();
    // The key was read beforehand because reopening loses the current row; after the last row is
    // deleted it is a null value. If the save does not succeed, the list is left as it is and the
    // view is not marked as saved.
    if (controls::SaveDataSets({ListQ})) {
        shell::ReopenAndLocateValue(*ListQ, QStringLiteral("CDATTR"), key);
        if (View())
            View()->SetSaved(true);
    }
}

void TAttrForm::RereadMIClick()
{
    RefreshData();
}

void TAttrForm::SignListMIClick()
{
    AttrSignL->Show();
}

} // namespace masterdata
