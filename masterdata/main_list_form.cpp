/*
 * Runs the goods list window: it builds the grid, search panel, commands and line pane, and turns
 * the user's choices into reloads of one query, ListQ. A search, a toggle or a change of firm or
 * group first stores its value in a member or in the view; reopenOn then closes and opens ListQ,
 * and the before-open handler copies the stored values into the query parameters. Double click and
 * Enter share one handler, which merges, picks or opens a card depending on the mode.
 * UpdateActions derives the state of the commands from that mode, the rows, the rights and the
 * registered cards, so it must run after any of these change.
 */
#include "masterdata/main_list_form.h"

#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/kiv_ref_edit.h"
#include "controls/layout_store.h"
#include "controls/ob_context.h"
#include "controls/ob_db_navigator.h"
#include "controls/xml_node.h"
#include "masterdata/client_list.h"
#include "masterdata/list_form_helpers_p.h"
#include "masterdata/price_options.h"
#include "platform/data/connection.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/stored_proc.h"
#include "platform/data/transaction.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/errors.h"
#include "platform/rtl/variant.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "platform/ui/view_notify.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/do_info.h"
#include "views/entry_points.h"
#include "views/reference_collector.h"
#include "views/store_card_params.h"
#include "views/tool_panels.h"
#include "views/visible_calculator.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QToolBar>

namespace masterdata {

namespace {

using internal::fieldFloat;
using internal::fieldInt;
using internal::fieldText;

// WMViewNotify reloads the list on this code and takes the message payload as the cdMain to stand
// on.
constexpr int kNotifyGoodsSaved = 6;
// The first two rights are read once per Init and only switch buttons on or off; the last two are
// checked by recalcEachRow at the moment the command runs.
constexpr int kChangesRight = 45;
constexpr int kUnionRight = 46;
constexpr int kPricesRight = 96;
constexpr int kRestsRight = 97;
// The card is reached by this entry name alone, so the list also works where no such entry is
// registered: goodsCardAvailable tests it and openGoodsCard shows a notice instead.
const QString kGoodsCardEntry = QStringLiteral("TMainCard.Create");

// The caption suffix of each criterion, by tag.
const QString &searchLabel(int tag)
{
    // The index is the search tag, and slot 0 holds an empty text for a tag outside 1 to 7: tag 7
    // gives the bar code label, tag 9 gives the empty one. The array is static because the
    // function returns a reference into it.
    static const QString labels[] = {
        QString(),
        QStringLiteral("Код номенклатуры: "),
        QStringLiteral("Обозначение содержит "),
        QStringLiteral("Артикул содержит "),
        QStringLiteral("№ производ. содержит "),
        QStringLiteral("Код группы: "),
        QStringLiteral("Код подгруппы: "),
        QStringLiteral("Штрих-код: "),
    };
    return labels[tag >= 1 && tag <= 7 ? tag : 0];
}

// Throws when the data module is absent, so callers can use the reference without a check of their
// own.
data::Connection &mainBase()
{
    if (!shell::DrugDataModule)
        throw std::logic_error("the goods list needs the data module");
    return shell::DrugDataModule->MainBase();
}

controls::TKivColumnDesc column(const char *field, const char *title, int width, bool visible = true)
{
    return internal::listColumn(field, title, width, visible);
}

controls::TKivColumnDesc money(const char *field, const char *title, int width, bool visible = true)
{
    return internal::moneyColumn(field, title, width, visible);
}

void invokeMenuCall(const QString &entry, const QVariantList &args)
{
    // A call that nobody registered is skipped without a message, which makes the report menu and
    // the report panel optional.
    const views::TEntryPoints &entries = views::TEntryPoints::instance();
    if (entries.HasCall(entry))
        entries.Invoke(entry, args);
}

bool referenceRegistered(const QString &name)
{
    // FindClass needs somewhere to put the class it finds; only its yes or no is of interest here.
    const views::TReferClass *found = nullptr;
    return views::ReferenceCollector().FindClass(found, name);
}

// Captioned as every other question of the program unless told otherwise.
ui::Button ask(const QString &caption, const QString &text, ui::MessageKind kind)
{
    return ui::DialogService::instance().MessageBox(caption.isEmpty() ? QStringLiteral("Подтверждение") : caption, text,
                                                    kind, {ui::Button::Yes, ui::Button::No});
}

} // namespace

// Sets up what does not depend on the view. The caller's data sets, the rights and the firm's
// settings are read in Init, so a control that needs them starts hidden, empty or unbound here.
TMainListForm::TMainListForm(QWidget *parent)
    : TViewListForm(parent)
{
    setObjectName(QStringLiteral("MainListForm"));
    setWindowTitle(QStringLiteral("Номенклатура"));
    resize(900, 600);
    MainMI->setTitle(QStringLiteral("&Номенклатура"));
    HelpMI->setText(QStringLiteral("Номенклатура"));

    // None of the six parameters is given a value here; ListQBeforeOpen fills them at every open.
    // taglast says which criterion applies and txtlast holds its text.
    ListQ->SetSQL(QStringLiteral(
        "select * from Select_Main_List (:cdclientself, :taglast, :txtlast, :cdsignkind, :cdStoreGroup, :Options)"));
    ListQ->setKeyField(QStringLiteral("CDMAIN"));
    // The delete commands of this form do not go through this statement: dropItem calls the
    // DELETE_CDMAIN procedure, which can answer that the item still has a balance.
    ListUpd->setDeleteSQL(QStringLiteral("delete from MainRef where cdMain = :OLD_cdMain"));
    // The SQL result does not supply these ten sums. They are added as float fields before the
    // first open and filled row by row in ListQCalcFields; a name added here needs a matching put
    // there.
    for (const char *name : {"SUMMAIN", "SUMMAAVERAGEIN", "SUMMARETAIL", "SUMMA1", "SUMMA2", "SUMMA3", "SUMMA4",
                             "SUMMA5", "SUMMA6", "SUMMA7"})
        ListQ->AddField(QLatin1String(name), data::FieldType::Float);
    // Goods are changed in their cards only.
    ListQ->BeforeInsert = [](data::DataSet &) { data::abortSilently(); };
    ListQ->BeforeEdit = [](data::DataSet &) { data::abortSilently(); };
    // These handlers run whoever opens or scrolls ListQ, the inherited code included. They capture
    // this, which is why the destructor takes them off again.
    ListQ->BeforeOpen = [this](data::DataSet &) { ListQBeforeOpen(); };
    ListQ->AfterOpen = [this](data::DataSet &) { ListQAfterOpen(); };
    ListQ->AfterScroll = [this](data::DataSet &) { ListQAfterScroll(); };
    ListQ->OnCalcFields = [this](data::DataSet &set) { ListQCalcFields(set); };

    ListGr->setObjectName(QStringLiteral("ListGrid"));
    ListGr->SetEditByDefault(false);
    // The order here is the order on screen, and false as the last argument makes a column that
    // starts hidden. ApplyPriceColumnSet may change the set later.
    std::vector<controls::TKivColumnDesc> columns = {
        column("CDMAIN", "Код", 50),
        column("OBOZN", "Наименование", 260),
        column("MSH", "Ед. изм.", 50),
        column("HOWMANYREST", "Остаток", 70),
        column("HOWMANYFREE", "Свободно", 70),
        column("HOWMANYRESERV", "Резерв", 60),
        column("HOWMANYTRANSIT", "В пути", 60, false),
        column("HOWMANYBILL", "Выписано", 60, false),
        column("HOWMANYPAY", "Оплачено", 60, false),
    };
    // Makes PRICE1 to PRICE7, titled with the same number. The byte arrays are named variables so
    // that the pointers handed to money stay valid during the call.
    for (int i = 1; i <= 7; ++i) {
        const QByteArray field = "PRICE" + QByteArray::number(i);
        const QByteArray title = "Цена " + QByteArray::number(i);
        columns.push_back(money(field.constData(), title.constData(), 45));
    }
    // Appended after the loop so that the seven selling prices stand between the quantities and
    // the purchase prices.
    for (const controls::TKivColumnDesc &c : {
             money("PRICEIN", "Вх. цена", 45),
             money("PRICEINAVERAGE", "Вх. ср. цена", 45),
             money("PRICERETAIL", "Цена реализации", 60, false),
             column("SIGN", "Группа", 120),
             column("SIGNSUB", "Подгруппа", 120),
             column("ARTICUL", "Артикул", 80),
             column("BARCODE", "Штрих-код", 100),
             column("PLANTCODE", "№ производ.", 80, false),
             column("MANUFACTURER", "Изготовитель", 120),
             column("NDS", "НДС", 40, false),
             money("SUMMAIN", "Сумма вх.", 70, false),
             money("SUMMAAVERAGEIN", "Сумма вх. ср.", 70, false),
             money("SUMMA1", "Сумма 1", 70, false),
             column("COMMENT", "Доп. инфо.", 120, false),
         })
        columns.push_back(c);
    ListGr->SetColumns(columns);
    // Handlers started by the user are wrapped in ui::guarded, because an exception must not
    // travel out through Qt's event handling.
    ListGr->onDblClick = [this](controls::TKivDBGrid &) { ui::guarded([this] { ListGRDblClickHandler(); }, this); };

    // The search panel: one edit per criterion, by its tag.
    FilterP = new QGroupBox(QStringLiteral("Фильтрация"), this);
    FilterP->setObjectName(QStringLiteral("FilterP"));
    FilterP->setToolTip(QStringLiteral("Фильтрация"));
    FilterP->setProperty(views::kPanelTagProperty, 2);
    auto *filterLayout = new QGridLayout(FilterP);
    filterLayout->setContentsMargins(4, 2, 4, 2);
    // Puts the label in row 0 and the edit in row 1 of the given column. The tag, not the column,
    // decides the criterion: the bar code edit has tag 7 but stands in column 6, after the two
    // reference edits in columns 4 and 5.
    const auto lineEdit = [this, filterLayout](const char *name, const char *caption, int tag, int col) {
        auto *label = new QLabel(QString::fromUtf8(caption), FilterP);
        auto *edit = new QLineEdit(FilterP);
        edit->setObjectName(QLatin1String(name));
        edit->setProperty("tag", tag);
        filterLayout->addWidget(label, 0, col);
        filterLayout->addWidget(edit, 1, col);
        return edit;
    };
    cdMainE = lineEdit("cdMainE", "Код", 1, 0);
    OboznE = lineEdit("OboznE", "Наименование", 2, 1);
    ArticulE = lineEdit("ArticulE", "Артикул", 3, 2);
    PlanE = lineEdit("PlanE", "№ Производ", 4, 3);
    BarCodeE = lineEdit("BarCodeE", "Штр. код", 7, 6);
    filterLayout->setColumnStretch(1, 3);
    const auto refEdit = [this, filterLayout](const char *name, const char *caption, const char *reference, int tag,
                                              int col) {
        auto *edit = new controls::TKivRefEdit(FilterP);
        edit->setObjectName(QLatin1String(name));
        edit->SetCaption(QString::fromUtf8(caption));
        edit->SetCaptionLayOut(controls::TCaptionLayOut::cloTop);
        edit->SetReferenceName(QLatin1String(reference));
        edit->setProperty("tag", tag);
        // The edit places its parts itself and hints no size: without a
        // width of its own the filter row squeezes it out of sight.
        edit->setMinimumSize(160, 42);
        // A value set by code changes the edit as well, so m_byCode tells it from the user's
        // choice. Without the test, Search clearing the group edit would start a second search for
        // group 0 and replace the one just made.
        edit->OnChange = [this, edit](controls::TKivCustomRefEdit &) {
            ui::guarded(
                [this, edit] {
                    if (!m_byCode)
                        searchFromEdit(edit);
                },
                this);
        };
        // Spans both rows because the edit draws its own caption on top, where the plain edits
        // have a separate label.
        filterLayout->addWidget(edit, 0, col, 2, 1);
        return edit;
    };
    SignE = refEdit("SignE", "Группа", "SignRef", 5, 4);
    SignSubE = refEdit("SignSubE", "Подруппа", "SignSubRef", 6, 5);
    // Stays empty here; Init hands it to the report panel builder, if that call is registered.
    MainCommonP = new QWidget(this);
    MainCommonP->setObjectName(QStringLiteral("MainCommonP"));
    auto *commonLayout = new QHBoxLayout(MainCommonP);
    commonLayout->setContentsMargins(0, 0, 0, 0);

    // The caller's lines, shown in line entry.
    DocumListP = new QWidget(this);
    DocumListP->setObjectName(QStringLiteral("DocumListP"));
    auto *linesLayout = new QVBoxLayout(DocumListP);
    linesLayout->setContentsMargins(0, 0, 0, 0);
    // Has no data set yet. Init attaches the caller's lines, which this form uses but does not
    // own.
    DocumListDS = new data::DataSource(nullptr, this);
    DocumListDS->setObjectName(QStringLiteral("DocumListDS"));
    DocumListDBN = new controls::TobDBNavigator(DocumListP);
    DocumListDBN->setObjectName(QStringLiteral("DocumListDBN"));
    using B = controls::TobNavigateBtn;
    DocumListDBN->SetButtons({B::btEdit, B::btPost, B::btDelete, B::btCancel});
    // Deleting a line with the navigator asks nothing. CanClose still asks before changed lines
    // are given up.
    DocumListDBN->SetConfirmDelete(false);
    DocumListDBN->SetDataSource(DocumListDS);
    ListKivGrid = new controls::TKivDBGrid(DocumListP);
    ListKivGrid->setObjectName(QStringLiteral("ListKivGrid"));
    MshMayContext = new controls::TobContext(this);
    // The unit and manufacturer columns below name this context by text, so the spellings have to
    // stay the same.
    MshMayContext->setObjectName(QStringLiteral("MshMayContext"));
    // The line's item, for the units and manufacturers it may have.
    MshMayContext->Items().Add(QStringLiteral("CDMAIN")).SetExpression(QStringLiteral("CDMAIN"));
    std::vector<controls::TKivColumnDesc> lineColumns = {
        column("LINEPOS", "№", 30),
        column("CDMAIN", "Код", 50),
        column("OBOZN", "Наименование", 220),
        column("BARCODE", "Штрих-код", 90, false),
        column("MSH", "Ед. изм.", 50),
        column("MANUFACTURER", "Изготовитель", 100),
        column("COMMENT", "Примечание", 100, false),
        column("ADDPRM", "Параметр", 60, false),
        column("GRADUS", "Крепость", 50, false),
        column("TEMPER", "Температура", 50, false),
        column("DOCHOWMANYVISIBLE", "Кол-во по док.", 60, false),
        column("HOWMANYVISIBLE", "Кол-во", 60),
        money("PRICESCFVISIBLE", "Цена без НДС", 70),
        money("PRICEVISIBLE", "Цена", 70),
        money("SUMMASCFVISIBLE", "Сумма без НДС", 80),
        column("NDS_P", "НДС, %", 45),
        money("SUMMNDSVISIBLE", "Сумма НДС", 70),
        money("SUMMAVISIBLE", "Сумма", 80),
        column("REST", "Остаток", 60, false),
    };
    // The lines are edited in place, unlike the goods above them, so the read-only mark is cleared
    // on the whole set.
    for (controls::TKivColumnDesc &c : lineColumns)
        c.ReadOnly = false;
    // Positions 5 and 4 are MANUFACTURER and MSH in the list above, counted from 0. Putting a
    // column in front of them shifts these numbers. Each of the two shows a name while the choice
    // made in the reference belongs to the key field named here.
    lineColumns[5].Kind = controls::ColumnKind::Reference;
    lineColumns[5].Reference = QStringLiteral("ManufactRef");
    lineColumns[5].KeyFieldName = QStringLiteral("CDMANUFACTURER");
    lineColumns[5].Context = QStringLiteral("MshMayContext");
    lineColumns[4].Kind = controls::ColumnKind::Reference;
    lineColumns[4].Reference = QStringLiteral("MshMayRef");
    lineColumns[4].KeyFieldName = QStringLiteral("CDMSH");
    lineColumns[4].Context = QStringLiteral("MshMayContext");
    ListKivGrid->SetColumns(lineColumns);
    linesLayout->addWidget(DocumListDBN);
    linesLayout->addWidget(ListKivGrid);

    auto *central = new QWidget(this);
    auto *centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->addWidget(FilterP);
    centralLayout->addWidget(MainCommonP);
    DocumListSpl = new QSplitter(Qt::Vertical, central);
    DocumListSpl->setObjectName(QStringLiteral("DocumListSpl"));
    // The inherited list panel has to leave its old parent before setCentralWidget below, since
    // QMainWindow disposes of the central widget it had before and of that widget's children.
    PanelMain->setParent(DocumListSpl);
    DocumListSpl->addWidget(PanelMain);
    DocumListSpl->addWidget(DocumListP);
    DocumListSpl->setStretchFactor(0, 3);
    DocumListSpl->setStretchFactor(1, 2);
    centralLayout->addWidget(DocumListSpl, 1);
    setCentralWidget(central);
    // Shown by Init only when the list was opened for line entry.
    DocumListP->hide();

    // Commands: buttons before the inherited ones, items on the menu.
    const auto button = [this](const char *name, const char *hint, const char *glyph, bool toggles = false) {
        return makeSpeedButton(SpeedBtnPanel, QLatin1String(name), QString::fromUtf8(hint), QLatin1String(glyph),
                               toggles);
    };
    StoreCardSBtn = button("StoreCardSBtn", "Складская карточка материала <F2>", "View");
    NewSBtn = button("NewSBtn", "Новый(я) <F3>", "New");
    EditSBtn = button("EditSBtn", "Редактировать <F4>", "Edit");
    CopySBtn = button("CopySBtn", "Копировать номенклатуру <F5>", "Copy");
    UnionSBtn = button("UnionSBtn", "Объединить с...", "Connect", true);
    DelSBtn = button("DelSBtn", "Удалить <Ctrl+Delete>", "Delete");
    FirmSBtn = button("FirmSBtn", "Выбрать фирму (подразделение)", "FirmSelect");
    StoreGroupSBtn = button("StoreGroupSBtn", "Выбрать группу подразделений", "FirmSelectAll");
    ChainSBtn = button("ChainSBtn", "по цепочке", "Forw", true);
    ManufSBtn = button("ManufSBtn", "по изготовителям", "Product", true);
    ChangesSBtn = button("ChangesSBtn", "Изменения", "EditChart");
    PricesRecalcSBtn = button("PricesRecalcSBtn", "Пересчитать цены", "PriceList");
    RestRecalcSBtn = button("RestRecalcSBtn", "Вх. цены/остатки", "Chart");
    RereadSBtn = button("RereadSBtn", "Перечитать список", "Refresh");
    PanelsBtn = button("PanelsBtn", "Панели", "Panels");
    const QList<QAbstractButton *> ownButtons = {
        StoreCardSBtn, NewSBtn,   EditSBtn,    CopySBtn,         UnionSBtn,      DelSBtn,    FirmSBtn, StoreGroupSBtn,
        ChainSBtn,     ManufSBtn, ChangesSBtn, PricesRecalcSBtn, RestRecalcSBtn, RereadSBtn, PanelsBtn};
    internal::putButtonsFirst(*this, ownButtons);
    using B = controls::TobNavigateBtn;
    // The navigator is left with movement only; adding, changing and deleting goods have their own
    // commands.
    ListDBN->SetButtons({B::btFirst, B::btPrior, B::btNext, B::btLast});
    ListDBN->SetDoDBAction({B::btFirst, B::btPrior, B::btNext, B::btLast});

    const auto item = [this](const char *name, const char *caption, const QKeySequence &key) {
        return internal::menuItem(this, name, caption, key);
    };
    // F2 is the stock card's here; the filter keeps its menu item.
    FilterMI->setShortcut(QKeySequence());
    // Qt treats a key shared by two enabled actions as ambiguous and triggers neither, so F2 had
    // to be taken from the filter item first.
    StoreCardMI = item("StoreCardMI", "Складская карточка материала", QKeySequence(Qt::Key_F2));
    NewMI = item("NewMI", "&Новая...", QKeySequence(Qt::Key_F3));
    EditMI = item("EditMI", "&Редактировать...", QKeySequence(Qt::Key_F4));
    CopyMI = item("CopyMI", "Копировать", QKeySequence(Qt::Key_F5));
    UnionMI = item("UnionMI", "Объединить с...", QKeySequence());
    UnionMI->setCheckable(true);
    DelMI = item("DelMI", "&Удалить", QKeySequence(Qt::CTRL | Qt::Key_Delete));
    DelAllMI = item("DelAllMI", "Удалить все", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Delete));
    SelectMainMI = item("SelectMainMI", "&Выбрать номенклатуру", QKeySequence());
    FirmMI = item("FirmMI", "Выбрать &фирму (подразделение)...", QKeySequence());
    PricesRecalcMI = item("PricesRecalcMI", "Пересчет цен", QKeySequence());
    RestRecalcMI = item("RestRecalcMI", "Пересчет вх. цен/остатков", QKeySequence());
    RereadMI = item("RereadMI", "Перечитать список", QKeySequence());
    // The new items go in front of the first inherited one. With an empty menu value(0) is null,
    // and insertAction then appends, so the order holds either way.
    QAction *first = MainMI->actions().value(0);
    for (QAction *action : {StoreCardMI, NewMI, EditMI, CopyMI, UnionMI, DelMI, DelAllMI, SelectMainMI, FirmMI,
                            PricesRecalcMI, RestRecalcMI, RereadMI})
        MainMI->insertAction(first, action);
    MainMI->insertSeparator(first);
    ServiceMI = new QMenu(QStringLiteral("Сервис"), this);
    ServiceMI->setObjectName(QStringLiteral("ServiceMI"));
    ChangesMI = item("ChangesMI", "Изменения", QKeySequence());
    ServiceMI->addAction(ChangesMI);
    // The loop counts from 0 and the sets from 1: s = 0 gives Ctrl+1 and ShowColumnSet(1). The
    // lambda must copy s, because the loop variable is gone by the time the action fires.
    const char *setNames[] = {"ColumnSet1MI", "ColumnSet2MI", "ColumnSet3MI"};
    for (int s = 0; s < 3; ++s) {
        const QByteArray caption = "Ctrl+" + QByteArray::number(s + 1);
        ColumnSetMI[s] = item(setNames[s], caption.constData(), QKeySequence(Qt::CTRL | (Qt::Key_1 + s)));
        ParamsMI->addAction(ColumnSetMI[s]);
        connect(ColumnSetMI[s], &QAction::triggered, this,
                [this, s] { ui::guarded([this, s] { ShowColumnSet(s + 1); }, this); });
    }
    menuBar()->insertMenu(HelpMainMI->menuAction(), ServiceMI);

    using internal::onCommand;
    // Binds a button and its menu item to one method, so both take the same path; a null stands
    // for the half that does not exist.
    onCommand(this, StoreCardSBtn, StoreCardMI, &TMainListForm::StoreCardMIClick);
    onCommand(this, NewSBtn, NewMI, &TMainListForm::NewMIClick);
    onCommand(this, EditSBtn, EditMI, &TMainListForm::EditMIClick);
    onCommand(this, CopySBtn, CopyMI, &TMainListForm::CopyMIClick);
    onCommand(this, UnionSBtn, UnionMI, &TMainListForm::UnionMIClick);
    onCommand(this, DelSBtn, DelMI, &TMainListForm::DelMIClick);
    onCommand(this, nullptr, DelAllMI, &TMainListForm::DelAllMIClick);
    onCommand(this, nullptr, SelectMainMI, &TMainListForm::SelectMainMIClick);
    onCommand(this, FirmSBtn, FirmMI, &TMainListForm::FirmMIClick);
    onCommand(this, StoreGroupSBtn, nullptr, &TMainListForm::StoreGroupMIClick);
    onCommand(this, ChangesSBtn, ChangesMI, &TMainListForm::ChangesMIClick);
    onCommand(this, PricesRecalcSBtn, PricesRecalcMI, &TMainListForm::PricesRecalcMIClick);
    onCommand(this, RestRecalcSBtn, RestRecalcMI, &TMainListForm::RestRecalcMIClick);
    onCommand(this, RereadSBtn, RereadMI, &TMainListForm::RereadMIClick);
    // clicked comes from the user only and not from setChecked, so SetUseChain can set the button
    // itself without being called again. The same holds for the manufacturers button.
    connect(ChainSBtn, &QAbstractButton::clicked, this,
            [this](bool down) { ui::guarded([this, down] { SetUseChain(down); }, this); });
    connect(ManufSBtn, &QAbstractButton::clicked, this,
            [this](bool down) { ui::guarded([this, down] { SetManufacturers(down); }, this); });
    for (QLineEdit *edit : {cdMainE, OboznE, ArticulE, PlanE, BarCodeE})
        connect(edit, &QLineEdit::returnPressed, this,
                [this, edit] { ui::guarded([this, edit] { searchFromEdit(edit); }, this); });
    ChainSBtn->setChecked(m_useChain);
    ManufSBtn->setChecked(m_manufacturers);
    // "Основная" is the tool bar that holds the list's buttons.
    if (auto *buttons = findChild<QToolBar *>(QStringLiteral("SpeedBtnBar"))) {
        buttons->setToolTip(QStringLiteral("Основная"));
        buttons->setProperty(views::kPanelTagProperty, 1);
    }
    views::BuildPanelsMenu(this, menuBar(), true, PanelsBtn);
}

TMainListForm::~TMainListForm()
{
    // ListQ is inherited and is torn down after this destructor has finished. If it fired a
    // handler then, the lambda would reach members that no longer exist, so the flag is raised and
    // the handlers are removed first.
    m_going = true;
    ListQ->BeforeOpen = nullptr;
    ListQ->AfterOpen = nullptr;
    ListQ->AfterScroll = nullptr;
    ListQ->OnCalcFields = nullptr;
}

TMainList *TMainListForm::MainView() const
{
    // Gives null when no view is attached or it is of another class. Callers have to check for
    // this; where they go on without a view, they use kind 0, firm 0 and group 0.
    return dynamic_cast<TMainList *>(View());
}

int TMainListForm::Kind() const
{
    const TMainList *view = MainView();
    return view ? view->Kind() : 0;
}

int TMainListForm::ListOptions() const
{
    // A bit mask for the Options parameter: chain adds 1 and manufacturers add 2, so both together
    // give 3.
    return (m_useChain ? 1 : 0) + (m_manufacturers ? 2 : 0);
}

int TMainListForm::CurrentKey() const
{
    return fieldInt(*ListQ, "CDMAIN");
}

// Reads a setting for the firm and the end date of the view's context, or of the program-wide
// variables when there is no view. The firm chosen with FirmMIClick is kept apart from that
// context and does not count here. Without the settings store the default is returned.
int TMainListForm::settingInt(const QString &section, const QString &key, int defaultValue) const
{
    if (!shell::DBIni)
        return defaultValue;
    const TMainList *view = MainView();
    const shell::TStoreVars *context = view ? &view->Context() : shell::StoreVars;
    const int firm = context ? context->cdClientSelf() : 0;
    const QString on = context ? context->StopDate() : QString();
    return shell::DBIni->GetOptInteger(firm, 0, on, section, key, defaultValue);
}

bool TMainListForm::stockCardAvailable() const
{
    return views::TEntryPoints::instance().HasView(views::kStoreCardEntry);
}

bool TMainListForm::goodsCardAvailable() const
{
    return views::TEntryPoints::instance().HasView(kGoodsCardEntry);
}

void TMainListForm::Init(bool SelectMode, bool &Cancel)
{
    // The inherited part may refuse to open; nothing below may run then, as it would open the
    // query for a list that is not going to be used.
    TViewListForm::Init(SelectMode, Cancel);
    if (Cancel)
        return;
    TMainList *view = MainView();
    if (view) {
        // Clears what an earlier run may have left, so that a stock card choice made for one
        // document is not carried into the next.
        view->SetSaved(false);
        view->ResetStockChoice();
    }
    if (m_merge.active())
        m_merge.stop();
    // Without the data module the rights are not asked for at all and count as missing.
    m_changesRight = shell::DrugDataModule && shell::HasRight(kChangesRight);
    m_unionRight = shell::DrugDataModule && shell::HasRight(kUnionRight);
    // LoadSettings can change both flags after the constructor has set the buttons, so they are
    // brought in line once more.
    ChainSBtn->setChecked(m_useChain);
    ManufSBtn->setChecked(m_manufacturers);

    invokeMenuCall(QStringLiteral("TMenuGenerator.BuildReportMenu"),
                   {QVariant::fromValue<QObject *>(menuBar()), QStringLiteral("MainRefMain")});
    invokeMenuCall(QStringLiteral("TMenuGenerator.BuildReportPanel"),
                   {QVariant::fromValue<QObject *>(MainCommonP), QStringLiteral("MainRefCommon"), QVariant()});

    // The reference edits work once their references are registered.
    SignE->SetEnabled(referenceRegistered(QStringLiteral("SignRef")));
    SignSubE->SetEnabled(referenceRegistered(QStringLiteral("SignSubRef")));

    data::DataSet *header = view ? view->CardQuery() : nullptr;
    data::DataSet *lines = view ? view->LineQuery() : nullptr;
    // Line entry needs both of the caller's data sets and select mode together; if one is missing,
    // the list is a plain list or a simple picker.
    m_advancedMode = header && lines && SelectMode;
    m_askHowmany = false;
    m_askPrice = false;
    if (m_advancedMode) {
        m_lineEntry = std::make_unique<TMainListLineEntry>(*header, *lines, view->Calculator());
        // The two questions asked in line entry depend on the document's own firm and date, not on
        // the view's context as in settingInt. A missing or null firm field counts as firm 0.
        const QString on = m_lineEntry->HeaderDateText();
        const data::Field *firmField = header->FindField(QStringLiteral("CDCLIENTSELF"));
        const int firm = firmField && !firmField->IsNull() ? firmField->AsInteger() : 0;
        if (shell::DBIni) {
            m_askHowmany = shell::DBIni->GetOptInteger(firm, 0, on, QStringLiteral("General"),
                                                       QStringLiteral("AdvancedMainListAskHowmany"), 0)
                           == 1;
            m_askPrice = shell::DBIni->GetOptInteger(firm, 0, on, QStringLiteral("General"),
                                                     QStringLiteral("AdvancedMainListAskPrice"), 0)
                         == 1;
        }
        // The lines are attached before the pane is shown. The context item needs them too,
        // because it takes the CDMAIN of the current line to narrow the units and manufacturers.
        DocumListDS->setDataSet(lines);
        ListKivGrid->setDataSet(lines);
        MshMayContext->Items().Find(QStringLiteral("CDMAIN"))->SetDataSet(lines);
        DocumListP->show();
    } else {
        // Drops the helper of an earlier run, since it holds references to that caller's data
        // sets.
        m_lineEntry.reset();
        DocumListP->hide();
    }
    // Any value other than 0 switches this one on, while NotInsertWithoutRest below needs exactly
    // 1.
    m_alwaysChangeFirm = settingInt(QStringLiteral("GENERAL"), QStringLiteral("AlwaysChangeFirm"), 0) != 0;
    m_notInsertWithoutRest = settingInt(QStringLiteral("General"), QStringLiteral("NotInsertWithoutRest"), 0) == 1;
    GlbRec().SQLListName = objectName() + QStringLiteral(".frListDS");

    const int signDef = view ? view->ParamInt(QStringLiteral("cdSignDef")) : 0;
    const int mainDef = view ? view->ParamInt(QStringLiteral("cdMainDef")) : 0;
    // The group takes precedence: when cdSignDef is given, cdMainDef is not looked at. The edit is
    // set under m_byCode so that its change handler does not search, and the one search follows
    // explicitly.
    if (signDef > 0) {
        m_byCode = true;
        SignE->SetValue(signDef, QString());
        m_byCode = false;
        Search(5, QString::number(signDef));
    } else {
        if (!ListQ->Active())
            ListQ->Open();
        // The caller's item comes first, then the one saved with the settings. This Locate runs
        // after the one in ListQAfterOpen and so decides the final row.
        const int key = mainDef > 0 ? mainDef : m_cdMainLast;
        if (key > 0 && !ListQ->IsEmpty())
            ListQ->Locate(QStringLiteral("CDMAIN"), key);
    }
    UpdateActions();
}

void TMainListForm::applyKind()
{
    // Services are group 1: the group edit shows it and stays off.
    const bool services = Kind() == 1;
    if (services) {
        // This runs while ListQ is being opened. Without m_byCode the edit's change handler would
        // call Search and close and reopen the query in the middle of its own opening.
        m_byCode = true;
        SignE->SetValue(1, QString());
        m_byCode = false;
    }
    // For the other kinds the edit depends only on whether its reference is registered.
    SignE->setEnabled(!services && referenceRegistered(QStringLiteral("SignRef")));
}

void TMainListForm::ListQBeforeOpen()
{
    if (m_going)
        return;
    applyKind();
    const TMainList *view = MainView();
    // All six parameters are set again at each open, so changing a stored value is enough as long
    // as a reopen follows. For example, Search(3, "A12") leads to taglast 3 and txtlast "A12",
    // with firm, group, options and kind taken as they stand at that moment.
    controls::SetParamValue(*ListQ, QStringLiteral("cdclientself"), view ? view->cdClientSelf() : 0);
    controls::SetParamValue(*ListQ, QStringLiteral("cdStoreGroup"), view ? view->cdStoreGroup() : 0);
    controls::SetParamValue(*ListQ, QStringLiteral("Options"), ListOptions());
    controls::SetParamValue(*ListQ, QStringLiteral("taglast"), m_tagLast);
    controls::SetParamValue(*ListQ, QStringLiteral("txtlast"), m_txtLast);
    controls::SetParamValue(*ListQ, QStringLiteral("cdsignkind"), Kind());
    GlbRec().Vars.SetValue(QStringLiteral("cdClientSelf"), view ? view->cdClientSelf() : 0);
}

void TMainListForm::ListQAfterOpen()
{
    if (m_going)
        return;
    updateCaption();
    // GlbRec().cdMain is the last row the user stood on, so a reopen returns there by default. A
    // caller that wants another row locates it afterwards; 0 means no row is remembered yet.
    if (!ListQ->IsEmpty() && GlbRec().cdMain != 0)
        ListQ->Locate(QStringLiteral("CDMAIN"), GlbRec().cdMain);
    UpdateActions();
}

void TMainListForm::ListQAfterScroll()
{
    // forEachRow switches the controls off while it walks the list. The test keeps GlbRec().cdMain
    // on the row the user left instead of letting it run through every item.
    if (m_going || ListQ->ControlsDisabled())
        return;
    GlbRec().cdMain = CurrentKey();
}

void TMainListForm::ListQCalcFields(data::DataSet &set)
{
    // The sums are built on the free quantity, not on the whole balance: with 10 in stock, 4 of
    // them free, and PRICE1 at 12.5, SUMMA1 is 50.
    const double free = fieldFloat(set, "HOWMANYFREE");
    const auto put = [&set, free](const char *sum, const char *price) {
        // A sum whose field is not in the data set is passed over.
        if (data::Field *f = set.FindField(QLatin1String(sum)))
            f->setAsFloat(free * fieldFloat(set, price));
    };
    put("SUMMAIN", "PRICEIN");
    put("SUMMAAVERAGEIN", "PRICEINAVERAGE");
    put("SUMMARETAIL", "PRICERETAIL");
    for (int i = 1; i <= 7; ++i) {
        const QByteArray sum = "SUMMA" + QByteArray::number(i);
        const QByteArray price = "PRICE" + QByteArray::number(i);
        put(sum.constData(), price.constData());
    }
}

QString TMainListForm::BuildCaption() const
{
    const TMainList *view = MainView();
    QString caption = TMainList::KindName(Kind()) + QStringLiteral(" (");
    QString name;
    // The department group wins over the firm, as both can be set at once. With neither source at
    // hand the brackets stay empty.
    if (view && view->cdStoreGroup() != 0)
        shell::GetClientGroupName(view->cdStoreGroup(), name);
    else if (view && shell::DrugDataModule)
        shell::GetFullClientName(view->cdClientSelf(), name);
    caption += name + QLatin1Char(')');
    // Search clears the edit it was started from, so the caption is where the active criterion can
    // still be read. A search for "A12" by tag 3 adds (Артикул содержит "A12").
    if (ListQ->Active() && m_tagLast >= 1 && m_tagLast <= 7)
        caption += QStringLiteral(" (") + searchLabel(m_tagLast) + QLatin1Char('"') + m_txtLast + QStringLiteral("\")");
    if (m_useChain)
        caption += QStringLiteral(", по цепочке");
    if (m_manufacturers)
        caption += QStringLiteral(", по изготовителям");
    return caption;
}

void TMainListForm::updateCaption()
{
    setWindowTitle(BuildCaption());
}

void TMainListForm::UpdateActions()
{
    TViewListForm::UpdateActions();
    if (!RereadSBtn)
        return; // during construction
    const bool rows = HasData();
    const bool merging = m_merge.active();
    // While a merge waits for its second item, the commands that would change the list or open a
    // card are off, so that the row for the merge can be chosen undisturbed.
    const bool free = !merging;
    StoreCardSBtn->setEnabled(free && rows && stockCardAvailable());
    NewSBtn->setEnabled(free && goodsCardAvailable());
    EditSBtn->setEnabled(free && rows && goodsCardAvailable());
    CopySBtn->setEnabled(free && rows);
    // Stays on during a merge whatever the right says, because the same button is the way to
    // cancel it.
    UnionSBtn->setEnabled(merging || (rows && m_unionRight));
    DelSBtn->setEnabled(free && rows);
    // In select mode the caller has fixed the firm, so the button works there only with the
    // AlwaysChangeFirm setting.
    FirmSBtn->setEnabled(free && (!SelectMode() || m_alwaysChangeFirm));
    StoreGroupSBtn->setEnabled(FirmSBtn->isEnabled() && referenceRegistered(QStringLiteral("ClientGroupRef")));
    ChainSBtn->setEnabled(free);
    ManufSBtn->setEnabled(free);
    ChangesSBtn->setEnabled(free && rows && m_changesRight);
    PricesRecalcSBtn->setEnabled(free && rows);
    RestRecalcSBtn->setEnabled(free && rows);
    RereadSBtn->setEnabled(free);
    SelectSBtn->setEnabled(free && rows && SelectMode());
    PrintSBtn->setEnabled(free && rows);
    // The menu items copy the state of their buttons where the rule is the same, so a condition is
    // changed in one place. The buttons therefore have to be set first.
    StoreCardMI->setEnabled(StoreCardSBtn->isEnabled());
    NewMI->setEnabled(NewSBtn->isEnabled());
    EditMI->setEnabled(EditSBtn->isEnabled());
    CopyMI->setEnabled(CopySBtn->isEnabled());
    UnionMI->setEnabled(UnionSBtn->isEnabled());
    DelMI->setEnabled(DelSBtn->isEnabled());
    DelAllMI->setEnabled(free && rows);
    SelectMainMI->setEnabled(free && rows && SelectMode());
    SelectMI->setEnabled(SelectMainMI->isEnabled());
    FirmMI->setEnabled(free && !SelectMode());
    ChangesMI->setEnabled(ChangesSBtn->isEnabled());
    PricesRecalcMI->setEnabled(PricesRecalcSBtn->isEnabled());
    RestRecalcMI->setEnabled(RestRecalcSBtn->isEnabled());
    RereadMI->setEnabled(free);
    const QString unionText = merging ? QStringLiteral("Отменить объединение") : QStringLiteral("Объединить с...");
    UnionMI->setText(unionText);
    UnionSBtn->setToolTip(unionText);
    // The check mark follows the merge state and not the click. A click that started nothing is
    // thereby undone on the screen.
    UnionMI->setChecked(merging);
    UnionSBtn->setChecked(merging);
    for (QAbstractButton *b : {NewSBtn, EditSBtn})
        if (!goodsCardAvailable())
            b->setToolTip(views::notAvailableText());
    if (!stockCardAvailable())
        StoreCardSBtn->setToolTip(views::notAvailableText());
}

// The common way to reload. A key of 0 asks for no particular row, and a key that the new result
// does not contain is no error: the list then stays where ListQAfterOpen put it. A caller that
// must have the row has to compare CurrentKey afterwards, as CopyMIClick does.
void TMainListForm::reopenOn(int key)
{
    // The close is needed because the before-open handler, which passes on the parameters, runs
    // only on a real opening.
    ListQ->Close();
    ListQ->Open();
    if (key != 0 && !ListQ->IsEmpty())
        ListQ->Locate(QStringLiteral("CDMAIN"), key);
}

void TMainListForm::RefreshData()
{
    // The key is taken before reopenOn closes the query. An empty list has no row to return to, so
    // the saved key stands in for it.
    reopenOn(ListQ->IsEmpty() ? m_cdMainLast : CurrentKey());
}

void TMainListForm::RereadMIClick()
{
    RefreshData();
}

void TMainListForm::Search(int Tag, const QString &Text)
{
    // Stored before the reload, because the before-open handler reads these members and not the
    // arguments.
    m_tagLast = Tag;
    m_txtLast = Text;
    // Keeps the current item if the new result still contains it.
    reopenOn(ListQ->Active() && !ListQ->IsEmpty() ? CurrentKey() : 0);
    // The edits are emptied only after the reload has succeeded, so a failed search leaves the
    // typed text in place. A form not yet on screen keeps its edits, which lets the group set by
    // Init stay visible.
    if (isVisible()) {
        m_byCode = true;
        for (QLineEdit *edit : {cdMainE, OboznE, ArticulE, PlanE, BarCodeE})
            if (edit->property("tag").toInt() == Tag)
                edit->clear();
        // For services the group edit shows the fixed group 1 and must keep it.
        if (Tag == 5 && Kind() != 1)
            SignE->SetValue(0, QString());
        if (Tag == 6)
            SignSubE->SetValue(0, QString());
        m_byCode = false;
        ListGr->setFocus();
    }
    updateCaption();
}

void TMainListForm::searchFromEdit(QWidget *edit)
{
    const int tag = edit->property("tag").toInt();
    if (auto *line = qobject_cast<QLineEdit *>(edit)) {
        Search(tag, line->text());
        return;
    }
    // A reference edit searches by key and not by its visible text: group 12 becomes Search(5,
    // "12"). A widget of any other type is ignored.
    if (auto *ref = qobject_cast<controls::TKivRefEdit *>(edit))
        Search(tag, QString::number(ref->Key()));
}

void TMainListForm::SetUseChain(bool value)
{
    m_useChain = value;
    ChainSBtn->setChecked(value);
    // With the query closed the flag is just stored; the next open picks it up through
    // ListOptions.
    if (ListQ->Active())
        reopenOn(CurrentKey());
    updateCaption();
}

void TMainListForm::SetManufacturers(bool value)
{
    m_manufacturers = value;
    ManufSBtn->setChecked(value);
    if (ListQ->Active())
        reopenOn(CurrentKey());
    updateCaption();
}

void TMainListForm::KeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    // Enter with Ctrl or Alt is not taken here and goes on to the inherited handler.
    const bool enter =
        (Key == Qt::Key_Return || Key == Qt::Key_Enter) && !(Shift & (Qt::ControlModifier | Qt::AltModifier));
    if (enter) {
        QWidget *focus = QApplication::focusWidget();
        for (QLineEdit *edit : {cdMainE, OboznE, ArticulE, PlanE, BarCodeE})
            if (focus == edit) {
                // Setting Key to 0 marks the key as used up, so the Enter that starts a search
                // does not also choose a row.
                searchFromEdit(edit);
                Key = 0;
                return;
            }
        // The focus may sit on a child of the grid, hence the ancestor test. While a record is
        // being edited, Enter belongs to the editor.
        if ((focus == ListGr || ListGr->isAncestorOf(focus)) && !ListQ->isEditing()) {
            ListGRDblClickHandler();
            Key = 0;
            return;
        }
    }
    TViewListForm::KeyDown(Key, Shift);
}

void TMainListForm::ListGRDblClickHandler()
{
    // The order matters: during a merge a double click names the second item, even in select mode.
    if (m_merge.active()) {
        mergeWith();
        return;
    }
    // This item is enabled only in select mode with rows and no merge, so its state stands for all
    // three conditions. It relies on UpdateActions having run since the last change.
    if (SelectMainMI->isEnabled()) {
        if (m_advancedMode)
            pick();
        else
            SelectMIClick();
        // Ends the grid's search by typing, so that the next letters begin a new one for the next
        // item.
        ListGr->IncSearchParams().StopSearch();
        return;
    }
    // The stock card is the default. If it is chosen but not available, nothing opens; the goods
    // card is no substitute, as it belongs to the other value of the setting.
    if (settingInt(QStringLiteral("GENERAL"), QStringLiteral("MainListDblClick_StoreCard"), 1) == 1) {
        if (stockCardAvailable() && HasData())
            StoreCardMIClick();
    } else if (EditSBtn->isEnabled()) {
        EditMIClick();
    }
}

void TMainListForm::SelectMainMIClick()
{
    SelectMIClick();
}

void TMainListForm::pick()
{
    TMainList *view = MainView();
    if (!view || !m_lineEntry || ListQ->IsEmpty())
        return;
    TMainListLineEntry::Options options;
    // The options are gathered anew for each pick, and the price column comes from the caller's
    // parameter text. The stock choice is passed as the view's own object, so what the stock card
    // returned reaches the line.
    options.NotInsertWithoutRest = m_notInsertWithoutRest;
    options.AskHowmany = m_askHowmany;
    options.AskPrice = m_askPrice;
    options.PriceField = view->ParamText(QStringLiteral("PriceField"));
    m_lineEntry->Pick(*ListQ, view->Stock(), options);
}

bool TMainListForm::CanClose()
{
    // Result 1 means OK, and the lines are then meant to be kept. On any other way out of line
    // entry, changed lines need a Yes; the inherited check still has its say after that.
    if (m_advancedMode && ModalResult() != 1) {
        const TMainList *view = MainView();
        data::DataSet *lines = view ? view->LineQuery() : nullptr;
        if (lines && views::IsDataSetModified(lines)
            && ui::DialogService::instance().MessageBox(
                   QString(), QStringLiteral("При выходе все изменения будут потеряны. Продолжить?"),
                   ui::MessageKind::Confirmation, {ui::Button::Yes, ui::Button::No})
                   != ui::Button::Yes)
            return false;
    }
    return TViewListForm::CanClose();
}

// --- the cards -------------------------------------------------------------------

void TMainListForm::StoreCardMIClick()
{
    TMainList *view = MainView();
    if (!view || ListQ->IsEmpty() || !stockCardAvailable())
        return;
    // A reference, so the values stored below go straight into the view, where pick reads them.
    TMainList::StockChoice &stock = view->Stock();
    views::TStoreCardParams params;
    params.Obozn = fieldText(*ListQ, "OBOZN");
    params.FromDate = view->Context().StartDate();
    params.ToDate = view->Context().StopDate();
    params.Msh = fieldText(*ListQ, "MSH");
    // Tells the card which column the user stood in when asking for it.
    if (const data::Field *selected = ListGr->selectedField())
        params.FieldKind = selected->FieldName();
    params.AddPrm = stock.AddPrmSel;
    params.ExtendedAttr = stock.ExtendedAttrSel;
    params.cdMsh = fieldInt(*ListQ, "CDMSH");
    params.cdMoveInSel = stock.cdMoveInSel;
    params.cdMain = CurrentKey();
    params.cdClientSelf = view->cdClientSelf();
    params.cdSignDocum = view->ParamInt(QStringLiteral("cdSignDocum"));
    params.cdSignState = view->ParamInt(QStringLiteral("cdSignState"));
    params.cdStoreGroup = view->cdStoreGroup();
    // Without the split by manufacturer a row stands for the whole item, so 0 is passed instead of
    // the row's own value.
    params.cdManufacturer = m_manufacturers ? fieldInt(*ListQ, "CDMANUFACTURER") : 0;
    params.UseChain = m_useChain;
    params.DocDateSel = stock.DocDateSel;
    params.PriceSel = stock.MovePrice;
    params.PriceSCFSel = stock.MovePriceSCF;
    params.PriceRetailSel = stock.MovePriceRetail;
    params.RestInSel = stock.RestInSel;
    views::ViewPtr<views::TView> card =
        views::TEntryPoints::instance().MakeView(views::kStoreCardEntry, {QVariant::fromValue(params)});
    // Outside select mode there is nothing to return. The card is shown without waiting, and the
    // move hands its ownership over.
    if (!SelectMode()) {
        views::TView::Show(std::move(card));
        return;
    }
    // A cancelled card leaves the earlier stock choice as it was.
    if (!card->Execute())
        return;
    shell::TVariantMap &chosen = card->Values();
    // The card exists only until this method ends, so its results are copied into the view one by
    // one before they are used.
    stock.cdMoveInSel = chosen.GetValue(QStringLiteral("cdMoveInSel")).toInt();
    stock.RestInSel = chosen.GetValue(QStringLiteral("RestInSel")).toDouble();
    stock.AddPrmSel = chosen.GetValue(QStringLiteral("AddPrmSel")).toString();
    const QVariant date = chosen.GetValue(QStringLiteral("DocDateSel")).toQVariant();
    stock.DocDateSel = date.toDateTime();
    stock.ExtendedAttrSel = chosen.GetValue(QStringLiteral("ExtendedAttrSel")).toString();
    stock.MovePrice = chosen.GetValue(QStringLiteral("PriceSel")).toDouble();
    stock.MovePriceSCF = chosen.GetValue(QStringLiteral("PriceSCFSel")).toDouble();
    stock.MovePriceRetail = chosen.GetValue(QStringLiteral("PriceRetailSel")).toDouble();
    // Goes on as if the row had been double-clicked, so choosing in the card also picks the item,
    // by line entry or as a simple choice.
    ListGRDblClickHandler();
}

void TMainListForm::openGoodsCard(int cdMain, int cdSign, int cdSignSub)
{
    if (!goodsCardAvailable()) {
        ui::DialogService::instance().InfoBox(views::notAvailableText());
        return;
    }
    views::TView::Show(views::TEntryPoints::instance().MakeView(kGoodsCardEntry, {cdMain, cdSign, cdSignSub}));
}

void TMainListForm::NewMIClick()
{
    if (m_merge.active())
        return;
    // The key -1 asks for a new item, and it starts in the group and subgroup that the search
    // edits hold at the moment.
    openGoodsCard(-1, SignE->Key(), SignSubE->Key());
}

void TMainListForm::EditMIClick()
{
    if (m_merge.active() || ListQ->IsEmpty())
        return;
    openGoodsCard(CurrentKey(), fieldInt(*ListQ, "CDSIGN"), fieldInt(*ListQ, "CDSIGNSUB"));
}

void TMainListForm::ChangesMIClick()
{
    if (!ListQ->IsEmpty())
        views::ShowNomenclatureHistory(CurrentKey());
}

// --- copy, merge, delete -------------------------------------------------------------

void TMainListForm::CopyMIClick()
{
    if (m_merge.active() || ListQ->IsEmpty())
        return;
    const int source = CurrentKey();
    ui::DialogService &dialogs = ui::DialogService::instance();
    int copy = 0;
    {
        // Taken outside the try, so a missing data module is not reported as a failed copy.
        data::Connection &db = mainBase();
        try {
            data::Transaction transaction(db);
            data::Query q(db);
            q.setSQL(QStringLiteral("select cdMain_Out from Copy_MainRef(:K)"));
            q.ParamByName(QStringLiteral("K")).setAsInteger(source);
            q.Open();
            // An empty result counts as 0, and so as no copy made; the method then ends below
            // without a message.
            copy = q.IsEmpty() ? 0 : q.Fields(0)->AsInteger();
            q.Close();
            transaction.commit();
        } catch (...) {
            dialogs.ErrorBox(QStringLiteral("При копировании номенклатуры произошла ошибка"));
            // Passed on after the message, so the steps below do not run with a copy that does not
            // exist.
            throw;
        }
    }
    if (copy == 0)
        return;
    QVariant composition;
    // The question is asked only when the item has at least one composition row; otherwise the
    // second condition is not evaluated.
    if (shell::SelectValue(QStringLiteral("select first 1 cdMain1 from SpecRef where cdMain1 = :K"), composition,
                           {{QStringLiteral("K"), source}})
        && dialogs.Confirm(QStringLiteral("Номенклатура содержит состав. Копировать состав?")) == ui::Button::Yes) {
        // The composition has a transaction of its own. The new item is already committed by now,
        // so a failure here leaves it in place without its composition.
        try {
            data::Connection &db = mainBase();
            data::Transaction transaction(db);
            data::Query q(db);
            q.setSQL(QStringLiteral("execute procedure Copy_SpecRef(:F, :T)"));
            q.ParamByName(QStringLiteral("F")).setAsInteger(source);
            q.ParamByName(QStringLiteral("T")).setAsInteger(copy);
            q.ExecSQL();
            transaction.commit();
        } catch (...) {
            dialogs.ErrorBox(QStringLiteral("При копировании состава произошла ошибка"));
            throw;
        }
    }
    reopenOn(copy);
    // The reload keeps the current search, which may well hide the new item. Going on without this
    // check would open the card of some other row.
    if (CurrentKey() != copy)
        throw rtl::Error(QStringLiteral("Не найдена скопированная номенклатура! Возможно установлены неправильные "
                                        "условия отбора. Попробуйте изменить их."));
    // Edits the current row, which the check above has shown to be the copy.
    if (goodsCardAvailable())
        EditMIClick();
}

void TMainListForm::UnionMIClick()
{
    // The same command starts and cancels a merge. On an empty list nothing starts, but the click
    // has already toggled the button, and UpdateActions puts it back.
    if (m_merge.active())
        m_merge.stop();
    else if (ListQ->IsEmpty())
        UpdateActions();
    else
        m_merge.start(CurrentKey(), fieldText(*ListQ, "OBOZN"));
}

void TMainListForm::mergeModeChanged()
{
    // Extended selection lets more than one row stay marked while the second item is sought;
    // otherwise the list marks a single row.
    ListGr->setSelectionMode(m_merge.active() ? QAbstractItemView::ExtendedSelection
                                              : QAbstractItemView::SingleSelection);
    UpdateActions();
}

void TMainListForm::mergeWith()
{
    if (ListQ->IsEmpty())
        return;
    const int other = CurrentKey();
    // An empty result means that the merge is not to be carried out, and nothing has been changed
    // yet. Otherwise it is the key that gives way to the current row: with 15 returned while
    // standing on 20, OLDCDMAIN is 15 and NEWCDMAIN is 20.
    const std::optional<int> old = m_merge.confirm(other, fieldText(*ListQ, "OBOZN"));
    if (!old)
        return;
    {
        // The inner block ends the transaction before the message appears, so none is held open
        // while the user reads it.
        data::Connection &db = mainBase();
        data::Transaction transaction(db);
        data::StoredProc sp(db);
        sp.setStoredProcName(QStringLiteral("UNION_MAINREF"));
        sp.Prepare();
        sp.ParamByName(QStringLiteral("OLDCDMAIN")).setAsInteger(*old);
        sp.ParamByName(QStringLiteral("NEWCDMAIN")).setAsInteger(other);
        sp.ExecProc();
        transaction.commit();
    }
    ui::DialogService::instance().InfoBox(QStringLiteral("Объединение номенклатуры успешно проведено"));
    reopenOn(other);
}

// Returns the procedure's AALL value. DelMIClick takes 0 as done and 1 as a balance that is not
// zero; type 1 is sent only after the user has agreed to delete in spite of it.
int TMainListForm::dropItem(int key, int deleteType)
{
    data::Connection &db = mainBase();
    data::Transaction transaction(db);
    data::StoredProc sp(db);
    sp.setStoredProcName(QStringLiteral("DELETE_CDMAIN"));
    sp.Prepare();
    sp.ParamByName(QStringLiteral("CDMAIN")).setAsInteger(key);
    sp.ParamByName(QStringLiteral("DELETETYPE")).setAsInteger(deleteType);
    sp.ExecProc();
    const int all = sp.ParamByName(QStringLiteral("AALL")).AsInteger();
    transaction.commit();
    return all;
}

void TMainListForm::DelMIClick()
{
    if (m_merge.active() || ListQ->IsEmpty())
        return;
    if (ask(QString(), QStringLiteral("Вы действительно хотите удалить товар?"), ui::MessageKind::Warning)
        != ui::Button::Yes)
        return;
    const int key = CurrentKey();
    // Has to be read before the delete, while the row still has a neighbour to ask for. A text
    // that is no number gives 0, which reopenOn takes as no particular row.
    const int neighbour = ListQ->GetNeighbourFieldText(QStringLiteral("CDMAIN")).toInt();
    int all = dropItem(key, 0);
    if (all == 1
        && ask(QString(), QStringLiteral("Ненулевой остаток - удалить?"), ui::MessageKind::Warning) == ui::Button::Yes)
        all = dropItem(key, 1);
    // If the procedure did not answer 0, the list is left as it is. A neighbour equal to the
    // deleted key means there was no other row, so no key is passed on.
    if (all == 0)
        reopenOn(neighbour == key ? 0 : neighbour);
}

void TMainListForm::forEachRow(const std::function<void()> &body)
{
    // Every DisableControls needs its EnableControls, or the grid stays frozen, so the failing
    // path has one too. The walk leaves the cursor at the end, and the body must not reload or
    // move ListQ; callers restore the row themselves.
    ListQ->DisableControls();
    try {
        for (ListQ->First(); !ListQ->Eof(); ListQ->Next())
            body();
    } catch (...) {
        ListQ->EnableControls();
        throw;
    }
    ListQ->EnableControls();
}

void TMainListForm::DelAllMIClick()
{
    if (m_merge.active() || ListQ->IsEmpty())
        return;
    if (ask(QString(), QStringLiteral("Вы действительно хотите удалить весь список номенклатуры?"),
            ui::MessageKind::Warning)
        != ui::Button::Yes)
        return;
    const int keep = CurrentKey();
    // Each item is still confirmed on its own, and No skips just that one. Type 0 is used
    // throughout, without the further question about a balance that DelMIClick asks.
    forEachRow([this] {
        if (ask(QString(), QStringLiteral("Вы действительно хотите удалить товар?"), ui::MessageKind::Warning)
            == ui::Button::Yes)
            dropItem(CurrentKey(), 0);
    });
    reopenOn(keep);
}

// --- recalculations ------------------------------------------------------------

void TMainListForm::recalcEachRow(int right, const QString &question, const QString &procedure,
                                  const std::function<bool(data::StoredProc &)> &fill)
{
    // An empty list or a missing right ends the command before the user is asked anything.
    if (ListQ->IsEmpty() || !shell::CheckFirmRight(right, 0, true))
        return;
    if (ui::DialogService::instance().MessageBox(QStringLiteral("Подтверждение"), question,
                                                 ui::MessageKind::Confirmation, {ui::Button::Yes, ui::Button::No})
        != ui::Button::Yes)
        return;
    // The list comes back on its row whatever happens to the walk.
    struct Reopen
    {
        TMainListForm *form;
        int key;
        ~Reopen()
        {
            // This runs in a destructor, possibly while another exception is on its way. A second
            // one leaving it would end the program, so a failed reload is held back here.
            ui::guarded([this] { form->reopenOn(key); }, form);
        }
    } reopen{this, CurrentKey()};
    data::Connection &db = mainBase();
    data::StoredProc sp(db);
    sp.setStoredProcName(procedure);
    // Prepared once and used again for each row, so fill has to set every parameter and must not
    // count on values from the row before.
    sp.Prepare();
    forEachRow([&] {
        // Each row is committed by itself: if the fortieth fails, the walk stops, but the first
        // thirty-nine stay recalculated. A row that fill declines runs no procedure and commits
        // nothing.
        data::Transaction transaction(db);
        if (!fill(sp))
            return;
        sp.ExecProc();
        transaction.commit();
    });
}

void TMainListForm::PricesRecalcMIClick()
{
    const int firm = MainView() ? MainView()->cdClientSelf() : 0;
    recalcEachRow(
        kPricesRight, QStringLiteral("Выполнить пересчет цен по всему выбранному списку?"),
        QStringLiteral("PRICES_RECALC"), [this, firm](data::StoredProc &sp) {
            sp.ParamByName(QStringLiteral("CDMAIN")).setAsInteger(CurrentKey());
            sp.ParamByName(QStringLiteral("CDCLIENTSELF")).setAsInteger(firm);
            sp.ParamByName(QStringLiteral("CDMANUFACTURER")).setAsInteger(fieldInt(*ListQ, "CDMANUFACTURER"));
            sp.ParamByName(QStringLiteral("FLAGS")).setAsInteger(2);
            sp.ParamByName(QStringLiteral("OPTIONS")).setAsInteger(fieldInt(*ListQ, "HMOPTIONS"));
            sp.ParamByName(QStringLiteral("N")).setAsInteger(0);
            // The field and the parameter have the same name here, while the numbered ones below
            // add IN to the parameter: PRICE3 goes to PRICE3IN and RATIO3 to RATIO3IN.
            for (const char *name : {"PRICEIN", "PRICEINAVERAGE", "PRICERETAIL", "PRICEINAVERAGEREST"})
                sp.ParamByName(QLatin1String(name)).setAsFloat(fieldFloat(*ListQ, name));
            for (int i = 1; i <= 7; ++i) {
                const QByteArray price = "PRICE" + QByteArray::number(i);
                const QByteArray ratio = "RATIO" + QByteArray::number(i);
                sp.ParamByName(QString::fromLatin1(price + "IN")).setAsFloat(fieldFloat(*ListQ, price.constData()));
                sp.ParamByName(QString::fromLatin1(ratio + "IN")).setAsFloat(fieldFloat(*ListQ, ratio.constData()));
            }
            return true;
        });
}

void TMainListForm::RestRecalcMIClick()
{
    const int firm = MainView() ? MainView()->cdClientSelf() : 0;
    recalcEachRow(kRestsRight, QStringLiteral("Выполнить пересчет остатков и входных цен?"),
                  QStringLiteral("MOVELISTHOWMANY_FILL"), [this, firm](data::StoredProc &sp) {
                      // A manufacturer's row is refilled with the item's.
                      if (fieldInt(*ListQ, "CDMANUFACTURER") != 0)
                          return false;
                      sp.ParamByName(QStringLiteral("CDMAINFROM")).setAsInteger(CurrentKey());
                      sp.ParamByName(QStringLiteral("CDCLIENTSELFFROM")).setAsInteger(firm);
                      sp.ParamByName(QStringLiteral("CDMANUFACTURERIN")).setAsInteger(0);
                      sp.ParamByName(QStringLiteral("F")).setAsInteger(0);
                      return true;
                  });
}

// --- firm and group ------------------------------------------------------------

void TMainListForm::FirmMIClick()
{
    TMainList *view = MainView();
    if (!view)
        return;
    auto firms = views::TView::make<TClientList>(QStringLiteral("ID=0"), 3, 1);
    if (!firms->Execute())
        return;
    const int chosen = firms->Values().GetValue(QStringLiteral("cdClient")).toInt();
    // Choosing the same firm again changes nothing and saves the reload.
    if (chosen == view->cdClientSelf())
        return;
    view->SetcdClientSelf(chosen);
    // The group has to go, because the caption and the query would otherwise still be given the
    // old group along with the new firm.
    view->SetcdStoreGroup(0);
    if (ListQ->Active())
        reopenOn(CurrentKey());
    updateCaption();
}

void TMainListForm::StoreGroupMIClick()
{
    TMainList *view = MainView();
    if (!view)
        return;
    // Goes in as the current group and comes back as the chosen one; accepted tells a choice from
    // a cancel.
    int key = view->cdStoreGroup();
    QString text;
    bool accepted = false;
    views::ReferenceCollector().InputValue(QStringLiteral("ClientGroupRef"), QString(), key, text, accepted, nullptr);
    if (!accepted || key == view->cdStoreGroup())
        return;
    // The firm is kept beside the group; BuildCaption gives the group's name as long as it is not
    // 0.
    view->SetcdStoreGroup(key);
    reopenOn(CurrentKey());
    updateCaption();
}

// --- column sets, notifications, layout ---------------------------------------

void TMainListForm::ShowColumnSet(int Set)
{
    const TMainList *view = MainView();
    // Works on a copy of the current columns, so what the set does not touch stays as the user has
    // it, and then gives the whole list back to the grid.
    std::vector<controls::TKivColumnDesc> columns = ListGr->Columns();
    ApplyPriceColumnSet(columns, view ? view->cdClientSelf() : 0, Set);
    ListGr->SetColumns(columns);
}

void TMainListForm::WMViewNotify(const ui::ViewNotifyEvent &Message)
{
    // A saved item is located after the reload, even one that was just created. If the current
    // search hides it, the list stays on its usual row.
    if (Message.code() == kNotifyGoodsSaved)
        reopenOn(Message.payload().toInt());
    TViewListForm::WMViewNotify(Message);
}

void TMainListForm::showEvent(QShowEvent *event)
{
    TViewListForm::showEvent(event);
    ui::guarded(
        [this] {
            // A merge begun before the window was hidden does not carry on when it is shown again.
            if (m_merge.active())
                m_merge.stop();
            ListGr->setFocus();
        },
        this);
}

void TMainListForm::LoadSettings(const controls::XmlNode &Node)
{
    TViewListForm::LoadSettings(Node);
    // Only members are set here; the restored search takes effect at the next open, through
    // ListQBeforeOpen. With nothing saved there is no search, and both the chain and the
    // manufacturer split are on.
    m_tagLast = controls::ReadXmlInt(Node, QStringLiteral("TagLast"), 0);
    m_txtLast = controls::ReadXmlString(Node, QStringLiteral("TxtLast"), QString());
    m_cdMainLast = controls::ReadXmlInt(Node, QStringLiteral("cdMainLast"), 0);
    m_useChain = controls::ReadXmlInt(Node, QStringLiteral("flUseChain"), 1) != 0;
    m_manufacturers = controls::ReadXmlInt(Node, QStringLiteral("flManufacturers"), 1) != 0;
    views::LoadPanelsState(this, Node);
    const TMainList *view = MainView();
    if (view && view->CardQuery()) {
        // Starts from the present layout, so that the saved values are laid over it. The lines
        // grid is in use only when the caller passed a header, hence the test, which SaveSettings
        // repeats.
        controls::GridLayoutDesc layout = ListKivGrid->layoutDesc();
        controls::LoadGridLayoutNode(Node, layout, nullptr, QStringLiteral("DocumListGrid"));
        ListKivGrid->applyLayoutDesc(layout);
    }
}

void TMainListForm::SaveSettings(controls::XmlNode &Node)
{
    TViewListForm::SaveSettings(Node);
    const TMainList *view = MainView();
    if (view && view->CardQuery())
        controls::SaveGridLayoutNode(Node, ListKivGrid->layoutDesc(), nullptr, QStringLiteral("DocumListGrid"));
    controls::WriteXmlInt(Node, QStringLiteral("TagLast"), m_tagLast);
    controls::WriteXmlString(Node, QStringLiteral("TxtLast"), m_txtLast);
    // An empty list has no current item, so the key loaded earlier is written back and not lost.
    controls::WriteXmlInt(Node, QStringLiteral("cdMainLast"), ListQ->IsEmpty() ? m_cdMainLast : CurrentKey());
    controls::WriteXmlInt(Node, QStringLiteral("flUseChain"), m_useChain ? 1 : 0);
    controls::WriteXmlInt(Node, QStringLiteral("flManufacturers"), m_manufacturers ? 1 : 0);
    views::SavePanelsState(this, Node);
}

} // namespace masterdata
