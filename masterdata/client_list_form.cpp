/*
 * Builds and drives the window of the client list: a main grid of clients and, below it, the
 * subdivisions and bank accounts of the current client. A move or reopening of the main query
 * leads to reopenDetails, which binds both detail queries to the current key and ends in
 * UpdateActions, where buttons and menu items get their state. The grids refuse direct insertion
 * and editing; the commands open cards through registered entry points, run stored procedures in a
 * transaction of their own, or delete through cached updates. The view supplies the kind and the
 * show-all flag, and these decide whether the list may be read without filter conditions. While a
 * merge is running most commands are off, and a double-click on the main grid names the second
 * client.
 */
#include "masterdata/client_list_form.h"

#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "controls/ob_db_navigator.h"
#include "controls/ob_speed_button.h"
#include "controls/xml_node.h"
#include "masterdata/list_form_helpers_p.h"
#include "platform/data/connection.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/transaction.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/variant.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "platform/ui/view_notify.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/log_file.h"
#include "shell/services/store_vars.h"
#include "views/document_openers.h"
#include "views/entry_points.h"
#include "views/input_n_val_form.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

namespace masterdata {

namespace {

using internal::fieldInt;
using internal::fieldText;

// The right asked for in Init; without it UnionSBtn and UnionMI stay disabled.
constexpr int kMergeRight = 4;
const QString kReportGroup = QStringLiteral("ClientRefMnu");

// Hidden is the default, so of the long column list in the constructor only those passed true
// start out visible.
controls::TKivColumnDesc column(const char *field, const char *title, int width, bool visible = false)
{
    return internal::listColumn(field, title, width, visible);
}

// Throws instead of following a null pointer when the data module is not there; the counting,
// copying, merging and firm look-up all get their connection here.
data::Connection &mainBase()
{
    if (!shell::DrugDataModule)
        throw std::logic_error("the client list needs the data module");
    return shell::DrugDataModule->MainBase();
}

// Does nothing when no such call is registered, so the window works without a report menu.
void invokeMenuCall(const char *name, QObject *menu)
{
    const views::TEntryPoints &entries = views::TEntryPoints::instance();
    const QString entry = QLatin1String(name);
    if (!entries.HasCall(entry))
        return;
    QVariantList args{QVariant::fromValue<QObject *>(menu)};
    // Building needs the report group as a second argument; removing takes the menu alone.
    if (qstrcmp(name, "TMenuGenerator.BuildReportMenu") == 0)
        args << kReportGroup;
    entries.Invoke(entry, args);
}

// One registered card window is enough to enable New and Edit. Which card is needed is known only
// after the choice, so newCard checks its own entry again and shows a message when that one is
// absent.
bool cardsAvailable()
{
    const views::TEntryPoints &entries = views::TEntryPoints::instance();
    return entries.HasView(QStringLiteral("TClientONew.Create")) || entries.HasView(QStringLiteral("TEmployee.Create"))
           || entries.HasView(QStringLiteral("TClientOutMan"));
}

bool balanceAvailable()
{
    return views::TEntryPoints::instance().HasView(QStringLiteral("TSaldoClient.Create"));
}

// The tool tip of a command whose window this build lacks says so.
void setAvailableHint(QAbstractButton *button, const QString &hint, bool available)
{
    button->setToolTip(available ? hint : views::notAvailableText());
}

} // namespace

// The order matters: the detail queries come before the grids that show them, and the buttons and
// menu items before onCommand ties them together. The inherited queries, list grid and menus
// already exist, as the base constructor has run.
TClientListForm::TClientListForm(QWidget *parent)
    : TViewListForm(parent)
{
    setObjectName(QStringLiteral("ClientListForm"));
    setWindowTitle(QStringLiteral("Справочник клиентов"));
    resize(760, 520);
    MainMI->setTitle(QStringLiteral("&Меню"));
    HelpMI->setText(QStringLiteral("Справочник клиентов"));

    // The list: the kind's clients with their details, region and main
    // account. Plain joins: every client has a detail row and a region.
    ListQ->SetSQL(QStringLiteral(
        "select G.cdClient, G.Client, G.cdSignClient, G.cdShopSign, G.SignClient, G.INN, G.cdClientParent,\n"
        "       G.cdRight, G.ClientLong, G.WhatDo, G.Category, G.State, G.ClientShort, R.cdRegion, R.Region,\n"
        "       CD.AdressFact, CD.AdressJur, CD.Phone, CD.Comment, CD.EMail, CD.DiscountCardID, CD.KPP,\n"
        "       CD.BossFIO, CD.Discount_Percent, A.Account, A.CorAccount, A.City, A.Bank, A.Bank2\n"
        "from GET_CLIENT_LIST(:AMODE) G\n"
        "  join ClientDetailRef CD on G.cdClient = CD.cdClient\n"
        "  join RegionRef R on CD.cdRegion = R.cdRegion\n"
        "  left outer join Account A on G.cdClient = A.cdClient and A.cdAccountSign = 1"));
    ListQ->setKeyField(QStringLiteral("CDCLIENT"));
    // Runs when DelMIClick applies a deletion; OLD_cdClient stands for the key the row had when it
    // was read.
    ListUpd->setDeleteSQL(QStringLiteral("delete from ClientRef where cdClient = :OLD_cdClient"));
    // Clients are changed in their cards only.
    ListQ->BeforeInsert = [](data::DataSet &) { data::abortSilently(); };
    ListQ->BeforeEdit = [](data::DataSet &) { data::abortSilently(); };
    // This handler and the scroll handler capture the form, so the destructor clears them before
    // the form's members go.
    ListQ->AfterOpen = [this](data::DataSet &) { ListQAfterOpen(); };
    ListQ->AfterScroll = [this](data::DataSet &) { ListQAfterScroll(); };
    ListGr->setObjectName(QStringLiteral("ListGR"));
    ListGr->SetEditByDefault(false);
    ListGr->SetColumns({
        column("CDCLIENT", "Код", 50),
        column("CLIENT", "Наименование", 260, true),
        column("CDSIGNCLIENT", "Код типа", 50),
        column("CDSHOPSIGN", "Вид подразделения", 60),
        column("SIGNCLIENT", "Тип клиента", 150, true),
        column("INN", "ИНН", 100),
        column("CDCLIENTPARENT", "Код родителя", 60),
        column("CDRIGHT", "Право", 40),
        column("CDREGION", "Код региона", 50),
        column("REGION", "Регион", 120),
        column("CLIENTLONG", "Наименование полное", 250),
        column("COMMENT", "Комментарий", 150),
        column("EMAIL", "E-Mail", 120),
        column("ADRESSJUR", "Адрес юридический", 200),
        column("ADRESSFACT", "Адрес фактический", 200),
        column("PHONE", "Телефоны", 120),
        column("DISCOUNTCARDID", "Код дисконтной карты", 100),
        column("KPP", "КПП", 80),
        column("ACCOUNT", "Счёт", 150),
        column("CORACCOUNT", "Корсчёт", 150),
        column("CITY", "Город банка", 100),
        column("BANK", "Банк", 150),
        column("BANK2", "Банк доп", 150),
        column("BOSSFIO", "Руководитель", 120),
        column("DISCOUNT_PERCENT", "Скидка, %", 60),
        column("WHATDO", "Вид деятельности", 150),
        column("CATEGORY", "Категория", 100),
        column("STATE", "Состояние", 100),
        column("CLIENTSHORT", "Идентификатор", 100),
    });
    ListGr->onDblClick = [this](controls::TKivDBGrid &) { ui::guarded([this] { ListGRDblClickHandler(); }, this); };

    CSubQ = internal::newListQuery(this, "CSubQ");
    // DelMIClick deletes, applies and commits in separate steps and cancels on failure, which
    // needs the deletion held in the cache until it is applied.
    CSubQ->setCachedUpdates(true);
    // The columns are renamed to those of the main list, so that code working on activeQuery can
    // read CDCLIENT, CLIENT and CDSIGNCLIENT from either query. There is no CDRIGHT here, which
    // UpdateActions has to allow for.
    CSubQ->SetSQL(QStringLiteral("SELECT cdClientSelf cdClient, ClientSelf Client, cdSignClientSelf cdSignClient,\n"
                                 "       cdShopSignSelf cdShopSign, cdClientSelfParent cdClientParent,\n"
                                 "       ClientSelfLong ClientLong, ClientShort\n"
                                 "From Select_cdClientSelf (:cdClient, 3)"));
    CSubQ->setKeyField(QStringLiteral("CDCLIENT"));
    CSubUpd = new data::UpdateSql(this);
    CSubUpd->setObjectName(QStringLiteral("CSubUpd"));
    // Subdivisions are rows of ClientRef as well, so they are deleted by the same statement as the
    // clients of the main list.
    CSubUpd->setDeleteSQL(QStringLiteral("delete from ClientRef where cdClient = :OLD_cdClient"));
    CSubQ->setUpdateObject(CSubUpd);
    CSubQ->BeforeInsert = [](data::DataSet &) { data::abortSilently(); };
    CSubQ->BeforeEdit = [](data::DataSet &) { data::abortSilently(); };
    CSubDS = new data::DataSource(CSubQ, this);
    CSubDS->setObjectName(QStringLiteral("CSubDS"));

    AccountQ = internal::newListQuery(this, "AccountQ");
    AccountQ->SetSQL(QStringLiteral("select cdAccount, cdClient, Bank, Account, CorAccount, City, Bik, cdAccountSign,"
                                    " Bank2\nfrom Account\nwhere cdClient = :cdClient"));
    AccountQ->setKeyField(QStringLiteral("CDACCOUNT"));
    AccountQ->BeforeInsert = [](data::DataSet &) { data::abortSilently(); };
    AccountQ->BeforeEdit = [](data::DataSet &) { data::abortSilently(); };
    // Puts the cursor on the main account, the one with sign 1. A client without such an account
    // stays on the first row.
    AccountQ->AfterOpen = [this](data::DataSet &) {
        if (!AccountQ->IsEmpty())
            AccountQ->Locate(QStringLiteral("CDACCOUNTSIGN"), 1);
    };
    // The general list hands the report functions the account chosen last.
    AccountQ->AfterScroll = [this](data::DataSet &) {
        // A client without accounts does not touch the shared value, so this handler leaves the
        // account chosen before it in place. Lists of other kinds never write it here.
        if (!m_going && Kind() == 0 && !AccountQ->IsEmpty())
            shell::cdAccountClientGlb = rtl::Variant::fromQVariant(QVariant(fieldInt(*AccountQ, "CDACCOUNT")));
    };
    AccountDS = new data::DataSource(AccountQ, this);
    AccountDS->setObjectName(QStringLiteral("AccountDS"));

    // Layout: the clients on top, subdivisions and accounts side by side below.
    auto *central = new QWidget(this);
    auto *centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    MainSplitter = new QSplitter(Qt::Vertical, central);
    MainSplitter->setObjectName(QStringLiteral("MainSplitter"));
    PanelMain->setParent(MainSplitter);
    MainSplitter->addWidget(PanelMain);
    DetailPanel = new QWidget(MainSplitter);
    DetailPanel->setObjectName(QStringLiteral("DetailPanel"));
    auto *detailLayout = new QVBoxLayout(DetailPanel);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    DetailSplitter = new QSplitter(Qt::Horizontal, DetailPanel);
    DetailSplitter->setObjectName(QStringLiteral("DetailSplitter"));
    CSubGR = new controls::TKivDBGrid(DetailSplitter);
    CSubGR->setObjectName(QStringLiteral("CSubGR"));
    CSubGR->setQuery(CSubQ);
    CSubGR->SetEditByDefault(false);
    CSubGR->SetColumns({column("CDCLIENT", "Код", 50), column("CLIENT", "Подразделение", 200, true)});
    CSubGR->onDblClick = [this](controls::TKivDBGrid &) {
        ui::guarded(
            [this] {
                // A merge takes its second client from the main list, so a double-click on a
                // subdivision is ignored while one is running.
                if (m_merge.active())
                    return;
                // click() does nothing on a disabled button, so the choice obeys the rules
                // UpdateActions has applied to SelectSBtn.
                if (SelectMode())
                    SelectSBtn->click();
                else if (EditSBtn->isEnabled())
                    EditMIClick();
            },
            this);
    };
    BankGR = new controls::TKivDBGrid(DetailSplitter);
    BankGR->setObjectName(QStringLiteral("BankGR"));
    BankGR->setQuery(AccountQ);
    BankGR->SetEditByDefault(false);
    // The column helper has no argument for the column kind, so this description is built apart
    // and turned into a Boolean column before it joins the others.
    controls::TKivColumnDesc byDefault = column("CDACCOUNTSIGN", "По умолчанию", 80, true);
    byDefault.Kind = controls::ColumnKind::Boolean;
    BankGR->SetColumns({column("BANK", "Банк", 180, true), column("CITY", "Город", 90, true),
                        column("ACCOUNT", "Счет", 150, true), column("CORACCOUNT", "Кор.cчет", 150, true),
                        column("BIK", "БИК", 80, true), column("BANK2", "Банк доп.", 120, true), byDefault});
    DetailSplitter->addWidget(CSubGR);
    DetailSplitter->addWidget(BankGR);
    // Extra width goes to the accounts, index 1; the subdivisions keep the default factor 0.
    DetailSplitter->setStretchFactor(1, 1);
    detailLayout->addWidget(DetailSplitter);
    MainSplitter->addWidget(DetailPanel);
    // Extra height is shared 3 to 2 between the clients and the detail panel, until LoadSettings
    // sets saved sizes.
    MainSplitter->setStretchFactor(0, 3);
    MainSplitter->setStretchFactor(1, 2);
    centralLayout->addWidget(MainSplitter);
    setCentralWidget(central);
    // The focus tells which grid the commands work on; eventFilter turns each FocusIn into a call
    // of setActiveGrid.
    for (QWidget *grid :
         {static_cast<QWidget *>(ListGr), static_cast<QWidget *>(CSubGR), static_cast<QWidget *>(BankGR)})
        grid->installEventFilter(this);

    // Commands: buttons before the inherited ones, items on the menu.
    NewSBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("NewSBtn"), QStringLiteral("Добавить <F3>"),
                              QStringLiteral("New"));
    EditSBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("EditSBtn"), QStringLiteral("Редактировать <F4>"),
                               QStringLiteral("Edit"));
    CopySBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("CopySBtn"), QStringLiteral("Копировать клиента <F5>"),
                               QStringLiteral("Copy"));
    UnionSBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("UnionSBtn"),
                                QStringLiteral("Объединить с клиентом ... "), QStringLiteral("Connect"), true);
    DelSBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("DelSBtn"), QStringLiteral("Удалить клиента <Ctrl+Delete>"),
                              QStringLiteral("Delete"));
    SaldoSBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("SaldoSBtn"), QStringLiteral("Сальдо по клиенту <F7>"),
                                QStringLiteral("Chart"));
    internal::putButtonsFirst(*this, {NewSBtn, EditSBtn, CopySBtn, UnionSBtn, DelSBtn, SaldoSBtn});

    using B = controls::TobNavigateBtn;
    ListDBN->SetButtons({B::btFirst, B::btPrior, B::btNext, B::btLast, B::btRefresh});
    // btRefresh is shown but left out of the navigator's own actions: it goes to RereadMIClick,
    // which asks for conditions before it reads a general list that may not show everything.
    ListDBN->SetDoDBAction({B::btFirst, B::btPrior, B::btNext, B::btLast});
    ListDBN->RefreshClick = [this](controls::TobSpeedButton *) { ui::guarded([this] { RereadMIClick(); }, this); };
    ListDBN->EditClick = [this](controls::TobSpeedButton *) { ui::guarded([this] { EditMIClick(); }, this); };

    const auto item = [this](const char *name, const char *caption, const QKeySequence &key) {
        return internal::menuItem(this, name, caption, key);
    };
    NewMI = item("NewMI", "&Новый...", QKeySequence(Qt::Key_F3));
    EditMI = item("EditMI", "&Редактировать...", QKeySequence(Qt::Key_F4));
    CopyMI = item("CopyMI", "Копировать", QKeySequence(Qt::Key_F5));
    UnionMI = item("UnionMI", "Объединить с ...", QKeySequence());
    UnionMI->setCheckable(true);
    DelMI = item("DelMI", "&Удалить", QKeySequence(Qt::CTRL | Qt::Key_Delete));
    RereadMI = item("RereadMI", "Пере&читать", QKeySequence());
    // The inherited first item is remembered before anything is added. Inserting each action
    // before this same item keeps them in the order listed; if the menu were empty, value(0) would
    // give null and Qt would append them instead.
    QAction *first = MainMI->actions().value(0);
    for (QAction *action : {NewMI, EditMI, CopyMI, UnionMI, DelMI, RereadMI})
        MainMI->insertAction(first, action);
    MainMI->insertSeparator(first);
    ServiceMI = new QMenu(QStringLiteral("&Сервис"), this);
    ServiceMI->setObjectName(QStringLiteral("ServiceMI"));
    SaldoMI = item("SaldoMI", "&Сальдо по клиенту...", QKeySequence(Qt::Key_F7));
    ServiceMI->addAction(SaldoMI);
    menuBar()->insertMenu(HelpMainMI->menuAction(), ServiceMI);

    using internal::onCommand;
    onCommand(this, NewSBtn, NewMI, &TClientListForm::NewMIClick);
    onCommand(this, EditSBtn, EditMI, &TClientListForm::EditMIClick);
    onCommand(this, CopySBtn, CopyMI, &TClientListForm::CopyMIClick);
    onCommand(this, UnionSBtn, UnionMI, &TClientListForm::UnionMIClick);
    onCommand(this, DelSBtn, DelMI, &TClientListForm::DelMIClick);
    // Rereading has no speed button of its own; the navigator's refresh button calls the same
    // method.
    onCommand(this, nullptr, RereadMI, &TClientListForm::RereadMIClick);
    onCommand(this, SaldoSBtn, SaldoMI, &TClientListForm::SaldoMIClick);
    // The general list's filter has rules of its own.
    for (QObject *owner : {static_cast<QObject *>(FilterSBtn), static_cast<QObject *>(FilterMI),
                           static_cast<QObject *>(FilterOnSBtn), static_cast<QObject *>(FilterOnMI)})
        owner->disconnect(this);
    // The inherited handlers have just been disconnected, otherwise one click would run both. For
    // lists without the special rules FilterClick and FilterOnClick call the inherited methods
    // themselves.
    onCommand(this, FilterSBtn, FilterMI, &TClientListForm::FilterClick);
    onCommand(this, FilterOnSBtn, FilterOnMI, &TClientListForm::FilterOnClick);
    // Opening or closing the subdivisions can change what the commands may do, also when it
    // happens outside reopenDetails.
    connect(CSubDS, &data::DataSource::activeChanged, this, [this] { ui::guarded([this] { UpdateActions(); }, this); });

    PeriodPanel = new QLabel(this);
    PeriodPanel->setObjectName(QStringLiteral("PeriodPanel"));
    FirmPanel = new QLabel(this);
    FirmPanel->setObjectName(QStringLiteral("FirmPanel"));
    CountPanel = new QLabel(this);
    CountPanel->setObjectName(QStringLiteral("CountPanel"));
    statusBar()->addWidget(PeriodPanel);
    statusBar()->addWidget(FirmPanel, 1);
    statusBar()->addWidget(CountPanel);
}

// The child objects are deleted by the QObject base after this body, when the form's own members
// are already gone. A query closing at that point could still call its handlers, so the flag is
// set, the handlers are cleared and the data source is cut off from the form first.
TClientListForm::~TClientListForm()
{
    m_going = true;
    for (controls::TKivQuery *q : {ListQ, CSubQ, AccountQ}) {
        q->AfterOpen = nullptr;
        q->AfterScroll = nullptr;
    }
    CSubDS->disconnect(this);
}

// Null when there is no view yet or it is of another class; callers have to allow for that.
TClientList *TClientListForm::ClientView() const
{
    return dynamic_cast<TClientList *>(View());
}

// Without a view the form counts as the general list, kind 0.
int TClientListForm::Kind() const
{
    const TClientList *view = ClientView();
    return view ? view->Kind() : 0;
}

// True for a general list that must not be read without filter conditions. Kind 0 with show-all 0
// gives true, kind 0 with show-all 1 gives false, and kind 3 gives false whatever its flag.
// Without a view the stricter answer, true, is given.
bool TClientListForm::GeneralWithoutShowAll() const
{
    const TClientList *view = ClientView();
    return Kind() == 0 && (!view || view->ShowAll() != 1);
}

// Prepares the window for its view before it is shown. The filter flag and the kind have to be set
// before the query opens, as opening it at once counts the clients and fills the detail grids.
// Nothing here is touched when the base has cancelled.
void TClientListForm::Init(bool SelectMode, bool &Cancel)
{
    TViewListForm::Init(SelectMode, Cancel);
    if (Cancel)
        return;
    const int kind = Kind();
    const shell::TStoreVars *context = shell::StoreVars;
    // Before start-up has read the working period there is none to show.
    const bool period = context && !context->StartDate().isEmpty();
    PeriodPanel->setText(period ? QStringLiteral("C ") + context->StartDate() + QStringLiteral(" по ")
                                      + context->StopDate()
                                : QString());
    FirmPanel->setText(shell::ClientSelfGlb);
    m_activeGrid = ActiveGrid::Clients;
    // Asked once: the commands are updated on every move.
    m_mergeRight = shell::DrugDataModule && shell::HasRight(kMergeRight);

    // The lists of people, kinds 1, 12 and 13, have no detail panes. The panel is only hidden:
    // reopenDetails works the same for them.
    const bool panes = kind == 0 || kind == 2 || kind == 3 || kind == 4 || kind == 5;
    DetailPanel->setVisible(panes);

    // Closed first, so that the filter flag and AMODE set below are taken up by the next opening.
    ListQ->Close();
    // Such a list lives by its conditions, so the filter starts switched on, and FilterOnClick
    // keeps it so.
    if (GeneralWithoutShowAll()) {
        ListQ->SetFiltered(true);
        FilterOnSBtn->setChecked(true);
        FilterOnMI->setChecked(true);
    }
    controls::SetParamValue(*ListQ, QStringLiteral("AMODE"), kind);
    setWindowTitle(kind == 4 ? QStringLiteral("Фирмы и подразделения") : TClientList::KindName(kind));
    // A general list without conditions stays closed, and the count is set to 0 by hand because no
    // AfterOpen comes. In the other cases opening the query updates the count itself.
    if (!GeneralWithoutShowAll() || !ListQ->Conditions().GetSQLText().isEmpty())
        ListQ->Open();
    else
        updateCount();
    buildNewChoice();
    UpdateActions();
}

// Only the general list offers this choice; for other kinds the list stays empty and NewMIClick
// goes by the kind. The setting is read again at each Init.
void TClientListForm::buildNewChoice()
{
    m_newChoice.clear();
    if (Kind() != 0)
        return;
    const QString setting =
        shell::DBIni ? shell::DBIni->ReadString(QStringLiteral("General"), QStringLiteral("ClientTypeMenu"), QString())
                     : QString();
    m_newChoice = ParseClientTypeMenu(setting);
}

// The one place where commands are switched on and off. The buttons are worked out first and the
// menu items copy them, so a new rule belongs with the button. It runs on each move of the list,
// so it should stay cheap.
void TClientListForm::UpdateActions()
{
    TViewListForm::UpdateActions();
    if (!NewSBtn)
        return; // during construction
    const bool rows = HasData();
    const bool cards = cardsAvailable();
    const bool merging = m_merge.active();
    const bool mergeRight = rows && !merging && m_mergeRight;
    NewSBtn->setEnabled(cards && !merging);
    EditSBtn->setEnabled(cards && rows && !merging);
    CopySBtn->setEnabled(rows && !merging);
    DelSBtn->setEnabled(rows && !merging);
    SaldoSBtn->setEnabled(balanceAvailable() && rows && !merging);
    // Starting a merge needs rows and the right, but while one is running the button stays enabled
    // whatever the rows, because it is then the way to cancel.
    UnionSBtn->setEnabled(merging || mergeRight);
    PrintSBtn->setEnabled(rows && !merging);
    // In the main list a row can be chosen only when its CDRIGHT is 1. With the subdivision grid
    // active the right is not asked, as its query has no such column: a client with CDRIGHT 0
    // cannot be chosen, yet its subdivision can.
    const bool chooses = SelectMode() && rows && !merging
                         && (m_activeGrid == ActiveGrid::Subdivisions || fieldInt(*ListQ, "CDRIGHT") == 1);
    SelectSBtn->setEnabled(chooses);
    ListDBN->setEnabled(!merging);
    // The filter and rereading do not depend on the merge, so the second client can be searched
    // for while it is running.
    FilterSBtn->setEnabled(controls::TKivQuery::CanEditConditions());
    FilterOnSBtn->setEnabled(true);
    setAvailableHint(NewSBtn, QStringLiteral("Добавить <F3>"), cards);
    setAvailableHint(EditSBtn, QStringLiteral("Редактировать <F4>"), cards);
    setAvailableHint(SaldoSBtn, QStringLiteral("Сальдо по клиенту <F7>"), balanceAvailable());
    NewMI->setEnabled(NewSBtn->isEnabled());
    EditMI->setEnabled(EditSBtn->isEnabled());
    CopyMI->setEnabled(CopySBtn->isEnabled());
    UnionMI->setEnabled(UnionSBtn->isEnabled());
    SelectMI->setEnabled(SelectSBtn->isEnabled());
    DelMI->setEnabled(DelSBtn->isEnabled());
    SaldoMI->setEnabled(SaldoSBtn->isEnabled());
    PrintListMI->setEnabled(PrintSBtn->isEnabled());
    FilterMI->setEnabled(FilterSBtn->isEnabled());
    FilterOnMI->setEnabled(true);
    RereadMI->setEnabled(true);
    UnionMI->setText(merging ? QStringLiteral("Отменить объединение") : QStringLiteral("Объединить с ..."));
    // A click flips a checkable item by itself, so the check marks are set from the merge state
    // and not left to the click.
    UnionMI->setChecked(merging);
    UnionSBtn->setChecked(merging);
}

// Keeps two facts apart: the grid the commands work on, and whether the user went to the
// subdivisions. On a firm without subdivisions, entering their grid leaves Clients active but sets
// m_subdivisionFocused, from which NewMIClick takes the parent of a first subdivision. Entering
// the bank grid leaves that flag as it was.
void TClientListForm::setActiveGrid(ActiveGrid grid)
{
    if (grid == ActiveGrid::Subdivisions) {
        m_subdivisionFocused = true;
        // An empty subdivision grid leaves the client grid in charge.
        if (CSubQ->IsEmpty())
            grid = ActiveGrid::Clients;
    } else if (grid == ActiveGrid::Clients) {
        m_subdivisionFocused = false;
    }
    // Without a change of grid the commands need no new look.
    if (m_activeGrid == grid)
        return;
    m_activeGrid = grid;
    UpdateActions();
}

bool TClientListForm::eventFilter(QObject *watched, QEvent *event)
{
    // Closing a window moves its focus along: that is no choice of a grid.
    if (event->type() == QEvent::FocusIn && isVisible() && ModalResult() == 0) {
        if (watched == ListGr)
            setActiveGrid(ActiveGrid::Clients);
        else if (watched == CSubGR)
            setActiveGrid(ActiveGrid::Subdivisions);
        else if (watched == BankGR)
            setActiveGrid(ActiveGrid::Banks);
    }
    // The filter only watches the focus; the event goes on, and the base decides whether it is
    // consumed.
    return TViewListForm::eventFilter(watched, event);
}

void TClientListForm::ListQAfterOpen()
{
    if (m_going)
        return;
    // A screenful and more at once; the grid fetches the rest as it scrolls.
    ListQ->fetchUpTo(200);
    updateCount();
    reopenDetails();
}

void TClientListForm::ListQAfterScroll()
{
    if (m_going)
        return;
    // A walk over the rows with the controls off follows no row.
    if (ListQ->ControlsDisabled())
        return;
    // An empty list leaves the last key alone, so RefreshData can return to that client when rows
    // appear again.
    if (!ListQ->IsEmpty())
        m_clientLast = fieldInt(*ListQ, "CDCLIENT");
    reopenDetails();
}

// Makes both detail queries follow the current client. An empty list gives key 0.
void TClientListForm::reopenDetails()
{
    const int key = ListQ->IsEmpty() ? 0 : fieldInt(*ListQ, "CDCLIENT");
    for (controls::TKivQuery *q : {CSubQ, AccountQ}) {
        // A query already open for this client is kept. Opening the list and then scrolling to the
        // same row, say client 15 twice, runs the detail statements once.
        if (q->Active() && q->ParamByName(QStringLiteral("cdClient")).Value() == QVariant(key))
            continue;
        q->Close();
        // While the main list is closed, a detail query closed here is not opened again.
        if (!ListQ->Active())
            continue;
        controls::SetParamValue(*q, QStringLiteral("cdClient"), key);
        // A client's few accounts and subdivisions come at once, so that
        // their grids show them all whatever row the query stands on.
        q->Open();
        if (q->IsEmpty())
            continue;
        q->FetchAll();
        // The move tells the grid of the rows fetched past its first.
        q->Last();
        q->First();
        // The walk to the last row and back has undone the positioning done in AfterOpen, so the
        // main account is looked up once more.
        if (q == AccountQ)
            AccountQ->Locate(QStringLiteral("CDACCOUNTSIGN"), 1);
    }
    // Set directly and not through setActiveGrid, since UpdateActions follows anyway and the focus
    // flag must keep its value.
    if (m_activeGrid == ActiveGrid::Subdivisions && CSubQ->IsEmpty())
        m_activeGrid = ActiveGrid::Clients;
    UpdateActions();
}

// Shows 0 for a closed list. It costs one more statement on the server each time, so it is called
// after openings, closings and deletions of clients, not on moves.
void TClientListForm::updateCount()
{
    int count = 0;
    if (ListQ->Active()) {
        // Counted by the server over the statement the list opened, so that
        // a long list is never fetched only to be counted.
        data::Query q(mainBase());
        q.setSQL(QStringLiteral("select count(*) from (") + ListQ->effectiveSQL() + QStringLiteral(")"));
        // The wrapped statement holds the same named parameters, AMODE among them, so their values
        // are copied by name; a name the counting query lacks is passed over.
        const data::Params &params = ListQ->params();
        for (int i = 0; i < params.Count(); ++i)
            if (data::Param *p = q.params().FindParam(params[i].Name()))
                p->setValue(params[i].Value());
        q.Open();
        // count(*) without grouping returns exactly one row, so no check for an empty result is
        // needed.
        count = q.Fields(0)->AsInteger();
        q.Close();
    }
    CountPanel->setText(QStringLiteral("Клиентов: ") + QString::number(count));
}

void TClientListForm::showEvent(QShowEvent *event)
{
    TViewListForm::showEvent(event);
    ui::guarded([this] { FormShow(); }, this);
}

void TClientListForm::rebuildReportMenu()
{
    // The generated items go first: a kept window is shown again and again.
    invokeMenuCall("TMenuGenerator.RemoveReportItems", menuBar());
    invokeMenuCall("TMenuGenerator.BuildReportMenu", menuBar());
}

// Runs at each showing of the window, which may be a kept one: a merge left running is stopped,
// and the report menu is built anew.
void TClientListForm::FormShow()
{
    if (m_merge.active())
        m_merge.stop();
    rebuildReportMenu();
    const TClientList *view = ClientView();
    // Lists of firms, kinds 3 and 4, go to the firm asked for by the view; the others return to
    // the client they stood on last.
    PositionList(Kind() == 3 || Kind() == 4 ? (view ? view->FirmToLocate() : 0) : m_clientLast);
    // Set by hand because setFocus sends no FocusIn when the grid already has the focus.
    setActiveGrid(ActiveGrid::Clients);
    ListGr->setFocus();
}

// Used when a client is not itself in the list: goes to a listed row it lies under. Returns false
// when there is none. A client with no ancestors leaves the cursor where it is; one whose
// ancestors are not listed sends it to the first row.
bool TClientListForm::locateFirmOf(int cdClient)
{
    // The clients a subdivision lies under, up its chain of subdivisions to
    // the firm: nearest first.
    QSet<int> ancestors;
    data::Query q(mainBase());
    // S is the sign of the child and K its parent, so S = 4 keeps the parents of subdivisions. For
    // 30 under subdivision 20 under firm 10 the rows are K = 20 and K = 10, both with S = 4; the
    // next row comes from the firm itself, with S = 3, and is dropped. The limit of 64 on D ends
    // the recursion if parents form a circle.
    q.setSQL(QStringLiteral(
        "with recursive P as (\n"
        "  select cdClientParent as K, cdSignClient as S, 1 as D from ClientRef where cdClient = :K\n"
        "  union all\n"
        "  select C.cdClientParent, C.cdSignClient, P.D + 1 from ClientRef C join P on C.cdClient = P.K\n"
        "  where P.K <> 0 and P.S = 4 and P.D < 64)\n"
        "select K from P where S = 4 and K <> 0"));
    q.ParamByName(QStringLiteral("K")).setAsInteger(cdClient);
    for (q.Open(); !q.Eof(); q.Next())
        ancestors.insert(q.Fields(0)->AsInteger());
    q.Close();
    if (ancestors.isEmpty())
        return false;
    // With the controls off ListQAfterScroll returns at once, so the detail queries are not run
    // for each row passed.
    ListQ->DisableControls();
    bool found = false;
    try {
        // Takes the first row in list order whose key is among the ancestors.
        for (ListQ->First(); !ListQ->Eof(); ListQ->Next())
            if (ancestors.contains(fieldInt(*ListQ, "CDCLIENT"))) {
                found = true;
                break;
            }
        if (!found)
            ListQ->First();
    } catch (...) {
        // Each DisableControls needs its EnableControls, also on an error, or the grid would stay
        // frozen.
        ListQ->EnableControls();
        throw;
    }
    ListQ->EnableControls();
    // The scroll handler ignored the walk, so it is called once for the row reached.
    ListQAfterScroll();
    return found;
}

// Moves to a client after showing or rereading. Firm lists fall back on the firm or subdivision
// the client lies under; other lists, and key 0 there, fall back on the first row.
void TClientListForm::PositionList(int cdClient)
{
    if (ListQ->IsEmpty())
        return;
    if (Kind() == 3 || Kind() == 4) {
        if (!ListQ->Locate(QStringLiteral("CDCLIENT"), cdClient))
            locateFirmOf(cdClient);
        return;
    }
    if (cdClient == 0 || !ListQ->Locate(QStringLiteral("CDCLIENT"), cdClient)) {
        // The move tells the grid of the rows fetched past its first.
        ListQ->setRecNo(qMax(1, ListQ->fetchedCount()));
        ListQ->First();
    }
}

// The query that editing and deletion work on. The bank grid, or an empty subdivision grid, gives
// the main list, so the result is never the accounts.
controls::TKivQuery &TClientListForm::activeQuery() const
{
    return m_activeGrid == ActiveGrid::Subdivisions && !CSubQ->IsEmpty() ? *CSubQ : *ListQ;
}

int TClientListForm::currentKey(const controls::TKivQuery &query) const
{
    return fieldInt(query, "CDCLIENT");
}

// Employees and private persons have cards of their own that take one argument; the common card
// also needs the kind and the parent. newCard(4, 10) passes -1, 4, 10 and newCard(12, 0) passes -1
// alone.
void TClientListForm::newCard(int kind, int parent)
{
    const views::TEntryPoints &entries = views::TEntryPoints::instance();
    QString entry;
    QVariantList args{-1};
    if (kind == 1) {
        entry = QStringLiteral("TEmployee.Create");
    } else if (kind == 12) {
        entry = QStringLiteral("TClientOutMan");
    } else {
        entry = QStringLiteral("TClientONew.Create");
        args << kind << parent;
    }
    // The New button tells only that some card is registered, so the one needed here is checked
    // before it is made.
    if (!entries.HasView(entry)) {
        ui::DialogService::instance().InfoBox(views::notAvailableText());
        return;
    }
    views::TView::Show(entries.MakeView(entry, args));
}

void TClientListForm::openCard(int cdClient, int sign)
{
    views::OpenClientCard(cdClient, sign == 0 ? 0 : sign);
}

// Decides the kind and the parent of the new client. Kind 0 offers the configured choice, kind 13
// offers its two sorts of people, and a list of a single kind goes straight to the card.
void TClientListForm::NewMIClick()
{
    if (m_merge.active())
        return;
    const int kind = Kind();
    if (kind == 0) {
        QStringList items;
        for (const ClientTypeEntry &entry : m_newChoice)
            items << entry.caption;
        const int chosen = views::InputChoice(items, QStringLiteral("Новый клиент"));
        // An answer outside the list creates nothing; the check also guards the index below.
        if (chosen < 0 || chosen >= static_cast<int>(m_newChoice.size()))
            return;
        // Goes by the entry's number, not its place, as the setting may leave entries out. With
        // entries 3 and 4 kept, the second line has index 1 but number 4, and so creates a
        // subdivision.
        switch (m_newChoice[static_cast<size_t>(chosen)].number) {
        case 1:
            newCard(2, 0);
            break;
        case 2:
            newCard(12, 0);
            break;
        case 3:
            newCard(3, 0);
            break;
        case 4:
            // A subdivision has to have a firm as its parent, and here that is the current row, so
            // the row must have sign 3.
            if (fieldInt(*ListQ, "CDSIGNCLIENT") != 3) {
                ui::DialogService::instance().InfoBox(QStringLiteral("Укажите фирму в списке"));
                return;
            }
            newCard(4, fieldInt(*ListQ, "CDCLIENT"));
            break;
        case 5:
            newCard(1, 0);
            break;
        }
        return;
    }
    if (kind == 13) {
        const int chosen =
            views::InputChoice({QStringLiteral("Внешний клиент (физическое лицо)"), QStringLiteral("Сотрудник")},
                               QStringLiteral("Новый клиент"));
        if (chosen == 0)
            newCard(12, 0);
        else if (chosen == 1)
            newCard(1, 0);
        return;
    }
    if (kind == 1 || kind == 12) {
        newCard(kind, 0);
        return;
    }
    // The parent is the current client when the user was in the subdivision grid, even an empty
    // one; otherwise the new client has no parent, 0.
    newCard(kind, m_subdivisionFocused ? fieldInt(*ListQ, "CDCLIENT") : 0);
}

void TClientListForm::EditMIClick()
{
    if (m_merge.active() || ListQ->IsEmpty())
        return;
    const controls::TKivQuery &q = activeQuery();
    openCard(currentKey(q), fieldInt(q, "CDSIGNCLIENT"));
}

void TClientListForm::CopyMIClick()
{
    if (m_merge.active() || ListQ->IsEmpty())
        return;
    if (ui::DialogService::instance().Confirm(QStringLiteral("Копировать клиента?")) != ui::Button::Yes)
        return;
    // The copy is made of the row in the main list, also when the subdivision grid is active.
    const int source = currentKey(*ListQ);
    int copy = 0;
    {
        data::Connection &db = mainBase();
        data::Transaction transaction(db);
        data::Query q(db);
        q.setSQL(QStringLiteral("select cdClientTo from Copy_Client (:cdClient)"));
        q.ParamByName(QStringLiteral("cdClient")).setAsInteger(source);
        q.Open();
        // No row and key 0 both mean that no copy was made; the list is then left as it is.
        copy = q.IsEmpty() ? 0 : q.Fields(0)->AsInteger();
        q.Close();
        // Committed before the list is read again, so that the reread can find the new client.
        transaction.commit();
    }
    if (copy == 0)
        return;
    ListQ->ReopenAtKey();
    ListQ->Locate(QStringLiteral("CDCLIENT"), copy);
    // EditMIClick opens the row of the active grid, so the main grid must be active for the copy's
    // card to open.
    setActiveGrid(ActiveGrid::Clients);
    if (EditSBtn->isEnabled())
        EditMIClick();
}

// One command starts and cancels the merge. On an empty list nothing starts, but the click has
// already flipped the check mark, and UpdateActions puts it back.
void TClientListForm::UnionMIClick()
{
    if (m_merge.active())
        m_merge.stop();
    else if (ListQ->IsEmpty())
        UpdateActions();
    else
        m_merge.start(currentKey(*ListQ), fieldText(*ListQ, "CLIENT"));
}

// Second step of the merge, reached by a double-click on the main grid. The client on which the
// merge was started goes in as the old key and the one double-clicked as the new: started on 15
// and confirmed on 27, the call is UNION_CLIENTS (15, 27), and the list ends on 27.
void TClientListForm::mergeWith()
{
    if (ListQ->IsEmpty())
        return;
    const int other = currentKey(*ListQ);
    const std::optional<int> old = m_merge.confirm(other, fieldText(*ListQ, "CLIENT"));
    // Without a confirmed first client nothing is written.
    if (!old)
        return;
    {
        data::Connection &db = mainBase();
        data::Transaction transaction(db);
        data::Query q(db);
        q.setSQL(QStringLiteral("execute procedure UNION_CLIENTS (:OLDCDCLIENT, :NEWCDCLIENT)"));
        q.ParamByName(QStringLiteral("OLDCDCLIENT")).setAsInteger(*old);
        q.ParamByName(QStringLiteral("NEWCDCLIENT")).setAsInteger(other);
        q.ExecSQL();
        transaction.commit();
    }
    ui::DialogService::instance().InfoBox(QStringLiteral("Объединение клиентов успешно проведено"));
    ListQ->ReopenAtKey();
    ListQ->Locate(QStringLiteral("CDCLIENT"), other);
}

void TClientListForm::ListGRDblClickHandler()
{
    // The merge is asked about first, so that in a choosing window a double-click names the second
    // client instead of closing with a choice.
    if (m_merge.active()) {
        mergeWith();
        return;
    }
    if (SelectMode())
        SelectSBtn->click();
    else if (EditSBtn->isEnabled())
        EditMIClick();
}

// Deletes the row of the active grid, a client or a subdivision. With the bank grid active it does
// nothing, since activeQuery would give the client and not the account in view.
void TClientListForm::DelMIClick()
{
    if (m_merge.active() || m_activeGrid == ActiveGrid::Banks || ListQ->IsEmpty())
        return;
    controls::TKivQuery &q = activeQuery();
    const int key = currentKey(q);
    const QString question = QStringLiteral("Вы действительно хотите удалить: ") + fieldText(q, "CLIENT")
                             + QStringLiteral(" ( код ") + QString::number(key) + QStringLiteral(") ?");
    if (ui::DialogService::instance().MessageBox(QStringLiteral("Удаление клиента"), question,
                                                 ui::MessageKind::Confirmation, {ui::Button::Yes, ui::Button::No})
        != ui::Button::Yes)
        return;
    try {
        // Delete takes the row out of the cache, ApplyUpdates runs the delete statement on the
        // server, and CommitUpdates clears the cached change once that has succeeded. The server
        // may refuse at the second step, when the row is already gone from the grid.
        q.Delete();
        q.ApplyUpdates();
        q.CommitUpdates();
    } catch (...) {
        // Back on the row that stays, whatever its place in the list.
        q.CancelUpdates();
        q.Close();
        // The subdivision query depends on the current client, so its parameter is set again
        // before it is reopened.
        if (&q == CSubQ)
            controls::SetParamValue(*CSubQ, QStringLiteral("cdClient"), currentKey(*ListQ));
        q.Open();
        q.Locate(QStringLiteral("CDCLIENT"), key);
        // Passed on after the list is restored, so that the caller still learns why the deletion
        // failed.
        throw;
    }
    if (&q == ListQ)
        updateCount();
    // After a client is deleted the cursor stands on another row, and the details must follow.
    // After a subdivision is deleted the key is unchanged and nothing is reread, but if it was the
    // last one the main grid becomes active again.
    reopenDetails();
}

// The user's own request to reread gets a message when conditions are missing; RefreshData handles
// the same case silently.
void TClientListForm::RereadMIClick()
{
    if (GeneralWithoutShowAll() && ListQ->Conditions().GetSQLText().isEmpty()) {
        ui::DialogService::instance().InfoBox(QStringLiteral("Пожалуйста, задайте условия отбора"));
        return;
    }
    RefreshData();
}

// Rereads the list and returns to the same client, or to the first row if it is gone. An empty
// list uses the last client remembered, and key 0 means no move is made.
void TClientListForm::RefreshData()
{
    if (GeneralWithoutShowAll() && ListQ->Conditions().GetSQLText().isEmpty()) {
        ListQ->Close();
        updateCount();
        return;
    }
    const int key = ListQ->IsEmpty() ? m_clientLast : currentKey(*ListQ);
    ListQ->Close();
    ListQ->Open();
    if (key != 0 && !ListQ->Locate(QStringLiteral("CDCLIENT"), key))
        ListQ->First();
}

void TClientListForm::SaldoMIClick()
{
    if (m_merge.active() || ListQ->IsEmpty())
        return;
    const QString entry = QStringLiteral("TSaldoClient.Create");
    if (!views::TEntryPoints::instance().HasView(entry)) {
        ui::DialogService::instance().InfoBox(views::notAvailableText());
        return;
    }
    views::TView::Show(views::TEntryPoints::instance().MakeView(entry, {0, currentKey(*ListQ)}));
}

// Lists without the special rules use the inherited filter. For a general list the filter stays on
// whatever the answer, and confirmed conditions take effect at once.
void TClientListForm::FilterClick()
{
    if (!GeneralWithoutShowAll()) {
        FilterMIClick();
        UpdateActions();
        return;
    }
    if (!controls::TKivQuery::CanEditConditions())
        return;
    const bool confirmed = ListQ->EditConditions();
    FilterOnSBtn->setChecked(true);
    FilterOnMI->setChecked(true);
    if (confirmed) {
        if (!ListQ->SQLFiltered())
            ListQ->SetFiltered(true);
        // Removing the last condition closes the list and brings the count to 0 instead of reading
        // all clients.
        if (ListQ->Conditions().GetSQLText().isEmpty()) {
            ListQ->Close();
            updateCount();
        } else {
            // Opening a query that is already open would not run the new conditions, so it is
            // closed first.
            ListQ->Close();
            ListQ->Open();
        }
    }
    UpdateActions();
}

// For a general list the click has already flipped the button or item, so both are set back to
// checked.
void TClientListForm::FilterOnClick()
{
    if (!GeneralWithoutShowAll()) {
        FilterOnMIClick();
        UpdateActions();
        return;
    }
    // The general list without its show-all shows only what the conditions
    // select: its filter stays on.
    FilterOnSBtn->setChecked(true);
    FilterOnMI->setChecked(true);
    UpdateActions();
}

// When a client card reports a save, the list is reread and moved to the saved client; in firm
// lists a subdivision leads to the row it lies under. A general list without conditions stays
// closed. The message then goes on to the base in either case.
void TClientListForm::WMViewNotify(const ui::ViewNotifyEvent &Message)
{
    if (Message.code() == views::kNotifyClientSaved) {
        const int key = Message.payload().toInt();
        if (!GeneralWithoutShowAll() || !ListQ->Conditions().GetSQLText().isEmpty()) {
            ListQ->Close();
            ListQ->Open();
            PositionList(key);
        }
    }
    TViewListForm::WMViewNotify(Message);
}

// Calls the TReferForm version directly, past TViewListForm, and reads the layouts of the three
// grids here. The names must match those in SaveSettings, or a saved layout is not found.
void TClientListForm::LoadSettings(const controls::XmlNode &Node)
{
    views::TReferForm::LoadSettings(Node);
    const auto load = [&Node](controls::TKivDBGrid *grid, controls::TKivQuery *query, const char *name) {
        controls::GridLayoutDesc layout = grid->layoutDesc();
        controls::LoadGridLayoutNode(Node, layout, query, QLatin1String(name));
        grid->applyLayoutDesc(layout);
    };
    load(ListGr, ListQ, "ListGR");
    load(CSubGR, CSubQ, "CSubGR");
    load(BankGR, AccountQ, "BankGR");
    m_subWidth = controls::ReadXmlInt(Node, QStringLiteral("CSubGR_Width"), 0);
    m_panelMainHeight = controls::ReadXmlInt(Node, QStringLiteral("PanelMain_Height"), 0);
    // The row to return to in FormShow and RefreshData; 0 means none is known.
    m_clientLast = controls::ReadXmlInt(Node, QStringLiteral("cdClientLast"), 0);
    // 0 means no width was saved, and the stretch factors decide. In a window 760 wide a saved 250
    // gives 250 and 510; a saved 700 leaves 60, which is raised to 100 so that the accounts stay
    // visible.
    if (m_subWidth > 0)
        DetailSplitter->setSizes({m_subWidth, qMax(100, width() - m_subWidth)});
    // The same rule for the height, with at least 80 for the detail panel: at 520 a saved 300
    // gives 300 and 220.
    if (m_panelMainHeight > 0)
        MainSplitter->setSizes({m_panelMainHeight, qMax(80, height() - m_panelMainHeight)});
}

// The node is emptied first so that old entries do not pile up, and the base therefore has to
// write after that, not before.
void TClientListForm::SaveSettings(controls::XmlNode &Node)
{
    Node.clearChildren();
    controls::SaveGridLayoutNode(Node, ListGr->layoutDesc(), ListQ, QStringLiteral("ListGR"));
    controls::SaveGridLayoutNode(Node, CSubGR->layoutDesc(), CSubQ, QStringLiteral("CSubGR"));
    controls::SaveGridLayoutNode(Node, BankGR->layoutDesc(), AccountQ, QStringLiteral("BankGR"));
    controls::WriteXmlInt(Node, QStringLiteral("CSubGR_Width"), CSubGR->width());
    controls::WriteXmlInt(Node, QStringLiteral("PanelMain_Height"), PanelMain->height());
    controls::WriteXmlInt(Node, QStringLiteral("cdClientLast"), m_clientLast);
    views::TReferForm::SaveSettings(Node);
}

} // namespace masterdata
