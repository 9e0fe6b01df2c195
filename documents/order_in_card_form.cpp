/*
 * Sets up the supply order card on top of the shared trade card: the constructor gives the queries
 * their SQL and shapes grid and menus, Init settles what is still open when the document appears,
 * and the query hooks fill new headers and lines. Two flag fields run through it: ORDEROPTIONS
 * holds the order's own switches, OPTIONS the price calculation flags that lines take from the
 * header. ShowOptions displays the switches and ToggleOrderOption changes them, with
 * OptionsDisplayBusy keeping the first from setting off the second. RefreshStateMenus passes
 * m_calcVisible to the line calculator, which is created when the lines are first opened.
 */
#include "documents/order_in_card_form.h"

#include "controls/db_edit.h"
#include "controls/kiv_db_date_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/ob_context.h"
#include "documents/issue_documents.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/variant.h"
#include "platform/ui/guarded.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/document.h"
#include "views/entry_points.h"
#include "views/glb_rec.h"
#include "views/kiv_sql_list.h"
#include "views/reference_collector.h"
#include "views/visible_calculator.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QMenu>
#include <QScopedValueRollback>

namespace documents {

namespace {

constexpr int kSupplyOrderType = 119;

// One list feeds both the update and the insert statement, so a field added here is written by
// both. OrderOptions stays out of it and is handed over as a separate argument.
const QStringList kOrderInHeaderColumns{
    "DocNumber",  "DocDate",  "cdSignState", "Comment", "cdClient",        "cdClientSelf",       "cdSignDocum",
    "cdDocumDog", "Document", "cdGoodsIn",   "Options", "cdAccountClient", "cdAccountClientSelf"};
// Shared by the line update and the line insert. The spelling of "LinePos" matters: the
// constructor looks it up case-sensitively to place one more insert column before it.
const QStringList kOrderInLineColumns{"CDMOVE",
                                      "CDDOCUM",
                                      "CDMAIN",
                                      "CDMSH",
                                      "CDPROD",
                                      "DISCOUNT",
                                      "HOWMANYVISIBLE",
                                      "PRICEVISIBLE",
                                      "PRICEBASEVISIBLE",
                                      "PRICESCFVISIBLE",
                                      "NDSVISIBLE",
                                      "NDS_P",
                                      "SUMMNDSVISIBLE",
                                      "SUMMASCFVISIBLE",
                                      "PRODVISIBLE",
                                      "PROD_P",
                                      "SUMMPRODVISIBLE",
                                      "SUMMAVISIBLE",
                                      "PRICERETAILVISIBLE",
                                      "AKCVISIBLE",
                                      "SUMMAAKCVISIBLE",
                                      "CDCREATEVERSION",
                                      "LinePos",
                                      "Options"};

struct OrderColumn
{
    const char *field;
    const char *caption;
    const char *format;
    bool readOnly;
};

// The constructor pushes these rows in sequence, so their order here is the order of the columns
// in the grid. Code, designation and unit are read-only because they belong to the chosen item,
// not to the line.
const OrderColumn kOrderInColumns[] = {
    {"LINEPOS", "№ п/п", "", false},
    {"CDMAIN", "Код ном", "", true},
    {"VERSIONNAME", "Версия", "", false},
    {"OBOZN", "Обозначение", "", true},
    {"MANUFACTURER", "Изготовитель", "", false},
    {"ADDPRM", "Параметр", "", false},
    {"MSH", "Ед. изм.", "", true},
    {"HOWMANYVISIBLE", "Кол-во", "#0.####", false},
    {"PRICESCFVISIBLE", "Цена без НДС", "#0.00", false},
    {"NDS_P", "НДС %", "", false},
    {"NDSVISIBLE", "НДС", "#0.00", false},
    {"PRICEVISIBLE", "Цена", "#0.00", false},
    {"SUMMNDSVISIBLE", "Сумма НДС", "#0.00", false},
    {"SUMMASCFVISIBLE", "Сумма без НДС", "#0.00", false},
    {"SUMMAVISIBLE", "Сумма", "#0.00", false},
};

// The result of FieldByName is dereferenced at once, so the name must be a field of that query.
data::Field &F(const controls::TKivQuery *q, const char *name)
{
    return *q->FieldByName(QLatin1String(name));
}

} // namespace

TOrderInCardForm::TOrderInCardForm(QWidget *parent)
    : TTradeCardForm(parent)
{
    setObjectName(QStringLiteral("OrderInCardForm"));
    setWindowTitle(KindCaption());
    resize(980, 640);
    CardQ->setSQL(QStringLiteral("select G.* from Get_Docum (:cdDocum, '') G"));
    // A statement that changes no row is no error here: the delivery row is
    // written whether or not it was there.
    CardUpd->setModifySQL(HeaderModifySql(kOrderInHeaderColumns, {QStringLiteral("OrderOptions")}));
    CardUpd->setInsertSQL(HeaderInsertSql(kOrderInHeaderColumns, {QStringLiteral("OrderOptions")}));
    ListQ->setSQL(QStringLiteral("select * from Get_Movelist (:cdDocum, '')"));
    ListUpd->setDeleteSQL(QStringLiteral("delete from MoveList where CDMOVE = :OLD_CDMOVE"));
    ListUpd->setModifySQL(LineUpdateSql(kOrderInLineColumns));
    QStringList insert = kOrderInLineColumns;
    // cdMshMain is written when a line is inserted and left alone by updates. Were "LinePos"
    // missing from the list, indexOf would give -1, which is no valid place to insert at.
    insert.insert(insert.indexOf(QStringLiteral("LinePos")), QStringLiteral("cdMshMain"));
    ListUpd->setInsertSQL(LineInsertSql(insert));
    ListQ->Aggregates().Add(QStringLiteral("SUMMAVISIBLE"));
    ListQ->Aggregates().Add(QStringLiteral("HOWMANYVISIBLE"));

    // The goods list behind F3 is the way to add lines here. The trade card's other buttons are
    // hidden rather than deleted, so inherited code can go on using their pointers.
    NewBtn->setText(QStringLiteral("Новый <F3>"));
    NewMainBtn->setVisible(false);
    EditBtn->setVisible(false);
    AddLineNavigator();
    RebuildLinePosBtn->setVisible(false);
    RecalcPricesBtn->setVisible(false);
    TypePriceDBList->setVisible(false);
    std::vector<controls::TKivColumnDesc> columns;
    for (const OrderColumn &c : kOrderInColumns) {
        controls::TKivColumnDesc d;
        d.FieldName = QLatin1String(c.field);
        d.TitleCaption = QString::fromUtf8(c.caption);
        d.DisplayFormat = QLatin1String(c.format);
        d.ReadOnly = c.readOnly;
        columns.push_back(d);
    }
    ListKivGrid->SetColumns(columns);

    const auto item = [this](QMenu *menu, const char *name, const QString &caption, std::function<void()> click) {
        return AddMenuItem(menu, name, caption, std::move(click));
    };
    MainMI->addSeparator();
    CreateInMI = item(MainMI, "CreateInMI", QStringLiteral("Создать приход"), [this] { CreateInMIClick(); });
    CreateActMI = item(MainMI, "CreateActMI", QStringLiteral("Создать акт услуг"), [this] { CreateActMIClick(); });
    // Removing and adding the same action moves Save to the end of the menu, below the create
    // commands just added.
    MainMI->removeAction(SaveMI);
    MainMI->addAction(SaveMI);
    UpdateAbleMI->setVisible(false);
    AllowMoneyOutMI = new QAction(QStringLiteral("Разрешить расход денег"), StateMI);
    AllowMoneyOutMI->setObjectName(QStringLiteral("AllowMoneyOutMI"));
    AllowMoneyOutMI->setCheckable(true);
    StateMI->insertAction(CalcVisibleMnu, AllowMoneyOutMI);
    // Qt has already flipped the check mark when triggered arrives. ShowOptions therefore sets it
    // again from the stored bit, which also puts it right if the toggle did not go through.
    connect(AllowMoneyOutMI, &QAction::triggered, this, [this] {
        ui::guarded([this] { ToggleOrderOption(kOptMoneyOut); }, this);
        ShowOptions();
    });
    // "Пересчет полей" switches the line calculator only.
    disconnect(CalcVisibleMnu, &QAction::triggered, this, nullptr);
    // The trade card's own handler was disconnected first; with both connected, one click would
    // run two handlers.
    connect(CalcVisibleMnu, &QAction::triggered, this, [this] {
        m_calcVisible = !m_calcVisible;
        ui::guarded([this] { RefreshStateMenus(); }, this);
    });
    if (HelpMI)
        HelpMI->setText(KindCaption());
    BuildHeader();
}

TOrderInCardForm::~TOrderInCardForm()
{
    // The calculator was built on a reference to ListQ, so it has to go while the query still
    // exists, before the base class and the child objects are destroyed.
    LineCalculator.reset();
}

// The constructor calls this too, and there a virtual call stops at this class: a subclass's
// caption would not reach the window title set at that point.
QString TOrderInCardForm::KindCaption() const
{
    return QStringLiteral("Заказ на поставку");
}

// The editors are tied to header fields by name through CardDS. The code box and the two check
// boxes are not: DSDataChange fills the first and ShowOptions the others.
void TOrderInCardForm::BuildHeader()
{
    const auto context = [this](const char *name, const QString &fields) { return MakeContext(name, fields); };
    auto *cardCtx = MakeContext("CardCtx");
    PanelGrid main(HeaderPanel);
    CodeE = new QLineEdit(HeaderPanel);
    CodeE->setObjectName(QStringLiteral("CodeE"));
    CodeE->setReadOnly(true);
    // Tab passes over the code, yet a click still gets into it to select and copy the number.
    CodeE->setFocusPolicy(Qt::ClickFocus);
    main.add(QStringLiteral("Код"), CodeE);
    main.add(QStringLiteral("Номер"), MakeEdit(HeaderPanel, CardDS, "DocNumberE", "DOCNUMBER"));
    main.add(QStringLiteral("Дата"), MakeDateEdit(HeaderPanel, CardDS, "DocDateDBE", "DOCDATE", false));
    main.add(QStringLiteral("Состояние"), MakeSignStateLookup(HeaderPanel));
    main.add(QStringLiteral("Комментарий"), MakeEdit(HeaderPanel, CardDS, "CommentE", "COMMENT"), true);
    main.add(QStringLiteral("№ Счета"), MakeEdit(HeaderPanel, CardDS, "DocumentE", "DOCUMENT"));
    main.addWide(MakeReference(HeaderPanel, "ClientRE", QStringLiteral("Поставщик "), "ClientRef", "Common", "CDCLIENT",
                               "CLIENT", context("ClientContext", QStringLiteral("cdAccountClient=cdAccount"))));
    main.addWide(MakeReference(HeaderPanel, "ClientSelfRE", QStringLiteral("Фирма "), "FirmRef", "Frim", "CDCLIENTSELF",
                               "CLIENTSELF",
                               context("ClientSelfContext", QStringLiteral("cdAccountClientSelf=cdAccount"))));
    main.addWide(MakeReference(HeaderPanel, "DogovorE", QStringLiteral("Договор "), "DogovorRef", "", "CDDOCUMDOG",
                               "DOGOVNAMED", cardCtx));
    GoodsInRE = MakeReference(HeaderPanel, "GoodsInRE", QStringLiteral("Склад - получатель "), "FirmRef", "Frim",
                              "CDGOODSIN", "GOODSIN", nullptr);
    main.addWide(GoodsInRE);
    DeliverCB = new QCheckBox(QStringLiteral("с доставкой"), HeaderPanel);
    DeliverCB->setObjectName(QStringLiteral("DeliverCB"));
    PackageCB = new QCheckBox(QStringLiteral("с тарой"), HeaderPanel);
    PackageCB->setObjectName(QStringLiteral("PackageCB"));
    main.add(QString(), DeliverCB);
    main.add(QString(), PackageCB);
    // toggled fires for setChecked as well as for the mouse, hence the busy test in the handler.
    // The init-capture makes a plain copy of the bit, as a structured binding could not be
    // captured directly before C++20.
    for (const auto &[box, bit] : {std::pair{DeliverCB, kOptDelivery}, std::pair{PackageCB, kOptPackage}})
        connect(box, &QCheckBox::toggled, this, [this, bit = bit] {
            // The card showing the options is no user's click.
            if (OptionsDisplayBusy)
                return;
            ui::guarded([&] { ToggleOrderOption(bit); }, this);
            ShowOptions();
        });
}

// The base class opens the card first; the steps after it read and change the loaded header. The
// recipient question comes before the AllowSetOutCommand lookup, because the answer can replace
// the firm that the lookup uses.
void TOrderInCardForm::Init(bool SelectMode, bool &Cancel)
{
    TTradeCardForm::Init(SelectMode, Cancel);
    if (!CardQ->IsEmpty() && (F(CardQ, "ORDEROPTIONS").AsInteger() & kOptChooseRecipient)) {
        // Whoever made the order left the recipient warehouse to choose here.
        int key = 0;
        QString name;
        bool accept = false;
        views::ReferenceCollector().InputValue(QStringLiteral("FirmRef"), QString(), key, name, accept, nullptr);
        if (!CardQ->isEditing())
            CardQ->Edit();
        // The warehouse is picked from the firms' reference, and the same key becomes both the
        // recipient warehouse and the order's own firm. The names are set beside the keys so that
        // the header shows them without being read again.
        if (accept) {
            F(CardQ, "CDGOODSIN").setAsInteger(key);
            F(CardQ, "GOODSIN").setAsString(name);
            F(CardQ, "CDCLIENTSELF").setAsInteger(key);
            F(CardQ, "CLIENTSELF").setAsString(name);
        }
        // The question is settled even when it was cancelled. With ORDEROPTIONS 5 (1 delivery, 4
        // choose), 5 & 4 is not zero, so the user is asked, and 5 & ~4 leaves 1. The edit is not
        // posted here.
        F(CardQ, "ORDEROPTIONS").setAsInteger(F(CardQ, "ORDEROPTIONS").AsInteger() & ~kOptChooseRecipient);
    }
    // Both the missing settings service and the missing option give 1, so the money command stays
    // enabled unless a setting for this firm and date says otherwise.
    const int allow =
        shell::DBIni ? shell::DBIni->GetOptInteger(F(CardQ, "CDCLIENTSELF").AsInteger(), 0, HeaderDateText(),
                                                   QStringLiteral("GENERAL"), QStringLiteral("AllowSetOutCommand"), 1)
                     : 1;
    AllowMoneyOutMI->setEnabled(allow == 1);
    m_calcVisible = true;
    RefreshSignStates();
    BuildPanelsMenu();
    // The report menu and panel come from entry points that may not be registered; without them
    // the card opens with no reports.
    views::TEntryPoints &entries = views::TEntryPoints::instance();
    if (entries.HasCall(QStringLiteral("TMenuGenerator.BuildReportMenu")))
        entries.Invoke(QStringLiteral("TMenuGenerator.BuildReportMenu"),
                       {QVariant::fromValue<QObject *>(MainMI), QStringLiteral("OrderInC")});
    if (entries.HasCall(QStringLiteral("TMenuGenerator.BuildReportPanel")))
        entries.Invoke(QStringLiteral("TMenuGenerator.BuildReportPanel"),
                       {QVariant::fromValue<QObject *>(SpeedBtnPanel), QStringLiteral("OrderInCard"),
                        QVariant::fromValue<QObject *>(MainMI)});
    ShowOptions();
    // Called by hand for both sources, so that buttons, code box and state display start from what
    // Init left behind.
    DSDataChange(CardDS);
    DSDataChange(ListDS);
}

// Gives a new header its defaults. The order counts: the firm and the date must be set before the
// price flags, which are worked out from both.
void TOrderInCardForm::CardQAfterInsert()
{
    F(CardQ, "CDSIGNDOCUM").setAsInteger(kSupplyOrderType);
    F(CardQ, "CDSIGNSTATE").setAsInteger(100);
    const int firm = shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0;
    F(CardQ, "CDCLIENTSELF").setAsInteger(firm);
    QString name;
    shell::GetClientName(firm, name);
    F(CardQ, "CLIENTSELF").setAsString(name);
    F(CardQ, "DOCDATE").setAsDateTime(rtl::toDate(QDate::currentDate()));
    // Keys and flags start at 0 rather than null. OPTIONS is among them and gets its real value
    // further down, so that assignment has to stay after this loop.
    for (const char *zero : {"CDCLIENT", "CDDOCUMDOG", "CDGOODSIN", "ORDEROPTIONS", "OPTIONS", "UPDATESTATE",
                             "CDACCOUNTCLIENT", "CDACCOUNTCLIENTSELF"})
        F(CardQ, zero).setAsInteger(0);
    // No contract yet: named as the reopened order names it.
    F(CardQ, "DOGOVNAMED").setAsString(QStringLiteral("Нет"));
    F(CardQ, "MONEYRATE").setAsFloat(1);
    F(CardQ, "OPTIONS").setAsInteger(shell::GetPriceCalcFlags(firm, F(CardQ, "DOCDATE").AsDateTime()));
    ShowOptions();
}

void TOrderInCardForm::CardQAfterOpen()
{
    TTradeCardForm::CardQAfterOpen();
    ShowOptions();
}

// Shows the bits of ORDEROPTIONS in the check boxes and the menu. The rollback object restores the
// busy flag on every way out, an exception included.
void TOrderInCardForm::ShowOptions()
{
    if (!CardQ->Active() || CardQ->IsEmpty())
        return;
    const QScopedValueRollback<bool> busy(OptionsDisplayBusy, true);
    // For ORDEROPTIONS 9, 9 & 1 ticks delivery, 9 & 2 is 0 and clears packaging, and 9 & 8 ticks
    // the money command.
    const int order = F(CardQ, "ORDEROPTIONS").AsInteger();
    DeliverCB->setChecked(order & kOptDelivery);
    PackageCB->setChecked(order & kOptPackage);
    // Needs no busy flag: setChecked on an action emits toggled, while the command listens to
    // triggered.
    AllowMoneyOutMI->setChecked(order & kOptMoneyOut);
    RefreshStateMenus();
}

// Can run before the lines were ever opened, when there is no calculator yet. ListQAfterOpen calls
// it again, so the switch reaches the calculator as soon as it is made.
void TOrderInCardForm::RefreshStateMenus()
{
    TTradeCardForm::RefreshStateMenus();
    CalcVisibleMnu->setChecked(m_calcVisible);
    if (LineCalculator)
        LineCalculator->setActive(m_calcVisible);
}

// The check boxes and the money command all change the order's switches through here. The header
// may already be in edit; posting it then also posts whatever else was typed there.
void TOrderInCardForm::ToggleOrderOption(int Bit)
{
    if (!CardQ->isEditing())
        CardQ->Edit();
    // Exclusive or flips the one bit and keeps the rest: 9 ^ 8 gives 1, and 1 ^ 8 gives 9 again.
    F(CardQ, "ORDEROPTIONS").setAsInteger(F(CardQ, "ORDEROPTIONS").AsInteger() ^ Bit);
    CardQ->Post();
    const int options = F(CardQ, "OPTIONS").AsInteger();
    ForEachLine([&] {
        ListQ->Edit();
        F(ListQ, "OPTIONS").setAsInteger(options);
        ListQ->Post();
    });
}

// A new line is bound to this order and starts with the header's calculation flags, so it is
// calculated like the lines around it.
void TOrderInCardForm::ListQAfterInsert()
{
    F(ListQ, "CDDOCUM").setAsInteger(DocumentKey());
    F(ListQ, "OPTIONS").setAsInteger(F(CardQ, "OPTIONS").AsInteger());
}

void TOrderInCardForm::ListQAfterOpen()
{
    // Made once and kept over later reopenings, since it refers to the same ListQ object each
    // time.
    if (!LineCalculator)
        LineCalculator = std::make_unique<views::TVisibleCalculator>(*ListQ);
    RefreshStateMenus();
}

void TOrderInCardForm::NewLine()
{
    // Tested before saving, so that a goods list that cannot be opened does not cause a save.
    if (!views::TEntryPoints::instance().HasCall(QStringLiteral("TMainList.LineEntry"))) {
        shell::ErrorBox(views::notAvailableText());
        return;
    }
    // A false result from Save stops the command only while changes are left over; a card with
    // nothing to save goes on.
    if (!Save() && IsModified())
        return;
    // Filled from the header after the save. Firm 7 in state 100 ends the text with
    // cdClientSelf=7;cdSignDocum=119;cdSignState=100.
    const QString params = QStringLiteral("PriceField=Price1;flListActive=1;cdClientSelf=%1;cdSignDocum=%2;"
                                          "cdSignState=%3")
                               .arg(F(CardQ, "CDCLIENTSELF").AsInteger())
                               .arg(F(CardQ, "CDSIGNDOCUM").AsInteger())
                               .arg(F(CardQ, "CDSIGNSTATE").AsInteger());
    if (!RunGoodsLineEntry(params, 0))
        RefreshData();
}

// Describes only what sets this target apart: its type, the messages and the two starting states.
// IssueFromCard does the work and its result is returned unchanged.
int TOrderInCardForm::CreateInMIClick()
{
    IssueRequest r;
    r.TargetType = 1;
    r.ChildQuestion = QStringLiteral("Приход(ы) уже есть. Продолжить?");
    r.NothingLeft = QStringLiteral("По этому заказу приход осуществлен полностью !!!");
    r.StateWithRight = 100;
    r.StateWithout = 60;
    r.Failure = QStringLiteral("Ошибка создания прихода !!!");
    return IssueFromCard(IssueCallOf(r), false);
}

// Follows the same path as the incoming invoice, but with target type 40, a fallback state of 10
// instead of 60, and true as the second argument.
int TOrderInCardForm::CreateActMIClick()
{
    IssueRequest r;
    r.TargetType = 40;
    r.ChildQuestion = QStringLiteral("Акт услуг уже существует. Продолжить?");
    r.NothingLeft = QStringLiteral("Все услуги по этому счету учтены !!!");
    r.StateWithRight = 100;
    r.StateWithout = 10;
    r.Failure = QStringLiteral("Ошибка создания актв услуг !!!");
    return IssueFromCard(IssueCallOf(r), true);
}

void TOrderInCardForm::ViewChanged(views::TViewForm *Sender)
{
    // An incoming contract's save may have changed the order's lines; other
    // windows' saves, this order's own included, are not this card's news.
    if (Sender && Sender->Identity().DocType == 118)
        RefreshData();
}

// Runs for the header and the lines alike. The base class handles both; the part below concerns
// the header alone and needs an open, non-empty one to read from.
void TOrderInCardForm::DSDataChange(data::DataSource *Source)
{
    TTradeCardForm::DSDataChange(Source);
    if (Source != CardDS || !CardQ->Active() || CardQ->IsEmpty())
        return;
    ShowSignState();
    CodeE->setText(F(CardQ, "CDDOCUM").AsString());
    // Key and type are set together, so that whoever reads GlbRec finds a matching pair for this
    // order.
    GlbRec().SetcdDocum(DocumentKey());
    GlbRec().Vars.SetValue(QStringLiteral("cdSignDocum"), rtl::Variant(F(CardQ, "CDSIGNDOCUM").AsInteger()));
}

} // namespace documents
