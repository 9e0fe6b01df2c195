/*
 * Runs the card of an asset sale, document kind 112: a header dataset, CardQ, edited through the
 * panels, and a line dataset, ListQ, edited in the grid. The constructor replaces the base's SQL
 * and hooks, then builds menus, header and lines; the field handlers and the line calculator wait
 * until the datasets are open. Assets come from the inventory list, one by one or as a whole list,
 * and get their price from cost less wear before the calculator works out the sums. A line needs a
 * stored header, so both ways of adding save the card before writing lines. Edits raise two wear
 * flags, which Save hands on together with the base's own saving.
 */
#include "assets/os_out_card.h"

#include "assets/asset_common.h"
#include "assets/inv_card.h"
#include "assets/inv_list.h"
#include "assets/os_card_form.h"
#include "assets/reference_module.h"
#include "controls/db_edit.h"
#include "controls/kiv_db_date_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/ob_context.h"
#include "controls/ob_db_navigator.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/param.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/errors.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "platform/ui/view_notify.h"
#include "shell/containers/variant_map.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/document_factory.h"
#include "views/document_list.h"
#include "views/document_openers.h"
#include "views/entry_points.h"
#include "views/kiv_sql_list.h"
#include "views/visible_calculator.h"

#include <QAction>
#include <QActionGroup>
#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>

namespace assets {

namespace {

// The delivery data four label and control pairs a row, a wide control two
// pairs: at the trade cards' two a row its eighteen fields took the height
// the lines grid needs.
class DeliveryRows
{
public:
    // The grid has eight columns: labels in 0, 2, 4 and 6, controls in 1, 3, 5 and 7. It becomes
    // the panel's layout and so belongs to the panel; this object is just a cursor over it and may
    // be dropped once the fields are placed.
    explicit DeliveryRows(QWidget *panel)
        : m_panel(panel)
        , m_grid(new QGridLayout(panel))
    {
        m_grid->setContentsMargins(4, 2, 4, 2);
        m_grid->setVerticalSpacing(2);
        // Only the control columns stretch, so spare width goes to the edits and the captions keep
        // their own size.
        for (int pair = 0; pair < kPairs; ++pair)
            m_grid->setColumnStretch(2 * pair + 1, 1);
        // A fixed height keeps the panel at its size hint; otherwise it could share the window's
        // spare height with the lines grid.
        panel->setSizePolicy(panel->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    }
    // Puts the control into the next free pair. With m_pair at 2 the label goes to column 4 and
    // the control to column 5. An empty label leaves its column blank, so the control still lines
    // up with those above it.
    void add(const QString &label, QWidget *control)
    {
        if (!label.isEmpty()) {
            auto *l = new QLabel(label, m_panel);
            l->setBuddy(control);
            m_grid->addWidget(l, m_row, 2 * m_pair);
        }
        m_grid->addWidget(control, m_row, 2 * m_pair + 1);
        advance(1);
    }
    // A reference edit draws its own caption.
    void addWide(QWidget *control)
    {
        // A wide control covers four columns and must start at pair 0 or 2. From pair 1 it moves
        // to 2, leaving a gap; from pair 3 the step wraps to pair 0 of the next row.
        if (m_pair % 2 != 0)
            advance(1);
        m_grid->addWidget(control, m_row, 2 * m_pair, 1, 4);
        advance(2);
    }

private:
    static constexpr int kPairs = 4;
    // Moves the cursor and wraps at the end of a row. Wide controls start at pair 0 or 2, so the
    // sum is at most 4 and resetting to 0 loses no pair.
    void advance(int pairs)
    {
        m_pair += pairs;
        if (m_pair >= kPairs) {
            ++m_row;
            m_pair = 0;
        }
    }
    QWidget *m_panel;
    QGridLayout *m_grid;
    // The next free place: m_row is the grid row, m_pair runs from 0 to 3 within it.
    int m_row = 0;
    int m_pair = 0;
};

// The right that restRule asks for, per firm, before it lets a line's REST be changed.
constexpr int kRightChangeRests = 83;
constexpr char kTagProperty[] = "Tag";

// For columns the query must have: the result is dereferenced without a check. Columns that may be
// absent are looked up with FindField and tested for null instead. The reference belongs to the
// query, so don't keep it beyond the use at hand.
data::Field &F(const controls::TKivQuery *q, const char *name)
{
    return *q->FieldByName(QLatin1String(name));
}

// The header's own columns; cdMain is the additional goods item, cdMainAdd
// in the header query.
const QStringList kHeaderColumns{QStringLiteral("cdSignDocum"),
                                 QStringLiteral("cdClientSelf"),
                                 QStringLiteral("cdClient"),
                                 QStringLiteral("cdClientEmployee"),
                                 QStringLiteral("cdSignState"),
                                 QStringLiteral("cdDocumParent"),
                                 QStringLiteral("DocDate"),
                                 QStringLiteral("RealDate"),
                                 QStringLiteral("DocNumber"),
                                 QStringLiteral("Document"),
                                 QStringLiteral("ReportState"),
                                 QStringLiteral("UpdateState"),
                                 QStringLiteral("DeleteState"),
                                 QStringLiteral("cdEconomy"),
                                 QStringLiteral("Comment"),
                                 QStringLiteral("UserNameComplete"),
                                 QStringLiteral("cdSignDetail"),
                                 QStringLiteral("cdClientDiller"),
                                 QStringLiteral("cdPaymentType"),
                                 QStringLiteral("cdMoney"),
                                 QStringLiteral("MoneyRate"),
                                 QStringLiteral("Prod_P"),
                                 QStringLiteral("FIO"),
                                 QStringLiteral("cdGoodsOut"),
                                 QStringLiteral("cdGoodsIn"),
                                 QStringLiteral("Pack"),
                                 QStringLiteral("Cd1"),
                                 QStringLiteral("cdAccountClientSelf"),
                                 QStringLiteral("cdAccountClient"),
                                 QStringLiteral("flTempDiffNU"),
                                 QStringLiteral("cdMain"),
                                 QStringLiteral("Options")};
// One list gives the column names, the insert values and the update-or-insert values, so a column
// added here reaches the three of them in the same order. The card's query must return a field of
// the same name.
const QStringList kDeliveryColumns{QStringLiteral("HumanName"),      QStringLiteral("Truck"),
                                   QStringLiteral("TimeArrive"),     QStringLiteral("PlaceHowMany"),
                                   QStringLiteral("GoodsOrder"),     QStringLiteral("ThroughName"),
                                   QStringLiteral("DemandName"),     QStringLiteral("AllowName"),
                                   QStringLiteral("StoreMan"),       QStringLiteral("Car"),
                                   QStringLiteral("CarStateNumber"), QStringLiteral("RoadPaper"),
                                   QStringLiteral("cdSignSupply"),   QStringLiteral("cdClientAutoFirm"),
                                   QStringLiteral("CarPrice")};
// The asset line's columns and those of a trade line.
const QStringList kLineColumns =
    AssetLineColumns() << QStringLiteral("CDSIGNCOMPLETED") << QStringLiteral("CDMOVEPARENTNEED")
                       << QStringLiteral("CDECONOMYTYPE") << QStringLiteral("GRADUS") << QStringLiteral("TEMPER")
                       << QStringLiteral("AKC_P") << QStringLiteral("AKCVISIBLE") << QStringLiteral("SUMMAAKCVISIBLE")
                       << QStringLiteral("CD1") << QStringLiteral("CD2") << QStringLiteral("CDCREATEVERSION");

// Parameter for a header column: cdMoney gives :cdMoney, while cdMain gives :cdMainAdd, because
// the card's query carries that value as CDMAINADD.
QString saleParameterOf(const QString &column)
{
    return column == QLatin1String("cdMain") ? QStringLiteral(":cdMainAdd") : QLatin1Char(':') + column;
}

// Values in the order of the given columns: cdMain and Options give ":cdMainAdd, :Options". The
// column list beside it is joined from the same list, which keeps the two in step.
QString saleValueList(const QStringList &columns)
{
    QStringList out;
    for (const QString &c : columns)
        out << saleParameterOf(c);
    return out.join(QStringLiteral(", "));
}

// Assignments for an update: cdMain and Options give "cdMain = :cdMainAdd, Options = :Options".
QString saleSetList(const QStringList &columns)
{
    QStringList out;
    for (const QString &c : columns)
        out << c + QStringLiteral(" = ") + saleParameterOf(c);
    return out.join(QStringLiteral(", "));
}

// The extra texts of kind 1 (PS0 the mass), written after the header row
// they belong to.
const QString kSetAddParams =
    QStringLiteral("execute procedure Set_AddParams(:cdDocum, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, :PS0, :PS1, :PS2, "
                   ":PS3, :PS4, :PS5, :PS6, :PS7, :PS8, :PS9)");

// Three statements, with a "^" entry between each two: the header row, its extra texts, its
// delivery row. The header row goes first because the other two refer to its key.
QStringList headerInsert()
{
    return {QStringLiteral("insert into DocumRef (cdDocum, ") + kHeaderColumns.join(QStringLiteral(", "))
                + QStringLiteral(") values (:cdDocum, ") + saleValueList(kHeaderColumns) + QLatin1Char(')'),
            QStringLiteral("^"), kSetAddParams, QStringLiteral("^"),
            QStringLiteral("insert into MoveOrderRef (cdDocum, ") + kDeliveryColumns.join(QStringLiteral(", "))
                + QStringLiteral(") values (:cdDocum, ") + saleValueList(kDeliveryColumns) + QLatin1Char(')')};
}

// The same three steps as headerInsert. The header and delivery rows are addressed by OLD_cdDocum,
// the key as it was read, and the extra texts by the current cdDocum.
QStringList headerModify()
{
    return {QStringLiteral("update DocumRef set ") + saleSetList(kHeaderColumns)
                + QStringLiteral(" where cdDocum = :OLD_cdDocum"),
            QStringLiteral("^"), kSetAddParams, QStringLiteral("^"),
            // A document made without a delivery row gets one on its save.
            QStringLiteral("update or insert into MoveOrderRef (cdDocum, ")
                + kDeliveryColumns.join(QStringLiteral(", ")) + QStringLiteral(") values (:OLD_cdDocum, ")
                + saleValueList(kDeliveryColumns) + QStringLiteral(") matching (cdDocum)")};
}

// Outer joins: a line whose asset, unit or operation is unknown is still the
// document's and must show.
const QString kLinesSelect = QStringLiteral(
    "select L.*, L.PriceVisible - L.ProdVisible as PriceWOProdVisible, "
    "L.SummaVisible - L.SummProdVisible as SummWOProdVisible, M.Obozn, M.cdMSH as cdMSH_Main, M.cdSign, "
    "M.Designer, M.Articul, M.OboznCash, M.BarCode, M.DesignerCountry, M.Gamma, M.SelfSize, M.Collection, "
    "M.Named, SR.Sign, E.Economy, ET.EconomyType, S.MSH "
    "from MoveList L "
    "left join MainRef M on M.cdMain = L.cdMain "
    "left join SignRef SR on SR.cdSign = M.cdSign "
    "left join EconomyRef E on E.cdEconomy = L.cdEconomy "
    "left join EconomyTypeRef ET on ET.cdEconomyType = L.cdEconomyType "
    "left join MshRef S on S.cdMSH = L.cdMSH "
    "where L.cdDocum = :cdDocum order by L.cdMove");

// Shortens the column table in buildLines: a column is editable and visible unless said otherwise.
// A call ending in "60, true, false" makes one that is 60 wide, read-only and hidden.
controls::TKivColumnDesc col(const char *field, const char *title, int width, bool readOnly = false,
                             bool visible = true)
{
    return detail::column(field, title, width, readOnly, visible);
}

} // namespace

// The inventory kind is packed into Mode with an offset of 3: modes 3, 4 and 5 give kinds 0, 1 and
// 2. The form reads the kind back through cdSignInv() for the inventory list and for saving.
TOSOutCardNewDoc::TOSOutCardNewDoc(Token token, const QString &params, int Mode)
    : TDocument(token, params, Mode)
    , m_cdSignInv(Mode - 3)
{}

// A mode outside 3 to 5 gives a kind outside 0 to 2; the range check then returns an empty suffix
// and detail::kindSuffix isn't called with it.
QString TOSOutCardNewDoc::KindSuffix() const
{
    return m_cdSignInv >= 0 && m_cdSignInv <= 2 ? detail::kindSuffix(m_cdSignInv) : QString();
}

QString TOSOutCardNewDoc::ViewName() const
{
    return QStringLiteral("Карточка: Продажа ") + KindSuffix();
}

std::unique_ptr<views::TViewForm> TOSOutCardNewDoc::FormClass()
{
    return std::make_unique<TOSOutCardNewForm>();
}

// CardQ, ListQ and the first panels come ready from the base class; here they get the sale's own
// SQL. LineCalculator stays empty until ListQAfterOpen, so code that may run earlier tests it for
// null.
TOSOutCardNewForm::TOSOutCardNewForm(QWidget *parent)
    : TTradeCardForm(parent)
{
    setObjectName(QStringLiteral("OSOutCardNewForm"));
    resize(1000, 680);
    CardQ->setSQL(QStringLiteral("select * from Get_Docum (:cdDocum, :ParamList)"));
    CardQ->ParamByName(QStringLiteral("ParamList")).setAsString(QStringLiteral("1"));
    CardUpd->setInsertSQL(headerInsert());
    CardUpd->setModifySQL(headerModify());
    CardUpd->setDeleteSQL(HeaderDeleteSql());
    ListQ->setSQL(kLinesSelect);
    // A copy is trimmed, as the insert needs the full list. CDMOVE is the row's key and isn't
    // rewritten on update; CDMOVEPARENTNEED is left out of updates too, and QUERYLEVEL is added
    // for them.
    QStringList modify = kLineColumns;
    modify.removeAll(QStringLiteral("CDMOVE"));
    modify.removeAll(QStringLiteral("CDMOVEPARENTNEED"));
    modify << QStringLiteral("QUERYLEVEL");
    ListUpd->setInsertSQL(LineInsertSql(kLineColumns));
    ListUpd->setModifySQL(LineUpdateSql(modify));
    ListUpd->setDeleteSQL(QStringLiteral("delete from MoveList where CDMOVE = :OLD_CDMOVE"));
    // The REST rule comes before the base's keys.
    std::function<void(data::DataSet &)> keys = ListQ->BeforePost;
    // The base's hook is kept by value before it is replaced; calling ListQ->BeforePost from
    // inside would call this lambda again. The order is restRule, the base's hook, then zeroNulls,
    // so columns still null after the first two are stored as zeros.
    ListQ->BeforePost = [this, keys](data::DataSet &set) {
        restRule();
        if (keys)
            keys(set);
        detail::zeroNulls(*ListQ, kLineColumns);
    };
    // Opening a line for editing is enough to raise the flag, even if no value changes. Init
    // lowers it and Save passes it on.
    ListQ->AfterEdit = [this](data::DataSet &) { CALC_WEAR = 1; };
    buildMenus();
    buildHeader();
    buildLines();
}

// The queries come from the base class and outlive this part of the object. The report sets are
// withdrawn and the calculator is dropped while ListQ still exists, and the handlers that captured
// this form are removed before its members go.
TOSOutCardNewForm::~TOSOutCardNewForm()
{
    withdrawReportSets();
    LineCalculator.reset();
    ListQ->AfterEdit = nullptr;
    for (const auto &[field, id] : m_headerHandlers)
        field->removeChangeHandler(id);
}

QString TOSOutCardNewForm::KindCaption() const
{
    return QStringLiteral("Продажа ОС");
}

// Gives 0 when there is no document or it is of another class: the cast of a null pointer is null
// as well.
int TOSOutCardNewForm::cdSignInv() const
{
    const auto *doc = dynamic_cast<const TOSOutCardNewDoc *>(Document());
    return doc ? doc->cdSignInv() : 0;
}

// The firm of the open header, or 0 when no header row is there to read. It narrows the inventory
// list and is the firm whose rights and options restRule checks.
int TOSOutCardNewForm::headerFirm() const
{
    return CardQ->Active() && !CardQ->IsEmpty() ? F(CardQ, "CDCLIENTSELF").AsInteger() : 0;
}

// The date without its time part. A closed query, an absent column or a null gives an invalid
// QDate, whose text form is empty; callers that turn it into a string must expect that.
QDate TOSOutCardNewForm::documentDate() const
{
    const data::Field *date = CardQ->Active() ? CardQ->FindField(QStringLiteral("DOCDATE")) : nullptr;
    return date && !date->IsNull() ? rtl::dateOf(date->AsDateTime()) : QDate();
}

void TOSOutCardNewForm::buildMenus()
{
    const auto item = [this](QMenu *menu, const char *name, const QString &caption, std::function<void()> click) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, click = std::move(click)] { ui::guarded(click, this); });
        return a;
    };
    KvitMI = item(MainMI, "KvitMI", QStringLiteral("Квитанция"), [this] { KvitMIClick(); });
    // The action was appended by item(); inserting it again moves it before the menu's second
    // entry. value(1) gives null for a menu too short, and a null position means the end.
    MainMI->insertAction(MainMI->actions().value(1), KvitMI);
    auto *refs = menuBar()->addMenu(QStringLiteral("Справочники"));
    refs->setObjectName(QStringLiteral("RefMI"));
    CurrencyMI = item(refs, "CurrencyMI", QStringLiteral("Курсы валют"), [] { views::ShowCurrencyRates(); });
    // "Пересчет полей" is the line calculator's switch here, on at start.
    disconnect(CalcVisibleMnu, &QAction::triggered, nullptr, nullptr);
    // The disconnect above drops every receiver of the signal, or the base's action would run as
    // well on a click. triggered isn't sent by setChecked, so Init and RefreshStateMenus can set
    // the mark without switching the calculator.
    connect(CalcVisibleMnu, &QAction::triggered, this, [this](bool checked) {
        if (LineCalculator)
            LineCalculator->setActive(checked);
    });
    AddRateAndPanelsMenus();
    TemporaryDiffMI = new QMenu(QStringLiteral("Вид расходов по НУ"), this);
    TemporaryDiffMI->setObjectName(QStringLiteral("TemporaryDiffMI"));
    menuBar()->insertMenu(PanelsMI->menuAction(), TemporaryDiffMI);
    auto *group = new QActionGroup(TemporaryDiffMI);
    // Makes one choice of the exclusive group. The group moves the mark by itself on a click,
    // before the header has taken the value, so showTempDiff afterwards sets the marks from the
    // field and not from the click.
    const auto diff = [&](const char *name, const QString &caption, int value) {
        QAction *a = TemporaryDiffMI->addAction(caption);
        a->setObjectName(QLatin1String(name));
        a->setCheckable(true);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, value] {
            ui::guarded([&] { TDiffMIClick(value); }, this);
            showTempDiff();
        });
        return a;
    };
    TDiffConstMI = diff("TDiffConstMI", QStringLiteral("Прямые"), 0);
    TDiffTempMI = diff("TDiffTempMI", QStringLiteral("Косвенные"), 1);
    TDiffIgnoreMI = diff("TDiffIgnoreMI", QStringLiteral("Не учитывать НУ"), 2);
    // The card's menus after the first one in this order, the help last.
    QMenuBar *bar = menuBar();
    // Taking a menu off the bar and adding it again puts it last, so after the loop these menus
    // stand in the order of this list, behind those not named here. A null entry or a menu that
    // isn't on the bar is skipped, not added.
    for (QAction *menu : {refs->menuAction(), StateMI->menuAction(), SetKursMI, TemporaryDiffMI->menuAction(),
                          PanelsMI->menuAction(), HelpMainMI ? HelpMainMI->menuAction() : nullptr}) {
        if (!menu || !bar->actions().contains(menu))
            continue;
        bar->removeAction(menu);
        bar->addAction(menu);
    }
}

// Lays out the header, delivery and additional panels and binds their edits to CardDS by field
// name. A new field that must be stored also needs its place in kHeaderColumns or
// kDeliveryColumns; the edit alone doesn't write it.
void TOSOutCardNewForm::buildHeader()
{
    const auto edit = [this](QWidget *panel, const char *name, const char *field) {
        return MakeEdit(panel, CardDS, name, field);
    };
    const auto accountContext = [this](const char *name, const QString &fields) {
        auto *c = new controls::TobContext(this);
        c->setObjectName(QLatin1String(name));
        c->SetFieldList({fields});
        return c;
    };
    HeaderPanel->setToolTip(QStringLiteral("Основная"));
    // HeaderPanel was made by the base, so its caption and number are set here; the delivery and
    // additional panels give theirs, 2 and 3, to ToolPanel.
    HeaderPanel->setProperty(kTagProperty, 1);
    PanelGrid main(HeaderPanel);
    QWidget *key = edit(HeaderPanel, "cdDocumE", "CDDOCUM");
    key->setEnabled(false);
    main.add(QStringLiteral("Код"), key);
    main.add(QStringLiteral("Документ №"), edit(HeaderPanel, "DocNumberE", "DOCNUMBER"));
    main.add(QStringLiteral("Дата"), MakeDateEdit(HeaderPanel, CardDS, "DocDateE", "DOCDATE", false));
    QWidget *completed = edit(HeaderPanel, "UserNameCompleteE", "USERNAMECOMPLETE");
    completed->setEnabled(false);
    main.add(QString(), completed);
    ClientSelfRE =
        MakeReference(HeaderPanel, "ClientSelfRE", QStringLiteral("Поставщик "), "FirmRef", "", "CDCLIENTSELF",
                      "CLIENTSELF", accountContext("AccountSelfC", QStringLiteral("cdAccountClientSelf=cdAccount")));
    main.addWide(ClientSelfRE);
    ClientRE = MakeReference(HeaderPanel, "ClientRE", QStringLiteral("Покупатель "), "ClientRef", "", "CDCLIENT",
                             "CLIENT", accountContext("AccountC", QStringLiteral("cdAccountClient=cdAccount")));
    main.addWide(ClientRE);
    GoodsOutRE = MakeReference(HeaderPanel, "GoodsOutRE", QStringLiteral("Грузоотправит. "), "ClientRef", "GoodsOut",
                               "CDGOODSOUT", "GOODSOUT", nullptr);
    main.addWide(GoodsOutRE);
    GoodsInRE = MakeReference(HeaderPanel, "GoodsInRE", QStringLiteral("Грузополучат. "), "ClientRef", "", "CDGOODSIN",
                              "GOODSIN", nullptr);
    main.addWide(GoodsInRE);

    // The cast isn't checked: HeaderPanel's parent must have a QVBoxLayout. The new panels go
    // straight below the header; with the header at index 1, delivery lands at 2 and additional at
    // 3.
    auto *layout = static_cast<QVBoxLayout *>(HeaderPanel->parentWidget()->layout());
    int at = layout->indexOf(HeaderPanel) + 1;
    DeliveryP = ToolPanel(HeaderPanel->parentWidget(), "DeliveryP", QStringLiteral("Доставка"), 2);
    DeliveryRows delivery(DeliveryP);
    delivery.add(QStringLiteral("Вагон"), edit(DeliveryP, "TruckE", "TRUCK"));
    delivery.add(QStringLiteral("Через кого"), edit(DeliveryP, "ThroughNameE", "THROUGHNAME"));
    delivery.add(QStringLiteral("Затребовал"), edit(DeliveryP, "DemandNameE", "DEMANDNAME"));
    delivery.add(QStringLiteral("Разрешил"), edit(DeliveryP, "AllowNameE", "ALLOWNAME"));
    delivery.add(QStringLiteral("Документ"), edit(DeliveryP, "DocumentE", "DOCUMENT"));
    delivery.add(QStringLiteral("Коммент."), edit(DeliveryP, "CommentE", "COMMENT"));
    delivery.add(QStringLiteral("Автомобиль"), edit(DeliveryP, "CarE", "CAR"));
    delivery.add(QStringLiteral("Гос.номер"), edit(DeliveryP, "CarStateNumberE", "CARSTATENUMBER"));
    delivery.add(QStringLiteral("Водитель"), edit(DeliveryP, "HumanNameE", "HUMANNAME"));
    delivery.add(QStringLiteral("Пут.лист"), edit(DeliveryP, "RoadPaperE", "ROADPAPER"));
    delivery.add(QStringLiteral("Гр.накл"), edit(DeliveryP, "GoodsOrderE", "GOODSORDER"));
    delivery.add(QStringLiteral("Пр.на отгр."), edit(DeliveryP, "PackE", "PACK"));
    delivery.add(QStringLiteral("Ф.И.О. "), edit(DeliveryP, "FioE", "FIO"));
    delivery.add(QStringLiteral("Кол-во мест"), edit(DeliveryP, "PlaceHowManyE", "PLACEHOWMANY"));
    delivery.add(QStringLiteral("дата к"), MakeDateEdit(DeliveryP, CardDS, "RealDateE", "REALDATE", false));
    delivery.add(QStringLiteral("Масса"), edit(DeliveryP, "MassaE", "PS0"));
    // The combo shares m_settingSupply with the CDSIGNSUPPLY handler in hookHeader, which leaves
    // the combo alone while the flag is set.
    SignSupplyCB = MakeSignSupplyCombo(DeliveryP, m_settingSupply);
    delivery.add(QStringLiteral("Вид доставки"), SignSupplyCB);
    AutoFirmRE = MakeReference(DeliveryP, "AutoFirmRE", QStringLiteral("Автопредпр. "), "ClientRef", "",
                               "CDCLIENTAUTOFIRM", "CLIENTAUTOFIRM", nullptr);
    delivery.addWide(AutoFirmRE);
    // Bound to CDMAINADD in the query, which the header SQL writes to the column cdMain.
    MainAddRE = MakeReference(DeliveryP, "MainAddRE", QStringLiteral("Номенкл. "), "MainRef", "", "CDMAINADD",
                              "MAINADD", nullptr);
    delivery.addWide(MainAddRE);
    auto *autoBtn = new QPushButton(QStringLiteral("Автомобиль"), DeliveryP);
    autoBtn->setObjectName(QStringLiteral("SelectAutoBtn"));
    SelectAutoBtn = autoBtn;
    connect(autoBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { SelectAutoBtnClick(); }, this); });
    delivery.add(QString(), autoBtn);
    layout->insertWidget(at++, DeliveryP);

    AdditionalP = ToolPanel(HeaderPanel->parentWidget(), "AdditionalP", QStringLiteral("Дополнительная"), 3);
    PanelGrid additional(AdditionalP);
    MoneyE =
        MakeReference(AdditionalP, "MoneyE", QStringLiteral("Валюта"), "MoneyRef", "", "CDMONEY", "MONEY", nullptr);
    additional.addWide(MoneyE);
    // Shown for reading only. This field, MONEYRATEOBR, isn't among the stored header columns;
    // MoneyRate is.
    QWidget *rate = edit(AdditionalP, "MoneyRateE", "MONEYRATEOBR");
    rate->setEnabled(false);
    additional.add(QStringLiteral("Курс"), rate);
    layout->insertWidget(at, AdditionalP);
    BuildDetailedPanel();
    // The pointer is tested because the card may have no detailed panel even after the call above.
    if (DetailedP)
        DetailedP->setProperty(kTagProperty, 5);
}

// Fills the toolbar, the navigator and the grid of lines. New toolbar items are inserted before
// the layout's last item, so they appear in the order they are made here.
void TOSOutCardNewForm::buildLines()
{
    // The asset's commands replace the goods buttons of the trade cards.
    for (QAbstractButton *b : {NewBtn, NewMainBtn, EditBtn})
        b->setVisible(false);
    auto *bar = static_cast<QBoxLayout *>(ControlsSB->layout());
    // With five items in the layout the new button goes to index 4 and the last item moves to 5.
    // The method pointer is captured by value, since the click comes long after this function has
    // returned.
    const auto button = [&](const char *name, const QString &hint, const char *glyph,
                            void (TOSOutCardNewForm::*click)()) {
        QAbstractButton *b = makeSpeedButton(ControlsSB, QLatin1String(name), hint, QLatin1String(glyph));
        connect(b, &QAbstractButton::clicked, this, [this, click] { ui::guarded([&] { (this->*click)(); }, this); });
        bar->insertWidget(bar->count() - 1, b);
        return b;
    };
    NewListSBtn =
        button("NewListSBtn", QStringLiteral("Добавить список"), "nextlist", &TOSOutCardNewForm::NewListSBtnClick);
    InvCardSB = button("InvCardSB", QStringLiteral("Инвентарная карточка"), "view", &TOSOutCardNewForm::InvCardSBClick);
    // Stays off until there is a line to show; ListQAfterOpen and DSDataChange switch it from then
    // on.
    InvCardSB->setEnabled(false);
    auto *expenses = new QLabel(QStringLiteral("Расходы по продаже"), ControlsSB);
    bar->insertWidget(bar->count() - 1, expenses);
    ActSumE = new QLineEdit(ControlsSB);
    ActSumE->setObjectName(QStringLiteral("ActSumE"));
    ActSumE->setReadOnly(true);
    ActSumE->setMaximumWidth(110);
    ActSumE->setToolTip(QStringLiteral(
        "Сумма по связанным Актам услуг входящим\nПри любых изменениях обновите хозяйственную операцию!"));
    bar->insertWidget(bar->count() - 1, ActSumE);
    ActQ = detail::newQuery(this, "ActQ");
    // The sum of the documents linked to one line. An aggregate without grouping gives one row
    // even when nothing matches, with a null sum, so DSDataChange tests the value and not the row
    // count.
    ActQ->setSQL(QStringLiteral("select sum(DR.SummaDocum) SummaDocum from DocumMoveLink DML, Documref DR "
                                "where (DML.cdMoveTo = :cdMove) and (DML.cdDocumFrom = DR.cdDocum)"));
    ListNV = new controls::TobDBNavigator(ControlsSB);
    ListNV->setObjectName(QStringLiteral("ListNV"));
    ListNV->SetDataSource(ListDS);
    using B = controls::TobNavigateBtn;
    ListNV->SetButtons(
        {B::btAppend, B::btPost, B::btDelete, B::btFirst, B::btPrior, B::btNext, B::btLast, B::btCancel, B::btRefresh});
    ListNV->SetConfirmDelete(false);
    // btAppend is among the buttons but not in this list: adding a line goes through AppendClick,
    // which opens the inventory list instead of appending an empty row.
    ListNV->SetDoDBAction(
        {B::btPost, B::btDelete, B::btFirst, B::btPrior, B::btNext, B::btLast, B::btCancel, B::btRefresh});
    ListNV->AppendClick = [this](controls::TobSpeedButton *) { ui::guarded([this] { ListNVAppendClick(); }, this); };
    bar->insertWidget(bar->count() - 1, ListNV);

    // The grid shows the operation's name from ECONOMY, while the choice is kept under the key
    // CDECONOMY. The plain CDECONOMY column beside it shows the same key.
    controls::TKivColumnDesc economy = col("ECONOMY", "Хоз.операция", 180);
    economy.Kind = controls::ColumnKind::Reference;
    economy.Reference = QStringLiteral("EconomyRef");
    economy.KeyFieldName = QStringLiteral("CDECONOMY");
    // Unlike the operation column, the shown field and the key field are one and the same: DEBET
    // and CREDIT hold the account value itself.
    const auto account = [](const char *field, const char *title) {
        controls::TKivColumnDesc c = col(field, title, 70);
        c.Kind = controls::ColumnKind::Reference;
        c.Reference = QStringLiteral("BlnAccRef");
        c.KeyFieldName = QLatin1String(field);
        c.RefValIsCdVal = true;
        return c;
    };
    std::vector<controls::TKivColumnDesc> columns{
        col("LINEPOS", "№ пп", 40, true),
        col("CDMAIN", "CDMAIN", 60, true, false),
        col("NAMED", "Инв.номер", 90, true),
        col("OBOZN", "Наименование", 200),
        col("ADDPRM", "Марка", 60, false, false),
        col("DOCHOWMANYVISIBLE", "Кол-во по док.", 60, false, false),
        col("HOWMANYVISIBLE", "Кол-во", 60),
        col("MSH", "Ед.изм.", 50, true),
        col("PRICESCFVISIBLE", "Цена без НДС", 90),
        col("PRICEVISIBLE", "Цена с НДС", 90),
        col("NDS_P", "НДС %", 50),
        col("SUMMNDSVISIBLE", "Сумма НДС", 90),
        col("SUMMASCFVISIBLE", "Сумма без НДС", 90),
        col("SUMMAVISIBLE", "Сумма с НДС", 90),
        col("CDECONOMY", "Код х/о", 60),
        economy,
        account("DEBET", "Дебет"),
        account("CREDIT", "Кредит"),
        col("REST", "Остаток", 70, true),
        col("CDMOVE", "Код", 60, true),
        col("CDMOVEPARENT", "Код род.", 60, true),
        col("CDMOVEPARENTNEED", "Код род.тек.", 60, true),
        col("COUNTRY", "Страна", 80),
        col("CUSTOMDECL", "№ тамож.декл.", 90),
        col("COMMENT", "Комментарий", 150),
    };
    // Money columns get two decimals by the ending of their names: PRICEVISIBLE and SUMMAVISIBLE
    // match, NDS_P doesn't. The two quantities end the same way but are excepted, so a fractional
    // quantity isn't shown rounded to hundredths. A new column ending in VISIBLE gets the format
    // too.
    for (controls::TKivColumnDesc &c : columns)
        if (c.FieldName.endsWith(QLatin1String("VISIBLE")) && c.FieldName != QLatin1String("HOWMANYVISIBLE")
            && c.FieldName != QLatin1String("DOCHOWMANYVISIBLE"))
            c.DisplayFormat = QStringLiteral("0.00");
    ListKivGrid->SetColumns(columns);
    auto *accounts = new controls::TobContext(this);
    accounts->setObjectName(QStringLiteral("BlnAccC"));
    // Both ends of the period are the document's date, so it is a single day, read from the header
    // together with the firm.
    for (const auto &[name, field] : {std::pair{"CDCLIENTSELF", "CDCLIENTSELF"}, std::pair{"FROMDATE", "DOCDATE"},
                                      std::pair{"TODATE", "DOCDATE"}}) {
        controls::TobContextItem &i = accounts->Items().Add(QLatin1String(name));
        i.SetDataSet(CardQ);
        i.SetExpression(QLatin1String(field));
    }
}

// Runs after each opening of the header. The old handlers are removed first; without that a field
// that survives the reopening would have its handler twice, and a currency change would call
// SetKursMIClick twice.
void TOSOutCardNewForm::hookHeader()
{
    for (const auto &[field, id] : m_headerHandlers)
        field->removeChangeHandler(id);
    m_headerHandlers.clear();
    // A column the query doesn't return is passed over. The field and the handler's id are kept
    // together, as both are needed to remove it here or in the destructor.
    const auto hook = [this](const char *name, std::function<void(data::Field &)> body) {
        data::Field *field = CardQ->FindField(QLatin1String(name));
        if (!field)
            return;
        m_headerHandlers.emplace_back(
            field, field->addChangeHandler([this, body](data::Field &f) { ui::guarded([&] { body(f); }, this); }));
    };
    // A change of date counts for wear only while the header is being edited, so values arriving
    // at other times don't raise the flag.
    hook("DOCDATE", [this](data::Field &) {
        if (CardQ->isEditing())
            CALC_WEAR_DOC = 1;
    });
    // A new currency leads to the same action as the menu command for the rate. It is held back
    // while the client handler below is putting the old client back.
    hook("CDMONEY", [this](data::Field &) {
        if (!m_revertingClient)
            SetKursMIClick();
    });
    // With a contract chosen the client is fixed: the old value is put back, then the error is
    // thrown. Putting it back fires this handler again, and m_revertingClient ends that second
    // call at once. The guard lowers the flag although the function leaves by an exception.
    // Without a contract, or with the value unchanged, nothing happens.
    hook("CDCLIENT", [this](data::Field &client) {
        if (m_revertingClient)
            return;
        const data::Field *contract = CardQ->FindField(QStringLiteral("CDDOCUM_DOGOVOR"));
        if (!contract || contract->AsInteger() == 0 || client.Value() == client.OldValue())
            return;
        m_revertingClient = true;
        const auto done = qScopeGuard([this] { m_revertingClient = false; });
        client.setValue(client.OldValue());
        throw rtl::Error(QStringLiteral("Невозможно поменять клиента при выбранном договоре"));
    });
    // For client kind 11 a non-blank FIO replaces the client's shown name. It is hooked to both
    // fields, so the result is the same whichever of them is filled first.
    const auto privateName = [this](data::Field &) {
        const QString fio = F(CardQ, "FIO").AsString();
        if (F(CardQ, "CDSIGNCLIENT").AsInteger() == 11 && !fio.trimmed().isEmpty())
            F(CardQ, "CLIENT").setAsString(fio);
    };
    hook("CDSIGNCLIENT", privateName);
    hook("FIO", privateName);
    // Brings the combo in line when the field changes from elsewhere; the flag keeps a change that
    // began in the combo from being sent back to it.
    hook("CDSIGNSUPPLY", [this](data::Field &f) {
        if (!m_settingSupply)
            SignSupplyCB->setCurrentIndex(f.AsInteger());
    });
}

void TOSOutCardNewForm::Init(bool SelectMode, bool &Cancel)
{
    TTradeCardForm::Init(SelectMode, Cancel);
    // Lowered after the base's Init, so that edits made while the card is being set up don't count
    // as the user's.
    CALC_WEAR = 0;
    CALC_WEAR_DOC = 0;
    CalcVisibleMnu->setChecked(true);
    if (View())
        View()->SetSaved(false);
    const views::TEntryPoints &entries = views::TEntryPoints::instance();
    const QString menuEntry = QStringLiteral("TMenuGenerator.BuildReportMenu");
    const QString panelEntry = QStringLiteral("TMenuGenerator.BuildReportPanel");
    // The report menus depend on entry points another module may register. A program that has none
    // still opens the card, just without them.
    if (entries.HasCall(menuEntry))
        entries.Invoke(menuEntry, {QVariant::fromValue<QObject *>(menuBar()), QStringLiteral("OSOutCardMain")});
    if (entries.HasCall(panelEntry)) {
        entries.Invoke(panelEntry, {QVariant::fromValue<QObject *>(SpeedBtnPanel), QStringLiteral("OSOutCardSBP"),
                                    QVariant::fromValue<QObject *>(menuBar())});
        entries.Invoke(panelEntry, {QVariant::fromValue<QObject *>(ControlsSB), QStringLiteral("OSOutCardCntSBP"),
                                    QVariant::fromValue<QObject *>(menuBar())});
    }
    BuildPanelsMenu();
    publishReportSets();
}

void TOSOutCardNewForm::publishReportSets()
{
    PublishCardReportSets(*CardQ, *ListQ, m_reportLine);
}

void TOSOutCardNewForm::withdrawReportSets()
{
    WithdrawCardReportSets(*CardQ, *ListQ);
}

// The sets are published again whenever the window comes to the front, so with several cards open
// the reports read the active one. A card whose header isn't open publishes nothing, and the base
// handles the event in either case.
bool TOSOutCardNewForm::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && CardQ->Active())
        publishReportSets();
    return TTradeCardForm::event(event);
}

// An absent column, a null, zero and a negative key all count as no buyer.
bool TOSOutCardNewForm::BuyerChosen() const
{
    const data::Field *client = CardQ->FindField(QStringLiteral("CDCLIENT"));
    return client && !client->IsNull() && client->AsInteger() > 0;
}

// The polite form of the check, for commands: a warning, the focus on the buyer, and false so that
// the command stops before anything is saved. CheckHeader makes the same test but stops its caller
// with an error.
bool TOSOutCardNewForm::AskForBuyer()
{
    if (BuyerChosen())
        return true;
    ui::DialogService::instance().MessageBox(QStringLiteral("Продажа ОС"), QStringLiteral("Укажите покупателя"),
                                             ui::MessageKind::Warning, {ui::Button::Ok});
    if (ClientRE && ClientRE->isEnabled())
        ClientRE->setFocus();
    return false;
}

void TOSOutCardNewForm::CheckHeader()
{
    // A sale to nobody cannot be posted to a buyer's account; the new sale's
    // buyer is the firm's retail client, which assetdesk does not know.
    if (!BuyerChosen()) {
        if (ClientRE && ClientRE->isEnabled())
            ClientRE->setFocus();
        throw rtl::Error(QStringLiteral("{*Укажите покупателя*}"));
    }
}

// Fills a new header. The firm comes first because its name, the shipper, the default comment and
// the price options depend on it. Where the retail client's key is 0 the buyer counts as not
// chosen, and the user must pick one before adding lines.
void TOSOutCardNewForm::CardQAfterInsert()
{
    // Without a document the kind falls back to 112, the number under which this card is
    // registered.
    F(CardQ, "CDSIGNDOCUM").setAsInteger(Document() ? Document()->DocType() : 112);
    const int firm = NewHeaderFirmAndDate();
    F(CardQ, "CLIENTSELF").setAsString(detail::firmName(firm));
    const bool shipperIsFirm =
        shell::DBIni
        && shell::DBIni->ReadInteger(QStringLiteral("General"), QStringLiteral("New_Doc_GoodsOut_Is_ClientSelf"), 0)
               != 0;
    // The shipper is the selling firm if the setting is on, otherwise 0. The name is written only
    // with a real key, as the edit shows the name and the header stores the key.
    F(CardQ, "CDGOODSOUT").setAsInteger(shipperIsFirm ? firm : 0);
    if (shipperIsFirm)
        F(CardQ, "GOODSOUT").setAsString(detail::firmName(firm));
    F(CardQ, "CDCLIENT").setAsInteger(shell::cdClientRoznicaGlb);
    const int goodsIn =
        shell::DBIni ? shell::DBIni->ReadInteger(QStringLiteral("General"), QStringLiteral("cdOutGoodsIn"), 0) : 0;
    F(CardQ, "CDGOODSIN").setAsInteger(goodsIn);
    F(CardQ, "CDSIGNSTATE").setAsInteger(80);
    QString comment;
    if (shell::DBIni) {
        // The firm's own text goes before the common one: for firm 12 the key OutComment_12 is
        // read, then OutComment. An empty text counts as not set, so a firm can't use one to
        // suppress the common comment.
        comment = shell::DBIni->ReadString(QStringLiteral("DefaultComments"), QStringLiteral("OutComment_%1").arg(firm),
                                           QString());
        if (comment.isEmpty())
            comment =
                shell::DBIni->ReadString(QStringLiteral("DefaultComments"), QStringLiteral("OutComment"), QString());
    }
    F(CardQ, "COMMENT").setAsString(comment);
    // Explicit zeros instead of nulls. FindField lets the list name columns that the query may not
    // have.
    for (const char *zero :
         {"CDSIGNSUPPLY", "CDMAINADD", "CD1", "CDECONOMY", "CDCLIENTEMPLOYEE", "CDSIGNDETAIL", "CDCLIENTDILLER",
          "CDPAYMENTTYPE", "UPDATESTATE", "CDDOCUMPARENT", "CDCLIENTAUTOFIRM", "REPORTSTATE", "DELETESTATE"})
        if (data::Field *f = CardQ->FindField(QLatin1String(zero)))
            f->setAsInteger(0);
    F(CardQ, "PROD_P").setAsFloat(0);
    F(CardQ, "MAINADD").setAsString(QStringLiteral("Нет"));
    F(CardQ, "CDCLIENTSELFPARENT").setAsInteger(shell::cdClientSelfParentGlb);
    F(CardQ, "CDACCOUNTCLIENTSELF").setValue(shell::cdAccountClientSelfGlb.toQVariant());
    F(CardQ, "CDMONEY").setAsInteger(shell::cdMoneyDefaultGlb);
    // Set after the currency: whatever the handler of CDMONEY does to the rates, a new sale starts
    // with 1.
    F(CardQ, "MONEYRATE").setAsFloat(1);
    F(CardQ, "MONEYRATEOBR").setAsFloat(1);
    // Must come before the price options below, which are worked out for the firm and the header's
    // date. The date may still be null afterwards, and then today is used for them.
    ApplyDocDateRule();
    F(CardQ, "REALDATE").setAsDateTime(rtl::toDate(QDate::currentDate()));
    // 1 is the value of the second choice in the menu built by diff, so a new sale starts with
    // that one marked.
    if (data::Field *diff = CardQ->FindField(QStringLiteral("FLTEMPDIFFNU")))
        diff->setAsInteger(1);
    const double date =
        F(CardQ, "DOCDATE").IsNull() ? rtl::toDate(QDate::currentDate()) : F(CardQ, "DOCDATE").AsDateTime();
    F(CardQ, "OPTIONS").setAsInteger(shell::GetPriceCalcFlags(firm, date));
    RefreshStateMenus();
}

// The fields exist only once the query is open, so the handlers are attached here and not in the
// constructor. The base goes first, then the menus and the combo are set from the row just read.
void TOSOutCardNewForm::CardQAfterOpen()
{
    TTradeCardForm::CardQAfterOpen();
    hookHeader();
    BindRateField();
    showTempDiff();
    if (SignSupplyCB && !CardQ->IsEmpty()) {
        // Showing the stored value isn't a choice by the user; with its signals on, the combo
        // would report it as one.
        const QSignalBlocker quiet(SignSupplyCB);
        SignSupplyCB->setCurrentIndex(F(CardQ, "CDSIGNSUPPLY").AsInteger());
    }
    RefreshStateMenus();
}

// Sets the menu from the header field. A query without the column hides the whole menu. setChecked
// doesn't send triggered, so calling this from the menu's own click handler doesn't loop.
void TOSOutCardNewForm::showTempDiff()
{
    const data::Field *diff = CardQ->Active() ? CardQ->FindField(QStringLiteral("FLTEMPDIFFNU")) : nullptr;
    TemporaryDiffMI->menuAction()->setVisible(diff != nullptr);
    if (!diff)
        return;
    const int value = diff->AsInteger();
    TDiffConstMI->setChecked(value == 0);
    TDiffTempMI->setChecked(value == 1);
    TDiffIgnoreMI->setChecked(value == 2);
}

void TOSOutCardNewForm::TDiffMIClick(int Value)
{
    // The field can be written only in an editing state. A header already being edited is left as
    // it is, with its unsaved values.
    if (!CardQ->isEditing())
        CardQ->Edit();
    F(CardQ, "FLTEMPDIFFNU").setAsInteger(Value);
}

void TOSOutCardNewForm::RefreshStateMenus()
{
    TTradeCardForm::RefreshStateMenus();
    // The mark follows the calculator's real state. Before there is one it shows as on, the state
    // the card starts with.
    if (CalcVisibleMnu)
        CalcVisibleMnu->setChecked(!LineCalculator || LineCalculator->Active());
}

// The calculator is made at the first opening and kept through later ones, so if the user has
// switched it off, rereading the lines doesn't switch it on again.
void TOSOutCardNewForm::ListQAfterOpen()
{
    if (!LineCalculator)
        LineCalculator = std::make_unique<views::TVisibleCalculator>(*ListQ);
    RecountTotals();
    InvCardSB->setEnabled(!ListQ->IsEmpty());
}

// Guards REST when an existing line is posted; inserted lines pass untouched. A change stands only
// with the firm's right, with the option on for the firm and date, and with a rest not above
// HOWMANY. Otherwise the old value returns without a message and the post goes on: with HOWMANY 1
// and REST changed from 0 to 2, 0 is stored even for a user with the right.
void TOSOutCardNewForm::restRule()
{
    if (ListQ->State() != data::DataSetState::Edit)
        return;
    data::Field &rest = F(ListQ, "REST");
    if (rest.Value() == rest.OldValue())
        return;
    const bool allowed = shell::HasFirmRight(kRightChangeRests, headerFirm()) && shell::DBIni
                         && shell::DBIni->GetOptBool(headerFirm(), 0, HeaderDateText(), QStringLiteral("GENERAL"),
                                                     QStringLiteral("DoAllowChangeRests"), false);
    // A null old value becomes 0, so the refused change leaves a number in the field.
    const QVariant stored = rest.OldValue().isNull() ? QVariant(0.0) : rest.OldValue();
    // A rest above the line's own quantity never stands.
    if (!allowed || rest.AsFloat() > F(ListQ, "HOWMANY").AsFloat())
        rest.setValue(stored);
}

// The line is already posted when the warning about precious metals appears, so it informs and
// doesn't refuse. It is skipped where the reference module isn't loaded or the line has no asset.
void TOSOutCardNewForm::ListQAfterPost()
{
    RecountTotals();
    const int cdMain = detail::fieldInt(*ListQ, "CDMAIN");
    if (dmReferenceModule && cdMain > 0 && dmReferenceModule->HasUnwrittenTreasures(cdMain))
        ui::DialogService::instance().MessageBox(QStringLiteral("Предупреждение"),
                                                 QStringLiteral("ОС ") + F(ListQ, "NAMED").AsString()
                                                     + QStringLiteral(" имеет несписанные драгметаллы"),
                                                 ui::MessageKind::Warning, {ui::Button::Ok});
}

void TOSOutCardNewForm::DSDataChange(data::DataSource *Source)
{
    TTradeCardForm::DSDataChange(Source);
    if (Source != ListDS)
        return;
    const bool line = ListQ->Active() && !ListQ->IsEmpty();
    InvCardSB->setEnabled(line);
    // Closed and cleared before the early return, so an empty list or a new line doesn't keep
    // showing the previous line's expenses.
    ActQ->Close();
    ActSumE->clear();
    if (!line || ListQ->State() == data::DataSetState::Insert)
        return;
    // An existing line is asked for by its key. This runs on every change the line source reports,
    // so the query should stay cheap.
    ActQ->ParamByName(QStringLiteral("cdMove")).setAsInteger(detail::fieldInt(*ListQ, "CDMOVE"));
    ActQ->Open();
    const data::Field *sum = ActQ->FieldByName(QStringLiteral("SUMMADOCUM"));
    ActSumE->setText(sum->IsNull() ? QString() : QString::number(sum->AsFloat(), 'f', 2));
}

// A view-only card refuses with a notice and reports false, so callers see it as not saved.
// Otherwise the base's Save runs inside SaveWithWearContext, which gets the two flags and the
// inventory kind.
bool TOSOutCardNewForm::Save()
{
    if (AssetCardsViewOnly()) {
        ui::DialogService::instance().ShowMessage(ViewOnlyNotice());
        return false;
    }
    return SaveWithWearContext(CALC_WEAR, CALC_WEAR_DOC, cdSignInv(), [this] { return TTradeCardForm::Save(); });
}

// A view-only card closes without a question, since Save would refuse anyway. After a successful
// save the card is reread; a failed one skips the refresh.
bool TOSOutCardNewForm::CanClose()
{
    if (AssetCardsViewOnly() || !IsModified())
        return true;
    return AskSaveOnClose(this, [this] {
        if (Save())
            Refresh(true);
    });
}

void TOSOutCardNewForm::RefreshData()
{
    TTradeCardForm::RefreshData();
}

// Code 10 moves to a line if it belongs to this document; code 13 rereads the card if the payload
// is its key. The test for a positive key matters for an unsaved card: a payload that isn't a
// number converts to 0 and would match its key. The base gets the message in every case.
void TOSOutCardNewForm::WMViewNotify(const ui::ViewNotifyEvent &Message)
{
    if (Message.code() == 10 && Message.payload().canConvert<ui::MoveAndDocum>()) {
        const auto line = Message.payload().value<ui::MoveAndDocum>();
        if (line.cdDocum == DocumentKey() && ListQ->Active())
            ListQ->Locate(QStringLiteral("cdMove"), line.cdMove);
    } else if (Message.code() == 13 && Message.payload().toInt() == DocumentKey() && DocumentKey() > 0) {
        Refresh(true);
    }
    TTradeCardForm::WMViewNotify(Message);
}

// Recalculates the current line from PRICEBASEVISIBLE even if the user has switched the calculator
// off, as a freshly priced line needs its sums. The guard restores the previous state, also after
// an exception.
void TOSOutCardNewForm::RecalcLine()
{
    if (!LineCalculator)
        return;
    const bool active = LineCalculator->Active();
    LineCalculator->setActive(true);
    const auto back = qScopeGuard([&] { LineCalculator->setActive(active); });
    LineCalculator->Recalc(views::TVisibleCalculator::PriceBaseVisible);
}

// Cost 120000 with wear 45000 gives a price of 75000; with the wear unknown it stays 120000. The
// calculator is off while the two price fields are set, so it doesn't run on a half-priced line.
// RecalcLine turns it on for one pass and off again, and the guard here then restores the state
// found on entry. ListQ must already be in an editing state.
void TOSOutCardNewForm::priceLine(int cdMain, double CostBalans)
{
    // The residual value; the full cost when the wear is not known.
    double price = CostBalans;
    if (const std::optional<detail::OsWear> wear = detail::wearOn(cdMain, documentDate()))
        price = CostBalans - wear->wear;
    const bool active = LineCalculator && LineCalculator->Active();
    if (LineCalculator)
        LineCalculator->setActive(false);
    const auto back = qScopeGuard([&] {
        if (LineCalculator)
            LineCalculator->setActive(active);
    });
    F(ListQ, "PRICEVISIBLE").setAsFloat(price);
    F(ListQ, "PRICEBASEVISIBLE").setAsFloat(price);
    RecalcLine();
}

// Refuses an unknown asset, one already in the sale, and a pledged one; only the last gets a
// message. For a duplicate, Locate leaves the cursor on its line, which shows the user where it
// is. Locate moves the cursor, so callers bring ListQ to browse mode first.
bool TOSOutCardNewForm::mayAddAsset(shell::TVariantMap &Values)
{
    const int cdMain = Values.GetValue(QStringLiteral("cdMain")).toInt();
    if (cdMain <= 0 || ListQ->Locate(QStringLiteral("CDMAIN"), cdMain))
        return false;
    if (dmReferenceModule
        && dmReferenceModule->IsPledged(cdMain, documentDate().toString(QStringLiteral("dd.MM.yyyy")))) {
        ui::DialogService::instance().ShowMessage(QStringLiteral("Оборудование в залоге. Продажа невозможна!\r\n\r\n")
                                                  + Values.GetValue(QStringLiteral("Named")).toString()
                                                  + QStringLiteral("  ")
                                                  + Values.GetValue(QStringLiteral("Obozn")).toString());
        return false;
    }
    return true;
}

// Appends one asset and leaves the line open for editing, not posted. False means nothing was
// appended. The check is made again because the caller saves the card between its own check and
// this call.
bool TOSOutCardNewForm::addAsset(shell::TVariantMap &Values)
{
    if (!mayAddAsset(Values))
        return false;
    const int cdMain = Values.GetValue(QStringLiteral("cdMain")).toInt();
    std::unique_ptr<data::Query> card =
        detail::openQuery(QStringLiteral("select M.cdMSH, M.Obozn, M.Named, E.CostBalans from MainRef M "
                                         "left join EquipRef E on E.cdMain = M.cdMain where M.cdMain = :cdMain"),
                          {{QStringLiteral("cdMain"), cdMain}});
    // Only an asset missing from MainRef ends here. One without an EquipRef row still passes the
    // outer join, with a null cost.
    if (card->IsEmpty())
        return false;
    // The line is filled whole before the calculator sees it.
    const bool active = LineCalculator && LineCalculator->Active();
    if (LineCalculator)
        LineCalculator->setActive(false);
    const auto back = qScopeGuard([&] {
        if (LineCalculator)
            LineCalculator->setActive(active);
    });
    ListQ->Append();
    F(ListQ, "CDSIGNDOCUM").setAsInteger(F(CardQ, "CDSIGNDOCUM").AsInteger());
    // The line's unit and the asset's main unit are set to the same value below, so the ratio
    // between them is 1.
    if (data::Field *ratio = ListQ->FindField(QStringLiteral("MSHRATE")))
        ratio->setAsFloat(1);
    F(ListQ, "HOWMANYVISIBLE").setAsFloat(1);
    const int unit = card->FieldByName(QStringLiteral("CDMSH"))->AsInteger();
    // An asset without a unit of its own gets 796, in both unit columns alike.
    F(ListQ, "CDMSH").setAsInteger(unit > 0 ? unit : 796);
    F(ListQ, "CDMSHMAIN").setAsInteger(unit > 0 ? unit : 796);
    F(ListQ, "OBOZN").setAsString(card->FieldByName(QStringLiteral("OBOZN"))->AsString());
    F(ListQ, "NAMED").setAsString(card->FieldByName(QStringLiteral("NAMED"))->AsString());
    F(ListQ, "CDMAIN").setAsInteger(cdMain);
    F(ListQ, "CDMONEY").setAsInteger(F(CardQ, "CDMONEY").AsInteger());
    // A null, zero or negative rate in the header becomes 1, so the line's sums aren't wiped out
    // by it.
    F(ListQ, "MONEYRATE").setAsFloat(F(CardQ, "MONEYRATE").AsFloat() > 0 ? F(CardQ, "MONEYRATE").AsFloat() : 1);
    F(ListQ, "OPTIONS").setAsInteger(F(CardQ, "OPTIONS").AsInteger());
    // Goes last: the recalculation inside needs the quantity, the currency rate and the options
    // already in the line.
    priceLine(cdMain, card->FieldByName(QStringLiteral("COSTBALANS"))->AsFloat());
    return true;
}

void TOSOutCardNewForm::ListNVAppendClick()
{
    if (AssetCardsViewOnly()) {
        ui::DialogService::instance().ShowMessage(ViewOnlyNotice());
        return;
    }
    if (!AskForBuyer())
        return;
    views::ViewPtr<TInvList> list = views::TView::make<TInvList>(QStringLiteral("ID=0"), cdSignInv());
    list->SetFirm(headerFirm());
    // With 0 the list returns one chosen asset in Values() and writes nothing itself;
    // NewListSBtnClick passes the document's key instead.
    if (!list->Select(0))
        return;
    // The header is stored only for a line that is added: a cancelled or
    // refused first pick leaves no empty sale in the journal.
    ListQ->CheckBrowseMode();
    if (!mayAddAsset(list->Values()))
        return;
    // Stores the header, so the new line has a document key to refer to.
    SaveBtnClick();
    const LineInsertScope scope(*this);
    ListQ->CheckBrowseMode();
    addAsset(list->Values());
    ListKivGrid->setFocus();
}

// Lets the server add a whole selection to the document. It therefore needs the key before the
// list opens, so here the header is stored even if the user then cancels the choice.
void TOSOutCardNewForm::NewListSBtnClick()
{
    if (AssetCardsViewOnly()) {
        ui::DialogService::instance().ShowMessage(ViewOnlyNotice());
        return;
    }
    if (!AskForBuyer())
        return;
    SaveBtnClick();
    // Saving may have been refused; without a key there is no document to add to.
    if (DocumentKey() <= 0)
        return;
    views::ViewPtr<TInvList> list = views::TView::make<TInvList>(QStringLiteral("ID=0"), cdSignInv());
    list->SetFirm(headerFirm());
    if (!list->Select(DocumentKey()))
        return;
    ListQ->CheckBrowseMode();
    // The lines were written past ListQ, so it must be read again before they can be priced.
    RefreshData();
    // The server wrote the lines at cost: each is priced at its residual
    // value and recomputed as an appended one is.
    ListQ->DisableControls();
    // Returns to the first line and turns the controls on again, also if pricing a line throws;
    // otherwise the grid would stay frozen.
    const auto enable = qScopeGuard([this] {
        ListQ->First();
        ListQ->EnableControls();
    });
    for (ListQ->First(); !ListQ->Eof(); ListQ->Next()) {
        std::unique_ptr<data::Query> card =
            detail::openQuery(QStringLiteral("select CostBalans from EquipRef where cdMain = :cdMain"),
                              {{QStringLiteral("cdMain"), detail::fieldInt(*ListQ, "CDMAIN")}});
        // An asset without an EquipRef row keeps the price the server gave it.
        if (card->IsEmpty())
            continue;
        // Edit raises CALC_WEAR through AfterEdit, and Post runs the BeforePost chain and
        // ListQAfterPost, so the warning about precious metals can appear here for several assets
        // in turn.
        ListQ->Edit();
        priceLine(detail::fieldInt(*ListQ, "CDMAIN"), card->FieldByName(QStringLiteral("COSTBALANS"))->AsFloat());
        ListQ->Post();
    }
}

void TOSOutCardNewForm::InvCardSBClick()
{
    if (AssetCardsViewOnly()) {
        ui::DialogService::instance().ShowMessage(ViewOnlyNotice());
        return;
    }
    if (!ListQ->Active() || ListQ->IsEmpty())
        return;
    const int cdMain = detail::fieldInt(*ListQ, "CDMAIN");
    bool amortDependent = false;
    // False ends the command with the lines as they were. On true the card may have changed the
    // asset, so the lines are reread, and Locate returns to the asset because the reread may move
    // the cursor.
    if (!ShowInventoryCard(QStringLiteral("TInvCard.CreateByMain"), cdMain, amortDependent))
        return;
    RefreshData();
    ListQ->Locate(QStringLiteral("CDMAIN"), cdMain);
    if (amortDependent) {
        // Writes the asset's own key back to its line. Going into edit raises CALC_WEAR, so the
        // next save takes the wear into account. A line already being edited or inserted isn't
        // opened again.
        if (ListQ->State() == data::DataSetState::Browse)
            ListQ->Edit();
        F(ListQ, "CDMAIN").setAsInteger(cdMain);
    }
}

// The act is opened as a child of this sale, so the sale needs a stored key first; if saving gave
// none, nothing opens.
void TOSOutCardNewForm::KvitMIClick()
{
    SaveBtnClick();
    if (DocumentKey() > 0)
        views::OpenChildAct(DocumentKey(), 80, true);
}

// Cars are chosen within one carrier, so that must be set first. The selection list is an entry
// point that may be absent, which is reported as an error, while an empty result means no choice
// and leaves the header untouched.
void TOSOutCardNewForm::SelectAutoBtnClick()
{
    const data::Field *autoFirm = CardQ->FindField(QStringLiteral("CDCLIENTAUTOFIRM"));
    if (!autoFirm || autoFirm->AsInteger() == 0) {
        ui::DialogService::instance().ShowMessage(QStringLiteral("Сначала выберите автопредприятие."));
        return;
    }
    const views::TEntryPoints &entries = views::TEntryPoints::instance();
    const QString entry = QStringLiteral("SelectClientAuto");
    if (!entries.HasCall(entry))
        throw rtl::Error(QStringLiteral("Недоступно в этой версии"));
    const QVariant chosen = entries.Invoke(entry, {autoFirm->AsInteger()});
    const QVariantMap car = chosen.toMap();
    if (car.isEmpty())
        return;
    if (!CardQ->isEditing())
        CardQ->Edit();
    // A value missing from the result leaves its field as it was. CARPRICE has no edit among the
    // delivery fields built here but is stored with the delivery row.
    for (const char *name : {"CAR", "CARSTATENUMBER", "HUMANNAME", "CARPRICE"})
        if (const QVariant v = ChosenValue(car, QLatin1String(name)); v.isValid())
            F(CardQ, name).setValue(v);
}

// May be called more than once: a class already registered for 112 stays, whichever it is.
void RegisterOsOutCard()
{
    views::TDocumentFactory &factory = views::DocumentFactory();
    if (!factory.IsRegistered(112))
        factory.Register(112, views::documentClass<TOSOutCardNewDoc>());
}

} // namespace assets
