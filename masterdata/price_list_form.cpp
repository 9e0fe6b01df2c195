/*
 * Shows the goods of one firm in three linked queries, groups, subgroups and items, and runs the
 * search, edit, recalculation and choice commands on them. A move in the group query reopens the
 * subgroups, and a move in either ends in reopenItems, which fills the item query's parameters and
 * opens it again. The last keys (m_cdSign, m_cdSignSub, m_cdMain) carry the position across every
 * reopening and are stored with the settings. Three flags quiet the scroll handlers: m_inited is
 * off while outer lists are being positioned, m_walking while a method steps through the rows, and
 * m_going once destruction begins. The search is kept as a kind and a text, from which setItemSQL
 * builds the whole query anew, so a forced reopenItems must follow before the change is seen.
 */
#include "masterdata/price_list_form.h"

#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "controls/ob_speed_button.h"
#include "controls/xml_node.h"
#include "masterdata/client_list.h"
#include "masterdata/list_form_helpers_p.h"
#include "masterdata/price_list.h"
#include "masterdata/price_options.h"
#include "platform/data/connection.h"
#include "platform/data/data_set_model.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/stored_proc.h"
#include "platform/data/transaction.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/date_time.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "platform/ui/view_notify.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/entry_points.h"
#include "views/store_card_params.h"
#include "views/tool_panels.h"

#include <QAbstractButton>
#include <QAction>
#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QVBoxLayout>

namespace masterdata {

namespace {

using internal::fieldFloat;
using internal::fieldInt;
using internal::fieldText;

// The goods card sends it after a save, with the item's key.
constexpr int kNotifyGoodsSaved = 6;
// The two rights asked through CheckFirmRight before the recalculations; each method returns
// before its confirmation question when the right is refused.
constexpr int kRightRecalcPrices = 96;
constexpr int kRightRecalcRests = 97;
const QString kReportGroup = QStringLiteral("PriceList");
// A condition that is true for every row. It holds the place of the search line when there is no
// search, and it ends in "and" like the search lines, because the group condition follows it
// directly.
const QString kNeutralCondition = QStringLiteral("(111 = 111) and");
// The goods card: (cdMain, -1 for a new item; cdSign; cdSignSub).
const QString kGoodsCard = QStringLiteral("TMainCard.Create");

// A price column of the item query: the firm's own figures row when it has
// one, else the generalised row (firm 0), as the price look-up of document
// lines takes it; the stock figures come from the firm's row alone.
QString priceColumns(const QStringList &names)
{
    // Each name may carry an alias after a space. "Options HMOptions" splits at position 7 into
    // column Options and alias HMOptions and gives "case when H.cdMain is null then G.Options else
    // H.Options end as HMOptions"; "Price1" has no space and serves as both. The result ends in a
    // comma, so it can stand anywhere but last in the select list.
    QStringList columns;
    for (const QString &name : names) {
        const int as = name.indexOf(QLatin1Char(' '));
        const QString column = as < 0 ? name : name.left(as);
        const QString alias = as < 0 ? name : name.mid(as + 1);
        columns << QStringLiteral("case when H.cdMain is null then G.%1 else H.%1 end as %2").arg(column, alias);
    }
    return QStringLiteral("  ") + columns.join(QStringLiteral(", ")) + QLatin1Char(',');
}

// The item query; its ninth line (index 8) is the search condition.
QStringList itemSQLLines()
{
    // These are the last columns before "from", so the comma priceColumns leaves at the end has to
    // go, or the statement would not parse.
    QString last =
        priceColumns({QStringLiteral("Ratio1"), QStringLiteral("Ratio2"), QStringLiteral("Ratio3"),
                      QStringLiteral("Ratio4"), QStringLiteral("Ratio5"), QStringLiteral("Ratio6"),
                      QStringLiteral("Ratio7"), QStringLiteral("PriceRetail"), QStringLiteral("PriceInAverageRest")});
    last.chop(1);
    // Other code counts on the order of these entries: setItemSQL replaces entry 8. The long
    // "from" text is one entry made of adjacent literals, so adding a join there moves nothing,
    // while a new entry above the condition does. Both figure sets are left joined on 1 = 1, so an
    // item without figures still appears, and coalesce counts its missing rest as zero under the
    // non-zero filter.
    return {
        QStringLiteral("select M.cdMain, M.Obozn, M.Named, M.OboznCash, M.PlantCode, M.BarCode, M.Articul,"),
        QStringLiteral("  M.cdMsh, U.Msh, M.cdSign, S.Sign, M.cdSignSub, SS.SignSub, M.cdManufacturer,"),
        QStringLiteral("  MC.ClientShort as Manufacturer, M.Designer, M.DesignerCountry, M.Gamma, M.Collection,"),
        QStringLiteral("  M.SelfSize, M.cdAkc, M.Akc, H.HowManyRest, H.HowManyPay, H.HowManyBill, H.HowManyReserv,"),
        QStringLiteral("  H.HowManyTransit,")
            + priceColumns({QStringLiteral("PriceIn"), QStringLiteral("PriceInAverage")}),
        priceColumns({QStringLiteral("Price1"), QStringLiteral("Price2"), QStringLiteral("Price3"),
                      QStringLiteral("Price4"), QStringLiteral("Price5"), QStringLiteral("Price6"),
                      QStringLiteral("Price7"), QStringLiteral("PricePlanOutLay"),
                      QStringLiteral("Options HMOptions")}),
        last,
        QStringLiteral("from MainRef M join MshRef U on U.cdMsh = M.cdMsh join SignRef S on S.cdSign = M.cdSign"
                       " left join SignSubRef SS on SS.cdSignSub = M.cdSignSub"
                       " left join ManufacturerRef MF on MF.cdManufacturer = M.cdManufacturer"
                       " left join ClientRef MC on MC.cdClient = MF.cdClient"
                       // the figures of every firm (firm 0) are summed from the firms' own rows
                       " left join MoveListHowMany_Figures (M.cdMain, :cdClientSelf, 0) H on 1 = 1"
                       " left join MoveListHowMany_Figures (M.cdMain, 0, 0) G on 1 = 1 where"),
        kNeutralCondition,
        QStringLiteral("  M.cdSign = :cdSign and (M.cdSignSub = :cdSignSub or :cdSignSub = 0)"),
        QStringLiteral("  and M.cdMain > 0 and (:flNotZeroRest = 0 or coalesce(H.HowManyRest, 0) <> 0)"),
        QStringLiteral("order by M.Obozn"),
    };
}

// The condition line of a search kind; the typed text reaches the query
// only as the value of :SearchKey or :SearchText.
QString conditionLine(int kind)
{
    // Each line ends in "and" because the group condition comes next. The search by code takes
    // :SearchKey and the three text searches take :SearchText; setItemSQL has to fill the one that
    // belongs to the kind. The C++ literal '\\' is a single backslash in the SQL, the same
    // character containsPattern puts before a wildcard.
    switch (kind) {
    case TPriceListForm::kByCode:
        return QStringLiteral("(M.cdMain = :SearchKey) and");
    case TPriceListForm::kByObozn:
        return QStringLiteral("(upcasestr(M.Obozn) like upcasestr(:SearchText) escape '\\') and");
    case TPriceListForm::kByArticul:
        return QStringLiteral("(upcasestr(M.Articul) like upcasestr(:SearchText) escape '\\') and");
    case TPriceListForm::kByPlantCode:
        return QStringLiteral("(upcasestr(M.PlantCode) like upcasestr(:SearchText) escape '\\') and");
    default:
        return kNeutralCondition;
    }
}

// "contains": the text between two %, its own wildcards taken literally.
QString containsPattern(const QString &text)
{
    // The text 5%_a becomes %5\%\_a%, which finds exactly those characters anywhere in the value.
    // The backslash is escaped as well, or one typed by the user would change the meaning of the
    // character after it. An empty text gives %%, which matches every value that is not null.
    QString escaped;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// Opens a bracket that UpdateCaption closes after the quoted text. No search gives an empty
// string, and UpdateCaption adds neither quotes nor bracket then.
QString captionSuffix(int kind)
{
    switch (kind) {
    case TPriceListForm::kByCode:
        return QStringLiteral(" (Код номенклатуры: ");
    case TPriceListForm::kByObozn:
        return QStringLiteral(" (Обозначение содержит ");
    case TPriceListForm::kByArticul:
        return QStringLiteral(" (Артикул содержит ");
    case TPriceListForm::kByPlantCode:
        return QStringLiteral(" (Заводской номер содержит ");
    default:
        return QString();
    }
}

// The shared column set of the group and subgroup grids, which differ in key, name field and
// title. Both queries must therefore select Ratio1 to Ratio7, Printed and OrderLocal; the ratio
// columns are headed by their bare numbers 1 to 7.
std::vector<controls::TKivColumnDesc> groupColumns(const char *keyField, const char *nameField, const char *title)
{
    std::vector<controls::TKivColumnDesc> columns{internal::listColumn(keyField, "Код", 40),
                                                  internal::listColumn(nameField, title, 150)};
    for (int n = 1; n <= 7; ++n) {
        const QByteArray field = "RATIO" + QByteArray::number(n);
        const QByteArray caption = QByteArray::number(n);
        columns.push_back(internal::listColumn(field.constData(), caption.constData(), 30));
    }
    columns.push_back(internal::listColumn("PRINTED", "Печ.", 30));
    columns.push_back(internal::listColumn("ORDERLOCAL", "Сорт.", 35));
    return columns;
}

// Fails with an exception instead of following a null global, so callers can use the returned
// connection without a check of their own.
data::Connection &mainBase()
{
    if (!shell::DrugDataModule)
        throw std::logic_error("the price list needs the data module");
    return shell::DrugDataModule->MainBase();
}

// The current day as the number the rtl date functions work with, the form in which the stock-card
// selection keeps its document date.
double today()
{
    return rtl::toDate(QDate::currentDate());
}

// Runs a registered call and drops its result. An entry nobody has registered is passed over
// without a message, so this suits optional additions and not steps the caller depends on.
void invokeEntry(const QString &name, const QVariantList &args)
{
    const views::TEntryPoints &entries = views::TEntryPoints::instance();
    if (entries.HasCall(name))
        entries.Invoke(name, args);
}

// The layout is a horizontal box on every panel made here; the constructor relies on that when it
// casts the layout to add the stretch.
QFrame *newPanel(QWidget *parent, const char *name)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);
    return panel;
}

} // namespace

// Builds the queries, their handlers, the widgets and the commands, but opens no query; that is
// left to reopenAll. The order matters in places: the queries must exist before the grids are
// bound to them, and SearchP before the helper that fills it.
TPriceListForm::TPriceListForm(QWidget *parent)
    : TViewForm(parent)
{
    setObjectName(QStringLiteral("PriceListForm"));
    setWindowTitle(QStringLiteral("Прайс - лист"));
    resize(1000, 680);
    MainMI->setTitle(QStringLiteral("&Номенклатура"));
    HelpMI->setText(QStringLiteral("Прайс-лист"));
    m_selection.DocDateSel = today();

    // Groups, filtered by the view's group filter and the alcoholic-goods
    // flag; cdSignSub 0 stands for "every subgroup" when the items follow
    // the group.
    SignQ = internal::newListQuery(this, "SignQ");
    // With :fSign = 2, group 1 fails all three branches while group 7 passes the second; with 0
    // the last branch admits both. Keys of 0 and below are left out whatever the filter, which
    // leaves 0 free to mean "no group remembered". reopenAll sets both parameters before it opens
    // the query.
    SignQ->SetSQL(QStringLiteral(
        "select S.cdSign, S.Sign, S.Ratio1, S.Ratio2, S.Ratio3, S.Ratio4, S.Ratio5, S.Ratio6, S.Ratio7,\n"
        "  S.Printed, S.OrderLocal, S.NDS, 0 as cdSignSub\n"
        "from SignRef S\n"
        "where ((S.cdSign = 1 and :fSign = 1) or (S.cdSign <> 1 and :fSign = 2) or :fSign = 0)\n"
        "  and (S.cdSign not in (189, 200, 215, 218, 400) or :flVodka = 1) and S.cdSign > 0\n"
        "order by S.OrderLocal, S.cdSign"));
    SignQ->setKeyField(QStringLiteral("CDSIGN"));
    SignDS = new data::DataSource(SignQ, this);
    SignDS->setObjectName(QStringLiteral("SignDS"));

    SubSignQ = internal::newListQuery(this, "SubSignQ");
    // Subgroup 0 is excluded here because 0 has a meaning of its own in the item query, where
    // :cdSignSub = 0 lifts the subgroup condition.
    SubSignQ->SetSQL(QStringLiteral(
        "select SS.cdSign, SS.cdSignSub, SS.SignSub, SS.Ratio1, SS.Ratio2, SS.Ratio3, SS.Ratio4, SS.Ratio5,\n"
        "  SS.Ratio6, SS.Ratio7, SS.Printed, SS.OrderLocal\n"
        "from SignSubRef SS\n"
        "where SS.cdSign = :cdSign and SS.cdSignSub > 0\n"
        "order by SS.OrderLocal, SS.cdSignSub"));
    SubSignQ->setKeyField(QStringLiteral("CDSIGNSUB"));
    SubGroupDS = new data::DataSource(SubSignQ, this);
    SubGroupDS->setObjectName(QStringLiteral("SubGroupDS"));

    ListQ = internal::newListQuery(this, "ListQ");
    ListQ->setCachedUpdates(true);
    setItemSQL();
    ListQ->setKeyField(QStringLiteral("CDMAIN"));
    ListUpd = new data::UpdateSql(this);
    ListUpd->setObjectName(QStringLiteral("ListUpd"));
    ListUpd->setDeleteSQL(QStringLiteral("delete from MainRef where cdMain = :OLD_cdMain"));
    ListQ->setUpdateObject(ListUpd);
    // Goods are changed in their cards only.
    ListQ->BeforeInsert = [](data::DataSet &) { data::abortSilently(); };
    ListQ->BeforeEdit = [](data::DataSet &) { data::abortSilently(); };
    ListDS = new data::DataSource(ListQ, this);
    ListDS->setObjectName(QStringLiteral("ListDS"));

    // Opening and moving share one handler for each group query, since both change the current
    // row. Without the m_inited test inside the handlers, one change of group would reopen the
    // items several times over: on the subgroups' opening, on their positioning and again at the
    // end.
    SignQ->AfterScroll = [this](data::DataSet &) { SignQAfterScroll(); };
    SignQ->AfterOpen = [this](data::DataSet &) { SignQAfterScroll(); };
    SubSignQ->AfterScroll = [this](data::DataSet &) { SubSignQAfterScroll(); };
    SubSignQ->AfterOpen = [this](data::DataSet &) { SubSignQAfterScroll(); };
    ListQ->AfterOpen = [this](data::DataSet &) { ListQAfterOpen(); };
    ListQ->AfterScroll = [this](data::DataSet &) { ListQAfterScroll(); };

    // The panels: commands ("Основная") and the search boxes ("Фильтрация").
    auto *central = new QWidget(this);
    auto *centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);
    PriceCommonP = newPanel(central, "PriceCommonP");
    PriceCommonP->setAccessibleName(QStringLiteral("Основная"));
    PriceCommonP->setToolTip(QStringLiteral("Основная"));
    PriceCommonP->setProperty(views::kPanelTagProperty, 1);
    SearchP = newPanel(central, "SearchP");
    SearchP->setAccessibleName(QStringLiteral("Фильтрация"));
    SearchP->setToolTip(QStringLiteral("Фильтрация"));
    SearchP->setProperty(views::kPanelTagProperty, 2);
    centralLayout->addWidget(PriceCommonP);
    centralLayout->addWidget(SearchP);

    // Makes a labelled search box. KeyDown depends on two things set here: the edit's parent is
    // SearchP, which marks it as a search box, and its "searchKind" property says which condition
    // Enter applies.
    const auto box = [this](const char *name, const char *caption, int kind) {
        auto *label = new QLabel(QString::fromUtf8(caption), SearchP);
        auto *edit = new QLineEdit(SearchP);
        edit->setObjectName(QLatin1String(name));
        edit->setProperty("searchKind", kind);
        label->setBuddy(edit);
        SearchP->layout()->addWidget(label);
        SearchP->layout()->addWidget(edit);
        return edit;
    };
    cdMainE = box("cdMainE", "Код", kByCode);
    cdMainE->setMaximumWidth(80);
    OboznE = box("OboznE", "Наименование", kByObozn);
    ArticulE = box("ArticulE", "Артикул", kByArticul);
    PlantCodeE = box("PlantCodeE", "Заводской номер", kByPlantCode);

    MainSplitter = new QSplitter(Qt::Vertical, central);
    MainSplitter->setObjectName(QStringLiteral("MainSplitter"));
    GroupSplitter = new QSplitter(Qt::Horizontal, MainSplitter);
    GroupSplitter->setObjectName(QStringLiteral("GroupSplitter"));
    SignGR = new controls::TKivDBGrid(GroupSplitter);
    SignGR->setObjectName(QStringLiteral("SignGR"));
    SignGR->setQuery(SignQ);
    SignGR->SetEditByDefault(false);
    SignGR->SetColumns(groupColumns("CDSIGN", "SIGN", "Группа"));
    SubSignGR = new controls::TKivDBGrid(GroupSplitter);
    SubSignGR->setObjectName(QStringLiteral("SubSignGR"));
    SubSignGR->setQuery(SubSignQ);
    SubSignGR->SetEditByDefault(false);
    SubSignGR->SetColumns(groupColumns("CDSIGNSUB", "SIGNSUB", "Подгруппа"));
    // Both grids already have the splitter as parent; adding them again settles their order,
    // groups at index 0 and subgroups at index 1. The stretch factor and the size list in
    // applySplitterSizes count on that order.
    GroupSplitter->addWidget(SignGR);
    GroupSplitter->addWidget(SubSignGR);
    GroupSplitter->setStretchFactor(1, 1);
    ListGR = new controls::TKivDBGrid(MainSplitter);
    ListGR->setObjectName(QStringLiteral("ListGR"));
    ListGR->setQuery(ListQ);
    ListGR->SetEditByDefault(false);
    std::vector<controls::TKivColumnDesc> items{
        internal::listColumn("CDMAIN", "Код", 50),
        internal::listColumn("OBOZN", "Обозначение", 220),
        internal::listColumn("NAMED", "Наименование", 150, false, false),
        internal::listColumn("MSH", "Ед. изм", 45),
        internal::listColumn("SIGN", "Группа", 90),
        internal::listColumn("SIGNSUB", "Подгруппа", 90),
        internal::listColumn("BARCODE", "Штрих-код", 90),
        internal::listColumn("OBOZNCASH", "Краткое обозначение", 100, false, false),
        internal::listColumn("PLANTCODE", "Заводской номер", 90, false, false),
    };
    // Fields PRICE1 to PRICE7 with the headings "Цена 1" to "Цена 7", the same names
    // RecalcPricesMIClick builds when it reads a row.
    for (int n = 1; n <= 7; ++n) {
        const QByteArray field = "PRICE" + QByteArray::number(n);
        const QByteArray caption = "Цена " + QByteArray::number(n);
        items.push_back(internal::moneyColumn(field.constData(), caption.constData(), 45));
    }
    // The first letter of the field picks the kind of column: PRICEIN and PRICEINAVERAGE begin
    // with P and become money columns of width 45, the five HOWMANY fields plain columns of width
    // 55. A field added here is sorted by the same letter.
    for (const auto &[field, caption] : {std::pair{"HOWMANYREST", "Остаток"}, std::pair{"HOWMANYRESERV", "Резерв"},
                                         std::pair{"HOWMANYTRANSIT", "В пути"}, std::pair{"HOWMANYBILL", "Выписано"},
                                         std::pair{"HOWMANYPAY", "Оплачено"}, std::pair{"PRICEIN", "Вх. цена"},
                                         std::pair{"PRICEINAVERAGE", "Вх. ср. цена"}})
        items.push_back(field[0] == 'P' ? internal::moneyColumn(field, caption, 45)
                                        : internal::listColumn(field, caption, 55));
    ListGR->SetColumns(items);
    MainSplitter->addWidget(GroupSplitter);
    MainSplitter->addWidget(ListGR);
    MainSplitter->setStretchFactor(1, 1);
    centralLayout->addWidget(MainSplitter, 1);
    setCentralWidget(central);

    // A double click on a group deliberately has an empty handler; selecting the row has already
    // brought its subgroups and items.
    SignGR->onDblClick = [](controls::TKivDBGrid &) {};
    // A double click on a subgroup searches by name with whatever is in the name box. With an
    // empty box the pattern is %%, which replaces an earlier code or article search and lets every
    // item with a name through.
    SubSignGR->onDblClick = [this](controls::TKivDBGrid &) {
        ui::guarded([this] { Search(kByObozn, OboznE->text()); }, this);
    };
    // When the list was opened for a choice, a double click takes the item; otherwise it opens the
    // item's stock card.
    ListGR->onDblClick = [this](controls::TKivDBGrid &) {
        ui::guarded(
            [this] {
                if (SelectMode())
                    chooseAndClose();
                else
                    StoreCardMIClick();
            },
            this);
    };

    // Commands.
    const auto button = [this](const char *name, const char *hint, const char *glyph, bool toggles = false) {
        // The button goes to the end of the panel's layout, so the order of the calls below is the
        // order on the panel.
        QAbstractButton *b =
            makeSpeedButton(PriceCommonP, QLatin1String(name), QString::fromUtf8(hint), QLatin1String(glyph), toggles);
        PriceCommonP->layout()->addWidget(b);
        return b;
    };
    NewSBtn = button("NewSBtn", "Новая номенклатура <F3>", "New");
    EditSBtn = button("EditSBtn", "Редактировать номенклатуру <F4>", "Edit");
    CopySBtn = button("CopySBtn", "Копировать номенклатуру <F5>", "Copy");
    DelSBtn = button("DelSBtn", "Удалить номенклатуру <Ctrl+Delete>", "Delete");
    FirmSBtn = button("FirmSBtn", "Выбрать фирму (подразделение)", "FirmSelect");
    SelectSBtn = button("SelectSBtn", "Выбрать", "Ok");
    StoreCardSBtn = button("StoreCardSBtn", "Складская карточка материала", "Product");
    OptionsSBtn = button("OptionsSBtn", "Настройки", "View");
    RecalcRestSBtn = button("RecalcRestSBtn", "Вх. цены/остатки", "Refresh");
    RecalcPricesSBtn = button("RecalcPricesSBtn", "Пересчитать цены", "PriceList");
    NotZeroRestSBtn = button("NotZeroRestSBtn", "Только с ненулевыми остатками", "FilterSelect", true);
    SignSubSrcSBtn = button("SignSubSrcSBtn", "Поиск по текущей подгруппе", "ApplyFilter", true);
    // Down and up by turns, each on its own.
    int group = 1;
    for (QAbstractButton *toggle : {NotZeroRestSBtn, SignSubSrcSBtn})
        if (auto *speed = qobject_cast<controls::TobSpeedButton *>(toggle)) {
            speed->SetGroupIndex(group++);
            speed->SetAllowAllUp(true);
        }
    // Following the subgroup is the starting state; LoadSettings puts the stored one in its place
    // and falls back to the same default.
    SignSubSrcSBtn->setChecked(true);
    PanelsBtn = button("PanelsBtn", "Панели", "Panels");
    static_cast<QHBoxLayout *>(PriceCommonP->layout())->addStretch();

    const auto item = [this](const char *name, const char *caption, const QKeySequence &key = {}) {
        return internal::menuItem(this, name, caption, key);
    };
    NewMI = item("NewMI", "&Новая...", QKeySequence(Qt::Key_F3));
    EditMI = item("EditMI", "&Редактировать...", QKeySequence(Qt::Key_F4));
    CopyMI = item("CopyMI", "Копировать", QKeySequence(Qt::Key_F5));
    DelMI = item("DelMI", "&Удалить", QKeySequence(Qt::CTRL | Qt::Key_Delete));
    SelectMI = item("SelectMI", "&Выбрать");
    StoreCardMI = item("StoreCardMI", "Складская карточка материала");
    // The commands go before whatever the base form has already put in the menu. On an empty menu
    // value(0) is null, and Qt then appends, so the order comes out the same.
    QAction *first = MainMI->actions().value(0);
    for (QAction *action : {NewMI, EditMI, CopyMI, DelMI, SelectMI, StoreCardMI})
        MainMI->insertAction(first, action);
    MainMI->insertSeparator(first);

    ParamsMI = new QMenu(QStringLiteral("П&араметры"), this);
    ParamsMI->setObjectName(QStringLiteral("ParamsMI"));
    FirmMI = item("FirmMI", "Выбрать &фирму (подразделение)...");
    FilterMI = item("FilterMI", "Задать &условия отбора...", QKeySequence(Qt::Key_F2));
    FilterMI->setVisible(false);
    // Hidden items still answer their keys when they belong to the window.
    addAction(FilterMI);
    ColumnSet1MI = item("ColumnSet1MI", "Набор колонок 1", QKeySequence(Qt::CTRL | Qt::Key_1));
    ColumnSet2MI = item("ColumnSet2MI", "Набор колонок 2", QKeySequence(Qt::CTRL | Qt::Key_2));
    ColumnSet3MI = item("ColumnSet3MI", "Набор колонок 3", QKeySequence(Qt::CTRL | Qt::Key_3));
    for (QAction *action : {FirmMI, FilterMI})
        ParamsMI->addAction(action);
    ParamsMI->addSeparator();
    for (QAction *action : {ColumnSet1MI, ColumnSet2MI, ColumnSet3MI})
        ParamsMI->addAction(action);
    menuBar()->insertMenu(HelpMainMI->menuAction(), ParamsMI);

    PanelsMI = new QMenu(QStringLiteral("Панели"), this);
    PanelsMI->setObjectName(QStringLiteral("PanelsMI"));
    // Both menus are inserted before Help, this one after ParamsMI, which gives the order
    // parameters, panels, help.
    menuBar()->insertMenu(HelpMainMI->menuAction(), PanelsMI);
    views::BuildPanelsMenu(this, menuBar(), true, PanelsBtn);

    using internal::onCommand;
    // A button and its menu item run the same method; nullptr stands for a command that has a
    // button alone. UpdateActions copies each button's state to its menu item, so a new pair has
    // to be added there too.
    onCommand(this, NewSBtn, NewMI, &TPriceListForm::NewMIClick);
    onCommand(this, EditSBtn, EditMI, &TPriceListForm::EditMIClick);
    onCommand(this, CopySBtn, CopyMI, &TPriceListForm::CopyMIClick);
    onCommand(this, DelSBtn, DelMI, &TPriceListForm::DelMIClick);
    onCommand(this, FirmSBtn, FirmMI, &TPriceListForm::FirmMIClick);
    onCommand(this, SelectSBtn, SelectMI, &TPriceListForm::SelectMIClick);
    onCommand(this, StoreCardSBtn, StoreCardMI, &TPriceListForm::StoreCardMIClick);
    onCommand(this, OptionsSBtn, nullptr, &TPriceListForm::OptionsMIClick);
    onCommand(this, RecalcRestSBtn, nullptr, &TPriceListForm::RecalcRestMIClick);
    onCommand(this, RecalcPricesSBtn, nullptr, &TPriceListForm::RecalcPricesMIClick);
    onCommand(this, NotZeroRestSBtn, nullptr, &TPriceListForm::NotZeroRestClick);
    onCommand(this, SignSubSrcSBtn, nullptr, &TPriceListForm::SignSubSrcClick);
    connect(FilterMI, &QAction::triggered, this, [this] {
        ui::guarded(
            [this] {
                // The conditions are edited only if CanEditConditions allows it. The reopening is
                // forced because group and subgroup are the same as before, and reopenItems would
                // otherwise return without asking the database.
                if (controls::TKivQuery::CanEditConditions() && ListQ->EditConditions())
                    reopenItems(true);
            },
            this);
    });
    // The number is captured by value, so the three actions keep 1, 2 and 3. A capture by
    // reference would refer to a local variable that is gone once the constructor returns.
    int set = 1;
    for (QAction *action : {ColumnSet1MI, ColumnSet2MI, ColumnSet3MI}) {
        connect(action, &QAction::triggered, this, [this, set] { ui::guarded([&] { ShowColumnSet(set); }, this); });
        ++set;
    }
}

// The handlers capture this form, and the queries are not deleted in this body. Clearing the
// handlers keeps a later close or scroll from calling into a form already partly destroyed;
// m_going covers what happens until each one is cleared.
TPriceListForm::~TPriceListForm()
{
    m_going = true;
    for (controls::TKivQuery *q : {SignQ, SubSignQ, ListQ}) {
        q->AfterOpen = nullptr;
        q->AfterScroll = nullptr;
    }
}

// Null when the form belongs to no view or to a view of another type; callers test for that.
TPriceList *TPriceListForm::PriceView() const
{
    return dynamic_cast<TPriceList *>(View());
}

// The view's firm comes first, then the firm of the store settings, and 0 when neither exists. It
// is read again at every reopening, so a firm changed in the view takes effect with the next
// forced reopenItems.
int TPriceListForm::Firm() const
{
    if (const TPriceList *view = PriceView())
        return view->cdClientSelf();
    return shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0;
}

bool TPriceListForm::FollowsSubgroup() const
{
    return SignSubSrcSBtn->isChecked();
}

QString TPriceListForm::KeyStr() const
{
    return conditionLine(m_tagLast);
}

// Gives null for a kind without a box, kNoSearch among them, so Search must test the result before
// clearing it.
QLineEdit *TPriceListForm::searchBox(int kind) const
{
    switch (kind) {
    case kByCode:
        return cdMainE;
    case kByObozn:
        return OboznE;
    case kByArticul:
        return ArticulE;
    case kByPlantCode:
        return PlantCodeE;
    default:
        return nullptr;
    }
}

// Writes the statement for the current search kind and sets the search parameter alone; firm,
// group, subgroup and stock filter are set by reopenItems. The parameter is set after SetSQL
// because its name depends on the new text: :SearchKey for a code, :SearchText for the rest,
// neither without a search. Whoever calls this with the list open has to reopen it.
void TPriceListForm::setItemSQL()
{
    QStringList lines = itemSQLLines();
    lines[8] = conditionLine(m_tagLast);
    ListQ->SetSQL(lines.join(QLatin1Char('\n')));
    if (m_tagLast == kByCode) {
        bool ok = false;
        // " 15 " gives 15, while "12a" fails to convert and -1 is used. That can match nothing,
        // because the query also demands cdMain > 0; a typed 0 or a negative number finds nothing
        // for the same reason.
        const int key = m_txtLast.trimmed().toInt(&ok);
        // A text that is no number finds nothing.
        ListQ->ParamByName(QStringLiteral("SearchKey")).setAsInteger(ok ? key : -1);
    } else if (m_tagLast != kNoSearch) {
        ListQ->ParamByName(QStringLiteral("SearchText")).setAsString(containsPattern(m_txtLast));
    }
}

// The base form may cancel, and then no query is opened. In a choice the firm is fixed by the
// caller, so both firm commands are disabled; FirmMIClick checks the mode again. The stock-card
// selection is cleared first, so that StoreSelection cannot hand out one left from an earlier run.
void TPriceListForm::Init(bool SelectMode, bool &Cancel)
{
    TViewForm::Init(SelectMode, Cancel);
    if (Cancel)
        return;
    FirmSBtn->setEnabled(!SelectMode);
    FirmMI->setEnabled(!SelectMode);
    resetSelection();
    reopenAll();
    m_inited = true;
    UpdateActions();
    // Hands the command panel and the menu bar to the report menu builder, if one is registered;
    // without it the window simply lacks the reports.
    invokeEntry(
        QStringLiteral("TMenuGenerator.BuildReportPanel"),
        {QVariant::fromValue<QObject *>(PriceCommonP), kReportGroup, QVariant::fromValue<QObject *>(menuBar())});
}

void TPriceListForm::resetSelection()
{
    m_selection = PriceListStockSelection();
    m_selection.DocDateSel = today();
}

// Opens all three levels again and returns to the remembered rows. m_inited is off meanwhile, so
// the group and subgroup handlers do nothing, and the items are queried once, at the end. The keys
// are copied to locals first because rememberKeys may overwrite the members as the queries move.
void TPriceListForm::reopenAll()
{
    const int sign = m_cdSign;
    const int signSub = m_cdSignSub;
    const int main = m_cdMain;
    m_inited = false;
    ListQ->Close();
    SubSignQ->Close();
    SignQ->Close();
    // No group or subgroup has the key -1, so the items count as not opened for any of them.
    m_openSign = -1;
    m_openSignSub = -1;
    controls::SetParamValue(*SignQ, QStringLiteral("fSign"), PriceView() ? PriceView()->SignFilter() : 0);
    controls::SetParamValue(*SignQ, QStringLiteral("flVodka"), shell::VodkaModeGlb ? 1 : 0);
    // The remembered rows, outermost first: each open moves the inner lists.
    m_cdSign = sign;
    m_cdSignSub = signSub;
    m_cdMain = main;
    // Groups come first because the subgroup query takes its parameter from the current group row.
    // With m_inited off, reopenSubgroups opens the subgroups and leaves the items alone, which
    // leaves room to position the subgroup before the item query reads it.
    SignQ->Open();
    if (sign != 0)
        SignQ->Locate(QStringLiteral("CDSIGN"), sign);
    reopenSubgroups();
    if (signSub != 0 && !SubSignQ->IsEmpty())
        SubSignQ->Locate(QStringLiteral("CDSIGNSUB"), signSub);
    m_cdMain = main;
    reopenItems(true);
    m_inited = true;
}

// Runs on opening and on each move. It does nothing until the lists are set up, since reopenAll
// positions the rows itself.
void TPriceListForm::SignQAfterScroll()
{
    if (m_going || !m_inited)
        return;
    reopenSubgroups();
}

void TPriceListForm::SubSignQAfterScroll()
{
    if (m_going || !m_inited)
        return;
    // Not forced: if group and subgroup are those the items were opened for, the query is not run
    // again.
    reopenItems(false);
}

// Brings the subgroups in line with the current group, then the items. Going from group 5 to 7,
// the parameter still holds 5, so the query is reopened with 7; its own handler stays silent
// because m_inited is off, and the items are read once by the last step. If the parameter already
// equals the group, the subgroup list keeps its row.
void TPriceListForm::reopenSubgroups()
{
    const int sign = fieldInt(*SignQ, "CDSIGN");
    if (!SubSignQ->Active() || SubSignQ->ParamByName(QStringLiteral("cdSign")).Value() != QVariant(sign)) {
        // The earlier value is put back instead of true, because reopenAll calls this with the
        // flag off and must find it still off afterwards, or the items would be opened before the
        // subgroup is positioned.
        const bool inited = m_inited;
        m_inited = false;
        SubSignQ->Close();
        controls::SetParamValue(*SubSignQ, QStringLiteral("cdSign"), sign);
        SubSignQ->Open();
        if (m_cdSignSub != 0 && !SubSignQ->IsEmpty())
            SubSignQ->Locate(QStringLiteral("CDSIGNSUB"), m_cdSignSub);
        m_inited = inited;
    }
    if (m_inited)
        reopenItems(false);
}

// The one place where the item query is opened. Without force it returns early if the list is
// already open for the same group and subgroup. Force is needed when anything else has changed,
// such as the search text, the firm, the stock filter or the data itself, because the comparison
// does not see those.
void TPriceListForm::reopenItems(bool force)
{
    const int sign = fieldInt(*SignQ, "CDSIGN");
    // A group without subgroups shows its items even while the list follows
    // the subgroup: an empty subgroup list would otherwise hide them all.
    const int signSub = FollowsSubgroup() && !SubSignQ->IsEmpty() ? fieldInt(*SubSignQ, "CDSIGNSUB") : 0;
    if (!force && ListQ->Active() && sign == m_openSign && signSub == m_openSignSub)
        return;
    // Opening puts the cursor on a row and can set m_cdMain to that row's key through the scroll
    // handler, so the wanted key is kept in a local for the Locate below.
    const int main = m_cdMain;
    ListQ->Close();
    controls::SetParamValue(*ListQ, QStringLiteral("cdClientSelf"), Firm());
    controls::SetParamValue(*ListQ, QStringLiteral("flNotZeroRest"), NotZeroRestSBtn->isChecked() ? 1 : 0);
    controls::SetParamValue(*ListQ, QStringLiteral("cdSign"), sign);
    controls::SetParamValue(*ListQ, QStringLiteral("cdSignSub"), signSub);
    m_openSign = sign;
    m_openSignSub = signSub;
    m_cdMain = main;
    ListQ->Open();
    // An item that is no longer in the list, say one hidden by the new search, sends the cursor to
    // the first row, and rememberKeys takes that row's key. If the list is empty, the old key
    // stays in m_cdMain, so a wider search later returns to the same item.
    if (main != 0 && !ListQ->IsEmpty() && !ListQ->Locate(QStringLiteral("CDMAIN"), main))
        ListQ->First();
    rememberKeys();
}

// Caption and commands are renewed here because both depend on the list being open: the caption
// names the search for an open list alone, and most commands need a row.
void TPriceListForm::ListQAfterOpen()
{
    if (m_going)
        return;
    ListQ->fetchUpTo(200);
    UpdateCaption();
    UpdateActions();
}

// Moves made by the program's own walks are ignored. Without this, a recalculation or the look
// ahead in DelMIClick would replace the remembered item at each step and refresh the commands for
// every row.
void TPriceListForm::ListQAfterScroll()
{
    if (m_going || m_walking || ListQ->ControlsDisabled())
        return;
    rememberKeys();
    UpdateActions();
}

// An empty item or group list leaves the last key in place, so the position survives a search
// without hits. For subgroups, empty means something: the group has none, and 0 is stored so that
// the former group's subgroup is not looked for later.
void TPriceListForm::rememberKeys()
{
    if (ListQ->Active() && !ListQ->IsEmpty())
        m_cdMain = fieldInt(*ListQ, "CDMAIN");
    if (SignQ->Active() && !SignQ->IsEmpty())
        m_cdSign = fieldInt(*SignQ, "CDSIGN");
    if (SubSignQ->Active())
        m_cdSignSub = SubSignQ->IsEmpty() ? 0 : fieldInt(*SubSignQ, "CDSIGNSUB");
}

// Meaningful with a current row only; the commands check HasData before they ask for it.
int TPriceListForm::currentKey() const
{
    return fieldInt(*ListQ, "CDMAIN");
}

// Also the test TPriceList::StoreSelection makes before it reads the row, so a choice from a
// closed or empty list yields no values.
bool TPriceListForm::HasData()
{
    return ListQ->Active() && !ListQ->IsEmpty();
}

// Sets the buttons first and then copies their state to the menu items, so the two cannot
// disagree. Copying needs a row but not the goods card, since CopyMIClick writes to the database
// itself; a new item needs the card but no row; choosing needs both a row and a window opened for
// a choice. The tool tip of a command whose card is not registered says so.
void TPriceListForm::UpdateActions()
{
    TViewForm::UpdateActions();
    if (!NewSBtn)
        return; // during construction
    const bool rows = HasData();
    const views::TEntryPoints &entries = views::TEntryPoints::instance();
    const bool cards = entries.HasView(kGoodsCard);
    const bool storeCard = entries.HasView(views::kStoreCardEntry);
    NewSBtn->setEnabled(cards);
    EditSBtn->setEnabled(cards && rows);
    CopySBtn->setEnabled(rows);
    DelSBtn->setEnabled(rows);
    StoreCardSBtn->setEnabled(storeCard && rows);
    SelectSBtn->setEnabled(rows && SelectMode());
    NewSBtn->setToolTip(cards ? QStringLiteral("Новая номенклатура <F3>") : views::notAvailableText());
    EditSBtn->setToolTip(cards ? QStringLiteral("Редактировать номенклатуру <F4>") : views::notAvailableText());
    StoreCardSBtn->setToolTip(storeCard ? QStringLiteral("Складская карточка материала") : views::notAvailableText());
    NewMI->setEnabled(NewSBtn->isEnabled());
    EditMI->setEnabled(EditSBtn->isEnabled());
    CopyMI->setEnabled(CopySBtn->isEnabled());
    DelMI->setEnabled(DelSBtn->isEnabled());
    StoreCardMI->setEnabled(StoreCardSBtn->isEnabled());
    SelectMI->setEnabled(SelectSBtn->isEnabled());
}

// A search for AB by article puts (Артикул содержит "AB") after the firm's name. Without the data
// module the name stays empty and the rest of the caption is still set.
void TPriceListForm::UpdateCaption()
{
    QString firm;
    if (shell::DrugDataModule)
        shell::GetFullClientName(Firm(), firm);
    QString caption = QStringLiteral("Прайс - лист  ") + firm;
    if (ListQ->Active() && m_tagLast != kNoSearch)
        caption += captionSuffix(m_tagLast) + QLatin1Char('"') + m_txtLast + QStringLiteral("\")");
    setWindowTitle(caption);
}

// Sets kind and text before setItemSQL, which reads both, then forces the reopening, since the
// group has not changed. The search narrows the current group, or subgroup if the list follows it,
// and does not look through all goods. The box is cleared because the caption shows the text, and
// m_txtLast keeps it for the next start.
void TPriceListForm::Search(int kind, const QString &text)
{
    m_tagLast = kind;
    m_txtLast = text;
    setItemSQL();
    reopenItems(true);
    if (isVisible()) {
        if (QLineEdit *edit = searchBox(kind))
            edit->clear();
        ListGR->setFocus();
    }
    UpdateCaption();
}

void TPriceListForm::RefreshData()
{
    // Reads the items alone; the group and subgroup lists stay as they were last opened.
    reopenItems(true);
}

// Called by TPriceList::SetcdClientSelf after it has stored the new firm, which is what Firm()
// returns here. A closed list needs nothing: its next opening takes the new firm.
void TPriceListForm::FirmChanged()
{
    if (ListQ->Active())
        reopenItems(true);
    UpdateCaption();
}

void TPriceListForm::showEvent(QShowEvent *event)
{
    TViewForm::showEvent(event);
    ui::guarded([this] { FormShow(); }, this);
}

// With a height of 600 and no stored item height, the items get 360 and the groups 240. A stored
// height of 580 is cut to 520, so that the groups keep at least 80. In the upper part, a width of
// 1000 and a stored 270 leave 730 for the subgroups, which are given no less than 100.
void TPriceListForm::applySplitterSizes()
{
    GroupSplitter->setSizes({m_signGrWidth, qMax(100, GroupSplitter->width() - m_signGrWidth)});
    const int total = qMax(240, MainSplitter->height());
    const int items = m_listGrHeight > 0 ? qMin(m_listGrHeight, total - 80) : total * 3 / 5;
    MainSplitter->setSizes({total - items, items});
}

// Runs at each showing, but sets the sizes at the first one alone, so a splitter the user has
// moved stays put when the window is hidden and shown again. The focus goes to the list if it has
// rows, otherwise to the name search box.
void TPriceListForm::FormShow()
{
    if (!m_sized) {
        // The splitters know their room only once the window is laid out.
        m_sized = true;
        applySplitterSizes();
    }
    if (HasData()) {
        ListGR->setFocus();
        const int obozn = ListGR->IndexOfField(QStringLiteral("OBOZN"), true);
        // The index found above serves as a test that the column exists. The number given to
        // setSelectedColumn is a model column, so it is looked up again by field name, without
        // regard to case.
        if (obozn >= 0 && ListGR->dataModel()) {
            for (int c = 0; c < ListGR->dataModel()->columnCount(); ++c)
                if (const controls::TKivColumnDesc *desc = ListGR->columnOfModel(c);
                    desc && desc->FieldName.compare(QStringLiteral("OBOZN"), Qt::CaseInsensitive) == 0)
                    ListGR->setSelectedColumn(c);
        }
    } else {
        OboznE->setFocus();
    }
}

// Enter, without Ctrl or Alt, runs the search of the box it is pressed in, or chooses the item
// when it is pressed in the list of a window opened for a choice. Key = 0 marks the key as used;
// in a choice that happens even on an empty list, so the base form does not see it. All other keys
// go to the base form.
void TPriceListForm::KeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && !(Shift & (Qt::ControlModifier | Qt::AltModifier))) {
        QWidget *active = focusWidget();
        if (auto *edit = qobject_cast<QLineEdit *>(active); edit && edit->parentWidget() == SearchP) {
            Search(edit->property("searchKind").toInt(), edit->text());
            Key = 0;
            return;
        }
        if (active == ListGR && SelectMode()) {
            if (HasData())
                chooseAndClose();
            Key = 0;
            return;
        }
    }
    TViewForm::KeyDown(Key, Shift);
}

// Ends the modal run with result 1. StoreSelection reads the chosen values from the current row,
// so the cursor must still stand on the chosen item when this is called. Both conditions are
// tested here because the callers do not all test them.
void TPriceListForm::chooseAndClose()
{
    if (HasData() && SelectMode())
        setModalResult(1);
}

void TPriceListForm::SelectMIClick()
{
    chooseAndClose();
}

void TPriceListForm::NewMIClick()
{
    const views::TEntryPoints &entries = views::TEntryPoints::instance();
    if (!entries.HasView(kGoodsCard)) {
        ui::DialogService::instance().InfoBox(views::notAvailableText());
        return;
    }
    // The key -1 asks the card for a new item, and the current group and subgroup are passed along
    // with it. The card is shown modeless; a save comes back through WMViewNotify.
    views::TView::Show(
        entries.MakeView(kGoodsCard, {-1, fieldInt(*SignQ, "CDSIGN"), fieldInt(*SubSignQ, "CDSIGNSUB")}));
}

void TPriceListForm::EditMIClick()
{
    const views::TEntryPoints &entries = views::TEntryPoints::instance();
    if (!HasData())
        return;
    if (!entries.HasView(kGoodsCard)) {
        ui::DialogService::instance().InfoBox(views::notAvailableText());
        return;
    }
    // Group and subgroup come from the item's own row and not from the upper lists. When the list
    // shows a whole group, the current subgroup row can differ from the subgroup of the item being
    // edited.
    views::TView::Show(
        entries.MakeView(kGoodsCard, {currentKey(), fieldInt(*ListQ, "CDSIGN"), fieldInt(*ListQ, "CDSIGNSUB")}));
}

// Writes the copy straight to the table under a new key and then stands on it. The source is read
// from the database again and not from the list, whose row may be out of date; if it has been
// deleted meanwhile, nothing happens. Name, plant code and manufacturer are among the item fields
// left out of the copy.
void TPriceListForm::CopyMIClick()
{
    if (!HasData())
        return;
    const int source = currentKey();
    // The copy keeps the subgroup too: a copy outside it would vanish from
    // the list that follows the subgroup, and the list could not stand on it.
    data::Connection &db = mainBase();
    data::Query read(db);
    read.setSQL(QStringLiteral("select Obozn, OboznCash, BarCode, Articul, Designer, DesignerCountry, Gamma,\n"
                               "  Collection, SelfSize, cdMsh, cdSign, cdSignSub\n"
                               "from MainRef where cdMain = :cdMain"));
    read.ParamByName(QStringLiteral("cdMain")).setAsInteger(source);
    read.Open();
    if (read.IsEmpty())
        return;
    const int copy = shell::NextKey(QStringLiteral("MainRef"));
    data::Transaction transaction(db);
    data::Query insert(db);
    insert.setSQL(QStringLiteral(
        "insert into MainRef (cdMain, Obozn, OboznCash, BarCode, Articul, Designer, DesignerCountry, Gamma,\n"
        "  Collection, SelfSize, cdMsh, cdSign, cdSignSub)\n"
        "values (:cdMain, :Obozn, :OboznCash, :BarCode, :Articul, :Designer, :DesignerCountry, :Gamma,\n"
        "  :Collection, :SelfSize, :cdMsh, :cdSign, :cdSignSub)"));
    insert.ParamByName(QStringLiteral("cdMain")).setAsInteger(copy);
    // The insert's parameters bear the names of the selected columns, so the values are matched by
    // name and not by position. A column added to the select needs a parameter of the same name in
    // the insert; cdMain is missing from the select because the copy gets its own key.
    for (int i = 0; i < read.FieldCount(); ++i) {
        const data::Field *f = read.Fields(i);
        insert.ParamByName(f->FieldName()).setValue(f->Value());
    }
    insert.ExecSQL();
    transaction.commit();
    read.Close();
    // Set before the reopening, so that reopenItems looks for the copy instead of the source.
    m_cdMain = copy;
    reopenItems(true);
    ListQ->Locate(QStringLiteral("CDMAIN"), copy);
}

// Asks, finds the row to stand on afterwards, and then leaves the deletion to the DELETE_CDMAIN
// procedure. The list is reopened only if the procedure reports 0; a refusal, or a "no" to the
// second question, leaves list and cursor alone.
void TPriceListForm::DelMIClick()
{
    if (!HasData())
        return;
    ui::DialogService &dialogs = ui::DialogService::instance();
    if (dialogs.MessageDlg(QStringLiteral("Вы действительно хотите удалить наименование?"), ui::MessageKind::Warning,
                           {ui::Button::Yes, ui::Button::No})
        != ui::Button::Yes)
        return;
    const int key = currentKey();
    // The row after it, 0 at the end of the list.
    int next = 0;
    {
        // The neighbour has to be found before the deletion, while the row is still there to step
        // from. The cursor then goes back by bookmark, and m_walking keeps the step from being
        // taken as the user's own move. For the last row next stays 0, which makes reopenItems
        // skip the search for a key.
        const data::Bookmark here = ListQ->GetBookmark();
        ListQ->DisableControls();
        m_walking = true;
        ListQ->Next();
        if (!ListQ->Eof())
            next = currentKey();
        ListQ->GotoBookmark(here);
        m_walking = false;
        ListQ->EnableControls();
    }
    // One attempt in its own transaction. AALL is read before the commit, and null counts as 0,
    // that is, as done. A new transaction for each attempt means none stays open while the user
    // considers the second question.
    const auto drop = [key](int deleteType) {
        data::Connection &db = mainBase();
        data::Transaction transaction(db);
        data::StoredProc proc(db);
        proc.setStoredProcName(QStringLiteral("DELETE_CDMAIN"));
        proc.ParamByName(QStringLiteral("CDMAIN")).setAsInteger(key);
        proc.ParamByName(QStringLiteral("DELETETYPE")).setAsInteger(deleteType);
        proc.ExecProc();
        const QVariant all = proc.ParamByName(QStringLiteral("AALL")).Value();
        transaction.commit();
        return all.isNull() ? 0 : all.toInt();
    };
    // The first attempt uses type 0. The answer 1 leads to the question about a non-zero rest, and
    // "yes" to a second attempt with type 1. With "no", all is still 1, so the method ends below
    // without touching the list.
    int all = drop(0);
    if (all == 1
        && dialogs.MessageDlg(QStringLiteral("Ненулевой остаток - удалить?"), ui::MessageKind::Warning,
                              {ui::Button::Yes, ui::Button::No})
               == ui::Button::Yes)
        all = drop(1);
    if (all != 0)
        return;
    m_cdMain = next;
    reopenItems(true);
}

void TPriceListForm::FirmMIClick()
{
    if (SelectMode())
        return;
    auto firms = views::TView::make<TClientListFirm>(QStringLiteral("ID=0"), 3, 1);
    firms->SetFirmToLocate(Firm());
    if (!firms->Execute())
        return;
    const int chosen = firms->Values().GetValue(QStringLiteral("cdClient")).toInt();
    // The view stores the firm and calls FirmChanged on this form, which reopens the list at the
    // same item. Choosing the firm already in use changes nothing, as the view returns early.
    if (TPriceList *view = PriceView())
        view->SetcdClientSelf(chosen);
}

// Opens the stock card with the current item, the firm, the period of the store settings and the
// last selection. In an ordinary window the card is shown modeless and nothing is read back. In a
// choice it runs modally, and accepting a movement there chooses the item here as well.
void TPriceListForm::StoreCardMIClick()
{
    if (!HasData())
        return;
    const views::TEntryPoints &entries = views::TEntryPoints::instance();
    if (!entries.HasView(views::kStoreCardEntry)) {
        ui::DialogService::instance().InfoBox(views::notAvailableText());
        return;
    }
    // The stock card's parameter record, as this list fills it; the rest
    // stays as value-initialised.
    views::TStoreCardParams params;
    params.Obozn = fieldText(*ListQ, "OBOZN");
    params.cdMain = currentKey();
    params.Msh = fieldText(*ListQ, "MSH");
    params.cdMsh = fieldInt(*ListQ, "CDMSH");
    params.cdClientSelf = Firm();
    params.FromDate = shell::StoreVars ? shell::StoreVars->StartDate() : QString();
    params.ToDate = shell::StoreVars ? shell::StoreVars->StopDate() : QString();
    // Tells the card which column the user was on; the name is empty when no column is selected.
    const data::Field *selected = ListGR->selectedField();
    params.FieldKind = selected ? selected->FieldName() : QString();
    params.cdMoveInSel = m_selection.cdMoveInSel;
    params.AddPrm = m_selection.AddPrmSel;
    params.DocDateSel = rtl::fromDateTime(m_selection.DocDateSel);
    params.ExtendedAttr = m_selection.ExtendedAttrSel;
    params.PriceSel = m_selection.PriceSel;
    params.PriceSCFSel = m_selection.PriceSCFSel;
    views::ViewPtr<views::TView> card = entries.MakeView(views::kStoreCardEntry, {QVariant::fromValue(params)});
    if (!SelectMode()) {
        views::TView::Show(std::move(card));
        return;
    }
    // A cancelled card leaves both the previous selection and this window as they are, so the user
    // can go on to pick another item.
    if (!card || !card->Execute())
        return;
    shell::TVariantMap &values = card->Values();
    // The card's answers replace the whole selection before chooseAndClose.
    // TPriceList::StoreSelection then passes them on, the two prices under other names: PriceSel
    // as MovePrice and PriceSCFSel as MovePriceSCF.
    m_selection.cdMoveInSel = values.GetValue(QStringLiteral("cdMoveInSel")).toInt();
    m_selection.AddPrmSel = values.GetValue(QStringLiteral("AddPrmSel")).toString();
    m_selection.DocDateSel = values.GetValue(QStringLiteral("DocDateSel")).toDateTime();
    m_selection.ExtendedAttrSel = values.GetValue(QStringLiteral("ExtendedAttrSel")).toString();
    m_selection.PriceSel = values.GetValue(QStringLiteral("PriceSel")).toDouble();
    m_selection.PriceSCFSel = values.GetValue(QStringLiteral("PriceSCFSel")).toDouble();
    chooseAndClose();
}

void TPriceListForm::OptionsMIClick()
{
    views::TView::Show(views::TView::make<TPriceOptions>(QString(), Firm()));
}

// Calls a stored procedure for every row of the list in a single transaction, committed after the
// last row. The procedure is prepared once; perRow sets the parameters and executes it. Callers
// make sure there is a row first, because the current key is taken at the start, before the walk
// moves the cursor, and the list returns to it at the end.
void TPriceListForm::walkItems(const QString &procedure,
                               const std::function<void(data::StoredProc &proc, controls::TKivQuery &row)> &perRow)
{
    const int key = currentKey();
    ui::DialogService &dialogs = ui::DialogService::instance();
    ListQ->DisableControls();
    m_walking = true;
    dialogs.ShowWait();
    // Always: the controls back and the list reopened, also after an error,
    // once the transaction is over.
    const auto restore = [this, key, &dialogs] {
        dialogs.HideWait();
        m_walking = false;
        ListQ->EnableControls();
        m_cdMain = key;
        reopenItems(true);
    };
    // Transaction and procedure live inside this block, so they are destroyed before the catch
    // body runs. That is why restore is called after the block on both paths: inside it, the list
    // would be reopened while the transaction still existed.
    try {
        data::Connection &db = mainBase();
        data::Transaction transaction(db);
        data::StoredProc proc(db);
        proc.setStoredProcName(procedure);
        proc.Prepare();
        // The walk covers the rows the list is showing, so group, subgroup, search and stock
        // filter all limit what is recalculated.
        for (ListQ->First(); !ListQ->Eof(); ListQ->Next())
            perRow(proc, *ListQ);
        transaction.commit();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void TPriceListForm::RecalcRestMIClick()
{
    if (!HasData() || !shell::CheckFirmRight(kRightRecalcRests, 0, true))
        return;
    if (ui::DialogService::instance().Confirm(QStringLiteral("Выполнить пересчет остатков и входных цен?"))
        != ui::Button::Yes)
        return;
    // Taken once, before the walk, so that every row is recalculated for the same firm.
    const int firm = Firm();
    walkItems(QStringLiteral("MOVELISTHOWMANY_FILL"), [firm](data::StoredProc &proc, controls::TKivQuery &row) {
        proc.ParamByName(QStringLiteral("CDMAINFROM")).setAsInteger(fieldInt(row, "CDMAIN"));
        proc.ParamByName(QStringLiteral("CDCLIENTSELFFROM")).setAsInteger(firm);
        proc.ParamByName(QStringLiteral("CDMANUFACTURERIN")).setAsInteger(0);
        proc.ParamByName(QStringLiteral("F")).setAsInteger(0);
        proc.ExecProc();
    });
}

// Sends each row's prices and ratios, as the list read them, to PRICES_RECALC. For an item without
// a figures row of the firm, those are the general values, because priceColumns falls back to them
// in the query.
void TPriceListForm::RecalcPricesMIClick()
{
    if (!HasData() || !shell::CheckFirmRight(kRightRecalcPrices, 0, true))
        return;
    if (ui::DialogService::instance().Confirm(QStringLiteral("Выполнить пересчет цен по всему выбранному списку?"))
        != ui::Button::Yes)
        return;
    const int firm = Firm();
    walkItems(QStringLiteral("PRICES_RECALC"), [firm](data::StoredProc &proc, controls::TKivQuery &row) {
        const auto set = [&proc](const QString &name, const QVariant &value) {
            proc.ParamByName(name).setValue(value);
        };
        set(QStringLiteral("CDMAIN"), fieldInt(row, "CDMAIN"));
        set(QStringLiteral("CDCLIENTSELF"), firm);
        set(QStringLiteral("CDMANUFACTURER"), 0);
        set(QStringLiteral("FLAGS"), 2);
        set(QStringLiteral("OPTIONS"), fieldInt(row, "HMOPTIONS"));
        set(QStringLiteral("N"), 0);
        set(QStringLiteral("PRICEIN"), fieldFloat(row, "PRICEIN"));
        set(QStringLiteral("PRICEINAVERAGE"), fieldFloat(row, "PRICEINAVERAGE"));
        set(QStringLiteral("PRICERETAIL"), fieldFloat(row, "PRICERETAIL"));
        set(QStringLiteral("PRICEINAVERAGEREST"), fieldFloat(row, "PRICEINAVERAGEREST"));
        // For n = 3 this reads PRICE3 and RATIO3 from the row and sets the parameters PRICE3IN and
        // RATIO3IN.
        for (int n = 1; n <= 7; ++n) {
            const QByteArray price = "PRICE" + QByteArray::number(n);
            const QByteArray ratio = "RATIO" + QByteArray::number(n);
            set(QLatin1String(price) + QStringLiteral("IN"), fieldFloat(row, price.constData()));
            set(QLatin1String(ratio) + QStringLiteral("IN"), fieldFloat(row, ratio.constData()));
        }
        proc.ExecProc();
    });
}

// Forced, because the button's state is not among the things reopenItems compares; unforced, the
// click would change nothing on screen.
void TPriceListForm::NotZeroRestClick()
{
    reopenItems(true);
}

// With subgroup 12 current, releasing the button reopens the list with subgroup 0, which is the
// whole group; pressing it again goes back to 12.
void TPriceListForm::SignSubSrcClick()
{
    reopenItems(true);
}

// Works on a copy of the present columns, which ApplyPriceColumnSet changes for the firm and the
// set number, and then gives the whole list back to the grid.
void TPriceListForm::ShowColumnSet(int set)
{
    std::vector<controls::TKivColumnDesc> columns = ListGR->Columns();
    ApplyPriceColumnSet(columns, Firm(), set);
    ListGR->SetColumns(columns);
}

// After a goods card is saved, the payload is the item's key. Making it the remembered item puts
// the list on it, a new item included; if its group or the search keeps it out of the list, the
// first row is taken. The message goes on to the base form in either case.
void TPriceListForm::WMViewNotify(const ui::ViewNotifyEvent &Message)
{
    if (Message.code() == kNotifyGoodsSaved) {
        m_cdMain = Message.payload().toInt();
        reopenItems(true);
    }
    TViewForm::WMViewNotify(Message);
}

// Restores layouts, search and position without opening a query. The three keys are merely
// remembered; reopenAll looks for the rows when it next runs. The items' layout lies directly in
// the node, while the other two grids have named nodes, which must match the names SaveSettings
// writes.
void TPriceListForm::LoadSettings(const controls::XmlNode &Node)
{
    TViewForm::LoadSettings(Node);
    const auto load = [&Node](controls::TKivDBGrid *grid, controls::TKivQuery *query, const QString &name) {
        controls::GridLayoutDesc layout = grid->layoutDesc();
        if (name.isEmpty())
            controls::LoadGridLayout(Node, layout, query);
        else
            controls::LoadGridLayoutNode(Node, layout, query, name);
        grid->applyLayoutDesc(layout);
    };
    load(ListGR, ListQ, QString());
    load(SubSignGR, SubSignQ, QStringLiteral("SubSignGr"));
    load(SignGR, SignQ, QStringLiteral("SignGr"));
    views::LoadPanelsState(this, Node);
    // The search is rebuilt from its kind and text, never from the stored
    // condition line.
    m_tagLast = controls::ReadXmlInt(Node, QStringLiteral("TagLast"), kNoSearch);
    // A kind outside the known range becomes "no search", so the stored value cannot select a
    // condition that has no box or parameter.
    if (m_tagLast < kNoSearch || m_tagLast > kByPlantCode)
        m_tagLast = kNoSearch;
    m_txtLast = controls::ReadXmlString(Node, QStringLiteral("TxtLast"), QString());
    // Comes after both kind and text are read, since it builds the condition from the one and the
    // parameter from the other.
    setItemSQL();
    m_cdMain = controls::ReadXmlInt(Node, QStringLiteral("cdMain"), 0);
    m_cdSign = controls::ReadXmlInt(Node, QStringLiteral("cdSign"), 0);
    m_cdSignSub = controls::ReadXmlInt(Node, QStringLiteral("cdSignSub"), 0);
    SignSubSrcSBtn->setChecked(controls::ReadXmlInt(Node, QStringLiteral("UseSignSubSrc"), 1) != 0);
    m_signGrWidth = controls::ReadXmlInt(Node, QStringLiteral("SignGrWidth"), 270);
    // 0: never stored; the first showing gives the items most of the room.
    m_listGrHeight = controls::ReadXmlInt(Node, QStringLiteral("ListGrHeight"), 0);
    applySplitterSizes();
}

// Clears the node first, so that nothing from an earlier save remains, and then writes under the
// names LoadSettings reads. A setting added to one method needs its counterpart in the other.
void TPriceListForm::SaveSettings(controls::XmlNode &Node)
{
    Node.clearChildren();
    TViewForm::SaveSettings(Node);
    controls::SaveGridLayout(Node, ListGR->layoutDesc(), ListQ);
    controls::SaveGridLayoutNode(Node, SignGR->layoutDesc(), SignQ, QStringLiteral("SignGr"));
    controls::SaveGridLayoutNode(Node, SubSignGR->layoutDesc(), SubSignQ, QStringLiteral("SubSignGr"));
    controls::WriteXmlInt(Node, QStringLiteral("TagLast"), m_tagLast);
    controls::WriteXmlString(Node, QStringLiteral("TxtLast"), m_txtLast);
    controls::WriteXmlString(Node, QStringLiteral("KeyStr"), KeyStr());
    controls::WriteXmlInt(Node, QStringLiteral("cdMain"), m_cdMain);
    controls::WriteXmlInt(Node, QStringLiteral("cdSignSub"), m_cdSignSub);
    controls::WriteXmlInt(Node, QStringLiteral("cdSign"), m_cdSign);
    controls::WriteXmlInt(Node, QStringLiteral("UseSignSubSrc"), FollowsSubgroup() ? 1 : 0);
    // The present sizes of the grids are stored and not m_signGrWidth or m_listGrHeight, which
    // still hold what LoadSettings read and do not follow the user's moves of the splitters.
    controls::WriteXmlInt(Node, QStringLiteral("SignGrWidth"), SignGR->width());
    controls::WriteXmlInt(Node, QStringLiteral("ListGrHeight"), ListGR->height());
    // After the grid's layout, which writes the node afresh.
    views::SavePanelsState(this, Node);
}

} // namespace masterdata
