/*
 * Shows units of measure in one grid fed by either of two queries. The constructor prepares both,
 * and Init points ListQ, the data source and the grid at the allowed units when the view has an
 * item key, then opens whichever query ListQ names. Edits of the full list go through the query's
 * handlers: checks and the key before a post, the write and a refresh after it. A delete remembers
 * its key first, so that a refused one can be undone on screen.
 */
#include "masterdata/msh_new_form.h"

#include "controls/kiv_db_grid.h"
#include "controls/kiv_print_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/ob_db_navigator.h"
#include "masterdata/list_form_helpers_p.h"
#include "masterdata/msh_new.h"
#include "platform/data/data_source.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/errors.h"
#include "shell/services/sql_utils.h"

#include <QAction>
#include <QMenu>

namespace masterdata {

TMshNewForm::TMshNewForm(QWidget *parent)
    : TViewListForm(parent)
{
    setObjectName(QStringLiteral("MshNewForm"));
    setWindowTitle(QStringLiteral("Справочник единиц измерения"));
    resize(420, 420);
    MainMI->setTitle(QStringLiteral("Справочник"));
    HelpMI->setText(QStringLiteral("Справочник единиц измерения"));

    UnitsQ = ListQ;
    // The constant RATIO gives this list the same field as the allowed units, and StoreSelection
    // reads it in both modes.
    ListQ->setSQL(QStringLiteral("select cdMsh, Msh, OKEI, 1 as RATIO from MshRef where cdMsh > 0 order by Msh"));
    ListQ->setKeyField(QStringLiteral("CDMSH"));
    // The row is found by its old key, so an update that changes cdMsh still reaches it.
    ListUpd->setModifySQL(
        QStringLiteral("update MshRef set cdMsh = :cdMsh, Msh = :Msh, OKEI = :OKEI where cdMsh = :OLD_cdMsh"));
    ListUpd->setInsertSQL(QStringLiteral("insert into MshRef (cdMsh, Msh, OKEI) values (:cdMsh, :Msh, :OKEI)"));
    ListUpd->setDeleteSQL(QStringLiteral("delete from MshRef where cdMsh = :OLD_cdMsh"));
    // The name is checked before the key is drawn, so a refused post uses up no key. An existing
    // unit keeps its key; one that is null or 0 gets the next from NextKey.
    ListQ->BeforePost = [](data::DataSet &set) {
        if (internal::fieldText(set, "MSH").trimmed().isEmpty())
            throw rtl::Error(QStringLiteral("{*Заполните поле «Единица измерения»*}"));
        data::Field *key = set.FieldByName(QStringLiteral("CDMSH"));
        if (key->IsNull() || key->AsInteger() == 0)
            key->setValue(shell::NextKey(QStringLiteral("MshRef")));
    };
    // After the delete the current row is another one, so the key has to be kept beforehand.
    ListQ->BeforeDelete = [this](data::DataSet &set) { m_deletedKey = internal::fieldInt(set, "CDMSH"); };
    ListQ->AfterPost = [this](data::DataSet &) { writeChange(); };
    ListQ->AfterDelete = [this](data::DataSet &) { writeDelete(); };

    MayMshListQ = internal::newListQuery(this, "MayMshListQ");
    MayMshListQ->setSQL(QStringLiteral("select * from MshMayRef (:cdMain) order by cdMsh"));
    MayMshListQ->setKeyField(QStringLiteral("CDMSH"));
    MayMshListQ->setReadOnly(true);
    // The item is read at opening because the form is built before its view can be asked; without
    // a view the parameter is 0.
    MayMshListQ->BeforeOpen = [this](data::DataSet &) {
        const TMshNew *view = UnitsView();
        MayMshListQ->ParamByName(QStringLiteral("cdMain")).setAsInteger(view ? view->cdMain() : 0);
    };

    ListGr->SetColumns({internal::editColumn("CDMSH", "Код", 40, false),
                        internal::editColumn("MSH", "Единица измерения", 200),
                        internal::editColumn("OKEI", "Код ОКЕИ", 80)});
}

TMshNewForm::~TMshNewForm()
{
    // The handlers capture this form, while the base class's list query lives on after this body.
    // Both queries are named directly because ListQ may stand for either of them.
    for (controls::TKivQuery *q : {UnitsQ, MayMshListQ}) {
        q->BeforeOpen = nullptr;
        q->BeforePost = nullptr;
        q->BeforeDelete = nullptr;
        q->AfterPost = nullptr;
        q->AfterDelete = nullptr;
    }
}

TMshNew *TMshNewForm::UnitsView() const
{
    return dynamic_cast<TMshNew *>(View());
}

void TMshNewForm::Init(bool SelectMode, bool &Cancel)
{
    const TMshNew *view = UnitsView();
    const bool allowed = view && view->AllowedUnits();
    if (allowed) {
        // The allowed units take the list's place: the commands, the filter
        // and the choice act on them.
        ListQ = MayMshListQ;
        ListDS->setDataSet(MayMshListQ);
        ListGr->setQuery(MayMshListQ);
        ListGr->SetColumns(
            {internal::listColumn("CDMSH", "Код", 40, false), internal::listColumn("MSH", "Единица измерения", 200),
             internal::listColumn("OKEI", "Код ОКЕИ", 80), internal::listColumn("RATIO", "Кол-во осн. ед.", 90)});
    }
    TViewListForm::Init(SelectMode, Cancel);
    if (Cancel)
        return;
    if (allowed) {
        setWindowTitle(QStringLiteral("Допустимые единицы измерения"));
        HelpMI->setText(QStringLiteral("Допустимые единицы измерения"));
        ListDBN->setEnabled(false);
    }
    ListQ->Open();
    // The starting unit matters only for a choice, and the query must already be open for Locate
    // to find it.
    if (SelectMode && view && view->Key() != 0)
        ListQ->Locate(QStringLiteral("CDMSH"), view->Key());
    UpdateActions();
}

void TMshNewForm::writeChange()
{
    // Without a successful Save the grid is not reread, so the rows on screen stay as they are.
    if (Save())
        RefreshData();
}

void TMshNewForm::writeDelete()
{
    try {
        writeChange();
    } catch (...) {
        // A unit the database keeps (one in use) comes back where it was.
        UnitsQ->CancelUpdates();
        if (m_deletedKey != 0)
            UnitsQ->Locate(QStringLiteral("CDMSH"), m_deletedKey);
        // Passed on after the list is restored, so the caller still learns that the delete was
        // refused.
        throw;
    }
}

} // namespace masterdata
