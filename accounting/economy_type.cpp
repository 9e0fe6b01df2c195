/*
 * Lets the user edit the rows of EconomyTypeRef and pick one as an input value. TEconomyType is
 * the view: it builds the TEconomyTypeF window, StoreSelection copies the current row into
 * Values(), and InputValue reads the same two names back after Execute. The window works on the
 * inherited ListQ, whose post and delete handlers go to writeChange, which saves, reopens the list
 * and marks the view as saved. RegisterEconomyType makes the class known both as a reference and
 * as a view opened by name.
 */
#include "accounting/economy_type.h"

#include "accounting/accounting_common.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/ob_db_navigator.h"
#include "controls/save_data_sets.h"
#include "platform/data/field.h"
#include "platform/data/update_sql.h"
#include "platform/ui/guarded.h"
#include "shell/services/sql_utils.h"
#include "views/entry_points.h"
#include "views/reference_collector.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace accounting {

using detail::fieldInt;
using detail::fieldText;

TEconomyType::TEconomyType(Token token, const QString &params, int cdEconomyType)
    : TViewList(token, params)
    , m_cdEconomyType(cdEconomyType)
{
    SetKeyFieldName(QStringLiteral("CDECONOMYTYPE"));
}

std::unique_ptr<views::TViewForm> TEconomyType::FormClass()
{
    return std::make_unique<TEconomyTypeF>();
}

// Code 0 is answered without a query and accepted as a valid choice. For other codes both Val and
// Accept are left to QueryValue.
void TEconomyType::GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *)
{
    if (cdVal == 0) {
        Val = QStringLiteral("Нет");
        Accept = true;
        return;
    }
    QueryValue(QStringLiteral("select EconomyType from EconomyTypeRef where cdEconomyType = :K"),
               {{QStringLiteral("K"), cdVal}}, Val, Accept);
}

// Just the code is used; the window finds its row by it in Init, so the typed text plays no part.
views::ViewPtr<views::TRefer> TEconomyType::CreateForInput(int cdVal, const QString &, bool, controls::TobContext *)
{
    return TView::make<TEconomyType>(QString(), cdVal);
}

// The values are cleared before the form is looked for, so without a form nothing of an earlier
// choice remains.
void TEconomyType::StoreSelection()
{
    shell::TVariantMap &values = Values();
    values.Clear();
    auto *form = dynamic_cast<TEconomyTypeF *>(Form());
    if (!form)
        return;
    values.SetValue(QStringLiteral("cdEconomyType"), fieldInt(*form->ListQ, "CDECONOMYTYPE"));
    values.SetValue(QStringLiteral("EconomyType"), fieldText(*form->ListQ, "ECONOMYTYPE"));
}

// When Execute returns false, cdVal and Val keep what the caller passed in.
void TEconomyType::InputValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *)
{
    Accept = Execute();
    if (!Accept)
        return;
    cdVal = Values().GetValue(QStringLiteral("cdEconomyType")).toInt();
    Val = Values().GetValue(QStringLiteral("EconomyType")).toString();
}

TEconomyTypeF::TEconomyTypeF(QWidget *parent)
    : TViewListForm(parent)
{
    setObjectName(QStringLiteral("EconomyTypeF"));
    setWindowTitle(QStringLiteral("Справочник типов операций"));
    resize(420, 400);
    MainMI->setTitle(QStringLiteral("Справочник"));
    auto *viewMenu = new QMenu(QStringLiteral("Вид"), this);
    viewMenu->setObjectName(QStringLiteral("ViewMI"));
    RereadMI = viewMenu->addAction(QStringLiteral("Перечитать"));
    RereadMI->setObjectName(QStringLiteral("RereadMI"));
    RereadMI->setShortcut(QKeySequence(Qt::Key_F5));
    addAction(RereadMI);
    menuBar()->insertMenu(ParamsMI->menuAction(), viewMenu);
    connect(RereadMI, &QAction::triggered, this, [this] { ui::guarded([this] { RereadMIClick(); }, this); });

    ListQ->setSQL(QStringLiteral("Select * From EconomyTypeRef"));
    ListQ->setKeyField(QStringLiteral("CDECONOMYTYPE"));
    // The code itself can be edited, so the row is found by its old value: changing 5 to 7 sets
    // cdEconomyType = 7 where it is still 5. With the new value in the condition the row would not
    // be found.
    ListUpd->setModifySQL(QStringLiteral("update EconomyTypeRef set cdEconomyType = :cdEconomyType, "
                                         "EconomyType = :EconomyType where cdEconomyType = :OLD_cdEconomyType"));
    ListUpd->setInsertSQL(QStringLiteral(
        "insert into EconomyTypeRef (cdEconomyType, EconomyType) values (:cdEconomyType, :EconomyType)"));
    ListUpd->setDeleteSQL(QStringLiteral("delete from EconomyTypeRef where cdEconomyType = :OLD_cdEconomyType"));
    // Both handlers hold this; the destructor has to take them off again.
    ListQ->AfterPost = [this](data::DataSet &) { writeChange(); };
    ListQ->AfterDelete = [this](data::DataSet &) { writeChange(); };
    using B = controls::TobNavigateBtn;
    ListDBN->SetButtons({B::btAppend, B::btEdit, B::btPost, B::btDelete, B::btCancel, B::btRefresh});
    controls::TKivColumnDesc code = detail::column("CDECONOMYTYPE", "Код", 60);
    code.ReadOnly = false;
    controls::TKivColumnDesc name = detail::column("ECONOMYTYPE", "Наименование", 280);
    name.ReadOnly = false;
    ListGr->SetColumns({code, name});
}

// ListQ belongs to the base form and outlives this part of the object, so a post or delete during
// the base's teardown must not reach writeChange.
TEconomyTypeF::~TEconomyTypeF()
{
    ListQ->AfterPost = nullptr;
    ListQ->AfterDelete = nullptr;
}

// The list has to be open before Locate can search it. A code of 0 means no preset row, and the
// cursor stays where Open put it.
void TEconomyTypeF::Init(bool SelectMode, bool &Cancel)
{
    TViewListForm::Init(SelectMode, Cancel);
    if (Cancel)
        return;
    ListQ->Open();
    if (auto *view = dynamic_cast<TEconomyType *>(View()); view && view->cdEconomyType() != 0)
        ListQ->Locate(QStringLiteral("CDECONOMYTYPE"), view->cdEconomyType());
}

// The key is read before saving, because reopening loses the current row; after a delete it is the
// row the cursor moved to, and in an empty list a null value. If SaveDataSets returns false, the
// list is not reopened and the view is not marked as saved.
void TEconomyTypeF::writeChange()
{
    const QVariant key = ListQ->IsEmpty() ? QVariant() : ListQ->FieldByName(QStringLiteral("CDECONOMYTYPE"))->Value();
    if (controls::SaveDataSets({ListQ})) {
        shell::ReopenAndLocateValue(*ListQ, QStringLiteral("CDECONOMYTYPE"), key);
        if (View())
            View()->SetSaved(true);
    }
}

void TEconomyTypeF::RereadMIClick()
{
    const QVariant key = ListQ->IsEmpty() ? QVariant() : ListQ->FieldByName(QStringLiteral("CDECONOMYTYPE"))->Value();
    shell::ReopenAndLocateValue(*ListQ, QStringLiteral("CDECONOMYTYPE"), key);
}

void RegisterEconomyType()
{
    // Registered as a reference and also as a view: the factory takes the type's code as its first
    // argument, and a missing one becomes 0, that is, no preset row.
    views::ReferenceCollector().RegisterReference(views::referClass<TEconomyType>());
    views::TEntryPoints::instance().RegisterView(QStringLiteral("TEconomyType"), [](const QVariantList &args) {
        views::ViewPtr<views::TView> view = views::TView::make<TEconomyType>(QString(), args.value(0, 0).toInt());
        return view;
    });
}

} // namespace accounting
