/*
 * Shows the movements of one goods item and lets the user change what is listed. The controls
 * write their choice into the view's State, PriceType, AllPeriod and parameters, and Reopen then
 * reads all of it back, runs the movement procedure anew and refreshes the header, the rests and
 * the commands. Init sets the controls from the view before the first opening. Code that sets a
 * radio group or a date raises m_settingControls around it, because the same handlers serve the
 * user's clicks and would otherwise open the list again. Reopen also copies the query's values
 * into GlbRec, where the reports find them, and publishes nothing itself: the rows are lent once,
 * in Init, and taken back in the destructor.
 */
#include "masterdata/store_card_m_form.h"

#include "controls/kiv_date_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "controls/ob_db_navigator.h"
#include "controls/ob_radio_group.h"
#include "masterdata/client_list.h"
#include "masterdata/list_form_helpers_p.h"
#include "masterdata/store_card_m.h"
#include "platform/report/window_data_sets.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/errors.h"
#include "platform/rtl/number_format.h"
#include "platform/ui/dialog_service.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "views/document_openers.h"
#include "views/entry_points.h"
#include "views/reference_collector.h"
#include "views/tool_panels.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace masterdata {

using internal::fieldFloat;
using internal::fieldInt;
using internal::fieldText;

namespace {

// The name reports read the card's rows under.
const QString kRowsName = QStringLiteral("StoreCardM.ListQ");

// The movement procedure's columns the window shows, in its order.
const char *const kSelect =
    "SELECT CDMOVE, CDMOVEPARENT, CDDOCUM, DOCNUMBER, DOCDATE, CDCLIENTSELF, CLIENTSELF, CLIENT, CDMANUFACTURER, "
    "MANUFACTURER, ADDPRM, PRICE, PRICESCF, PRICERETAIL, HOWMANYIN, HOWMANYOUT, MSH, SUMMA, REST, RESERVED, "
    "CDSIGNSTATE, SIGNSTATE, CDSIGNDOCUM, DOCUMENT, CDGOODSIN, GOODSIN, COMMENT, EXTENDED_ATTR, ORDN, PRICEBOOK, "
    "SUMMABOOK, CDMSHMAIN, RESTOUT, CDMAINOUT, CDCLIENTOUT\n"
    "FROM MATERCARDFORCLIENT_MOVE(:cdMain, :cdMsh, :FromDate, :ToDate, :cdClientSelf, :ShowInOnly, "
    ":cdSignStateIn, :flOnlyNoNaradn, :PriceType, :AllPeriod, :cdStoreGroup, :flUseChain, :cdManufacturer)\n"
    "Where \n";

// Two spaces keep the figure apart from its unit: 12 and "кг" give "12  кг".
QString restText(double value, const QString &unit)
{
    return rtl::floatToStr(value) + QStringLiteral("  ") + unit;
}

// Key 0 stands for no client and gives an empty name without asking the database.
QString clientName(int client)
{
    QString name;
    int sign = 0;
    int parent = 0;
    if (client != 0)
        shell::GetClientInfo(client, name, sign, parent);
    return name;
}

} // namespace

// Builds the whole window in code: header, switches, columns, commands, and the handlers last, so
// that filling the controls here sets none of them off. No data is read yet; that waits for Init,
// when the view and its parameters are at hand.
TStoreCardMForm::TStoreCardMForm(QWidget *parent)
    : TViewListForm(parent)
{
    setObjectName(QStringLiteral("StoreCardMForm"));
    setWindowTitle(QStringLiteral("Карточка материала"));
    resize(900, 560);
    MainMI->setTitle(QStringLiteral("Карточка"));
    HelpMI->setText(QStringLiteral("Складская карточка материала"));
    // The rows come from a stored procedure and are only shown, so there are no edits to cache or
    // to write back.
    ListQ->setCachedUpdates(false);
    ListQ->setReadOnly(true);
    ListQ->setKeyField(QStringLiteral("CDMOVE"));
    ListGr->SetEditByDefault(false);
    ListDBN->hide();
    EditNavBtn = nullptr;

    // The header: item, period, unit, modes and price types, rests.
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("HeaderP"));
    header->setToolTip(QStringLiteral("Заголовок"));
    header->setObjectName(QStringLiteral("HeaderP"));
    auto *grid = new QGridLayout(header);
    grid->setContentsMargins(4, 4, 4, 4);
    // A width of 0 leaves the box free to stretch with the grid. The boxes are read-only since
    // their texts come from the parameters, in Reopen and UpdateHeader.
    const auto lineEdit = [header](const char *name, int width) {
        auto *e = new QLineEdit(header);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(true);
        if (width > 0)
            e->setFixedWidth(width);
        return e;
    };
    CodeE = lineEdit("CodeE", 70);
    OboznE = lineEdit("OboznE", 0);
    MshE = lineEdit("MshE", 90);
    auto *mshButton = new QToolButton(header);
    mshButton->setObjectName(QStringLiteral("MshBtn"));
    mshButton->setText(QStringLiteral("…"));
    mshButton->setToolTip(QStringLiteral("Единица измерения"));
    MshBtn = mshButton;
    FromDateE = new controls::TKivDateEdit(header);
    FromDateE->setObjectName(QStringLiteral("FromDateE"));
    ToDateE = new controls::TKivDateEdit(header);
    ToDateE->setObjectName(QStringLiteral("ToDateE"));
    AllPeriodCB = new QCheckBox(QStringLiteral("Любой"), header);
    AllPeriodCB->setObjectName(QStringLiteral("AllPeriodCB"));
    OnlyNoNaradnCB = new QCheckBox(QStringLiteral("Только безнарядные"), header);
    OnlyNoNaradnCB->setObjectName(QStringLiteral("OnlyNoNaradnCB"));
    // Hidden until Init has read the setting that decides whether the firm sees it.
    OnlyNoNaradnCB->hide();

    grid->addWidget(new QLabel(QStringLiteral("Код:"), header), 0, 0);
    grid->addWidget(CodeE, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Обозначение:"), header), 0, 2);
    grid->addWidget(OboznE, 0, 3, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Период с"), header), 1, 0);
    grid->addWidget(FromDateE, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("по"), header), 1, 2);
    auto *toRow = new QHBoxLayout;
    toRow->addWidget(ToDateE);
    toRow->addWidget(AllPeriodCB);
    toRow->addSpacing(12);
    toRow->addWidget(new QLabel(QStringLiteral("Ед. изм.:"), header));
    toRow->addWidget(MshE);
    toRow->addWidget(MshBtn);
    toRow->addWidget(OnlyNoNaradnCB);
    toRow->addStretch(1);
    grid->addLayout(toRow, 1, 3, 1, 4);

    RestLabel1 = new QLabel(QStringLiteral("Подразделения: "), header);
    RestLabel1->setObjectName(QStringLiteral("RestLabel1"));
    RestValue1 = new QLabel(header);
    RestValue1->setObjectName(QStringLiteral("RestValue1"));
    RestLabel2 = new QLabel(header);
    RestLabel2->setObjectName(QStringLiteral("RestLabel2"));
    RestValue2 = new QLabel(header);
    RestValue2->setObjectName(QStringLiteral("RestValue2"));
    for (QLabel *label : {RestValue1, RestValue2})
        label->setStyleSheet(QStringLiteral("font-weight: bold"));
    // One column for both captions: the figures stand aligned to the wider.
    grid->addWidget(RestLabel1, 2, 0, 1, 3, Qt::AlignRight);
    grid->addWidget(RestValue1, 2, 3);
    grid->addWidget(RestLabel2, 3, 0, 1, 3, Qt::AlignRight);
    grid->addWidget(RestValue2, 3, 3);
    // The last column takes the spare width, so the boxes spanning columns 3 to 6 grow and the
    // captions on the left keep their size.
    grid->setColumnStretch(6, 1);

    ModePanel = new QWidget(this);
    ModePanel->setObjectName(QStringLiteral("ModePanel"));
    ModePanel->setToolTip(QStringLiteral("Режим и цены"));
    auto *modeLayout = new QHBoxLayout(ModePanel);
    modeLayout->setContentsMargins(4, 0, 4, 0);
    ModeRG = new controls::TobRadioGroup(ModePanel);
    ModeRG->setObjectName(QStringLiteral("ModeRG"));
    ModeRG->setTitle(QStringLiteral("Режим"));
    QStringList modes;
    // Filled from the mode table in its order, so the index of a radio button is the mode number
    // and needs no translation.
    for (int i = 0; i < kStoreCardModeCount; ++i)
        modes << QString::fromUtf8(StoreCardModeAt(i).radioItem);
    ModeRG->SetItems(modes);
    ModeRG->SetColumns(2);
    PriceTypeRG = new controls::TobRadioGroup(ModePanel);
    PriceTypeRG->setObjectName(QStringLiteral("PriceTypeRG"));
    PriceTypeRG->setTitle(QStringLiteral("Цены"));
    PriceTypeRG->SetItems({QStringLiteral("Учетная"), QStringLiteral("С документа"), QStringLiteral("Входная")});
    // Two columns of tight rows: the switches stand as tall as the header's
    // own four rows, so the band above the list is no taller than these.
    for (controls::TobRadioGroup *group : {ModeRG, PriceTypeRG}) {
        group->layout()->setSpacing(0);
        group->layout()->setContentsMargins(6, 2, 6, 2);
    }
    modeLayout->addWidget(ModeRG);
    modeLayout->addWidget(PriceTypeRG, 0, Qt::AlignTop);

    // The header and the two switch groups side by side, so the rows keep
    // the height of the window.
    auto *central = new QWidget(this);
    auto *centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    top->addWidget(header, 1, Qt::AlignTop);
    top->addWidget(ModePanel);
    centralLayout->addLayout(top);
    // The list panel has to leave its old parent before setCentralWidget: QMainWindow deletes the
    // central widget it replaces, together with whatever is still inside it.
    PanelMain->setParent(central);
    centralLayout->addWidget(PanelMain, 1);
    setCentralWidget(central);

    // Each field named here also stands in kSelect, so a new column needs an entry in both. The
    // query fetches more than the grid shows: RowChoosable reads CDSIGNSTATE and CDSIGNDOCUM, and
    // StoreSelection reads PRICESCF and EXTENDED_ATTR.
    ListGr->SetColumns({
        internal::listColumn("DOCDATE", "Дата документа", 80),
        internal::listColumn("DOCNUMBER", "Номер документа", 90),
        internal::listColumn("DOCUMENT", "Документ", 130),
        internal::listColumn("CLIENT", "Пост/получ", 140),
        internal::listColumn("CLIENTSELF", "Склад", 110),
        internal::moneyColumn("PRICE", "Цена", 80),
        internal::listColumn("HOWMANYIN", "Приход", 70),
        internal::listColumn("HOWMANYOUT", "Расход", 70),
        internal::listColumn("MSH", "Ед. изм.", 55),
        internal::moneyColumn("SUMMA", "Сумма", 90),
        internal::listColumn("REST", "Остаток", 70),
        internal::listColumn("RESTOUT", "Тек. остаток", 80),
        internal::listColumn("RESERVED", "Резерв", 60),
        internal::listColumn("SIGNSTATE", "Состояние", 90),
        internal::listColumn("MANUFACTURER", "Производитель", 110),
        internal::moneyColumn("PRICERETAIL", "Цена реализации", 90),
        internal::moneyColumn("PRICEBOOK", "Цена уч", 80),
        internal::moneyColumn("SUMMABOOK", "Сумма уч", 90),
        internal::listColumn("GOODSIN", "Мат.отв.", 110),
        internal::listColumn("ADDPRM", "Параметр", 60),
        internal::listColumn("COMMENT", "Примечание", 150),
        internal::listColumn("ORDN", "Порядок", 50),
        internal::listColumn("CDMOVE", "Код дв.", 60, false),
        internal::listColumn("CDMOVEPARENT", "Код род.", 60, false),
        internal::listColumn("CDDOCUM", "Код документа", 70, false),
    });

    // Commands.
    const auto button = [this](const char *name, const char *hint, const char *glyph, bool toggles = false) {
        return makeSpeedButton(SpeedBtnPanel, QLatin1String(name), QString::fromUtf8(hint), QLatin1String(glyph),
                               toggles);
    };
    ViewSBtn = button("ViewSBtn", "Редактировать документ <F4>", "View");
    FirmSBtn = button("FirmSBtn", "Выбрать фирму (подразделение)", "FirmSelect");
    GroupSBtn = button("GroupSBtn", "Выбрать группу подразделений", "FirmSelectAll");
    // A toggling button: its pressed state is the value ChainSBtnClick reads.
    ChainSBtn = button("ChainSBtn", "по цепочке", "Forw", true);
    internal::putButtonsFirst(*this, {ViewSBtn, FirmSBtn, GroupSBtn, ChainSBtn});
    SelectSBtn->setToolTip(QStringLiteral("Выбрать документ"));

    const auto item = [this](const char *name, const char *caption, const QKeySequence &key = {}) {
        return internal::menuItem(this, name, caption, key);
    };
    ViewMI = item("ViewMI", "&Просмотр...", QKeySequence(Qt::Key_F4));
    SelectMI->setText(QStringLiteral("&Выбрать"));
    FirmMI = item("FirmMI", "Выбрать &фирму (подразделение)...");
    GroupMI = item("GroupMI", "Выбрать группу подразделений");
    ChainMI = item("ChainMI", "по цепочке");
    ChainMI->setCheckable(true);
    MainMI->insertAction(SelectMI, ViewMI);
    MainMI->insertAction(Delim1, FirmMI);
    MainMI->insertAction(Delim1, GroupMI);
    MainMI->insertAction(Delim1, ChainMI);
    ParamsMI->setTitle(QStringLiteral("П&араметры"));
    FilterMI->setText(QStringLiteral("Задать &условия отбора..."));
    ModeMIGroup = new QActionGroup(this);
    ModeMIGroup->setExclusive(true);
    // The mode items go in before what was the first entry of the menu. Inserting each one before
    // the same action keeps them in the order 0 to 7; in an empty menu the action is null and Qt
    // appends instead.
    QAction *firstFilter = ParamsMI->actions().value(0);
    for (int i = 0; i < kStoreCardModeCount; ++i) {
        QAction *mode = item(qPrintable(QStringLiteral("ModeMI%1").arg(i)), StoreCardModeAt(i).menuItem);
        mode->setCheckable(true);
        // The exclusive group unchecks the previous mode by itself when SetState checks another.
        ModeMIGroup->addAction(mode);
        ParamsMI->insertAction(firstFilter, mode);
        ModeMI << mode;
        // triggered comes from the user's choice and not from setChecked, so SetState can check
        // the item without calling itself again.
        connect(mode, &QAction::triggered, this, [this, i] { ui::guarded([&] { SetState(i); }, this); });
    }
    ParamsMI->insertSeparator(firstFilter);
    PrintListMI->setText(QStringLiteral("Список"));

    // "Панели": the tool panels shown or hidden, kept per user.
    SpeedBtnPanel->setToolTip(QStringLiteral("Кнопки"));
    PanelsMI = new QMenu(QStringLiteral("Панели"), this);
    PanelsMI->setObjectName(QStringLiteral("PanelsMI"));
    // With no help menu the null action makes Qt append the menu at the end of the bar.
    menuBar()->insertMenu(HelpMainMI ? HelpMainMI->menuAction() : nullptr, PanelsMI);
    // Must come after the header and the mode panel are built, since ToolPanels leaves out a panel
    // it does not find. The tags follow its order: 1 for the buttons, 2 for the header, 3 for the
    // modes. They are set before BuildPanelsMenu is called.
    const QList<QWidget *> panels = ToolPanels();
    for (int i = 0; i < panels.size(); ++i)
        panels[i]->setProperty(views::kPanelTagProperty, i + 1);
    views::BuildPanelsMenu(this, menuBar(), true, nullptr);

    using internal::onCommand;
    onCommand(this, ViewSBtn, ViewMI, &TStoreCardMForm::ViewMIClick);
    onCommand(this, FirmSBtn, FirmMI, &TStoreCardMForm::FirmSBtnClick);
    onCommand(this, GroupSBtn, GroupMI, &TStoreCardMForm::GroupSBtnClick);
    // The menu item is not wired here, because the handler reads the button: the item first has to
    // copy its own check into it, as the connection below does.
    onCommand(this, ChainSBtn, nullptr, &TStoreCardMForm::ChainSBtnClick);
    connect(ChainMI, &QAction::triggered, this, [this] {
        ui::guarded(
            [this] {
                ChainSBtn->setChecked(ChainMI->isChecked());
                ChainSBtnClick();
            },
            this);
    });
    onCommand(this, MshBtn, nullptr, &TStoreCardMForm::MshBtnClick);
    // Wraps a handler so that an error thrown in it, such as the bad date from Reopen, is dealt
    // with by ui::guarded and does not escape into Qt's event loop.
    const auto guardedCall = [this](void (TStoreCardMForm::*handler)()) {
        return [this, handler] { ui::guarded([&] { (this->*handler)(); }, this); };
    };
    ModeRG->OnClick = guardedCall(&TStoreCardMForm::ModeRGClick);
    PriceTypeRG->OnClick = guardedCall(&TStoreCardMForm::PriceTypeRGClick);
    // clicked is not emitted by setChecked, so Init can set both check boxes without starting a
    // query.
    connect(AllPeriodCB, &QCheckBox::clicked, this, guardedCall(&TStoreCardMForm::AllPeriodCBClick));
    connect(OnlyNoNaradnCB, &QCheckBox::clicked, this, guardedCall(&TStoreCardMForm::OnlyNoNaradnCBClick));
    FromDateE->OnChange = guardedCall(&TStoreCardMForm::FromDateChange);
    ToDateE->OnChange = guardedCall(&TStoreCardMForm::ToDateChange);
}

// The child controls are destroyed later, by the base classes, when this class's part is already
// gone. Their callbacks are therefore cut here, and m_going makes a late Reopen return at once.
TStoreCardMForm::~TStoreCardMForm()
{
    m_going = true;
    FromDateE->OnChange = nullptr;
    ToDateE->OnChange = nullptr;
    ModeRG->OnClick = nullptr;
    PriceTypeRG->OnClick = nullptr;
    report::WindowDataSets &sets = report::WindowDataSets::instance();
    // All cards publish under one name, so the entry may by now belong to a card opened later;
    // only the form's own list is withdrawn.
    if (sets.find(kRowsName) == ListQ)
        sets.withdraw(kRowsName);
}

// The order decides the panel tags given in the constructor. The header has no member of its own
// and is found by its object name, so that name must stay the same in both places.
QList<QWidget *> TStoreCardMForm::ToolPanels() const
{
    QList<QWidget *> panels;
    for (QWidget *panel : {SpeedBtnPanel, findChild<QWidget *>(QStringLiteral("HeaderP")), ModePanel})
        if (panel)
            panels << panel;
    return panels;
}

void TStoreCardMForm::LoadSettings(const controls::XmlNode &Node)
{
    TViewListForm::LoadSettings(Node);
    views::LoadPanelsState(this, Node);
}

void TStoreCardMForm::SaveSettings(controls::XmlNode &Node)
{
    TViewListForm::SaveSettings(Node);
    views::SavePanelsState(this, Node);
}

TStoreCardM *TStoreCardMForm::CardView() const
{
    // Null when the form has no view or one of another class, which is why the methods below check
    // it before use.
    return dynamic_cast<TStoreCardM *>(View());
}

// The card was called for a line of an outgoing document in state 171. Both keys must match; then
// Init locks the mode panel and Reopen puts its own filter in place of the mode's.
bool TStoreCardMForm::FromOutgoing171() const
{
    const TStoreCardM *view = CardView();
    return view && view->CardParams().cdSignDocum == 2 && view->CardParams().cdSignState == 171;
}

// Reads a setting of the card's firm as valid on the context's stop date. Without the settings
// store, without a view or without an entry the answer is 0, so each option asked for here is off
// by default.
static int settingFlag(const TStoreCardM *view, const QString &section, const QString &key)
{
    if (!shell::DBIni || !view)
        return 0;
    return shell::DBIni->GetOptInteger(view->CardParams().cdClientSelf, 0, view->Context().StopDate(), section, key, 0);
}

// Copies the view's state into the controls, prepares the reports' record and opens the list for
// the first time. The base class goes first and may cancel, in which case nothing here is touched.
void TStoreCardMForm::Init(bool SelectMode, bool &Cancel)
{
    TViewListForm::Init(SelectMode, Cancel);
    if (Cancel)
        return;
    TStoreCardM *view = CardView();
    if (!view)
        return;
    views::TStoreCardParams &params = view->CardParams();
    params.SelectMode = SelectMode;
    // Kept for firmCommandEnabled, which is asked on each UpdateActions, so that the setting is
    // read once per window.
    m_alwaysChangeFirm = settingFlag(view, QStringLiteral("GENERAL"), QStringLiteral("AlwaysChangeFirm")) != 0;
    // Raised while the radio groups are set: their handlers would otherwise take the initial
    // values for clicks and open the list before the report record is ready.
    m_settingControls = true;
    ChainSBtn->setChecked(params.UseChain);
    ChainMI->setChecked(params.UseChain);
    OnlyNoNaradnCB->setVisible(settingFlag(view, QStringLiteral("general"), QStringLiteral("OnlyNoNaradn_VIS")) != 0);
    OnlyNoNaradnCB->setChecked(settingFlag(view, QStringLiteral("general"), QStringLiteral("OnlyNoNaradn_Check")) != 0);
    PriceTypeRG->SetItemIndex(view->PriceType);
    AllPeriodCB->setChecked(view->AllPeriod);
    ModeRG->SetItemIndex(view->State);
    ModeMI.value(view->State)->setChecked(true);
    m_settingControls = false;

    const views::TEntryPoints &entries = views::TEntryPoints::instance();
    // The report menu is optional: when nobody has registered the builder, the print menu keeps
    // its plain list item.
    if (entries.HasCall(QStringLiteral("TMenuGenerator.BuildReportMenu")))
        entries.Invoke(QStringLiteral("TMenuGenerator.BuildReportMenu"),
                       {QVariant::fromValue<QObject *>(PrintMI), QStringLiteral("MCardMain")});

    // The report context: the item is the goods key, the unit the movement
    // key (no report of the group reads that one yet).
    views::TGlbRec &glb = GlbRec();
    glb.cdMain = params.cdMain;
    glb.cdMove = params.cdMsh;
    glb.SQLListName = kRowsName;
    glb.Vars.SetValue(QStringLiteral("cdMain"), params.cdMain);
    glb.Vars.SetValue(QStringLiteral("cdClientSelf"), params.cdClientSelf);
    glb.Vars.SetValue(QStringLiteral("cdMsh"), params.cdMsh);
    glb.Vars.SetValue(QStringLiteral("cdManufacturer"), params.cdManufacturer);
    // Reopen ignores the mode's filter for such a line, so the switches would have no effect.
    ModePanel->setEnabled(!FromOutgoing171());
    publishRows();

    // A date that is no date is told, and the window opens with its list
    // closed.
    ui::guarded(
        [&] {
            // The column the user came from decides the mode: "HOWMANYPAY" gives mode 6, whose row
            // in the table asks for state 40. SetState then calls Reopen, as m_opened is still
            // false.
            SetState(StoreCardModeOf(params.FieldKind));
            if (!m_opened)
                Reopen();
        },
        this);
}

// The two callbacks let a report walk the rows with the bound controls switched off. They hold a
// pointer to this form, so the entry must not outlive it; the destructor sees to that.
void TStoreCardMForm::publishRows()
{
    // The last card the user worked in lends its rows to the reports.
    report::WindowDataSets::instance().publish(
        kRowsName, *ListQ, [this] { ListQ->DisableControls(); }, [this] { ListQ->EnableControls(); });
}

// The one place where the mode changes: it brings the menu and the radio group to the same number,
// stores it in the view and opens the list again. A number outside the table is ignored.
void TStoreCardMForm::SetState(int mode)
{
    TStoreCardM *view = CardView();
    if (!view || mode < 0 || mode >= kStoreCardModeCount)
        return;
    ModeMI.value(mode)->setChecked(true);
    // Choosing the current mode again costs no query. The first call has to pass even when the
    // mode equals the view's default 1, hence the check of m_opened.
    if (mode == view->State && m_opened)
        return;
    view->State = mode;
    m_settingControls = true;
    ModeRG->SetItemIndex(mode);
    m_settingControls = false;
    Reopen();
}

// Handles the user's click on a radio button; calls caused by SetItemIndex are stopped by the
// flag.
void TStoreCardMForm::ModeRGClick()
{
    if (m_settingControls)
        return;
    const int mode = ModeRG->ItemIndex();
    if (mode < 0) {
        // The reset button: the mode stays.
        m_settingControls = true;
        ModeRG->SetItemIndex(CardView() ? CardView()->State : 1);
        m_settingControls = false;
        return;
    }
    // The stock card keeps a fixed order, by document date and then ORDN, so sorting by a click on
    // a column title is turned off for mode 0 and allowed again for the others.
    ListGr->setDontClickSort(mode == 0);
    if (mode == 0) {
        controls::TKivOrderingList &ordering = ListQ->Ordering();
        // The bracket makes the clearing and the two additions count as one change of the order.
        ordering.BeginUpdate();
        ordering.Clear();
        ordering.Add(QStringLiteral("DOCDATE"));
        ordering.Add(QStringLiteral("ORDN"));
        ordering.EndUpdate();
    }
    TStoreCardM *view = CardView();
    // SetState would return at once for the current mode, and the order just restored would not
    // reach the rows.
    if (view && view->State == mode && mode == 0) {
        Reopen();
        return;
    }
    SetState(mode);
}

// A negative index means the group was reset: the view's type is put back, under the flag so that
// this does not count as a click. Only a real change of type costs a query.
void TStoreCardMForm::PriceTypeRGClick()
{
    TStoreCardM *view = CardView();
    if (m_settingControls || !view)
        return;
    const int type = PriceTypeRG->ItemIndex();
    if (type < 0) {
        m_settingControls = true;
        PriceTypeRG->SetItemIndex(view->PriceType);
        m_settingControls = false;
        return;
    }
    if (type == view->PriceType)
        return;
    view->PriceType = type;
    Reopen();
}

// The dates stay in the parameters and must still be readable with every date allowed, since
// Reopen checks them either way; only their boxes are locked.
void TStoreCardMForm::AllPeriodCBClick()
{
    if (TStoreCardM *view = CardView()) {
        view->AllPeriod = AllPeriodCB->isChecked();
        Reopen();
    }
}

void TStoreCardMForm::OnlyNoNaradnCBClick()
{
    if (isVisible())
        Reopen();
}

// Stores the date as dd.MM.yyyy text, a form StoreCardDate reads back. The flag matters here:
// Reopen ends in putDates, which sets this very box, and without the check the two would call each
// other again.
void TStoreCardMForm::FromDateChange()
{
    TStoreCardM *view = CardView();
    if (m_settingControls || !view)
        return;
    view->CardParams().FromDate = rtl::dateOf(FromDateE->GetDate()).toString(QStringLiteral("dd.MM.yyyy"));
    Reopen();
}

void TStoreCardMForm::ToDateChange()
{
    TStoreCardM *view = CardView();
    if (m_settingControls || !view)
        return;
    view->CardParams().ToDate = rtl::dateOf(ToDateE->GetDate()).toString(QStringLiteral("dd.MM.yyyy"));
    Reopen();
}

void TStoreCardMForm::MshBtnClick()
{
    TStoreCardM *view = CardView();
    if (!view)
        return;
    views::TStoreCardParams &params = view->CardParams();
    const views::TEntryPoints &entries = views::TEntryPoints::instance();
    // The unit list is reached by name, so the user is told when it has not been registered.
    if (!entries.HasView(QStringLiteral("TMshNew"))) {
        ui::DialogService::instance().InfoBox(views::notAvailableText());
        return;
    }
    views::ViewPtr<views::TView> units = entries.MakeView(QStringLiteral("TMshNew"), {params.cdMain, params.cdMsh});
    if (!units || !units->Execute())
        return;
    // Key and name are replaced together, or the header would show one unit and the query use
    // another. Cancelling the list leaves both as they were.
    params.cdMsh = units->Values().GetValue(QStringLiteral("cdMsh")).toInt();
    params.Msh = units->Values().GetValue(QStringLiteral("Msh")).toString();
    // Reopen refreshes cdMshStore but not this name, so it is kept in step here. FirmSBtnClick
    // does the same for cdClientSelf.
    GlbRec().Vars.SetValue(QStringLiteral("cdMsh"), params.cdMsh);
    Reopen();
}

// While a batch is being chosen the firm is the caller's, and changing it needs the
// AlwaysChangeFirm setting; a card opened just to look at is free to change it.
bool TStoreCardMForm::firmCommandEnabled() const
{
    return !SelectMode() || m_alwaysChangeFirm;
}

void TStoreCardMForm::FirmSBtnClick()
{
    TStoreCardM *view = CardView();
    // Checked again here, so the command holds to the rule even if the buttons have not been
    // updated since.
    if (!view || !firmCommandEnabled())
        return;
    auto firms = views::TView::make<TClientList>(QStringLiteral("ID=0"), 3, 1);
    firms->SetFirmToLocate(view->CardParams().cdClientSelf);
    if (!firms->Execute())
        return;
    view->CardParams().cdClientSelf = firms->Values().GetValue(QStringLiteral("cdClient")).toInt();
    // A group left in place would still go to the procedure, and the caption would name the group
    // instead of the firm just chosen.
    view->CardParams().cdStoreGroup = 0;
    GlbRec().Vars.SetValue(QStringLiteral("cdClientSelf"), view->CardParams().cdClientSelf);
    Reopen();
}

void TStoreCardMForm::GroupSBtnClick()
{
    TStoreCardM *view = CardView();
    // The button's state already carries the whole rule from UpdateActions, firm may be changed
    // and mode is 1, and the menu item comes through here as well.
    if (!view || !GroupSBtn->isEnabled())
        return;
    int key = view->CardParams().cdStoreGroup;
    QString name;
    bool accept = false;
    views::ReferenceCollector().InputValue(QStringLiteral("ClientGroupRef"), QString(), key, name, accept, nullptr);
    if (!accept)
        return;
    // The firm's key stays beside the group's and both go to the procedure. Key 0 means no group,
    // and the caption then names the firm again.
    view->CardParams().cdStoreGroup = key;
    Reopen();
}

// The button holds the value; the menu item is brought in line with it, whichever of the two was
// used.
void TStoreCardMForm::ChainSBtnClick()
{
    if (TStoreCardM *view = CardView()) {
        view->CardParams().UseChain = ChainSBtn->isChecked();
        ChainMI->setChecked(view->CardParams().UseChain);
        Reopen();
    }
}

void TStoreCardMForm::ViewMIClick()
{
    const int docum = fieldInt(*ListQ, "CDDOCUM");
    if (!ListQ->Active() || ListQ->IsEmpty() || docum == 0) {
        ui::DialogService::instance().InfoBox(QStringLiteral("Нет данных для показа!!!"));
        return;
    }
    // Taken before the document opens, so the notice to the other windows carries the movement
    // that was current at the click.
    const int move = fieldInt(*ListQ, "CDMOVE");
    views::OpenDocument(docum, 0, 0, false);
    shell::NotifyViewForms(docum, move);
}

// A batch can be chosen when it is an incoming line with a rest, in state 60 or 171, of a document
// with sign 1. An incoming of 10 with a rest of 4 in state 60 passes; the same line with rest 0
// does not.
bool TStoreCardMForm::RowChoosable() const
{
    if (!ListQ->Active() || ListQ->IsEmpty())
        return false;
    const int state = fieldInt(*ListQ, "CDSIGNSTATE");
    return fieldFloat(*ListQ, "HOWMANYIN") > 0 && fieldFloat(*ListQ, "REST") != 0 && (state == 60 || state == 171)
           && fieldInt(*ListQ, "CDSIGNDOCUM") == 1;
}

void TStoreCardMForm::UpdateActions()
{
    TViewListForm::UpdateActions();
    // Covers a call that comes before the constructor has made the buttons.
    if (!ViewSBtn)
        return;
    const TStoreCardM *view = CardView();
    const bool rows = HasData();
    ViewSBtn->setEnabled(rows);
    ViewMI->setEnabled(rows);
    PrintSBtn->setEnabled(rows);
    PrintListMI->setEnabled(rows);
    SelectSBtn->setEnabled(SelectMode() && RowChoosable());
    SelectMI->setEnabled(SelectSBtn->isEnabled());
    const bool firm = firmCommandEnabled();
    FirmSBtn->setEnabled(firm);
    FirmMI->setEnabled(firm);
    // The chain belongs to the incoming lines, mode 1; in other modes the button is locked but
    // UseChain keeps its value for the return.
    const bool chain = view && view->State == 1;
    ChainSBtn->setEnabled(chain);
    ChainMI->setEnabled(chain);
    // Choosing a group changes whose stock is shown, so it needs the right to change the firm as
    // well as mode 1.
    GroupSBtn->setEnabled(firm && chain);
    GroupMI->setEnabled(GroupSBtn->isEnabled());
    MshBtn->setEnabled(!view || view->PriceType != 1);
}

void TStoreCardMForm::KeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    // Enter chooses only a batch that may be chosen.
    if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && Modal() && !RowChoosable()) {
        // Setting the key to 0 marks it as used, and the base class, which would take Enter as the
        // choice, is not called.
        Key = 0;
        return;
    }
    TViewListForm::KeyDown(Key, Shift);
}

void TStoreCardMForm::RefreshData()
{
    Reopen();
}

// Locks the period when every date is allowed, and the unit button for price type 1. For an
// outgoing line in state 171 it leaves these controls as they stand.
void TStoreCardMForm::applyModeControls()
{
    const TStoreCardM *view = CardView();
    if (!view)
        return;
    if (!FromOutgoing171()) {
        FromDateE->setEnabled(!view->AllPeriod);
        ToDateE->setEnabled(!view->AllPeriod);
        MshBtn->setEnabled(view->PriceType != 1);
    }
}

// Shows the parameters' dates in the boxes without setting off their handlers. A text that is no
// date leaves its box unchanged.
void TStoreCardMForm::putDates()
{
    const TStoreCardM *view = CardView();
    if (!view)
        return;
    m_settingControls = true;
    if (const std::optional<QDate> from = StoreCardDate(view->CardParams().FromDate))
        FromDateE->SetDate(rtl::toDate(*from));
    if (const std::optional<QDate> to = StoreCardDate(view->CardParams().ToDate))
        ToDateE->SetDate(rtl::toDate(*to));
    m_settingControls = false;
}

// Every change of the card ends here: the parameters are checked, the query is built and filled,
// its values are copied for the reports, and the list, header and commands are refreshed. It
// throws on an unreadable date, so callers run it under ui::guarded.
void TStoreCardMForm::Reopen()
{
    TStoreCardM *view = CardView();
    if (!view || m_going)
        return;
    views::TStoreCardParams &params = view->CardParams();
    // Set before the dates are checked, so a refused opening counts as opened too.
    m_opened = true;
    MshE->setText(params.Msh);
    applyModeControls();

    // Read once; the list stays closed on a text that is no date.
    const std::optional<QDate> from = StoreCardDate(params.FromDate);
    const std::optional<QDate> to = StoreCardDate(params.ToDate);
    if (!from || !to) {
        // The rows of the previous query would not match the parameters any more, so they are
        // closed and the commands greyed before the error is raised. When both dates are bad, the
        // message quotes the first.
        ListQ->Close();
        UpdateActions();
        throw rtl::Error(QStringLiteral("Неверная дата: %1").arg(!from ? params.FromDate : params.ToDate));
    }

    int showInOnly = StoreCardModeAt(view->State).ShowInOnly;
    int stateIn = StoreCardModeAt(view->State).cdSignStateIn;
    bool upToDate = params.UpToDate;
    if (FromOutgoing171()) {
        // The batch for an outgoing line: every incoming for cutting or
        // assembly, else the posted incomings that still have a rest.
        showInOnly = (params.DocOptions & 64) != 0 ? 1 : 0;
        stateIn = (params.DocOptions & 64) != 0 ? 0 : -2;
        // The cut at the end date is dropped for such a line, whatever the caller asked for.
        upToDate = false;
    }

    // Read before Close, which loses the current row, so the list can return to the same movement
    // afterwards.
    const int key = fieldInt(*ListQ, "CDMOVE");
    ListQ->Close();
    // kSelect ends in an open "Where", so some condition must follow: the date cut, or one that is
    // always true. The text has to be set before the parameters, and UpToDateEnd exists only with
    // the first variant.
    ListQ->setSQL(QLatin1String(kSelect)
                  + (upToDate ? QStringLiteral("(DocDate < :UpToDateEnd)") : QStringLiteral("(1 = 1)")));
    const auto integer = [this](const char *name, int value) {
        ListQ->ParamByName(QLatin1String(name)).setAsInteger(value);
    };
    integer("cdMain", params.cdMain);
    integer("cdMsh", params.cdMsh);
    ListQ->ParamByName(QStringLiteral("FromDate")).setAsDateTime(rtl::toDate(*from));
    ListQ->ParamByName(QStringLiteral("ToDate")).setAsDateTime(rtl::toDate(*to));
    integer("cdClientSelf", params.cdClientSelf);
    integer("cdStoreGroup", params.cdStoreGroup);
    integer("cdManufacturer", params.cdManufacturer);
    integer("flUseChain", params.UseChain ? 1 : 0);
    integer("ShowInOnly", showInOnly);
    integer("cdSignStateIn", stateIn);
    integer("flOnlyNoNaradn", OnlyNoNaradnCB->isVisible() && OnlyNoNaradnCB->isChecked() ? 1 : 0);
    integer("PriceType", view->PriceType);
    integer("AllPeriod", view->AllPeriod ? 1 : 0);
    if (upToDate)
        // The last day whole: whatever time its documents carry.
        ListQ->ParamByName(QStringLiteral("UpToDateEnd")).setAsDateTime(rtl::toDate(to->addDays(1)));

    // Reports can repeat the list from these names. The filter stored is the one in force, after
    // the change for an outgoing line, and not the mode's own.
    shell::TVariantMap &vars = GlbRec().Vars;
    vars.SetValue(QStringLiteral("cdMainStore"), params.cdMain);
    vars.SetValue(QStringLiteral("cdMshStore"), params.cdMsh);
    vars.SetValue(QStringLiteral("MshStore"), params.Msh);
    vars.SetValue(QStringLiteral("FromDateStore"), from->toString(QStringLiteral("dd.MM.yyyy")));
    vars.SetValue(QStringLiteral("ToDateStore"), to->toString(QStringLiteral("dd.MM.yyyy")));
    vars.SetValue(QStringLiteral("cdClientSelfStore"), params.cdClientSelf);
    vars.SetValue(QStringLiteral("cdStoreGroupStore"), params.cdStoreGroup);
    vars.SetValue(QStringLiteral("flUseChainStore"), params.UseChain ? 1 : 0);
    vars.SetValue(QStringLiteral("ShowInOnlyStore"), showInOnly);
    vars.SetValue(QStringLiteral("cdSignStateInStore"), stateIn);
    vars.SetValue(QStringLiteral("flOnlyNoNaradnStore"), OnlyNoNaradnCB->isChecked() ? 1 : 0);
    vars.SetValue(QStringLiteral("PriceTypeStore"), view->PriceType);
    vars.SetValue(QStringLiteral("AllPeriodStore"), view->AllPeriod ? 1 : 0);
    vars.SetValue(QStringLiteral("cdManufacturer"), params.cdManufacturer);
    GlbRec().ReportContext = views::TReportContext{from->toString(QStringLiteral("dd.MM.yyyy")),
                                                   to->toString(QStringLiteral("dd.MM.yyyy")), params.cdClientSelf};

    ListQ->Open();
    // Goes back to the row the user was on; 0 means there was none. If the movement is not in the
    // new rows, there is nothing to return to.
    if (key != 0)
        ListQ->Locate(QStringLiteral("CDMOVE"), key);
    UpdateHeader();
    UpdateActions();
}

// Fills the caption, the item's boxes, the period and the two rests from the parameters. It runs
// on each opening, since a change of firm, group or unit alters several of them at once.
void TStoreCardMForm::UpdateHeader()
{
    TStoreCardM *view = CardView();
    if (!view)
        return;
    views::TStoreCardParams &params = view->CardParams();
    QString caption = (params.DocOptions & 64) != 0 ? QStringLiteral("Выберите партию для рубки/набора (")
                                                    : QStringLiteral("Карточка материала (");
    QString owner;
    // A group takes the firm's place in the caption. For a firm the long name is preferred and the
    // short one used where the long is null.
    if (params.cdStoreGroup != 0) {
        QVariant group;
        shell::SelectValue(QStringLiteral("select ClientGroup from ClientGroupRef where cdClientGroup = :G"), group,
                           {{QStringLiteral("G"), params.cdStoreGroup}});
        owner = group.toString();
    } else {
        QVariant full;
        shell::SelectValue(QStringLiteral("select coalesce(ClientLong, Client) from ClientRef where cdClient = :C"),
                           full, {{QStringLiteral("C"), params.cdClientSelf}});
        owner = full.toString();
    }
    caption += owner + QLatin1Char(')');
    // Named only in mode 1, where the chain can be switched: the caption then ends in "), по
    // цепочке".
    if (view->State == 1 && params.UseChain)
        caption += QStringLiteral(", по цепочке");
    setWindowTitle(caption);
    CodeE->setText(QString::number(params.cdMain));
    OboznE->setText(params.Obozn);
    putDates();
    int parent = 0;
    QString parentName;
    shell::GetParentClient(params.cdClientSelf, parent, parentName);
    // Stored before the rests are read, because the first of them is asked for the parent client.
    params.cdClientParent = parent;
    GlbRec().Vars.SetValue(QStringLiteral("OboznStore"), params.Obozn);
    GlbRec().Vars.SetValue(QStringLiteral("cdManufacturer"), params.cdManufacturer);
    GlbRec().Vars.SetValue(QStringLiteral("ClientSelfStore"), owner);

    RestLabel1->setText(QStringLiteral("Подразделения: "));
    RestLabel2->setText(clientName(params.cdClientSelf) + QStringLiteral(": "));
    // The rest as it stands now: the card's period is not passed, so changing the dates does not
    // alter it. A null result counts as 0.
    const auto rest = [&params](int client, int sub) {
        QVariant value;
        shell::SelectValue(QStringLiteral("select HowManyRest from Get_Current_Rest(:M, :U, :C, :S, :F)"), value,
                           {{QStringLiteral("M"), params.cdMain},
                            {QStringLiteral("U"), params.cdMsh},
                            {QStringLiteral("C"), client},
                            {QStringLiteral("S"), sub},
                            {QStringLiteral("F"), params.cdManufacturer}});
        return value.toDouble();
    };
    // The first figure is for the parent client with :S set to 1, the second for the card's own
    // client with 0; the captions above follow the same order.
    RestValue1->setText(restText(rest(params.cdClientParent, 1), params.Msh));
    RestValue2->setText(restText(rest(params.cdClientSelf, 0), params.Msh));
}

} // namespace masterdata
