/*
 * Lets the user edit which components may stand in for others in each department of a firm. Three
 * queries form a chain: ListQ holds the departments, WhatQ the replaced components of the current
 * one, OverQ the substitutes of the current component. Opening or scrolling a list reopens those
 * below it through reopenWhat and reopenOver, with keys taken from the current rows. Only OverQ
 * can be changed: its rows wait as cached updates until Save writes them, and ReopenAll then
 * rereads the chain. The firm itself is kept by the view, not by the form.
 */
#include "masterdata/over_type_list_form.h"

#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "controls/ob_db_navigator.h"
#include "controls/xml_node.h"
#include "masterdata/list_form_helpers_p.h"
#include "masterdata/over_type_list.h"
#include "platform/data/data_source.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/errors.h"
#include "shell/services/sql_utils.h"
#include "views/reference_collector.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QVBoxLayout>

namespace masterdata {

using internal::fieldInt;
using internal::fieldText;

TOverTypeListF::TOverTypeListF(QWidget *parent)
    : TViewListForm(parent)
{
    setObjectName(QStringLiteral("OverTypeListF"));
    setWindowTitle(QStringLiteral("Замены комплектующих в изготовление"));
    resize(860, 460);
    MainMI->setTitle(QStringLiteral("Список"));
    HelpMI->setText(QStringLiteral("Замены комплектующих в изготовление"));
    ListDBN->hide();
    EditNavBtn = nullptr;
    ListQ->setCachedUpdates(false);
    ListQ->setReadOnly(true);
    ListQ->setSQL(QStringLiteral("select cdClientSelf, ClientSelf from Select_cdClientSelf (:cdClientSelf, 1) "
                                 "where cdClientSelf <> :cdClientSelf"));
    ListQ->setKeyField(QStringLiteral("CDCLIENTSELF"));
    ListGr->setObjectName(QStringLiteral("ClientSelfG"));
    ListGr->SetColumns({internal::listColumn("CLIENTSELF", "Подразделение", 200)});

    WhatQ = internal::newListQuery(this, "WhatQ");
    WhatQ->setReadOnly(true);
    // A newly picked component has no rows in OverTypeList yet, so the second half of the union
    // fetches it from MainRef by cdAdded. With cdAdded 0 that half is empty, and union without
    // "all" keeps a component that already has substitutes from showing twice.
    WhatQ->setSQL(QStringLiteral(
        "select distinct O.cdMain1, M.Obozn, O.cdClientSelf from OverTypeList O, MainRef M where O.cdClientSelf = "
        ":cdClientSelf and O.cdMain1 = M.cdMain union select M.cdMain, M.Obozn, cast(:cdClientSelf as integer) from "
        "MainRef M where M.cdMain = :cdAdded and M.cdMain <> 0"));
    WhatQ->setKeyField(QStringLiteral("CDMAIN1"));
    OverQ = internal::newListQuery(this, "OverQ");
    OverQ->setCachedUpdates(true);
    OverQ->setSQL(QStringLiteral("select O.cdMain2, M.Obozn, O.Koef, O.cdPrior, O.cdMain1, O.cdClientSelf from "
                                 "OverTypeList O, MainRef M where O.cdClientSelf = :cdClientSelf and O.cdMain1 = "
                                 ":cdMain1 and O.cdMain2 = M.cdMain"));
    OverQ->setKeyField(QStringLiteral("CDMAIN2"));
    auto *upd = new data::UpdateSql(this);
    upd->setObjectName(QStringLiteral("OverUpd"));
    // The OLD_ values find the row by its keys as they were read, since the update may change
    // cdMain2 itself.
    upd->setModifySQL(QStringLiteral("update OvertypeList set Koef = :Koef, cdPrior = :cdPrior, cdMain2 = :cdMain2 "
                                     "where cdMain1 = :OLD_cdMain1 and cdMain2 = :OLD_cdMain2 and cdClientSelf = "
                                     ":OLD_cdClientSelf"));
    upd->setInsertSQL(QStringLiteral("insert into OvertypeList (cdMain1, cdMain2, cdClientSelf, Koef, cdPrior) values "
                                     "(:cdMain1, :cdMain2, :cdClientSelf, :Koef, :cdPrior)"));
    upd->setDeleteSQL(QStringLiteral("delete from OvertypeList where cdMain1 = :OLD_cdMain1 and cdMain2 = "
                                     ":OLD_cdMain2 and cdClientSelf = :OLD_cdClientSelf"));
    OverQ->setUpdateObject(upd);
    // A new substitute takes its department and component from the rows current in the other two
    // lists, so both must stand on the right row before Append.
    OverQ->OnNewRecord = [this](data::DataSet &set) {
        set.FieldByName(QStringLiteral("CDCLIENTSELF"))->setValue(fieldInt(*ListQ, "CDCLIENTSELF"));
        set.FieldByName(QStringLiteral("CDMAIN1"))->setValue(fieldInt(*WhatQ, "CDMAIN1"));
        set.FieldByName(QStringLiteral("KOEF"))->setValue(1.0);
        set.FieldByName(QStringLiteral("CDPRIOR"))->setValue(1);
    };
    // The substitute has to be chosen before the row is posted, which is why AddOverClick sets
    // CDMAIN2 between Append and Post.
    OverQ->BeforePost = [](data::DataSet &set) {
        if (fieldInt(set, "CDMAIN2") == 0)
            throw rtl::Error(QStringLiteral("{*Выберите заменитель*}"));
    };

    // The firm is read from the view at each opening, so changing it takes no more than
    // SetcdClientSelf and a reopening.
    ListQ->BeforeOpen = [this](data::DataSet &) {
        const TOverTypeList *view = OverView();
        ListQ->ParamByName(QStringLiteral("cdClientSelf")).setAsInteger(view ? view->cdClientSelf() : 0);
    };
    ListQ->AfterOpen = [this](data::DataSet &) { reopenWhat(0); };
    ListQ->AfterClose = [this](data::DataSet &) {
        WhatQ->Close();
        OverQ->Close();
    };
    // ReopenAll disables controls while it moves ListQ back to its row; without this check its
    // Locate would reopen the lower lists on the way.
    ListQ->AfterScroll = [this](data::DataSet &) {
        if (!ListQ->ControlsDisabled())
            reopenWhat(0);
    };
    WhatQ->AfterScroll = [this](data::DataSet &) {
        if (!WhatQ->ControlsDisabled())
            reopenOver(0);
    };

    auto *splitter = new QSplitter(Qt::Horizontal, PanelMain);
    ListGr->setParent(splitter);
    splitter->addWidget(ListGr);
    // Builds one captioned pane. The grid comes back through the reference and the caption row as
    // the result, so that buttons can be put beside the caption.
    const auto panel = [splitter](const char *caption, controls::TKivDBGrid *&grid, const char *name,
                                  controls::TKivQuery *query) {
        auto *box = new QWidget(splitter);
        auto *layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *bar = new QHBoxLayout;
        bar->addWidget(new QLabel(QString::fromUtf8(caption), box));
        layout->addLayout(bar);
        grid = new controls::TKivDBGrid(box);
        grid->setObjectName(QLatin1String(name));
        grid->setQuery(query);
        layout->addWidget(grid, 1);
        splitter->addWidget(box);
        return bar;
    };
    QHBoxLayout *whatBar = panel("  Замена", OverTypeWhatG, "OverTypeWhatG", WhatQ);
    QHBoxLayout *overBar = panel("  Заменители", OverTypeG, "OverTypeG", OverQ);
    OverTypeWhatG->SetColumns({internal::listColumn("OBOZN", "Замена", 220)});
    OverTypeG->SetEditByDefault(true);
    OverTypeG->SetColumns({internal::listColumn("OBOZN", "Заменитель", 220),
                           internal::editColumn("KOEF", "Коэф. замены", 90),
                           internal::editColumn("CDPRIOR", "Приоритет", 70)});
    AddWhatBtn = makeSpeedButton(this, QStringLiteral("AddWhatBtn"), QStringLiteral("Добавить заменяемое"),
                                 QStringLiteral("Insert"));
    AddOverBtn = makeSpeedButton(this, QStringLiteral("AddOverBtn"), QStringLiteral("Добавить заменитель"),
                                 QStringLiteral("Insert"));
    DeleteOverBtn = makeSpeedButton(this, QStringLiteral("DeleteOverBtn"), QStringLiteral("Удалить заменитель"),
                                    QStringLiteral("Delete"));
    whatBar->addWidget(AddWhatBtn);
    whatBar->addStretch(1);
    overBar->addWidget(AddOverBtn);
    overBar->addWidget(DeleteOverBtn);
    overBar->addStretch(1);
    splitter->setStretchFactor(2, 1);
    PanelMain->layout()->addWidget(splitter);

    SaveBtn =
        makeSpeedButton(SpeedBtnPanel, QStringLiteral("SaveBtn"), QStringLiteral("Сохранить"), QStringLiteral("Save"));
    FirmBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("FirmBtn"), QStringLiteral("Выбрать фирму (подразделение)"),
                              QStringLiteral("FirmSelect"));
    internal::putButtonsFirst(*this, {SaveBtn, FirmBtn});
    internal::onCommand(this, SaveBtn, nullptr, &TOverTypeListF::SaveBtnClick);
    internal::onCommand(this, FirmBtn, nullptr, &TOverTypeListF::FirmBtnClick);
    internal::onCommand(this, AddWhatBtn, nullptr, &TOverTypeListF::AddWhatClick);
    internal::onCommand(this, AddOverBtn, nullptr, &TOverTypeListF::AddOverClick);
    internal::onCommand(this, DeleteOverBtn, nullptr, &TOverTypeListF::DeleteOverClick);
    m_overDS = new data::DataSource(OverQ, this);
    connect(m_overDS, &data::DataSource::stateChanged, this, [this] { UpdateActions(); });
    connect(m_overDS, &data::DataSource::dataSetChanged, this, [this] { UpdateActions(); });
}

TOverTypeListF::~TOverTypeListF()
{
    // The queries go after the form's own part: their last state change
    // must not reach it.
    m_overDS->disconnect(this);
    // A handler set in the constructor has to be listed here as well: those of ListQ reach into
    // WhatQ and OverQ.
    for (data::DataSet::Event *event : {&ListQ->BeforeOpen, &ListQ->AfterOpen, &ListQ->AfterClose, &ListQ->AfterScroll,
                                        &WhatQ->AfterScroll, &OverQ->OnNewRecord, &OverQ->BeforePost})
        *event = nullptr;
}

TOverTypeList *TOverTypeListF::OverView() const
{
    return dynamic_cast<TOverTypeList *>(View());
}

void TOverTypeListF::Init(bool SelectMode, bool &Cancel)
{
    TViewListForm::Init(SelectMode, Cancel);
    if (Cancel)
        return;
    // OverQ is left as the only data set registered with the base form, because the other two are
    // read only and have nothing to write.
    DataSets().clear();
    DataSets() << OverQ;
    // This one call fills the window: BeforeOpen sets the firm, AfterOpen calls reopenWhat, and
    // that calls reopenOver.
    ListQ->Open();
    UpdateActions();
}

void TOverTypeListF::reopenWhat(int key)
{
    // Unsaved substitute changes belong to the component being left, so they are dropped before
    // the keys change.
    OverQ->CancelUpdates();
    const int firm = fieldInt(*ListQ, "CDCLIENTSELF");
    WhatQ->Close();
    WhatQ->ParamByName(QStringLiteral("cdClientSelf")).setAsInteger(firm);
    WhatQ->ParamByName(QStringLiteral("cdAdded")).setAsInteger(m_addedWhat);
    WhatQ->Open();
    if (key != 0)
        WhatQ->Locate(QStringLiteral("CDMAIN1"), key);
    reopenOver(0);
}

void TOverTypeListF::reopenOver(int key)
{
    OverQ->Close();
    OverQ->ParamByName(QStringLiteral("cdClientSelf")).setAsInteger(fieldInt(*ListQ, "CDCLIENTSELF"));
    OverQ->ParamByName(QStringLiteral("cdMain1")).setAsInteger(fieldInt(*WhatQ, "CDMAIN1"));
    OverQ->Open();
    if (key != 0)
        OverQ->Locate(QStringLiteral("CDMAIN2"), key);
    UpdateActions();
}

void TOverTypeListF::ReopenAll()
{
    // The keys are read first: closing ListQ closes the lower lists, and opening it loads them
    // anew without regard to the old rows.
    const int department = fieldInt(*ListQ, "CDCLIENTSELF");
    const int what = fieldInt(*WhatQ, "CDMAIN1");
    const int over = fieldInt(*OverQ, "CDMAIN2");
    ListQ->DisableControls();
    ListQ->Close();
    ListQ->Open();
    if (department != 0)
        ListQ->Locate(QStringLiteral("CDCLIENTSELF"), department);
    ListQ->EnableControls();
    // AfterOpen loaded the components before Locate moved ListQ, and the scroll handler was silent
    // meanwhile, so they are loaded again for the department now current.
    reopenWhat(what);
    if (over != 0)
        OverQ->Locate(QStringLiteral("CDMAIN2"), over);
}

void TOverTypeListF::UpdateActions()
{
    TViewListForm::UpdateActions();
    // SaveBtn is made after the two Add buttons and the Delete button, so finding it set means
    // that those exist too.
    if (!SaveBtn || !OverQ)
        return;
    SaveBtn->setEnabled(IsModified());
    AddWhatBtn->setEnabled(ListQ->Active() && !ListQ->IsEmpty());
    AddOverBtn->setEnabled(WhatQ->Active() && !WhatQ->IsEmpty());
    DeleteOverBtn->setEnabled(OverQ->Active() && !OverQ->IsEmpty());
}

bool TOverTypeListF::IsModified()
{
    return OverQ && (OverQ->HasChanges() || OverQ->isEditing());
}

bool TOverTypeListF::Save()
{
    // An unfinished edit is posted into the cache first, or it would not be written with the rest.
    // BeforePost may throw here.
    if (OverQ->isEditing())
        OverQ->Post();
    const bool saved = TViewListForm::Save();
    // From now on a component is listed only by its stored substitutes. One picked but given none
    // disappears at the next reopening.
    m_addedWhat = 0;
    return saved;
}

void TOverTypeListF::SaveBtnClick()
{
    if (Save())
        ReopenAll();
}

void TOverTypeListF::FirmBtnClick()
{
    TOverTypeList *view = OverView();
    if (!view)
        return;
    int firm = view->cdClientSelf();
    QString name;
    bool accept = false;
    views::ReferenceCollector().InputValue(QStringLiteral("FirmRef"), QString(), firm, name, accept, nullptr);
    if (!accept || firm == view->cdClientSelf())
        return;
    // The view has to hold the new firm before the reopening, because ListQ's BeforeOpen asks it.
    // The added component was picked under the old firm, so it is forgotten.
    view->SetcdClientSelf(firm);
    m_addedWhat = 0;
    ReopenAll();
}

bool TOverTypeListF::chooseGoods(int &key, QString &name)
{
    bool accept = false;
    // Zeroed so that accepting without a choice leaves 0, which the result treats as a refusal.
    key = 0;
    views::ReferenceCollector().InputValue(QStringLiteral("MainRef"), QStringLiteral("Overtypes"), key, name, accept,
                                           nullptr);
    return accept && key != 0;
}

void TOverTypeListF::AddWhatClick()
{
    int key = 0;
    QString name;
    if (!chooseGoods(key, name))
        return;
    // Shown until the substitutes are saved: a component lives by them.
    m_addedWhat = key;
    m_addedWhatName = name;
    // reopenWhat passes m_addedWhat as cdAdded: with 15 picked, the union brings component 15 even
    // without substitutes, and Locate stands on it. There is one such value, so a second pick
    // before saving takes the place of the first.
    reopenWhat(key);
}

void TOverTypeListF::AddOverClick()
{
    if (!WhatQ->Active() || WhatQ->IsEmpty())
        return;
    int key = 0;
    QString name;
    if (!chooseGoods(key, name))
        return;
    OverQ->Append();
    OverQ->FieldByName(QStringLiteral("CDMAIN2"))->setValue(key);
    // OBOZN comes from MainRef by the join and is not in the insert statement; it is set only to
    // show the name until the list is reread.
    OverQ->FieldByName(QStringLiteral("OBOZN"))->setValue(name);
    OverQ->Post();
    UpdateActions();
}

void TOverTypeListF::DeleteOverClick()
{
    if (OverQ->Active() && !OverQ->IsEmpty())
        OverQ->Delete();
    UpdateActions();
}

void TOverTypeListF::LoadSettings(const controls::XmlNode &Node)
{
    TViewListForm::LoadSettings(Node);
    // Each layout is stored under its grid's objectName, the same in SaveSettings, so renaming a
    // grid loses the column settings kept for it.
    for (controls::TKivDBGrid *grid : {OverTypeWhatG, OverTypeG}) {
        controls::GridLayoutDesc layout = grid->layoutDesc();
        controls::LoadGridLayoutNode(Node, layout, grid == OverTypeG ? OverQ : WhatQ, grid->objectName());
        grid->applyLayoutDesc(layout);
    }
}

void TOverTypeListF::SaveSettings(controls::XmlNode &Node)
{
    TViewListForm::SaveSettings(Node);
    for (controls::TKivDBGrid *grid : {OverTypeWhatG, OverTypeG})
        controls::SaveGridLayoutNode(Node, grid->layoutDesc(), grid == OverTypeG ? OverQ : WhatQ, grid->objectName());
}

} // namespace masterdata
