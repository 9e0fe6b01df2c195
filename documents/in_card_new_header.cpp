// The incoming invoice card's header: its three panels (main, delivery,
// additional) with their edits, reference edits and date edits, the state
// look-up over the states the document's type allows, the rate and currency
// items, the shift-task load, the "Панели" menu with the panels' visibility
// kept in the window's layout, and the reference columns of the lines' grid.
#include "documents/in_card_new_form.h"

#include "controls/db_edit.h"
#include "controls/kiv_db_date_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "controls/ob_context.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/transaction.h"
#include "platform/rtl/date_time_format.h"
#include "platform/rtl/variant.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/containers/variant_map.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/input_n_val_form.h"
#include "views/kiv_sql_list.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace documents {

namespace {

// HeaderDataChange compares CDSIGNSTATE with this value: the completion date shows in this state
// alone, and there for neither kind 1 nor kind 2.
constexpr int kStateWithCompletionDate = 70;
// The firm right flPriceCalcMIClick asks for before it touches the flag.
constexpr int kRightPriceCalc = 98;
// N3Click needs this right when the document's date is not the server's today.
constexpr int kRightLoadOnOtherDay = 3;
// The tag marks a tool panel of the "Панели" menu.
constexpr char kTagProperty[] = "Tag";

// The result of FieldByName is dereferenced at once, so the name must be that of a field the query
// has. For a field that may be absent use FindField and test its result, as InitHeader does with
// the field named in the settings.
data::Field &F(controls::TKivQuery *q, const char *name)
{
    return *q->FieldByName(QLatin1String(name));
}

// The server's date as text. N3Click compares it with HeaderDateText() as strings, so both must
// keep the same date format, or a document of today would count as one of another day.
QString serverToday()
{
    QString today;
    shell::ServerDateStr(today);
    return today;
}

} // namespace

// Creates the contexts first, because the reference edits receive them as pointers, then the three
// panels, then the menus. HeaderPanel, CardQ, ListQ and their data sources must exist before the
// call. What depends on the settings is left hidden or with a default caption here, and InitHeader
// completes it.
void TInCardNewForm::BuildHeader()
{
    const auto edit = [this](QWidget *panel, data::DataSource *source, const char *name, const char *field) {
        return MakeEdit(panel, source, name, field);
    };
    const auto date = [this](QWidget *panel, data::DataSource *source, const char *name, const char *field,
                             bool withTime) { return MakeDateEdit(panel, source, name, field, withTime); };
    const auto reference = [this](QWidget *panel, const char *name, const QString &caption, const char *refName,
                                  const char *kind, const char *key, const char *value, controls::TobContext *context) {
        return MakeReference(panel, name, caption, refName, kind, key, value, context);
    };
    const auto context = [this](const char *name) {
        auto *c = new controls::TobContext(this);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    // Each item carries the name of a CardQ field and has that same field as its expression, so
    // the names passed here must be header fields.
    const auto fromHeader = [this](controls::TobContext *c, std::initializer_list<const char *> fields) {
        for (const char *field : fields) {
            controls::TobContextItem &item = c->Items().Add(QLatin1String(field));
            item.SetDataSet(CardQ);
            item.SetExpression(QLatin1String(field));
        }
    };

    // A choice of supplier or firm brings its main account along.
    AccountC = context("AccountC");
    AccountC->SetFieldList({QStringLiteral("cdAccountClient=cdAccount")});
    AccountSelfC = context("AccountSelfC");
    AccountSelfC->SetFieldList({QStringLiteral("cdAccountClientSelf=cdAccount")});
    DogovCtx = context("DogovCtx");
    fromHeader(DogovCtx, {"CDSIGNDOCUM", "DOCDATE", "CDCLIENT", "CDCLIENTSELF"});
    // The lines' accounts and operations are those of the header's firm, date and type.
    BlnC = context("BlnC");
    fromHeader(BlnC, {"CDCLIENTSELF", "CDSIGNDOCUM"});
    // Both ends of the period are the document's date, so the look-up covers a single day: a
    // document of 5 March asks from 5 March to 5 March.
    for (const char *name : {"FROMDATE", "TODATE"}) {
        controls::TobContextItem &item = BlnC->Items().Add(QLatin1String(name));
        item.SetDataSet(CardQ);
        item.SetExpression(QStringLiteral("DOCDATE"));
    }
    // The loop runs over the addresses of the two members, so that one body creates and assigns
    // both, and the address compared tells which object name to give. SetReferenceColumns names
    // these contexts, and BlnC, by the same texts, so a renaming has to be done in both places.
    for (controls::TobContext **line : {&MshMayContext, &ManufactCtx}) {
        *line = context(line == &MshMayContext ? "MshMayContext" : "ManufactCtx");
        controls::TobContextItem &item = (*line)->Items().Add(QStringLiteral("CDMAIN"));
        // Bound to the lines' query and not to the header, so CDMAIN is that of the current line.
        item.SetDataSet(ListQ);
        item.SetExpression(QStringLiteral("CDMAIN"));
    }
    ManufactCtx->SetFieldList({QStringLiteral("Obozn=Obozn")});

    // Main panel.
    HeaderPanel->setToolTip(QStringLiteral("Основная"));
    // The main panel has tag 1; ToolPanel is given 2 and 3 for the delivery and additional panels
    // below. A further panel needs a number of its own.
    HeaderPanel->setProperty(kTagProperty, 1);
    PanelGrid main(HeaderPanel);
    main.add(QStringLiteral("Докум. №"), edit(HeaderPanel, CardDS, "DocNumberE", "DOCNUMBER"));
    main.add(QStringLiteral("Дата"), date(HeaderPanel, CardDS, "DocDateDBE", "DOCDATE", false));
    main.add(QStringLiteral("Статус докум."), MakeSignStateLookup(HeaderPanel));
    auto *completion = new QWidget(HeaderPanel);
    auto *completionRow = new QHBoxLayout(completion);
    completionRow->setContentsMargins(0, 0, 0, 0);
    ComplDateL = new QLabel(QStringLiteral("до"), completion);
    ComplDateL->setObjectName(QStringLiteral("ComplDateL"));
    // Although it sits in the header's panel, this edit is bound to ListDS and so shows
    // COMPLETEDDATE of the current line.
    ComplDateDBE = date(completion, ListDS, "ComplDateDBE", "COMPLETEDDATE", false);
    completionRow->addWidget(ComplDateL);
    completionRow->addWidget(ComplDateDBE, 1);
    main.add(QString(), completion);
    // Label and edit stay hidden until HeaderDataChange has looked at the document's state and
    // kind.
    ComplDateL->setVisible(false);
    ComplDateDBE->setVisible(false);
    // The key and the employee's name are shown, never typed.
    const auto shown = [this](const char *name) {
        auto *e = new QLineEdit(HeaderPanel);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(true);
        // Click focus keeps the two boxes out of the Tab order, while their text can still be
        // selected and copied with the mouse.
        e->setFocusPolicy(Qt::ClickFocus);
        return e;
    };
    CodeE = shown("CodeE");
    main.add(QStringLiteral("Код"), CodeE);
    ClientEmployeeE = shown("ClientEmployeeE");
    main.add(QString(), ClientEmployeeE);
    main.add(QStringLiteral("Документ"), edit(HeaderPanel, CardDS, "DocumentE", "DOCUMENT"), true);
    ClientRE = reference(HeaderPanel, "ClientRE", QStringLiteral("Поставщик "), "ClientRef", "Common", "CDCLIENT",
                         "CLIENT", AccountC);
    main.addWide(ClientRE);
    ClientSelfRE = reference(HeaderPanel, "ClientSelfRE", QStringLiteral("Получатель "), "FirmRef", "Firm",
                             "CDCLIENTSELF", "CLIENTSELF", AccountSelfC);
    main.addWide(ClientSelfRE);
    GoodsOutE = reference(HeaderPanel, "GoodsOutE", QStringLiteral("Гр.отправитель "), "ClientRef", "GoodsOut",
                          "CDGOODSOUT", "GOODSOUT", nullptr);
    main.addWide(GoodsOutE);
    MatOtvRE = reference(HeaderPanel, "MatOtvRE", QStringLiteral("Отв. лицо "), "EmployeeRef", "", "CDGOODSIN",
                         "GOODSIN", nullptr);
    main.addWide(MatOtvRE);
    DogovorE = reference(HeaderPanel, "DogovorE", QStringLiteral("Договор "), "DogovorRef", "", "CDDOCUMDOG",
                         "DOGOVNAMED", DogovCtx);
    main.addWide(DogovorE);

    // The cast is unchecked: the parent of HeaderPanel must have a QVBoxLayout, and HeaderPanel
    // must be in it for the index below to be meaningful.
    auto *layout = static_cast<QVBoxLayout *>(HeaderPanel->parentWidget()->layout());
    // The other panels go directly below the main one. With HeaderPanel at index 0, DeliveryP is
    // inserted at 1, the increment makes it 2, and AdditionalP goes there.
    int at = layout->indexOf(HeaderPanel) + 1;

    DeliveryP = ToolPanel(HeaderPanel->parentWidget(), "DeliveryP", QStringLiteral("Доставка"), 2);
    PanelGrid delivery(DeliveryP);
    delivery.add(QStringLiteral("Пачка"), edit(DeliveryP, CardDS, "PackE", "PACK"));
    delivery.add(QStringLiteral("Дата к"), date(DeliveryP, CardDS, "RealDateDBE", "REALDATE", true));
    delivery.add(QStringLiteral("Кол-во мест"), edit(DeliveryP, CardDS, "PlaceHowManyE", "PLACEHOWMANY"));
    SpecOrdCB = new controls::TDBCheckBox(DeliveryP);
    SpecOrdCB->setObjectName(QStringLiteral("SpecOrdCB"));
    SpecOrdCB->setDataSource(CardDS);
    SpecOrdCB->setDataField(QStringLiteral("CD1"));
    // Hidden until InitHeader has read its label from the settings.
    SpecOrdCB->setVisible(false);
    delivery.add(QString(), SpecOrdCB);
    delivery.add(QStringLiteral("Прибыл"), date(DeliveryP, CardDS, "TimeArriveDBE", "TIMEARRIVE", true));
    delivery.add(QStringLiteral("Через кого"), edit(DeliveryP, CardDS, "ThroughNameE", "THROUGHNAME"));
    delivery.add(QStringLiteral("Груз.накл"), edit(DeliveryP, CardDS, "GoodsOrderE", "GOODSORDER"));
    delivery.add(QStringLiteral("Вагон"), edit(DeliveryP, CardDS, "TruckE", "TRUCK"));
    delivery.add(QStringLiteral("Нач. выгр."), date(DeliveryP, CardDS, "StartUnloadDBE", "STARTUNLOAD", true));
    delivery.add(QStringLiteral("Оконч. выгр."), date(DeliveryP, CardDS, "StopUnloadDBE", "STOPUNLOAD", true));
    delivery.add(QStringLiteral("№ зак-нар"), edit(DeliveryP, CardDS, "DocNumber2E", "DOCNUMBER2"));
    delivery.add(QStringLiteral("Дата зак-нар"), date(DeliveryP, CardDS, "DocDate2DBE", "DOCDATE2", false));
    delivery.add(QStringLiteral("Комментарий"), edit(DeliveryP, CardDS, "CommentE", "COMMENT"), true);
    layout->insertWidget(at++, DeliveryP);

    AdditionalP = ToolPanel(HeaderPanel->parentWidget(), "AdditionalP", QStringLiteral("Дополнительно"), 3);
    PanelGrid additional(AdditionalP);
    MoneyE = new controls::TKivDBRefEdit(AdditionalP);
    MoneyE->setObjectName(QStringLiteral("MoneyE"));
    MoneyE->SetCaption(QStringLiteral("Валюта"));
    MoneyE->SetReferenceName(QStringLiteral("MoneyRef"));
    MoneyE->SetDataSource(CardDS);
    MoneyE->SetKeyField(QStringLiteral("CDMONEY"));
    MoneyE->SetValueField(QStringLiteral("MONEY"));
    additional.addWide(MoneyE);
    additional.add(QStringLiteral("Курс"), edit(AdditionalP, CardDS, "MoneyRateE", "MONEYRATEOBR"));
    additional.add(QStringLiteral("Цена реализации, %"), edit(AdditionalP, CardDS, "CustomPercentE", "CUSTOM_PERCENT"));
    additional.add(QStringLiteral("ФИО"), edit(AdditionalP, CardDS, "FioE", "FIO"), true);
    InfoL = new QLabel(AdditionalP);
    InfoL->setObjectName(QStringLiteral("InfoL"));
    // Bound to the lines' data source without a field for now; InitHeader sets the field when the
    // settings name one that ListQ has.
    InfoDE = edit(AdditionalP, ListDS, "InfoDE", "");
    additional.grid()->addWidget(InfoL, additional.grid()->rowCount(), 0);
    // Adding the label has already enlarged the grid by a row, hence the minus one: with 5 rows
    // the label goes to row 5, rowCount() becomes 6, and the edit lands in row 5 beside it.
    additional.grid()->addWidget(InfoDE, additional.grid()->rowCount() - 1, 1);
    InfoL->setVisible(false);
    InfoDE->setVisible(false);
    layout->insertWidget(at, AdditionalP);

    // Menus: "Справочники" before "Состояние"; the loading, the rate and the
    // panels after "Печать".
    QMenu *state = StateMI;
    auto *refs = new QMenu(QStringLiteral("Справочники"), this);
    refs->setObjectName(QStringLiteral("RefMI"));
    // Without a state menu the position is null, and Qt then appends the menu at the end of the
    // bar.
    menuBar()->insertMenu(state ? state->menuAction() : nullptr, refs);
    CurrencyMI = refs->addAction(QStringLiteral("Курсы валют"));
    CurrencyMI->setObjectName(QStringLiteral("CurrencyMI"));
    connect(CurrencyMI, &QAction::triggered, this, [this] { ui::guarded([] { views::ShowCurrencyRates(); }, this); });

    // flPriceCalcMI stays null when there is no state menu, so code that uses it has to test it.
    if (state) {
        flPriceCalcMI = new QAction(QStringLiteral("Участвует в формировании базовых цен"), state);
        flPriceCalcMI->setObjectName(QStringLiteral("flPriceCalcMI"));
        flPriceCalcMI->setCheckable(true);
        state->insertAction(CalcVisibleMnu, flPriceCalcMI);
        // Qt flips the check mark of a checkable item before this slot runs, even if the right
        // turns out to be missing and the flag is unchanged. RefreshStateMenus therefore follows
        // in a guarded call of its own, to set the marks by the header again.
        connect(flPriceCalcMI, &QAction::triggered, this, [this] {
            ui::guarded([this] { flPriceCalcMIClick(); }, this);
            ui::guarded([this] { RefreshStateMenus(); }, this);
        });
    }

    QAction *help = HelpMainMI ? HelpMainMI->menuAction() : nullptr;
    LoadingMI = new QMenu(QStringLiteral("Загрузка"), this);
    LoadingMI->setObjectName(QStringLiteral("LoadingMI"));
    N3 = LoadingMI->addAction(QStringLiteral("Из сменно-суточного задания по коду.."));
    N3->setObjectName(QStringLiteral("N3"));
    connect(N3, &QAction::triggered, this, [this] { ui::guarded([this] { N3Click(); }, this); });
    menuBar()->insertMenu(help, LoadingMI);
    // Hidden at first; InitHeader shows it when the settings are there and ZAKAZY is defined.
    LoadingMI->menuAction()->setVisible(false);
    AddRateAndPanelsMenus();
}

// The second stage after BuildHeader, whose widgets it uses without testing them. OrderMenus comes
// last because it rearranges menus that have to be on the bar by then.
void TInCardNewForm::InitHeader()
{
    shell::tDBIniFile *ini = shell::DBIni;
    // Without a settings object each read gives its default, so the card still opens with its
    // standard captions.
    const auto text = [ini](const QString &section, const QString &key, const QString &otherwise) {
        return ini ? ini->ReadString(section, key, otherwise) : otherwise;
    };
    MatOtvRE->SetCaption(text(QStringLiteral("InCardForm"), QStringLiteral("MatOtvCap"), QStringLiteral("Отв. лицо"))
                         + QLatin1Char(' '));
    SpecOrdCB->setText(text(QStringLiteral("GENERAL"), QStringLiteral("CD1_LABEL"), QString()));
    // The check box has no caption of its own, so it is shown when the settings supply one.
    SpecOrdCB->setVisible(!SpecOrdCB->text().isEmpty());
    // An extra line field the firm wants at hand.
    const QString info = text(QStringLiteral("InCardForm"), QStringLiteral("InCardForm_Info"), QString()).trimmed();
    // The name comes from the settings and may not match a field of the lines. In that case InfoDE
    // stays without a field, and the two lines below the block hide it and its label.
    if (!info.isEmpty() && ListQ->FindField(info)) {
        InfoDE->setDataField(info);
        InfoL->setText(text(QStringLiteral("InCardForm"), QStringLiteral("InCardForm_InfoL"), QStringLiteral("Код")));
    }
    InfoDE->setVisible(!InfoDE->dataField().isEmpty());
    InfoL->setVisible(InfoDE->isVisibleTo(this));
    LoadingMI->menuAction()->setVisible(ini && ini->IsDefined(QStringLiteral("ZAKAZY")));
    SetReferenceColumns();
    RefreshSignStates();
    BuildPanelsMenu();
    OrderMenus();
}

void TInCardNewForm::OrderMenus()
{
    // The card's menus after the first one, in this order, and the help last.
    QMenuBar *bar = menuBar();
    std::vector<QAction *> order;
    for (const char *name : {"RefMI", "N7", "ServiceMI", "PrintMnu", "LoadingMI"}) {
        // An entry may be a menu or a plain item, so both are looked for, the menu first. A name
        // found as neither is left out without an error.
        if (auto *menu = findChild<QMenu *>(QLatin1String(name)))
            order.push_back(menu->menuAction());
        else if (auto *item = findChild<QAction *>(QLatin1String(name)))
            order.push_back(item);
    }
    // A null SetKursMI would be dropped by the check in the loop below, but PanelsMI is
    // dereferenced here and must exist.
    order.push_back(SetKursMI);
    order.push_back(PanelsMI->menuAction());
    if (HelpMainMI)
        order.push_back(HelpMainMI->menuAction());
    // Each item is taken off and appended at the end, so going through the list once leaves the
    // listed items last, in its order, and the others in front. A bar of First, PrintMnu, RefMI
    // becomes First, RefMI, PrintMnu. Items that are not on the bar are skipped, so none is added
    // to it by this.
    for (QAction *item : order) {
        if (!bar->actions().contains(item))
            continue;
        bar->removeAction(item);
        bar->addAction(item);
    }
}

// Works on a copy of the grid's columns and hands the whole set back at the end; without
// SetColumns the changes would be lost. Columns whose field is not in the table keep their
// settings.
void TInCardNewForm::SetReferenceColumns()
{
    struct Reference
    {
        const char *field;
        const char *reference;
        const char *key;
        const char *context;
        bool directInput;
    };
    // References not registered in this program show the line's own names
    // and offer no choice.
    static const Reference references[] = {
        {"VERSIONNAME", "SpecVersionRef", "CDCREATEVERSION", "MshMayContext", false},
        {"MSH", "MshMayRef", "CDMSH", "MshMayContext", false},
        {"MANUFACTURER", "ManufactRef", "CDMANUFACTURER", "ManufactCtx", false},
        {"DEBET", "blnAccRef", "", "BlnC", true},
        {"CREDIT", "blnAccRef", "", "BlnC", true},
        {"ECONOMY", "EconomyRef", "CDECONOMY", "BlnC", false},
        {"ECONOMYTYPE", "EconomyTypeRef", "CDECONOMYTYPE", "", false},
    };
    std::vector<controls::TKivColumnDesc> columns = ListKivGrid->Columns();
    // Names are compared without regard to case, so a column "Debet" gets blnAccRef with the
    // context BlnC and direct input. The search does not stop at a match: if a field were listed
    // twice, the later row would win.
    for (controls::TKivColumnDesc &column : columns)
        for (const Reference &r : references)
            if (column.FieldName.compare(QLatin1String(r.field), Qt::CaseInsensitive) == 0) {
                column.Kind = controls::ColumnKind::Reference;
                column.Reference = QLatin1String(r.reference);
                column.KeyFieldName = QLatin1String(r.key);
                column.Context = QLatin1String(r.context);
                column.RefDirectInput = r.directInput;
            }
    ListKivGrid->SetColumns(columns);
}

int TInCardNewForm::StateListKind() const
{
    const int kind = Kind();
    return kind == 1 || kind == 2 ? kind : 0;
}

// The list of states is filled again here because the states allowed depend on the document that
// has been opened.
void TInCardNewForm::HeaderAfterOpen()
{
    BindRateField();
    if (SignStateCB)
        RefreshSignStates();
}

// Changes of other sources, and a closed or empty header query, are ignored; the boxes and the
// variables then keep their former values.
void TInCardNewForm::HeaderDataChange(data::DataSource *Source)
{
    if (Source != CardDS || !CardQ->Active() || CardQ->IsEmpty())
        return;
    ShowSignState();
    CodeE->setText(F(CardQ, "CDDOCUM").AsString());
    ClientEmployeeE->setText(F(CardQ, "CLIENTEMPLOYEE").AsString());
    // Manufacturing and dismantling have no completion date.
    const int kind = Kind();
    // With kind 0 and state 70 the date is shown; with kind 1 or 2 and the same state it stays
    // hidden.
    const bool completion = F(CardQ, "CDSIGNSTATE").AsInteger() == kStateWithCompletionDate && kind != 1 && kind != 2;
    ComplDateL->setVisible(completion);
    ComplDateDBE->setVisible(completion);
    shell::TVariantMap &vars = GlbRec().Vars;
    // The variables are written again at each header change, so whoever reads them gets the values
    // of the current header. cdClientCreate and cdClientSelf both come from CDCLIENTSELF.
    vars.SetValue(QStringLiteral("cdClientCreate"), rtl::Variant(F(CardQ, "CDCLIENTSELF").AsInteger()));
    vars.SetValue(QStringLiteral("cdDocum"), rtl::Variant(DocumentKey()));
    vars.SetValue(QStringLiteral("DocDate"), rtl::Variant(HeaderDateText()));
    vars.SetValue(QStringLiteral("cdSignDocum"), rtl::Variant(F(CardQ, "CDSIGNDOCUM").AsInteger()));
    vars.SetValue(QStringLiteral("cdClientSelf"), rtl::Variant(F(CardQ, "CDCLIENTSELF").AsInteger()));
}

// Toggles the flag and posts the record at once. If the header was already being edited, the
// user's other pending changes are posted along with it.
void TInCardNewForm::flPriceCalcMIClick()
{
    if (!shell::CheckFirmRight(kRightPriceCalc, 0, true))
        return;
    if (!CardQ->isEditing())
        CardQ->Edit();
    data::Field &flag = F(CardQ, "FLPRICECALC");
    // A 1 becomes 0 and any other value becomes 1.
    flag.setAsInteger(flag.AsInteger() == 1 ? 0 : 1);
    CardQ->Post();
}

// The load runs in the database in a transaction of its own; the header is then changed and saved,
// and the card refreshed to show the new lines.
void TInCardNewForm::N3Click()
{
    if (HeaderDateText() != serverToday() && !shell::HasRight(kRightLoadOnOtherDay))
        return;
    // The procedure needs the key of a stored document, so a new one is saved first, and a refused
    // save ends the command. The key is read again below, after the refresh. Cancelling the code
    // prompt later does not undo this save.
    if (DocumentKey() <= 0) {
        if (!Save())
            return;
        Refresh(true);
    }
    int code = 0;
    if (!views::InputInteger(QStringLiteral("Код сменно-суточного задания"), code,
                             QStringLiteral("Загрузка из сменно-суточного задания")))
        return;
    // Declared outside the block because the supplier and the final message need it after the
    // query and the transaction are gone.
    int count = 0;
    {
        data::Connection &db = shell::DrugDataModule->MainBase();
        data::Transaction tr(db);
        data::Query load(db);
        // This select does the work as well as reporting it: the procedure appends the lines and
        // returns their number. The commit below is what keeps them. No row in the result counts
        // as 0 loaded.
        load.setSQL(QStringLiteral("select LoadCount from LOAD_COMIN_BY_WORK (:cdDocumWork, :cdDocumComIn)"));
        load.ParamByName(QStringLiteral("cdDocumWork")).setAsInteger(code);
        load.ParamByName(QStringLiteral("cdDocumComIn")).setAsInteger(DocumentKey());
        load.Open();
        count = load.IsEmpty() ? 0 : load.Fields(0)->AsInteger();
        load.Close();
        tr.commit();
    }
    if (!CardQ->isEditing())
        CardQ->Edit();
    // The supplier is replaced only when lines were loaded; with 0 the header keeps its client.
    // Key and name are set together so that the reference edit does not show the old name with the
    // new key.
    if (count > 0) {
        F(CardQ, "CDCLIENT").setAsInteger(shell::cdClientProductGlb);
        F(CardQ, "CLIENT").setAsString(shell::ClientProductGlb);
    }
    if (Save())
        Refresh(true);
    // Shown even if the save above was refused, since the lines were committed earlier. For code
    // 15 and 3 lines, %1 becomes 15 and %2 becomes 3.
    ui::DialogService::instance().InfoBox(
        QStringLiteral("Из сменно-суточного задания с кодом \"%1\" было загружено %2 записей").arg(code).arg(count));
}

} // namespace documents
