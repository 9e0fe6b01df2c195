/*
 * Edits the thing groups in a grid and writes each post or delete to the database at once.
 * BeforePost checks the name and supplies a key, then AfterPost or AfterDelete calls writeChange,
 * which saves and reads the list again. m_current carries the name of the affected row from the
 * dataset events to writeChange, which uses it to find the row after the reread.
 */
#include "masterdata/shau_ls_new_form.h"

#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "masterdata/list_form_helpers_p.h"
#include "masterdata/shau_ls_new.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/errors.h"
#include "shell/services/sql_utils.h"

#include <QAction>
#include <QMenu>

namespace masterdata {

TShauLsNewForm::TShauLsNewForm(QWidget *parent)
    : TViewListForm(parent)
{
    setObjectName(QStringLiteral("ShauLsNewForm"));
    setWindowTitle(QStringLiteral("Справочник ШАУ"));
    resize(460, 420);
    MainMI->setTitle(QStringLiteral("Справочник"));
    HelpMI->setText(QStringLiteral("Справочник ШАУ"));
    ListQ->setSQL(QStringLiteral(
        "select cdThingGroup, ThingGroup From ThingGroupRef where cdThingGroup > 0 Order By cdThingGroup"));
    ListQ->setKeyField(QStringLiteral("CDTHINGGROUP"));
    // The key column can be edited, so the row is found by the key it had before the change.
    ListUpd->setModifySQL(QStringLiteral("update ThingGroupRef set cdThingGroup = :cdThingGroup, ThingGroup = "
                                         ":ThingGroup where cdThingGroup = :OLD_cdThingGroup"));
    ListUpd->setInsertSQL(
        QStringLiteral("insert into ThingGroupRef (cdThingGroup, ThingGroup) values (:cdThingGroup, :ThingGroup)"));
    ListUpd->setDeleteSQL(QStringLiteral("delete from ThingGroupRef where cdThingGroup = :OLD_cdThingGroup"));
    // An exception thrown here stops the post, so a row without a name doesn't reach writeChange.
    ListQ->BeforePost = [](data::DataSet &set) {
        if (internal::fieldText(set, "THINGGROUP").trimmed().isEmpty())
            throw rtl::Error(QStringLiteral("{*Заполните поле «Наименование»*}"));
        // A group typed without a key takes the table's next one.
        data::Field *key = set.FieldByName(QStringLiteral("CDTHINGGROUP"));
        if (key->IsNull() || key->AsInteger() == 0)
            key->setValue(shell::NextKey(QStringLiteral("ThingGroupRef")));
    };
    // Taken before the delete, since afterwards the current row is another one or none.
    ListQ->BeforeDelete = [this](data::DataSet &set) { m_current = internal::fieldText(set, "THINGGROUP"); };
    ListQ->AfterPost = [this](data::DataSet &set) {
        m_current = internal::fieldText(set, "THINGGROUP");
        writeChange();
    };
    ListQ->AfterDelete = [this](data::DataSet &) { writeChange(); };
    ListGr->SetColumns(
        {internal::editColumn("CDTHINGGROUP", "Код", 60), internal::editColumn("THINGGROUP", "Наименование", 300)});
}

// The handlers capture this window and must not run once its own members, m_current among them,
// are gone.
TShauLsNewForm::~TShauLsNewForm()
{
    ListQ->BeforePost = nullptr;
    ListQ->BeforeDelete = nullptr;
    ListQ->AfterPost = nullptr;
    ListQ->AfterDelete = nullptr;
}

TShauLsNew *TShauLsNewForm::ShauView() const
{
    return dynamic_cast<TShauLsNew *>(View());
}

void TShauLsNewForm::Init(bool SelectMode, bool &Cancel)
{
    TViewListForm::Init(SelectMode, Cancel);
    if (Cancel)
        return;
    ListQ->Open();
    // The starting row matters when a value is being chosen; opened for editing, the list stays
    // where it opens.
    if (const TShauLsNew *view = ShauView(); view && SelectMode && view->cdThingGroup() != 0)
        ListQ->Locate(QStringLiteral("CDTHINGGROUP"), view->cdThingGroup());
    UpdateActions();
}

// The name is copied first, so later dataset events can't change the text being searched for. On
// failure the refused change is dropped before the reread, otherwise it would stay pending and be
// sent again with the next save. The exception then goes on to the caller.
void TShauLsNewForm::writeChange()
{
    const QString name = m_current;
    try {
        Save();
    } catch (...) {
        // The user hears why; the list shows what the database kept.
        ListQ->CancelUpdates();
        shell::ReopenAndLocateValue(*ListQ, QStringLiteral("THINGGROUP"), name);
        throw;
    }
    shell::ReopenAndLocateValue(*ListQ, QStringLiteral("THINGGROUP"), name);
}

} // namespace masterdata
