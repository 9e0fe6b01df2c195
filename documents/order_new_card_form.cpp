/*
 * Runs the customer order card: its header, its lines, and the executives and supplies kept as
 * details. Calculating and planning call stored procedures and billing goes through IssueDocument;
 * the card is then read again, because the results arise in the database and not in the form. The
 * state in CDSIGNSTATE decides what is possible: an order is calculated first, and only then
 * planned or billed. DSDataChange works out the buttons anew from that state, from unsaved changes
 * and from the current rows. Header, lines and both detail queries count as one document when
 * saving.
 */
#include "documents/order_new_card_form.h"

#include "controls/db_edit.h"
#include "controls/kiv_db_date_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/ob_context.h"
#include "documents/card_support.h"
#include "documents/issue_documents.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/transaction.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/date_time_format.h"
#include "platform/rtl/errors.h"
#include "platform/rtl/variant.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/document.h"
#include "views/document_openers.h"
#include "views/entry_points.h"
#include "views/glb_rec.h"
#include "views/kiv_sql_list.h"
#include "views/store_card_params.h"
#include "views/visible_calculator.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>

namespace documents {

namespace {

constexpr int kCustomerOrderType = 116;
// The state a new order starts in. It makes the calculation pass the clear flag, keeps the plan
// button disabled and makes billing refuse.
constexpr int kStateNew = 100;

// These columns are written by insert and update alike. The document type and the money rate are
// added for the insert only, so later changes to them in the card are not written back.
const QStringList kOrderModifyColumns{
    "DocNumber",          "DocDate",     "cdSignState", "Comment",    "RealDate",          "cdClientSelf",
    "cdClient",           "cdDocumDog",  "cdGoodsOut",  "cdGoodsIn",  "cdClientSelfGroup", "Document",
    "custom_percent",     "cdUser_Main", "Options",     "DocNumber2", "DocDate2",          "cdAccountClient",
    "cdAccountClientSelf"};

data::Field &F(const controls::TKivQuery *q, const char *name)
{
    return *q->FieldByName(QLatin1String(name));
}

// Column names and parameters are built from the same list, so they cannot drift apart: DocNumber
// in the first part always meets :DocNumber at the same place in the second. The shared constant
// is copied before the two extra columns are added.
QStringList orderInsert()
{
    QStringList columns = kOrderModifyColumns;
    columns << QStringLiteral("cdSignDocum") << QStringLiteral("MoneyRate");
    QStringList values;
    for (const QString &c : columns)
        values << QLatin1Char(':') + c;
    return {QStringLiteral("insert into DocumRef (cdDocum, ") + columns.join(QStringLiteral(", ")) + QLatin1Char(')'),
            QStringLiteral("values (:cdDocum, ") + values.join(QStringLiteral(", ")) + QLatin1Char(')')};
}

// Each column becomes a pair such as DocNumber = :DocNumber, the parameter bearing the column's
// name. The row is found by the OLD_ key.
QStringList orderModify()
{
    QStringList sets;
    for (const QString &c : kOrderModifyColumns)
        sets << c + QStringLiteral(" = :") + c;
    return {QStringLiteral("update DocumRef set ") + sets.join(QStringLiteral(", ")),
            QStringLiteral("where CDDOCUM = :OLD_CDDOCUM")};
}

} // namespace

TOrderNewCardForm::TOrderNewCardForm(QWidget *parent)
    : TTradeCardForm(parent)
{
    setObjectName(QStringLiteral("OrderNewCardForm"));
    setWindowTitle(KindCaption());
    resize(1100, 720);
    CardQ->setSQL(QStringLiteral("select G.* from Get_Docum (:cdDocum, '') G"));
    CardUpd->setModifySQL(orderModify());
    CardUpd->setInsertSQL(orderInsert());

    const auto item = [this](QMenu *menu, const char *name, const QString &caption, std::function<void()> click) {
        return AddMenuItem(menu, name, caption, std::move(click));
    };
    MainMI->addSeparator();
    EconomyMI = item(MainMI, "EconomyMI", QStringLiteral("Хоз. операции"), [this] {
        views::TEntryPoints::instance().Invoke(QStringLiteral("ShowEconomyDocum"), {DocumentKey()});
    });
    CreateBillMI = item(MainMI, "CreateBillMI", QStringLiteral("Выписать счёт"), [this] { CreateBillMIClick(); });
    // Taken out and added again so that Save stands last, after the two commands above.
    MainMI->removeAction(SaveMI);
    MainMI->addAction(SaveMI);
    auto *economyBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("EconomyBtn"), QStringLiteral("Хоз. операции..."),
                                       QStringLiteral("forw"));
    addSpeedButton(economyBtn);
    // The button only triggers the menu action, so both share one handler, and disabling the
    // action stops the button's click as well.
    connect(economyBtn, &QAbstractButton::clicked, EconomyMI, &QAction::trigger);
    UpdateAbleMI->setVisible(false);
    // Cuts the trade card's handler, so that a click runs the one below alone and changes nothing
    // but the calculator switch.
    disconnect(CalcVisibleMnu, &QAction::triggered, this, nullptr);
    connect(CalcVisibleMnu, &QAction::triggered, this, [this] {
        m_calcVisible = !m_calcVisible;
        ui::guarded([this] { RefreshStateMenus(); }, this);
    });
    if (HelpMI)
        HelpMI->setText(KindCaption());

    BuildHeader();
    BuildLines();
    BuildDetails();
    BuildPlanList();
}

TOrderNewCardForm::~TOrderNewCardForm()
{
    // The details' sources signal while the queries go with the form.
    for (data::DataSource *source : {ListDS, ExecutivesDS, HaveDS})
        disconnect(source, nullptr, this, nullptr);
    // These hooks are emptied so that the detail queries, which outlive this destructor's body,
    // have nothing left to call in a form that is already being taken down.
    for (controls::TKivQuery *q : {ExecutivesQ, HaveQ}) {
        q->BeforeInsert = q->BeforeEdit = q->BeforeDelete = q->AfterInsert = nullptr;
    }
    // Released while ListQ, which it works on, still exists.
    LineCalculator.reset();
}

QString TOrderNewCardForm::KindCaption() const
{
    return QStringLiteral("Заказ");
}

// Gives 0 when no header is loaded, a value that matches none of the states tested in this class,
// so callers need no check of their own.
int TOrderNewCardForm::State() const
{
    return CardQ->Active() && !CardQ->IsEmpty() ? F(CardQ, "CDSIGNSTATE").AsInteger() : 0;
}

// The fields are tied to the header by name through CardDS, apart from the code box, which
// DSDataChange fills.
void TOrderNewCardForm::BuildHeader()
{
    const auto context = [this](const char *name, const QString &fields) { return MakeContext(name, fields); };
    auto *dogovCtx = MakeContext("DogovCtx");
    PanelGrid main(HeaderPanel);
    CodeE = new QLineEdit(HeaderPanel);
    CodeE->setObjectName(QStringLiteral("CodeE"));
    CodeE->setReadOnly(true);
    CodeE->setFocusPolicy(Qt::ClickFocus);
    main.add(QStringLiteral("Код"), CodeE);
    main.add(QStringLiteral("Номер"), MakeEdit(HeaderPanel, CardDS, "DocNumberE", "DOCNUMBER"));
    main.add(QStringLiteral("Дата"), MakeDateEdit(HeaderPanel, CardDS, "DocDateDBE", "DOCDATE", true));
    main.add(QStringLiteral("Состояние"), MakeSignStateLookup(HeaderPanel));
    main.add(QStringLiteral("Комментарий"), MakeEdit(HeaderPanel, CardDS, "CommentE", "COMMENT"), true);
    main.add(QStringLiteral("Плановая дата"), MakeDateEdit(HeaderPanel, CardDS, "RealDateDBE", "REALDATE", false));
    main.add(QStringLiteral("№ карты сделки"), MakeEdit(HeaderPanel, CardDS, "DocumentE", "DOCUMENT"));
    main.addWide(MakeReference(HeaderPanel, "ClientRE", QStringLiteral("Клиент "), "ClientRef", "Common", "CDCLIENT",
                               "CLIENT", context("ClientContext", QStringLiteral("cdAccountClient=cdAccount"))));
    main.addWide(MakeReference(HeaderPanel, "ClientSelfRE", QStringLiteral("Фирма "), "FirmRef", "Frim", "CDCLIENTSELF",
                               "CLIENTSELF",
                               context("ClientSelfContext", QStringLiteral("cdAccountClientSelf=cdAccount"))));
    main.addWide(MakeReference(HeaderPanel, "DogovorE", QStringLiteral("Договор "), "DogovorRef", "", "CDDOCUMDOG",
                               "DOGOVNAMED", dogovCtx));
    main.addWide(MakeReference(HeaderPanel, "StoreGroupRE", QStringLiteral("Группа складов "), "ClientGroupRef", "",
                               "CDCLIENTSELFGROUP", "CLIENTSELFGROUP", nullptr));
    main.add(QStringLiteral("% ком"), MakeEdit(HeaderPanel, CardDS, "CustomPercentE", "CUSTOM_PERCENT"));
    main.add(QStringLiteral("№ спец"), MakeEdit(HeaderPanel, CardDS, "DocNumber2E", "DOCNUMBER2"));
    main.addWide(MakeReference(HeaderPanel, "UserMainRE", QStringLiteral("Куратор "), "EmployeeRef", "", "CDUSER_MAIN",
                               "USER_MAIN", nullptr));
    main.add(QStringLiteral("Дата спец"), MakeDateEdit(HeaderPanel, CardDS, "DocDate2DBE", "DOCDATE2", false));
}

// The details are opened after the base class has loaded header and lines, since they depend on
// the current line. The refreshes at the end are called by hand so that menus and buttons match
// the finished card.
void TOrderNewCardForm::Init(bool SelectMode, bool &Cancel)
{
    TTradeCardForm::Init(SelectMode, Cancel);
    m_calcVisible = true;
    RefreshSignStates();
    OpenDetails();
    BuildPanelsMenu();
    views::TEntryPoints &entries = views::TEntryPoints::instance();
    if (entries.HasCall(QStringLiteral("TMenuGenerator.BuildReportMenu")))
        entries.Invoke(QStringLiteral("TMenuGenerator.BuildReportMenu"),
                       {QVariant::fromValue<QObject *>(MainMI), QStringLiteral("OrderCardMain")});
    // Two panels are asked for under one check: one beside the header's buttons, one beside the
    // controls of the lines.
    if (entries.HasCall(QStringLiteral("TMenuGenerator.BuildReportPanel"))) {
        entries.Invoke(QStringLiteral("TMenuGenerator.BuildReportPanel"),
                       {QVariant::fromValue<QObject *>(SpeedBtnPanel), QStringLiteral("OrderCardMain"),
                        QVariant::fromValue<QObject *>(MainMI)});
        entries.Invoke(QStringLiteral("TMenuGenerator.BuildReportPanel"),
                       {QVariant::fromValue<QObject *>(ControlsSB), QStringLiteral("OrderCardList"),
                        QVariant::fromValue<QObject *>(MainMI)});
    }
    RefreshStateMenus();
    DSDataChange(CardDS);
    DSDataChange(ListDS);
}

// Fills a new header. Firm and date come early because the commission lookup and the price flags
// further down are worked out from them.
void TOrderNewCardForm::CardQAfterInsert()
{
    F(CardQ, "CDSIGNDOCUM").setAsInteger(kCustomerOrderType);
    F(CardQ, "CDSIGNSTATE").setAsInteger(kStateNew);
    // The firm comes from the document's context if the form has a document, otherwise from the
    // store settings, and is 0 if there are none either.
    const views::TDocument *document = Document();
    const int firm =
        document ? document->Context().cdClientSelf() : (shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0);
    F(CardQ, "CDCLIENTSELF").setAsInteger(firm);
    QString name;
    shell::GetClientName(firm, name);
    F(CardQ, "CLIENTSELF").setAsString(name);
    // The clock is read once, so the planned date lies exactly three days after the document date:
    // the 1st at 14:30 gives the 4th at 14:30.
    const QDateTime now = QDateTime::currentDateTime();
    F(CardQ, "DOCDATE").setAsDateTime(rtl::toDateTime(now));
    F(CardQ, "REALDATE").setAsDateTime(rtl::toDateTime(now.addDays(3)));
    // OPTIONS is zeroed with the rest and gets its real value below, so the two steps must not
    // change places.
    for (const char *zero : {"CDCLIENT", "CDDOCUMDOG", "CDGOODSIN", "CDGOODSOUT", "CDCLIENTSELFGROUP", "CDUSER_MAIN",
                             "UPDATESTATE", "OPTIONS", "CDACCOUNTCLIENT", "CDACCOUNTCLIENTSELF"})
        F(CardQ, zero).setAsInteger(0);
    F(CardQ, "MONEYRATE").setAsFloat(1);
    const QString date = rtl::dateToStr(F(CardQ, "DOCDATE").AsDateTime());
    // The commission is 10 percent both when the firm has no such setting and when there is no
    // settings service at all.
    F(CardQ, "CUSTOM_PERCENT")
        .setAsFloat(shell::DBIni ? shell::DBIni->GetOptFloat(firm, 0, date, QStringLiteral("Agent_Comission"),
                                                             QStringLiteral("Kom_P"), 10.0)
                                 : 10.0);
    F(CardQ, "OPTIONS").setAsInteger(shell::GetPriceCalcFlags(firm, F(CardQ, "DOCDATE").AsDateTime()));
    RefreshStateMenus();
}

void TOrderNewCardForm::CardQAfterOpen()
{
    TTradeCardForm::CardQAfterOpen();
    RefreshStateMenus();
}

// Null and 0 both mean that no client was chosen, as a new header starts with 0.
void TOrderNewCardForm::CheckHeader()
{
    const data::Field &client = F(CardQ, "CDCLIENT");
    if (client.IsNull() || client.AsInteger() == 0)
        throw rtl::Error(QStringLiteral("Ошибка! Не задан клиент"));
}

void TOrderNewCardForm::RefreshStateMenus()
{
    TTradeCardForm::RefreshStateMenus();
    CalcVisibleMnu->setChecked(m_calcVisible);
    if (LineCalculator)
        LineCalculator->setActive(m_calcVisible);
}

// The same two detail queries are asked in IsModified. A data set added here has to be added there
// too, or its changes would not show the order as modified.
std::vector<data::DataSet *> TOrderNewCardForm::SavedDataSets()
{
    return {CardQ, ListQ, ExecutivesQ, HaveQ};
}

bool TOrderNewCardForm::IsModified()
{
    return TTradeCardForm::IsModified() || ExecutivesQ->HasChanges() || HaveQ->HasChanges();
}

void TOrderNewCardForm::RefreshData()
{
    TTradeCardForm::RefreshData();
    // The value -1 stands for no line, so the details are not taken for loaded just because the
    // cursor came back to the same line.
    m_detailsLine = -1;
    OpenDetails();
}

// Reports a failure in the log and does not throw. It is called from scope guards, whose
// destructors may run while another exception is under way, and a second one there would end the
// program.
void TOrderNewCardForm::Reopen()
{
    try {
        RefreshData();
    } catch (const std::exception &e) {
        qWarning("TOrderNewCardForm: the card was not reopened: %s", e.what());
    }
}

void TOrderNewCardForm::CalcBtnClick()
{
    const int key = DocumentKey();
    // A new order (100) is calculated with the flag 1, in any other state with 0. Key and flag are
    // read before the card is reopened.
    const int clear = State() == kStateNew ? 1 : 0;
    // Declared before the transaction and so run after it is gone, on success and on failure
    // alike: the card is read again once the calculation has ended.
    const auto reopen = qScopeGuard([this] { Reopen(); });
    data::Connection &db = shell::DrugDataModule->MainBase();
    data::Transaction tr(db);
    data::Query q(db);
    q.setSQL(QStringLiteral("execute procedure CALC_ORDER (:CDDOCUM, :FLCLEAR)"));
    q.ParamByName(QStringLiteral("CDDOCUM")).setAsInteger(key);
    q.ParamByName(QStringLiteral("FLCLEAR")).setAsInteger(clear);
    q.ExecSQL();
    tr.commit();
}

int TOrderNewCardForm::CreatePlanBtnClick()
{
    const int key = DocumentKey();
    // Points the list of plans at this order. If it has entries and the user declines another
    // plan, the existing ones are shown and nothing is created.
    PlanList->SetParam(QStringLiteral("cdDocum"), key);
    if (!PlanList->IsEmpty()
        && shell::Confirm(QStringLiteral("Создать новый документ обеспечения?")) != ui::Button::Yes) {
        PlanList->Show();
        return 0;
    }
    int created = 0;
    {
        // The inner block ends the transaction and then reopens the card before the new document's
        // window is opened below.
        const auto reopen = qScopeGuard([this] { Reopen(); });
        data::Connection &db = shell::DrugDataModule->MainBase();
        data::Transaction tr(db);
        data::Query q(db);
        // Selected from rather than executed, because the procedure returns the new key as a row.
        // No row counts as 0, and then no window is opened.
        q.setSQL(QStringLiteral("select CDDOCUMPLAN from CREATEPLAN_BY_ORDER (:CDDOCUM, :CDSIGNDOCUMPLAN)"));
        q.ParamByName(QStringLiteral("CDDOCUM")).setAsInteger(key);
        q.ParamByName(QStringLiteral("CDSIGNDOCUMPLAN")).setAsInteger(119);
        q.Open();
        created = q.IsEmpty() ? 0 : q.Fields(0)->AsInteger();
        q.Close();
        tr.commit();
    }
    if (created != 0)
        views::OpenDocument(created, 119, 0, false);
    return created;
}

int TOrderNewCardForm::CreateBillMIClick()
{
    // Goes on when Save returns false but nothing is left unsaved; it stops only if changes
    // remain.
    if (!Save() && IsModified())
        return 0;
    // What the lines executed is the database's count, not what an edit
    // left in the card.
    RefreshData();
    const int state = State();
    if (state == kStateNew) {
        shell::ErrorBox(QStringLiteral("Ошибка! Заявка не рассчитана!"));
        return 0;
    }
    // States 170 and 200 pass without a question; all others except the new one, already refused
    // above, need a confirmation.
    if (state != 170 && state != 200
        && shell::Confirm(QStringLiteral("Заявка необеспечена. Продолжить?")) != ui::Button::Yes)
        return 0;
    IssueRequest r;
    r.Source = DocumentKey();
    r.TargetType = 3;
    r.ChildQuestion = QStringLiteral("Счет(а) на оплату уже есть. Продолжить?");
    // The key is copied into the lambda, which therefore does not refer back to the request it is
    // stored in.
    r.ChildInStates = [key = r.Source] { return shell::HasChildDocumInStates(key, 3, {}, {210}); };
    r.HasOpenLine = [this] {
        bool open = false;
        ForEachLine([&] {
            // A line is open while more was ordered than documents cover: 10 against 4 leaves 6,
            // 10 against 10 leaves nothing. The small tolerance keeps floating point leftovers
            // from counting as goods.
            if (F(ListQ, "HOWMANYVISIBLE").AsFloat() - F(ListQ, "DOCHOWMANYVISIBLE").AsFloat() > 1e-9)
                open = true;
        });
        // Brings the cursor back to the first line after the walk.
        if (!ListQ->IsEmpty())
            ListQ->First();
        return open;
    };
    r.NothingLeft = QStringLiteral("Все счета на оплату уже созданы !!!");
    r.StateWithRight = 10;
    r.StateWithout = 10;
    r.Failure = QStringLiteral("Ошибка создания счёта на оплату !!!");
    const int created = IssueDocument(r);
    // The bill exists by now. Reopen swallows its own errors, so a failed refresh does not keep
    // the new key from being returned.
    if (created != 0)
        Reopen();
    return created;
}

void TOrderNewCardForm::ViewChanged(views::TViewForm *Sender)
{
    // An outgoing contract's save may change the order; the order's own
    // saves in another window are not news here.
    if (Sender && Sender->Identity().DocType == 114)
        RefreshData();
}

// The base class loads first and saves last. Both methods must name the same three grids, or a
// layout would be saved and not restored.
void TOrderNewCardForm::LoadSettings(const controls::XmlNode &Node)
{
    TTradeCardForm::LoadSettings(Node);
    LoadFormAndGrids(*this, Node, {ListKivGrid, ExecutivesG, HaveG});
}

void TOrderNewCardForm::SaveSettings(controls::XmlNode &Node)
{
    SaveFormAndGrids(*this, Node, {ListKivGrid, ExecutivesG, HaveG});
    TTradeCardForm::SaveSettings(Node);
}

void TOrderNewCardForm::DSDataChange(data::DataSource *Source)
{
    TTradeCardForm::DSDataChange(Source);
    const bool modified = CardQ->Active() && IsModified();
    SaveBtn->setEnabled(modified);
    SaveMI->setEnabled(modified);
    // A saved order in state 100 can be calculated but not planned, in 170 both are allowed, and
    // 180 and 210 block both.
    const int state = State();
    // A new order nobody touched yet is unmodified but not saved either.
    const bool saved = !modified && DocumentKey() > 0;
    CalcBtn->setEnabled(saved && state != 180 && state != 210);
    CreatePlanBtn->setEnabled(saved && state != kStateNew && state != 180 && state != 210);
    const bool line = ListQ->Active() && !ListQ->IsEmpty();
    // Supplying from stock needs a current line and a registered store card view. The tooltip
    // changes with the button's state.
    HaveInsertBtn->setEnabled(line && views::TEntryPoints::instance().HasView(views::kStoreCardEntry));
    HaveInsertBtn->setToolTip(HaveInsertBtn->isEnabled() ? QStringLiteral("Обеспечить со склада")
                                                         : views::notAvailableText());
    const bool have = HaveQ->Active() && !HaveQ->IsEmpty();
    HaveEditBtn->setEnabled(have);
    HaveDeleteBtn->setEnabled(have);
    // The header's display and the GlbRec values are touched only when the header itself changed,
    // not on each move through the lines.
    if (Source == CardDS && CardQ->Active() && !CardQ->IsEmpty()) {
        ShowSignState();
        CodeE->setText(F(CardQ, "CDDOCUM").AsString());
        GlbRec().SetcdDocum(DocumentKey());
        GlbRec().Vars.SetValue(QStringLiteral("cdSignDocum"), rtl::Variant(F(CardQ, "CDSIGNDOCUM").AsInteger()));
    }
}

} // namespace documents
