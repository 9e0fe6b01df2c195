/*
 * Runs the card of an incoming document: its header, its lines and the outgoing documents made
 * from it. The constructor gives the base form's queries their SQL and adds the menus; Init then
 * sets up the columns, menus and header. CardQAfterInsert fills a new header from the settings of
 * its firm and date, and ListQAfterOpen creates the LineCalculator that is shared by later work on
 * the lines. Kind steers much of the behaviour: in mode 2 the card holds a single source line.
 * Outgoing documents come from the procedure CREATE_CREATE_OUT, whose RES is 0 on success.
 */
#include "documents/in_card_new_form.h"

#include "controls/db_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/save_data_sets.h"
#include "documents/in_card_new_doc.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/stored_proc.h"
#include "platform/data/transaction.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/date_parsing.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/date_time_format.h"
#include "platform/rtl/errors.h"
#include "platform/rtl/variant.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "platform/ui/view_notify.h"
#include "shell/containers/variant_map.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/document_list.h"
#include "views/document_openers.h"
#include "views/entry_points.h"
#include "views/visible_calculator.h"

#include <QAction>
#include <QBoxLayout>
#include <QDate>
#include <QDateTime>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>

#include <algorithm>

namespace documents {

namespace {

const QString kHeaderSelect = QStringLiteral("SELECT *\nFrom Get_Docum (:cdDocum, '')");
const QString kLinesSelect = QStringLiteral("Select *\nfrom GET_OUTCARD_MOVELIST (:cdDocum,'', 0)");

// The header's columns the card writes on a change; a new header also its account.
const QStringList kHeaderColumns{
    "cdSignDocum",   "cdClientSelf", "cdClient",   "cdClientEmployee", "cdSignState",  "cdDocumParent",
    "cdEconomy",     "DocDate",      "RealDate",   "DocNumber",        "Document",     "ReportState",
    "UpdateState",   "DeleteState",  "Comment",    "UserNameComplete", "cdSignDetail", "cdClientDiller",
    "cdPaymentType", "cdMoney",      "MoneyRate",  "Prod_P",           "FIO",          "cdGoodsIn",
    "Cd1",           "Pack",         "cdGoodsOut", "Custom_Percent",   "flPriceCalc",  "PriceNum",
    "Options",       "cdDocumDog",   "DocDate2",   "DocNumber2"};

// The account goes in just before cdGoodsIn and is written only with a new header; the update
// statement uses kHeaderColumns without it. cdGoodsIn must stay in that list, spelled the same
// way, or indexOf gives -1 and there is no valid place to insert.
QStringList insertColumns()
{
    QStringList columns = kHeaderColumns;
    columns.insert(columns.indexOf(QStringLiteral("cdGoodsIn")), QStringLiteral("cdAccountClientSelf"));
    return columns;
}

// Only the insert statement is built from this list; a changed line goes through LineModifySql,
// which does not receive it. A column added here is therefore not thereby added to updates.
const QStringList kLineColumns{"CDMOVE",          "CDDOCUM",         "CDMAIN",
                               "CDMSH",           "CDMSHMAIN",       "CDSIGNCOMPLETED",
                               "CDSIGNMOVE",      "COMPLETEDDATE",   "DOCHOWMANYVISIBLE",
                               "HOWMANYVISIBLE",  "DOCHOWMANY",      "PRICEBASEVISIBLE",
                               "DISCOUNT",        "PRICEVISIBLE",    "DEBET",
                               "CREDIT",          "ANALYTICAL",      "CONSIGNMENT",
                               "FITDATE",         "COMMENT",         "CDDOCUMREPRICE",
                               "NDS_P",           "SUMMAVISIBLE",    "PRICESCFVISIBLE",
                               "NDSVISIBLE",      "SUMMNDSVISIBLE",  "SUMMPRODVISIBLE",
                               "PRODVISIBLE",     "CDPROD",          "PRICERETAILVISIBLE",
                               "MONEYRATE",       "PROD_P",          "CDMONEY",
                               "SUMMASCFVISIBLE", "CDCALC",          "LINEPOS",
                               "COUNTRY",         "CUSTOMDECL",      "EXTENDED_ATTR",
                               "CDECONOMY",       "ADDPRM",          "cdEconomyType",
                               "Gradus",          "Temper",          "AkcVisible",
                               "SummaAKCVisible", "cdCreateVersion", "Retail_Percent",
                               "flPriceCalc",     "Options",         "cdManufacturer",
                               "MSHRate"};

// A row that sets shown has to spell out checkBox before it, as DELTAHM does with two false
// values. In Init a checkBox becomes a Boolean column, and shown decides both whether the column
// is visible and whether it is printed.
struct Column
{
    const char *field;
    const char *caption;
    const char *format;
    bool checkBox = false;
    bool shown = true;
};

// The grid's default columns, in order.
const Column kColumns[] = {
    {"LINEPOS", "№ п/п", ""},
    {"OBOZN", "Наименование", ""},
    {"VERSIONNAME", "Версия", ""},
    {"MSH", "Ед. изм.", ""},
    {"MANUFACTURER", "Изготовитель", ""},
    {"DOCHOWMANYVISIBLE", "Кол. по док.", "#0.0000"},
    {"HOWMANYVISIBLE", "Кол - во", "#0.0000"},
    {"PRICESCFVISIBLE", "Цена б/ндс", "#0.00"},
    {"PRICEVISIBLE", "Цена с ндс", "#0.00"},
    {"SUMMASCFVISIBLE", "Сумм б.ндс", "#0.00"},
    {"SUMMABOOKSELF", "Собственная учет. сумма", ",0.00"},
    {"SUMMABOOK", "Учет. сумма", ",0.00"},
    {"FLSUMMBOOKNDS", "Сумма учетная от суммы с НДС", "", true},
    {"NDS_P", "НДС %", ""},
    {"SUMMNDSVISIBLE", "Сумм.ндс", "#0.00"},
    {"SUMMAVISIBLE", "Сумма", "#0.00"},
    {"DEBET", "Дебет", ""},
    {"CREDIT", "Кредит", ""},
    {"ECONOMY", "Хоз. операция", ""},
    {"ECONOMYTYPE", "Тип операции", ""},
    {"PROD_P", "НСП %", ""},
    {"SUMMPRODVISIBLE", "сумм. нсп", "#0.00"},
    {"REST", "Остаток", "#0.0000#####"},
    {"RESERVED", "Зарезервировано", ""},
    {"CDMOVEPARENT", "Код род", ""},
    {"CDMOVEPARENTNEED", "Код род. т.", ""},
    {"COUNTRY", "Страна", ""},
    {"CUSTOMDECL", "№ тамож. д.", ""},
    {"RETAIL_PERCENT", "Цена реализации, %", ""},
    {"FLPRICECALC", "Участвует в формировании базовых цен", "", true},
    {"DELTAHM", "Бой", "#0.0000", false, false},
    {"DELTASUMMA", "Сумм.боя без НДС", "#0.00", false, false},
};

// Why CREATE_CREATE_OUT made no outgoing invoice.
QString notCreatedText(int res)
{
    // Callers come here only with a result other than 0. Results 1 and 2 have reasons of their
    // own; a 3, for instance, ends in the general text.
    const QString reason = res == 1 ? QStringLiteral("Сначала установите у документа состояние \"Обычный\".")
                           : res == 2 ? QStringLiteral("С документа уже все списано.")
                                      : QStringLiteral("Неизвестная ошибка.");
    return QStringLiteral("Расход не создан. ") + reason;
}

// The field is dereferenced without a check, so the name has to be a column of the query's result,
// and the query has to have its fields by then.
data::Field &F(const controls::TKivQuery *q, const char *name)
{
    return *q->FieldByName(QLatin1String(name));
}

} // namespace

TInCardNewForm::TInCardNewForm(QWidget *parent)
    : TTradeCardForm(parent)
{
    setObjectName(QStringLiteral("InCardNewForm"));
    resize(900, 600);
    CardQ->setSQL(kHeaderSelect);
    CardUpd->setModifySQL(HeaderModifySql(kHeaderColumns, DeliveryColumns()));
    CardUpd->setInsertSQL(HeaderInsertSql(insertColumns(), DeliveryColumns()));
    CardUpd->setDeleteSQL(HeaderDeleteSql());
    ListQ->setSQL(kLinesSelect);
    ListUpd->setInsertSQL(LineInsertSql(kLineColumns));
    ListUpd->setModifySQL(LineModifySql(QStringLiteral("0")));
    // Both parameters take the values the line had when it was read, so edits not yet saved do not
    // change which line is deleted.
    ListUpd->setDeleteSQL(QStringLiteral("execute procedure OutMovelistDelete(:OLD_CDMOVE, :OLD_cdMovePost)"));

    MainMI->addSeparator();
    Put_montMI = MainMI->addAction(QStringLiteral("Передать"));
    Put_montMI->setObjectName(QStringLiteral("Put_montMI"));
    connect(Put_montMI, &QAction::triggered, this, [this] { ui::guarded([this] { Put_montMIClick(); }, this); });
    // The 0 means that no client is fixed and CreateOutMIClick has to ask for one; the items from
    // BuildClientMenu pass their own client instead.
    CreateOutMI = MainMI->addAction(QStringLiteral("Создать расход..."));
    CreateOutMI->setObjectName(QStringLiteral("CreateOutMI"));
    connect(CreateOutMI, &QAction::triggered, this, [this] { ui::guarded([this] { CreateOutMIClick(0); }, this); });
    MainMI->addSeparator();

    flSummaBookNDSMI = AddStateItem("flSummaBookNDSMI", QStringLiteral("Считать сумму учетную от суммы с НДС"),
                                    [this] { ToggleOption(kOptBookWithVat); });
    // Placed before CalcVisibleMnu, so the item does not simply land at the end of the state menu.
    StateMI->insertAction(CalcVisibleMnu, flSummaBookNDSMI);

    // The print forms are reports of the catalogue; an item's data names its form.
    auto *print = menuBar()->addMenu(QStringLiteral("Печать"));
    print->setObjectName(QStringLiteral("PrintMnu"));
    SimpleNaklMI = print->addAction(QStringLiteral("Простая накладная"));
    SimpleNaklMI->setObjectName(QStringLiteral("SimpleNaklMI"));
    SimpleNaklMI->setData(QStringLiteral("SimpleNaklIn"));
    connect(SimpleNaklMI, &QAction::triggered, this,
            [this] { ui::guarded([this] { PrintTemplate(SimpleNaklMI, SimpleNaklMI->data().toString()); }, this); });
    BuildHeader();
    BuildLineControls();
}

// The calculator is bound to the fields of ListQ, which belongs to the base form and outlives this
// part of the object, so it goes first. The change handlers are then removed by their ids, since
// the fields could otherwise still call into a card already destroyed.
TInCardNewForm::~TInCardNewForm()
{
    LineCalculator.reset();
    for (const auto &[field, id] : m_lineHandlers)
        field->removeChangeHandler(id);
}

// A card without a document counts as mode 0, the plain invoice.
int TInCardNewForm::Kind() const
{
    const views::TDocument *document = Document();
    return document ? document->Mode() : 0;
}

QString TInCardNewForm::KindCaption() const
{
    return TInCardNewDoc::KindCaption(Kind());
}

// The base form is initialised before anything here. The columns follow, then the menus, and the
// header and price kinds come last.
void TInCardNewForm::Init(bool SelectMode, bool &Cancel)
{
    TTradeCardForm::Init(SelectMode, Cancel);
    std::vector<controls::TKivColumnDesc> columns;
    for (const Column &c : kColumns) {
        controls::TKivColumnDesc d;
        d.FieldName = QLatin1String(c.field);
        d.TitleCaption = QString::fromUtf8(c.caption);
        d.DisplayFormat = QLatin1String(c.format);
        if (c.checkBox)
            d.Kind = controls::ColumnKind::Boolean;
        d.Visible = c.shown;
        d.Printable = c.shown;
        columns.push_back(d);
    }
    ListKivGrid->SetColumns(columns);
    if (HelpMI)
        HelpMI->setText(KindCaption());
    // Without a settings store SignDef keeps the value it had.
    if (shell::DBIni)
        SignDef = shell::DBIni->ReadInteger(QStringLiteral("General"), QStringLiteral("SignDef"), 0);
    RefreshStateMenus();
    BuildClientMenu();
    InitHeader();
    InitKind();
    FillPriceKinds();
    // Tall enough for the panels the settings show; the screen's bounds are
    // kept when the card is shown.
    if (const int needed = sizeHint().height(); needed > height())
        resize(width(), needed);
}

// Returns 0 when the client list is not available, cannot be made, is cancelled or yields no
// client. Callers need only the one test for 0 and then stop.
int TInCardNewForm::ChooseClient(int ClientKind)
{
    const QString entry = QStringLiteral("TClientList");
    if (!views::TEntryPoints::instance().HasView(entry)) {
        shell::ErrorBox(views::notAvailableText());
        return 0;
    }
    views::ViewPtr<views::TView> list = views::TEntryPoints::instance().MakeView(entry, {ClientKind, 1});
    if (!list || !list->Execute())
        return 0;
    return list->Values().GetValue(QStringLiteral("cdClient")).toQVariant().toInt();
}

void TInCardNewForm::BuildClientMenu()
{
    // Deleting an action also takes it out of the menu, so a second Init does not double the
    // items. The list is cleared right after, so no dangling pointers remain in it.
    for (QAction *item : ClientMenuItems)
        delete item;
    ClientMenuItems.clear();
    if (!shell::DBIni)
        return;
    for (int i = 1; i <= 10; ++i) {
        const int client =
            shell::DBIni->ReadInteger(QStringLiteral("CreateClients"), QStringLiteral("cdClient%1").arg(i), 0);
        QString name;
        int sign = 0;
        int parent = 0;
        // An unset or unknown client is skipped and the numbering keeps its gap: with cdClient1 at
        // 0 and cdClient2 at 57 the menu gets one item, named ClientMenuItem2.
        if (client == 0 || !shell::GetClientInfo(client, name, sign, parent))
            continue;
        auto *item = new QAction(QStringLiteral("Создать расход на ") + name, MainMI);
        item->setObjectName(QStringLiteral("ClientMenuItem%1").arg(i));
        item->setData(client);
        // Inserting before the general item keeps the configured clients in the order of their
        // settings, with "Создать расход..." after them.
        MainMI->insertAction(CreateOutMI, item);
        connect(item, &QAction::triggered, this,
                [this, client] { ui::guarded([this, client] { CreateOutMIClick(client); }, this); });
        ClientMenuItems.push_back(item);
    }
}

void TInCardNewForm::CreateOutMIClick(int cdClient)
{
    // The procedure works from the document in the database, so what is unsaved in the card has to
    // be settled first. If CanClose refuses, nothing is created.
    if (!CanClose())
        return;
    const int client = cdClient != 0 ? cdClient : ChooseClient(0);
    if (client == 0)
        return;
    data::StoredProc create(shell::DrugDataModule->MainBase());
    create.setStoredProcName(QStringLiteral("CREATE_CREATE_OUT"));
    create.ParamByName(QStringLiteral("CDDOCUMFROM")).setAsInteger(DocumentKey());
    create.ParamByName(QStringLiteral("CDCLIENT")).setAsInteger(client);
    // The procedure runs in a transaction of its own, finished before the card is refreshed. RES
    // and CDDOCUMTO are read afterwards from the procedure object, which the refresh does not
    // touch.
    controls::ExecProcInTransaction(create);
    Refresh(true);
    const int res = create.ParamByName(QStringLiteral("RES")).AsInteger();
    if (res == 0) {
        if (View())
            View()->SetSaved(true);
        const int created = create.ParamByName(QStringLiteral("CDDOCUMTO")).AsInteger();
        // The new document's type is looked up because the opener needs it along with the key. If
        // no row is found and type stays unset, toInt gives 0.
        QVariant type;
        shell::SelectValue(QStringLiteral("select cdSignDocum from DocumRef where cdDocum = :K"), type,
                           {{QStringLiteral("K"), created}});
        views::OpenDocument(created, type.toInt(), 0, false);
        return;
    }
    shell::ErrorBox(notCreatedText(res));
}

// Creates an outgoing document for a chosen receiver and copies it on, at most once per document:
// an existing child of type 2 ends the call before any question is asked.
void TInCardNewForm::Put_montMIClick()
{
    if (shell::HasChildDocum(DocumentKey(), 2)) {
        ui::DialogService::instance().InfoBox(QStringLiteral("Документ уже был отправлен."));
        return;
    }
    // CanClose is reached only after a yes, so a user who declines is not bothered about unsaved
    // changes.
    if (shell::Confirm(QStringLiteral("Передать?")) != ui::Button::Yes || !CanClose())
        return;
    const int receiver = ChooseClient(3);
    if (receiver == 0)
        return;
    data::Connection &db = shell::DrugDataModule->MainBase();
    // One transaction spans the outgoing document, the check of the receiver and the copy. A
    // refusal at either test rolls back, so no outgoing document is left behind without its copy.
    data::Transaction tr(db);
    data::StoredProc create(db);
    create.setStoredProcName(QStringLiteral("CREATE_CREATE_OUT"));
    create.ParamByName(QStringLiteral("CDDOCUMFROM")).setAsInteger(DocumentKey());
    create.ParamByName(QStringLiteral("CDCLIENT")).setAsInteger(receiver);
    create.ExecProc();
    const int res = create.ParamByName(QStringLiteral("RES")).AsInteger();
    if (res != 0) {
        tr.rollback();
        shell::ErrorBox(notCreatedText(res));
        return;
    }
    const int outgoing = create.ParamByName(QStringLiteral("CDDOCUMTO")).AsInteger();
    QString name;
    int sign = 0;
    int parent = 0;
    shell::GetClientInfo(receiver, name, sign, parent);
    // The receiver's sign must be 3 or 4. It starts at 0, so a receiver for whom GetClientInfo
    // sets nothing is refused as well.
    if (sign != 3 && sign != 4) {
        tr.rollback();
        shell::ErrorBox(QStringLiteral("Для заданного получателя копирование невозможно."));
        return;
    }
    int n = shell::DBIni ? shell::DBIni->GetOptInteger(receiver, 0, HeaderDateText(), QStringLiteral("GENERAL"),
                                                       QStringLiteral("CSDOCNUMBER_IN"), 2)
                         : 2;
    // The setting is capped at 2, which is also its default. A stored 1 makes the argument below
    // 11, while 2 and 5 both make it 12.
    n = std::min(n, 2);
    int copy = 0;
    views::CopyDocument(outgoing, 0, 1, 60, 1, 1, 10 + n, 0, copy);
    // Committed before the refresh, so the card reads the finished state and not one that could
    // still be rolled back.
    tr.commit();
    Refresh(true);
}

// Puts other goods into the current line and leaves its other values standing. The steps depend on
// their order: lock and choice first, then the edit with the calculator off, and last the direct
// update of MoveList.
void TInCardNewForm::ReplaceLineGoods()
{
    if (Kind() == 2)
        return;
    // The button's state doubles as the permission here: DSDataChange enables it only for a line
    // whose CDSIGNSTATE is 100.
    if (!ListQ->Active() || ListQ->IsEmpty() || !EditBtn->isEnabled())
        return;
    // The line is written at once below: the lock holds for it as for any edit.
    CheckLock();
    const QString entry = QStringLiteral("TMainList");
    if (!views::TEntryPoints::instance().HasView(entry)) {
        shell::ErrorBox(views::notAvailableText());
        return;
    }
    // Everything from ";cdSignDef=" on is cut off and the line's present item is put in its place.
    // "a=1;cdSignDef=5" with item 17 becomes "a=1;cdMainDef=17"; a text without that key is kept
    // whole.
    const QString params = GoodsListParams(QString()).section(QStringLiteral(";cdSignDef="), 0, 0)
                           + QStringLiteral(";cdMainDef=") + QString::number(F(ListQ, "cdMain").AsInteger());
    views::ViewPtr<views::TView> list = views::TEntryPoints::instance().MakeView(entry, {params, 0});
    if (!list || !list->Execute())
        return;
    // Edits already typed into the line are posted on their own, so the Cancel below can undo only
    // the replacement and not the user's earlier work.
    if (ListQ->isEditing())
        ListQ->Post();
    ListQ->Edit();
    {
        // Other goods, the same line: its unit, quantities and prices stay,
        // so the calculator must not convert them as for a change of unit
        // (the old item's main unit means nothing to the new one).
        const bool active = LineCalculator && LineCalculator->Active();
        if (LineCalculator)
            LineCalculator->setActive(false);
        // Puts back the state found before, not simply "on", and does so on the way out of an
        // exception too. A calculator that was already inactive stays inactive.
        const auto restore = qScopeGuard([&] {
            if (LineCalculator)
                LineCalculator->setActive(active);
        });
        try {
            F(ListQ, "cdMain").setValue(list->Values().GetValue(QStringLiteral("cdMain")).toQVariant());
            F(ListQ, "Obozn").setValue(list->Values().GetValue(QStringLiteral("Obozn")).toQVariant());
            F(ListQ, "cdMoveParentNeed").setAsInteger(0);
            ListQ->Post();
        } catch (...) {
            // Half a replacement is none.
            if (ListQ->isEditing())
                ListQ->Cancel();
            // Rethrown after the cancel, so the caller still learns of the failure and the update
            // of MoveList below is not reached.
            throw;
        }
    }
    // Writes the 0 to the table itself, by the line's key. It comes after Post, so a replacement
    // that failed leaves the stored value alone.
    shell::ExecSQLStatement(QStringLiteral("update MoveList set cdMoveParentNeed = 0 where cdMove = :K"),
                            {{QStringLiteral("K"), F(ListQ, "cdMove").AsInteger()}});
}

void TInCardNewForm::WMViewNotify(const ui::ViewNotifyEvent &Message)
{
    // The notice carries a line and its document. The cursor moves only if the document is this
    // card's and the lines are open; the base form gets the message in every case.
    if (Message.code() == 10 && Message.payload().canConvert<ui::MoveAndDocum>()) {
        const auto line = Message.payload().value<ui::MoveAndDocum>();
        if (line.cdDocum == DocumentKey() && ListQ->Active())
            ListQ->Locate(QStringLiteral("cdMove"), line.cdMove);
    }
    TTradeCardForm::WMViewNotify(Message);
}

void TInCardNewForm::CheckHeader()
{
    // An invoice without its supplier cannot be posted to anyone's account;
    // cleared, the reference holds 0 ("Нет").
    const data::Field &client = F(CardQ, "CDCLIENT");
    if (client.IsNull() || client.AsInteger() <= 0) {
        // The focus is set before the throw, so the user already stands in the field the message
        // is about. A disabled field is left alone.
        if (ClientRE && ClientRE->isEnabled())
            ClientRE->setFocus();
        throw rtl::Error(QStringLiteral("{*Укажите поставщика*}"));
    }
}

void TInCardNewForm::CardQAfterInsert()
{
    F(CardQ, "PRICENUM").setAsInteger(7);
    const views::TDocument *document = Document();
    F(CardQ, "CDSIGNDOCUM").setAsInteger(document ? document->DocType() : 1);

    // Firm and date come first, because the defaults read through opt below are looked up by both.
    const int firm = NewHeaderFirmAndDate();
    const QString dateText = HeaderDateText();
    // Reads one default for the firm on the given date; without a settings store the built-in
    // default is used, so a new header gets filled either way.
    const auto opt = [&](const QString &section, const QString &key, int def, const QString &onDate) {
        return shell::DBIni ? shell::DBIni->GetOptInteger(firm, 0, onDate, section, key, def) : def;
    };
    const int kind = Kind();
    const int stateDefault = kind == 1 ? 100 : 60;
    // The setting wins over the built-in state, which is 100 for mode 1 and 60 for the other
    // modes.
    F(CardQ, "CDSIGNSTATE")
        .setAsInteger(opt(QStringLiteral("DOCUMSTATEDEF"), QStringLiteral("1"), stateDefault, dateText));
    // Modes 1 and 2 have fixed clients of their own; the other modes start with the store's
    // general client, which the user may replace.
    F(CardQ, "CDCLIENT").setAsInteger(kind == 1 ? 1005 : kind == 2 ? 1006 : shell::cdClientStoreGlb);

    QVariant firmName;
    if (shell::SelectValue(QStringLiteral("select Client from ClientRef where cdClient = :K"), firmName,
                           {{QStringLiteral("K"), firm}}))
        F(CardQ, "CLIENTSELF").setValue(firmName);
    // These references start at 0 and not at null, the same "none" that CheckHeader tests for in
    // the client.
    for (const char *zero : {"cdEconomy", "cdClientEmployee", "cdSignDetail", "cdClientDiller", "cdPaymentType",
                             "UpdateState", "ReportState", "DeleteState", "cdDocumParent", "cdDocumDog", "cdGoodsIn",
                             "cdGoodsOut", "Cd1", "cdAccountClientSelf"})
        F(CardQ, zero).setAsInteger(0);
    F(CardQ, "cdClientSelfParent").setAsInteger(shell::cdClientSelfParentGlb);

    ApplyDocDateRule();

    F(CardQ, "REALDATE").setAsDateTime(rtl::toDateTime(QDateTime::currentDateTime()));
    F(CardQ, "CDMONEY").setAsInteger(shell::cdMoneyDefaultGlb);
    F(CardQ, "MONEYRATE").setAsFloat(1);
    F(CardQ, "MONEYRATEOBR").setAsFloat(1);
    F(CardQ, "PROD_P").setAsFloat(0);
    F(CardQ, "CUSTOM_PERCENT").setAsFloat(0);
    // Read anew after ApplyDocDateRule, so the price settings go by the date the header has by now
    // and not by the earlier dateText.
    const QString docDate = HeaderDateText();
    F(CardQ, "FLPRICECALC")
        .setAsInteger(opt(QStringLiteral("PricesCalc"), QStringLiteral("DocPriceCalcDef"), 1, docDate));
    // Each flag is a bit of its own and is added at most once to a sum starting at 0, so adding
    // equals setting the bit. If two of the settings are 1, Options holds the sum of just those
    // two flags.
    int options = 0;
    if (opt(QStringLiteral("PricesCalc"), QStringLiteral("BookWithNDS"), 0, docDate) == 1)
        options += kOptBookWithVat;
    if (opt(QStringLiteral("PricesCalc"), QStringLiteral("RECALCFROMWONDS"), 0, docDate) == 1)
        options += kOptRecalcWithoutVat;
    if (opt(QStringLiteral("PricesCalc"), QStringLiteral("RECALCNDSINCLUDE"), 0, docDate) == 1)
        options += kOptVatInside;
    F(CardQ, "OPTIONS").setAsInteger(options);
    RefreshStateMenus();
}

void TInCardNewForm::CardQAfterOpen()
{
    TTradeCardForm::CardQAfterOpen();
    HeaderAfterOpen();
    RefreshStateMenus();
}

// This is also called before the header is open and for an empty one, when there is no row to read
// the ticks from. The test is needed here because the lines after the base call read CardQ
// themselves.
void TInCardNewForm::RefreshStateMenus()
{
    if (!UpdateAbleMI || !CardQ->Active() || CardQ->IsEmpty())
        return;
    TTradeCardForm::RefreshStateMenus();
    // Options holds several flags in one number, so the bit is masked out; comparing the whole
    // number would fail as soon as a second flag is set.
    flSummaBookNDSMI->setChecked(F(CardQ, "OPTIONS").AsInteger() & kOptBookWithVat);
    if (flPriceCalcMI)
        flPriceCalcMI->setChecked(F(CardQ, "FLPRICECALC").AsInteger() == 1);
}

void TInCardNewForm::ListQAfterOpen()
{
    // The calculator binds the fields of an open query, which a reopen keeps.
    if (!LineCalculator)
        LineCalculator = std::make_unique<views::TVisibleCalculator>(*ListQ);
    RefreshStateMenus();
    LinesOpened();
    // In mode 2 the one source line may be added only while there is none. DSDataChange applies
    // the same rule after every change of the lines.
    if (Kind() == 2)
        NewBtn->setEnabled(ListQ->IsEmpty());
}

void TInCardNewForm::ListQAfterInsert()
{
    m_docQuantityTyped = false;
    // The line takes a copy of the header's options as they stand now, so it starts out under the
    // same calculation rules as its document.
    F(ListQ, "Options").setAsInteger(F(CardQ, "OPTIONS").AsInteger());
}

void TInCardNewForm::DSDataChange(data::DataSource *Source)
{
    TTradeCardForm::DSDataChange(Source);
    HeaderDataChange(Source);
    // Header and lines both report here. What follows reads the current line, so a change in the
    // header stops at this point.
    if (Source != ListDS)
        return;
    const bool line = ListQ->Active() && !ListQ->IsEmpty();
    // The order of the tests matters: with no line the expression ends before the field is read.
    EditBtn->setEnabled(line && Kind() != 2 && F(ListQ, "CDSIGNSTATE").AsInteger() == 100);
    // A dismantling takes one source, on the server.
    if (Kind() == 2)
        NewBtn->setEnabled(ListQ->Active() && ListQ->IsEmpty());
    if (line)
        LineReportVariables();
}

// Adds lines in one of three ways: mode 2 goes to its own click handler, the advanced selection
// writes into the lines itself, and otherwise the choice from the goods list is handed to
// AddChosen.
void TInCardNewForm::NewLine()
{
    if (Kind() == 2) {
        NewButtonDecompClick();
        return;
    }
    views::TEntryPoints &entries = views::TEntryPoints::instance();
    const int firm = F(CardQ, "CDCLIENTSELF").AsInteger();
    const bool advanced = shell::DBIni
                          && shell::DBIni->GetOptInteger(firm, 0, HeaderDateText(), QStringLiteral("GENERAL"),
                                                         QStringLiteral("AdvancedSelectMainList"), 0)
                                 == 1;
    const QString lineEntry = QStringLiteral("TMainList.LineEntry");
    // Both the setting and the registered call are needed. If the call is absent, the plain goods
    // list below is used instead of an error.
    if (advanced && entries.HasCall(lineEntry)) {
        // The list writes the chosen items into the lines itself.
        SaveBeforeLines();
        // Remembered before the list may move the cursor. With no lines the value is invalid, and
        // the Locate further down is skipped.
        const QVariant line = ListQ->IsEmpty() ? QVariant() : F(ListQ, "cdMove").Value();
        const LineInsertScope scope(*this);
        // The queries and the calculator are passed as bare pointers, the calculator even as a
        // number. The card keeps ownership, so the called side may use them only while they live
        // here.
        const bool ok = entries
                            .Invoke(lineEntry, {GoodsListParams(PriceField()), 0, QVariant::fromValue<QObject *>(CardQ),
                                                QVariant::fromValue<QObject *>(ListQ),
                                                QVariant::fromValue(reinterpret_cast<quintptr>(LineCalculator.get()))})
                            .toBool();
        // After a refusal or a cancel the lines are read again from the database, so the card does
        // not go on showing half-entered rows, and the cursor returns to the line it stood on.
        if (!ok) {
            ListQ->Close();
            ListQ->Open();
            if (line.isValid())
                ListQ->Locate(QStringLiteral("cdMove"), line);
        }
        return;
    }
    const QString entry = QStringLiteral("TMainList");
    if (!entries.HasView(entry)) {
        shell::ErrorBox(views::notAvailableText());
        return;
    }
    // The choice is passed as a function, so AddChosen decides when the list is opened. Unlike the
    // advanced way, the parameters are built with an empty price field.
    AddChosen([&] { return ChooseFromGoodsList(GoodsListParams(QString())); });
}

// Takes the same way through AddChosen as the plain choice in NewLine, only with the price list of
// the header's firm as the source. A result that is not a map turns into an empty one.
void TInCardNewForm::NewLineFromPriceList()
{
    const QString entry = QStringLiteral("TPriceList.Select");
    if (!views::TEntryPoints::instance().HasCall(entry)) {
        shell::ErrorBox(views::notAvailableText());
        return;
    }
    AddChosen([&] {
        return views::TEntryPoints::instance().Invoke(entry, {0, F(CardQ, "CDCLIENTSELF").AsInteger()}).toMap();
    });
}

} // namespace documents
