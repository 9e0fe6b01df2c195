/*
 * Builds and runs the window in which manufacturers are edited and merged. The handlers on ListQ
 * carry an edit through: the item is bound before opening, a post is checked and given its key,
 * and writeChange then saves it and reloads the list. Merging is a mode held in m_merge:
 * UnionMIClick starts it from the current row, and the next double click goes to mergeWith instead
 * of the usual list action. UpdateActions keeps the button and the menu item in step with that
 * mode.
 */
#include "masterdata/manufacturer_form.h"

#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "masterdata/list_form_helpers_p.h"
#include "masterdata/manufacturer.h"
#include "platform/data/stored_proc.h"
#include "platform/data/transaction.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/errors.h"
#include "platform/ui/dialog_service.h"
#include "shell/services/sql_utils.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>

namespace masterdata {

TManufacturerF::TManufacturerF(QWidget *parent)
    : TViewListForm(parent)
{
    setObjectName(QStringLiteral("ManufacturerF"));
    setWindowTitle(QStringLiteral("Изготовители"));
    resize(640, 420);
    MainMI->setTitle(QStringLiteral("Справочник"));
    HelpMI->setText(QStringLiteral("Изготовители"));
    // Code 0 and below is kept out of the list. The joins are inner, so a row whose item or client
    // is missing from its table does not appear; item 0 therefore needs its own MainRef row for
    // the common manufacturers to show.
    ListQ->setSQL(QStringLiteral(
        "select M.cdManufacturer, M.cdClient, C.ClientShort Manufacturer, M.cdMain, MR.Obozn, M.ManufactObozn "
        "from ManufacturerRef M, MainRef MR, ClientRef C where M.cdManufacturer > 0 and M.cdMain in (0, :cdMain) "
        "and M.cdMain = MR.cdMain and M.cdClient = C.cdClient"));
    ListQ->setKeyField(QStringLiteral("CDMANUFACTURER"));
    ListUpd->setModifySQL(QStringLiteral("update ManufacturerRef set cdClient = :cdClient, cdMain = :cdMain, "
                                         "ManufactObozn = :ManufactObozn where cdManufacturer = :OLD_cdManufacturer"));
    ListUpd->setInsertSQL(
        QStringLiteral("insert into ManufacturerRef (cdManufacturer, cdClient, cdMain, "
                       "ManufactObozn) values (:cdManufacturer, :cdClient, :cdMain, :ManufactObozn)"));
    ListUpd->setDeleteSQL(QStringLiteral("delete from ManufacturerRef where cdManufacturer = :OLD_cdManufacturer"));
    // Bound at each opening, so a reopen after a save or a merge uses the view's item again.
    // Without a TManufacturer view the list falls back to the common rows.
    ListQ->BeforeOpen = [this](data::DataSet &) {
        const TManufacturer *view = ManufacturerView();
        ListQ->ParamByName(QStringLiteral("cdMain")).setAsInteger(view ? view->cdMain() : 0);
    };
    // A new row belongs to the item the view was opened for; with item 0 it becomes a common one.
    ListQ->OnNewRecord = [this](data::DataSet &set) {
        const TManufacturer *view = ManufacturerView();
        set.FieldByName(QStringLiteral("CDMAIN"))->setValue(view ? view->cdMain() : 0);
    };
    // Throwing here stops the post, so a row without a client never reaches the database. A key is
    // drawn only when the row has none: an edited row keeps its code, which other records may
    // refer to.
    ListQ->BeforePost = [](data::DataSet &set) {
        if (internal::fieldInt(set, "CDCLIENT") == 0)
            throw rtl::Error(QStringLiteral("{*Выберите изготовителя*}"));
        data::Field *key = set.FieldByName(QStringLiteral("CDMANUFACTURER"));
        if (key->IsNull() || key->AsInteger() == 0)
            key->setValue(shell::NextKey(QStringLiteral("ManufacturerRef")));
    };
    ListQ->AfterPost = [this](data::DataSet &set) {
        m_current = internal::fieldInt(set, "CDCLIENT");
        writeChange();
    };
    // The client has to be remembered before the delete, because afterwards the current row is a
    // different one or none.
    ListQ->BeforeDelete = [this](data::DataSet &set) { m_current = internal::fieldInt(set, "CDCLIENT"); };
    ListQ->AfterDelete = [this](data::DataSet &) { writeChange(); };
    ListGr->SetColumns(
        {internal::referenceColumn("MANUFACTURER", "Изготовитель", 180, QStringLiteral("ClientRef"), "CDCLIENT"),
         internal::listColumn("OBOZN", "Наименование", 200),
         internal::editColumn("MANUFACTOBOZN", "Наименование изготовителя", 220)});

    UnionSBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("UnionSBtn"),
                                QStringLiteral("Объединить с изготовителем ... "), QStringLiteral("Connect"), true);
    internal::putButtonsFirst(*this, {UnionSBtn});
    UnionMI = internal::menuItem(this, "UnionMI", "Объединить с изготовителем ... ");
    UnionMI->setCheckable(true);
    MainMI->insertAction(Delim1, UnionMI);
    internal::onCommand(this, UnionSBtn, UnionMI, &TManufacturerF::UnionMIClick);
    ListGr->onDblClick = [this](controls::TKivDBGrid &) { ui::guarded([this] { ListDblClick(); }, this); };
}

// ListQ belongs to the base class and outlives this part of the object. Handlers that captured
// this must be gone before then, or an event raised while the base is torn down would reach
// destroyed members.
TManufacturerF::~TManufacturerF()
{
    for (data::DataSet::Event *event :
         {&ListQ->BeforeOpen, &ListQ->BeforePost, &ListQ->AfterPost, &ListQ->BeforeDelete, &ListQ->AfterDelete})
        *event = nullptr;
    ListQ->OnNewRecord = nullptr;
}

TManufacturer *TManufacturerF::ManufacturerView() const
{
    return dynamic_cast<TManufacturer *>(View());
}

// The base class may cancel the opening, and then no query is run. A merge left active from an
// earlier showing is dropped before the list opens, and the actions are refreshed last because
// they depend on whether there is data.
void TManufacturerF::Init(bool SelectMode, bool &Cancel)
{
    TViewListForm::Init(SelectMode, Cancel);
    if (Cancel)
        return;
    if (m_merge.active())
        m_merge.stop();
    ListQ->Open();
    UpdateActions();
}

void TManufacturerF::UpdateActions()
{
    TViewListForm::UpdateActions();
    if (!UnionSBtn)
        return;
    // Stays enabled during a merge even if the list is empty, so that the mode can still be left.
    UnionSBtn->setEnabled(HasData() || m_merge.active());
    UnionMI->setEnabled(UnionSBtn->isEnabled());
    UnionSBtn->setChecked(m_merge.active());
    UnionMI->setChecked(m_merge.active());
}

// Works as a switch. A checkable menu item flips its own mark when clicked, so UpdateActions sets
// it back to the real state, for instance when an empty list kept the merge from starting.
void TManufacturerF::UnionMIClick()
{
    if (m_merge.active())
        m_merge.stop();
    else if (!ListQ->IsEmpty())
        m_merge.start(internal::fieldInt(*ListQ, "CDMANUFACTURER"), internal::fieldText(*ListQ, "MANUFACTURER"));
    UpdateActions();
}

void TManufacturerF::ListDblClick()
{
    if (m_merge.active())
        mergeWith();
    else
        ListGRDblClick();
}

// The manufacturer the mode was started on is merged into the current row, which survives. Started
// on 5 and double-clicked on 9, the procedure gets old 5 and new 9, and the list is reopened on 9.
// Without a confirmed answer nothing is changed.
void TManufacturerF::mergeWith()
{
    if (ListQ->IsEmpty())
        return;
    const int other = internal::fieldInt(*ListQ, "CDMANUFACTURER");
    const std::optional<int> old = m_merge.confirm(other, internal::fieldText(*ListQ, "MANUFACTURER"));
    if (!old)
        return;
    {
        data::Connection *db = ListQ->connection();
        if (!db)
            throw rtl::Error(QStringLiteral("Набор данных не связан с базой данных"));
        // Lives in its own block, so it has ended before the message box waits for the user. The
        // commit is reached only if the procedure returns without throwing.
        data::Transaction transaction(*db);
        data::StoredProc sp(*db);
        sp.setStoredProcName(QStringLiteral("UNION_MANUFACTURERS"));
        sp.Prepare();
        sp.ParamByName(QStringLiteral("OLDCDMANUFACTURER")).setAsInteger(*old);
        sp.ParamByName(QStringLiteral("NEWCDMANUFACTURER")).setAsInteger(other);
        sp.ExecProc();
        transaction.commit();
    }
    ui::DialogService::instance().InfoBox(QStringLiteral("Объединение изготовителей успешно проведено"));
    shell::ReopenAndLocateValue(*ListQ, QStringLiteral("CDMANUFACTURER"), other);
}

// On failure the pending change is discarded and the list reread, so the window shows what the
// database holds; the exception is then passed on for the caller to report. Success and failure
// both return to the remembered client.
void TManufacturerF::writeChange()
{
    const int client = m_current;
    try {
        Save();
    } catch (...) {
        ListQ->CancelUpdates();
        shell::ReopenAndLocateValue(*ListQ, QStringLiteral("CDCLIENT"), client);
        throw;
    }
    shell::ReopenAndLocateValue(*ListQ, QStringLiteral("CDCLIENT"), client);
}

} // namespace masterdata
