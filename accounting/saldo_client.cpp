/*
 * Shows a client's balances by firm and account, opens the operations behind a figure and lets the
 * user pick an account, and if need be a document, for a payment. Init settles the firm and the
 * panel's visibility and then calls ReopenRows, which the switches and RefreshData also lead to;
 * it reads the switches, reruns the query, restores the row and refreshes the panel and buttons. A
 * choice is left in the form's DebetSel, CreditSel, cdDocumSel and cdDocumDog before the modal
 * result is set, and StoreSelection copies these into the view's values for the caller.
 */
#include "accounting/saldo_client.h"

#include "accounting/accounting_common.h"
#include "accounting/decode_saldo_client.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "controls/xml_node.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/rtl/number_format.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/entry_points.h"

#include <QAbstractButton>
#include <QAction>
#include <QDate>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

namespace accounting {

using detail::fieldInt;
using detail::fieldText;

namespace {

// The right that shows the paid and offset panel.
constexpr int kPayPanelRight = 23;
// Goes to the balance procedure in place of a firm's key while the all-firms switch is on; see
// RowsFirm.
constexpr int kAllFirms = 1004;
const QString kSection = QStringLiteral("SaldoClient");

// The installation's keys of the panel, settings of "SaldoClient" (the
// defaults are the keys of the installation the panel was made for).
struct PayPanelKeys
{
    int firm = 11;
    int client = 16;
    int signDocum = 29;
    QString account = QStringLiteral("6003");
};

// Each read passes the struct's value as its default, so a setting that is absent falls back on
// its own, and without DBIni all the defaults stand. Init and FillPayPanel both call this, so the
// settings are read again at every refill of the panel.
PayPanelKeys payPanelKeys()
{
    PayPanelKeys keys;
    if (!shell::DBIni)
        return keys;
    keys.firm = shell::DBIni->ReadInteger(kSection, QStringLiteral("PayPanelFirm"), keys.firm);
    keys.client = shell::DBIni->ReadInteger(kSection, QStringLiteral("PayPanelClient"), keys.client);
    keys.signDocum = shell::DBIni->ReadInteger(kSection, QStringLiteral("PayPanelSignDocum"), keys.signDocum);
    keys.account = shell::DBIni->ReadString(kSection, QStringLiteral("PayPanelAccount"), keys.account).trimmed();
    return keys;
}

// The names are compared in upper case, which is how currentFieldName returns them.
bool isSumColumn(const QString &field)
{
    return field == QLatin1String("DEBET") || field == QLatin1String("CREDIT") || field == QLatin1String("DEBETSALDO")
           || field == QLatin1String("CREDITSALDO");
}

// Runs a query for its first field alone. An SQL Sum over no matching rows still returns one row,
// holding NULL, so the null test is what turns "nothing found" into 0.0. Every name in params must
// be a parameter of the statement.
double sumOf(const QString &sql, const std::vector<std::pair<QString, QVariant>> &params)
{
    data::Query q(shell::DrugDataModule->MainBase());
    q.setSQL(sql);
    for (const auto &[name, value] : params)
        q.ParamByName(name).setValue(value);
    q.Open();
    const double value = q.IsEmpty() || q.Fields(0)->IsNull() ? 0.0 : q.Fields(0)->AsFloat();
    q.Close();
    return value;
}

// Sums in the money format of the grids beside them, grouped.
QString money(double value)
{
    return rtl::formatFloat(u"#,##0.00", value);
}

} // namespace

// --- the view -------------------------------------------------------------------

TSaldoClient::TSaldoClient(Token token, const QString &params, int cdClientSelf, int cdClient)
    : TView(token, params)
    , m_cdClientSelf(cdClientSelf)
    , m_cdClient(cdClient)
{}

std::unique_ptr<views::TViewForm> TSaldoClient::FormClass()
{
    return std::make_unique<TSaldoClientForm>();
}

// The keys are written even when the form is not a balance window, as empty strings and zeros, so
// a caller reading the values finds no choice instead of one left from before.
void TSaldoClient::StoreSelection()
{
    shell::TVariantMap &values = Values();
    values.SetValue(QStringLiteral("cdClient"), m_cdClient);
    auto *form = qobject_cast<TSaldoClientForm *>(Form());
    values.SetValue(QStringLiteral("DebetSel"), form ? form->DebetSel : QString());
    values.SetValue(QStringLiteral("CreditSel"), form ? form->CreditSel : QString());
    values.SetValue(QStringLiteral("cdDocumSel"), form ? form->cdDocumSel : 0);
    values.SetValue(QStringLiteral("cdDocumDog"), form ? form->cdDocumDog : 0);
}

// --- the window -----------------------------------------------------------------

TSaldoClientForm::TSaldoClientForm(QWidget *parent)
    : TViewForm(parent)
{
    setObjectName(QStringLiteral("SaldoClientForm"));
    setWindowTitle(QStringLiteral("Сальдо по клиенту"));
    resize(760, 420);

    ClientQ = detail::newClientNameQuery(this);
    SaldoQ = detail::newQuery(this, "SaldoQ");
    SaldoQ->setReadOnly(true);
    SaldoQ->SetSQL(QStringLiteral(
        "Select BlnAcc, cdClientSelf, ClientSelf, Debet, Credit , DebetSaldo, CreditSaldo From SALDOCLIENT_Post "
        "(:cdClient, :cdClientSelf, :AllFlag, :FChild, :FChildClient) Order By ClientSelf, BlnAcc"));
    // Fires inside Open, before ReopenRows has put the cursor back on its row, so ReopenRows calls
    // UpdateActions once more at its end.
    SaldoQ->AfterOpen = [this](data::DataSet &) { UpdateActions(); };
    SaldoDS = new data::DataSource(SaldoQ, this);
    SaldoDS->setObjectName(QStringLiteral("SaldoDS"));

    ViewBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("ViewBtn"), QStringLiteral("Просмотр <F4>"),
                              QStringLiteral("View"));
    SelectBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("SelectBtn"), QStringLiteral("Выбрать клиента"),
                                QStringLiteral("Confirm"));
    FChildBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("FChildBtn"),
                                QStringLiteral("Учитывать подразделения фирмы"), QStringLiteral("FirmSelect"), true);
    AllFirmsBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("AllFirmsBtn"), QStringLiteral("Все фирмы"),
                                  QStringLiteral("FirmSelectAll"), true);
    AllOperBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("AllOperBtn"), QStringLiteral("Все операции"),
                                 QStringLiteral("Panels"), true);
    FChildClientBtn =
        makeSpeedButton(SpeedBtnPanel, QStringLiteral("FChildClientBtn"),
                        QStringLiteral("Учитывать подразделения клиента"), QStringLiteral("PersonSelect"), true);
    detail::putSpeedButtonsFirst(*this, {ViewBtn, SelectBtn, FChildBtn, AllFirmsBtn, AllOperBtn, FChildClientBtn});

    MainMI->setTitle(QStringLiteral("Список"));
    detail::addViewSelectItems(*this, ViewMI, SelectMI);
    ServiceMI = new QMenu(QStringLiteral("Сервис"), this);
    ServiceMI->setObjectName(QStringLiteral("ServiceMI"));
    // Placed ahead of the second menu of the bar. With fewer than two menus value(1) is null, and
    // the new menu is then appended.
    menuBar()->insertMenu(menuBar()->actions().value(1), ServiceMI);
    const auto makeSwitch = [this](const char *name, const char *caption) {
        auto *a = new QAction(QString::fromUtf8(caption), this);
        a->setObjectName(QLatin1String(name));
        a->setCheckable(true);
        ServiceMI->addAction(a);
        return a;
    };
    FChildMI = makeSwitch("FChildMI", "Учитывать подразделения фирмы");
    AllFirmsMI = makeSwitch("AllFirmsMI", "Все фирмы");
    AllOperMI = makeSwitch("AllOperMI", "Все операции");
    FChildClientMI = makeSwitch("FChildClientMI", "Учитывать подразделения клиента");

    QVBoxLayout *layout = detail::clientAndGrid(*this, ClientL, SaldoG, "SaldoG", SaldoQ);
    std::vector<controls::TKivColumnDesc> columns = {detail::column("CLIENTSELF", "Фирма", 160),
                                                     detail::column("BLNACC", "Балансовый счёт", 90),
                                                     detail::column("DEBET", "Дебет", 90),
                                                     detail::column("CREDIT", "Кредит", 90),
                                                     detail::column("DEBETSALDO", "Сальдо дебет", 90),
                                                     detail::column("CREDITSALDO", "Сальдо кредит", 90)};
    // The first two columns, firm and account, are text; the sums start at index 2. A text column
    // added in front would need this start moved.
    for (std::size_t i = 2; i < columns.size(); ++i) {
        columns[i].DisplayFormat = QStringLiteral("#,##0.00");
        columns[i].Alignment = controls::ColumnAlignment::Right;
    }
    SaldoG->SetColumns(columns);

    PayPanel = new QWidget(centralWidget());
    PayPanel->setObjectName(QStringLiteral("PayPanel"));
    auto *pay = new QHBoxLayout(PayPanel);
    pay->setContentsMargins(0, 0, 0, 0);
    const auto label = [this, pay](const char *name, const QString &text) {
        auto *l = new QLabel(text, PayPanel);
        l->setObjectName(QLatin1String(name));
        pay->addWidget(l);
        return l;
    };
    label("PaidCaptionL", QStringLiteral("Оплачено"));
    PaidL = label("PaidL", QString());
    label("OffsetCaptionL", QStringLiteral("Зачтено"));
    OffsetL = label("OffsetL", QString());
    label("FromCaptionL", QStringLiteral("с"));
    FromL = label("FromL", QString());
    label("ToCaptionL", QStringLiteral("по"));
    ToL = label("ToL", QString());
    label("RestCaptionL", QStringLiteral("Остаток"));
    RestPayL = label("RestPayL", QString());
    RestOffsetL = label("RestOffsetL", QString());
    RestOffsetL->setStyleSheet(QStringLiteral("color: red"));
    pay->addStretch(1);
    PayPanel->setVisible(false);
    layout->addWidget(PayPanel);

    const auto on = [this](auto *sender, auto signal, void (TSaldoClientForm::*slot)()) {
        detail::onGuarded(this, sender, signal, slot);
    };
    on(ViewBtn, &QAbstractButton::clicked, &TSaldoClientForm::ViewMIClick);
    on(ViewMI, &QAction::triggered, &TSaldoClientForm::ViewMIClick);
    on(SelectBtn, &QAbstractButton::clicked, &TSaldoClientForm::SelectMIClick);
    on(SelectMI, &QAction::triggered, &TSaldoClientForm::SelectMIClick);
    // A double click comes here whatever the state of ViewBtn, so ViewMIClick tests the row and
    // the column for itself.
    SaldoG->onDblClick = [this](controls::TKivDBGrid &) { ui::guarded([this] { ViewMIClick(); }, this); };
    const std::pair<QAbstractButton *, QAction *> switches[] = {
        {FChildBtn, FChildMI}, {AllFirmsBtn, AllFirmsMI}, {AllOperBtn, AllOperMI}, {FChildClientBtn, FChildClientMI}};
    for (const auto &[button, item] : switches) {
        // Plain copies for the lambdas, since structured bindings cannot be captured before C++20.
        QAction *a = item;
        QAbstractButton *b = button;
        // triggered and clicked come from the user's action and not from setChecked, so bringing
        // the partner into step does not fire its handler and the rows are reopened once per
        // click. With toggled instead, each side would set off the other.
        connect(a, &QAction::triggered, this, [this, a, b] {
            b->setChecked(a->isChecked());
            ui::guarded([this, a] { toggle(a); }, this);
        });
        // The menu item has to be set before toggle runs: ReopenRows and the other readers look at
        // the items, not at the buttons. In the reverse order the query would run with the old
        // state.
        connect(b, &QAbstractButton::clicked, this, [this, a, b] {
            a->setChecked(b->isChecked());
            ui::guarded([this, a] { toggle(a); }, this);
        });
    }
    // The View command depends on the column as well as the row, so a move within one row must
    // refresh the buttons too.
    connect(SaldoG->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { ui::guarded([this] { UpdateActions(); }, this); });
}

TSaldoClientForm::~TSaldoClientForm() = default;

// Null when the form has no view or one of another type; the callers then go on with client 0.
TSaldoClient *TSaldoClientForm::SaldoView() const
{
    return dynamic_cast<TSaldoClient *>(View());
}

void TSaldoClientForm::Init(bool SelectMode, bool &Cancel)
{
    TViewForm::Init(SelectMode, Cancel);
    TSaldoClient *view = SaldoView();
    const int client = view ? view->cdClient() : 0;
    m_firm = view ? view->cdClientSelf() : 0;
    // A firm given to the view wins. With 0 there the session's cdClientFirm is taken, and if that
    // is 0 as well, its cdClientSelf.
    if (m_firm == 0 && shell::StoreVars)
        m_firm =
            shell::StoreVars->cdClientFirm() != 0 ? shell::StoreVars->cdClientFirm() : shell::StoreVars->cdClientSelf();
    const PayPanelKeys keys = payPanelKeys();
    // Both conditions are needed, the configured firm and the user's right. The result is kept for
    // the life of the window, so ReopenRows can skip the panel's two sums when it is hidden.
    m_payPanel = detail::sessionFirm() == keys.firm && shell::HasRight(kPayPanelRight);
    PayPanel->setVisible(m_payPanel);
    ClientQ->Close();
    ClientQ->ParamByName(QStringLiteral("cdClient")).setValue(client);
    // Has to be open before ReopenRows, which takes the client's name from it for the window
    // title.
    ClientQ->Open();
    ClientL->setText(fieldText(*ClientQ, "NAME"));
    ReopenRows();
}

// m_firm is left untouched by the all-firms switch, so turning the switch off brings back the firm
// the window was opened for.
int TSaldoClientForm::RowsFirm() const
{
    return AllFirmsMI->isChecked() ? kAllFirms : m_firm;
}

void TSaldoClientForm::ReopenRows()
{
    // The row's key is read before Close, while the fields can still be read. It takes both firm
    // and account: with all firms shown, the same account can stand in several rows.
    const QString account = SaldoQ->Active() && !SaldoQ->IsEmpty() ? fieldText(*SaldoQ, "BLNACC") : QString();
    const int rowFirm = SaldoQ->Active() && !SaldoQ->IsEmpty() ? fieldInt(*SaldoQ, "CDCLIENTSELF") : 0;
    SaldoQ->Close();
    SaldoQ->ParamByName(QStringLiteral("cdClient")).setValue(SaldoView() ? SaldoView()->cdClient() : 0);
    SaldoQ->ParamByName(QStringLiteral("cdClientSelf")).setValue(RowsFirm());
    // The switches are read here on every run and not stored elsewhere, so whoever changes a
    // switch only has to call this method again.
    SaldoQ->ParamByName(QStringLiteral("AllFlag")).setValue(AllOperMI->isChecked() ? 1 : 0);
    SaldoQ->ParamByName(QStringLiteral("FChild")).setValue(FChildMI->isChecked() ? 1 : 0);
    SaldoQ->ParamByName(QStringLiteral("FChildClient")).setValue(FChildClientMI->isChecked() ? 1 : 0);
    SaldoQ->Open();
    // An empty account means there was no row to return to, as on the first opening.
    if (!account.isEmpty())
        SaldoQ->Locate(QStringLiteral("CDCLIENTSELF;BLNACC"), QVariantList{rowFirm, account});
    setWindowTitle(QStringLiteral("Сальдо по клиенту ") + fieldText(*ClientQ, "NAME"));
    // The panel depends on the two subdivision switches, so its sums are renewed along with the
    // rows.
    if (m_payPanel)
        FillPayPanel();
    UpdateActions();
}

void TSaldoClientForm::toggle(QAction *)
{
    ReopenRows();
}

// Empty when no column is selected, which matches none of the column tests and so leaves View
// disabled.
QString TSaldoClientForm::currentFieldName() const
{
    const data::Field *field = SaldoG->selectedField();
    return field ? field->FieldName().toUpper() : QString();
}

void TSaldoClientForm::UpdateActions()
{
    // The query's AfterOpen leads here too, so the method must bear being called before the
    // buttons are made.
    if (!SaldoQ || !ViewBtn)
        return;
    const bool rows = SaldoQ->Active() && !SaldoQ->IsEmpty();
    // This state is more than looks: ViewMIClick and SelectMIClick read SelectBtn's enabled flag
    // to learn whether the window is open for choosing and has rows.
    SelectBtn->setEnabled(SelectMode() && rows);
    SelectMI->setEnabled(SelectBtn->isEnabled());
    const QString field = currentFieldName();
    // On the firm column View stays off; on the account column or one of the four sums it is on,
    // provided there is a row.
    ViewBtn->setEnabled(rows && (isSumColumn(field) || field == QLatin1String("BLNACC")));
    ViewMI->setEnabled(ViewBtn->isEnabled());
}

bool TSaldoClientForm::HasData()
{
    return SaldoQ->Active() && !SaldoQ->IsEmpty();
}

void TSaldoClientForm::RefreshData()
{
    ReopenRows();
}

void TSaldoClientForm::ViewMIClick()
{
    const QString field = currentFieldName();
    if (!HasData() || !(isSumColumn(field) || field == QLatin1String("BLNACC")))
        return;
    // 2 stands for the account column, 1 for credit and 0 for debit. The test above has let only
    // those columns through, so CREDITSALDO gives 1 and what falls to 0 is DEBET or DEBETSALDO.
    const int side = field == QLatin1String("BLNACC")                                            ? 2
                     : field == QLatin1String("CREDIT") || field == QLatin1String("CREDITSALDO") ? 1
                                                                                                 : 0;
    // The client's subdivision flag goes ahead of the firm's here, the reverse of the order in
    // SaldoQ's call, and as both are int a swap would compile unnoticed. The firm is taken from
    // the row, not from m_firm, because with all firms shown each row can have its own.
    auto decode = views::TView::make<TDecodeSaldoClient>(
        QStringLiteral("ID=-10000"), SaldoView() ? SaldoView()->cdClient() : 0, side,
        FChildClientMI->isChecked() ? 1 : 0, FChildMI->isChecked() ? 1 : 0, AllOperMI->isChecked() ? 1 : 0,
        fieldText(*SaldoQ, "BLNACC"), fieldText(*SaldoQ, "CLIENTSELF"), fieldInt(*SaldoQ, "CDCLIENTSELF"));
    // When choosing, the operations open as a dialog whose result becomes this window's result. If
    // it is given up, the method returns before touching the fields and this window stays open.
    if (SelectBtn->isEnabled()) {
        if (!decode->Execute())
            return;
        cdDocumSel = decode->Values().GetValue(QStringLiteral("cdDocumSelect")).toInt();
        cdDocumDog = decode->Values().GetValue(QStringLiteral("cdDocumDog")).toInt();
        // The chosen document pays through the side the user looked at.
        DebetSel.clear();
        CreditSel.clear();
        // Side 2, the account column, is stored in DebetSel just as side 0 is.
        if (side == 1)
            CreditSel = fieldText(*SaldoQ, "BLNACC");
        else
            DebetSel = fieldText(*SaldoQ, "BLNACC");
        setModalResult(1);
        return;
    }
    // Ownership of the view passes on here, so decode must not be used afterwards.
    views::TView::Show(std::move(decode));
}

// The query yields at most one row with the constant 1, so the answer is SelectValue's own result
// and the value in found is not read. The key may match either document column of the posting, and
// the client's subdivisions count only while their switch is on.
bool TSaldoClientForm::documentOfClient(int cdDocum, const QString &account) const
{
    QVariant found;
    return shell::SelectValue(
        QStringLiteral("select first 1 1 from ECONOMYPOST P\n"
                       "where (P.CDDOCUM = :D or P.CDDOCUMSELF = :D) and P.BLNACC = :ACC\n"
                       "  and P.CDCLIENT in (select CDCLIENTSELF from SELECT_CDCLIENTSELF (:CL, :FC))"),
        found,
        {{QStringLiteral("D"), cdDocum},
         {QStringLiteral("ACC"), account},
         {QStringLiteral("CL"), SaldoView() ? SaldoView()->cdClient() : 0},
         {QStringLiteral("FC"), FChildClientMI->isChecked() ? 1 : 0}});
}

void TSaldoClientForm::SelectMIClick()
{
    if (!SelectBtn->isEnabled())
        return;
    // Cleared first, so that a refused attempt does not leave the account of an earlier one
    // behind.
    DebetSel.clear();
    CreditSel.clear();
    const QString field = currentFieldName();
    const QString account = fieldText(*SaldoQ, "BLNACC");
    // Only the turnover columns count. On DEBET with account 6003, DebetSel becomes 6003 and
    // CreditSel stays empty; on a balance column both stay empty and the message below follows.
    if (field == QLatin1String("DEBET"))
        DebetSel = account;
    else if (field == QLatin1String("CREDIT"))
        CreditSel = account;
    if (DebetSel.isEmpty() && CreditSel.isEmpty()) {
        ui::DialogService::instance().ErrorBox(
            QStringLiteral("Оплата только через колонки Дебет или Кредит этой таблицы"));
        return;
    }
    // Wipes a document chosen earlier. Zero means no particular document, and on this path
    // cdDocumDog keeps it, as only ViewMIClick fills that field.
    cdDocumSel = 0;
    cdDocumDog = 0;
    // Holding Shift lets the user name the document by its key. Cancelling the prompt leaves the
    // window open, since no modal result has been set.
    if (shell::ShiftPressed()) {
        QString text;
        if (!ui::DialogService::instance().InputQuery(QStringLiteral("Введите код документа"), QStringLiteral("Код"),
                                                      text))
            return;
        bool ok = false;
        // Empty text or one such as 12a gives ok false and is refused below together with zero and
        // negative keys.
        const int key = text.trimmed().toInt(&ok);
        // A key of no document of this client on the account would let the
        // payment take any unpaid operation of that document.
        if (!ok || key <= 0 || !documentOfClient(key, account)) {
            ui::DialogService::instance().ErrorBox(QStringLiteral("Нет документа с кодом %1").arg(text.trimmed()));
            return;
        }
        cdDocumSel = key;
    }
    setModalResult(1);
}

void TSaldoClientForm::FillPayPanel()
{
    // At most one of the two rests is filled further down, so both are emptied first; otherwise a
    // rest that changed sign would show in both labels.
    RestPayL->clear();
    RestOffsetL->clear();
    if (!shell::DrugDataModule || !shell::StoreVars)
        return;
    const PayPanelKeys keys = payPanelKeys();
    FromL->setText(shell::StoreVars->StartDate());
    ToL->setText(shell::StoreVars->StopDate());
    // The queries take dates from this one up to, but not including, the day after the last. With
    // 31 March as the end, a document stamped 18:00 that day is still counted.
    const QVariant from = detail::sessionDate(shell::StoreVars->StartDate());
    const QVariant to = detail::sessionDate(shell::StoreVars->StopDate());
    const int client = SaldoView() ? SaldoView()->cdClient() : 0;
    const int clientChildren = FChildClientMI->isChecked() ? 1 : 0;
    // Taken for the session's firm and not for RowsFirm, so the all-firms switch leaves this sum
    // alone, while both subdivision switches change it.
    const double offset = sumOf(
        QStringLiteral("Select Sum (E.Summa) From EconomyDocum E\n"
                       "Where E.DocDate >= :FromDate and E.DocDate < :ToDate + 1\n"
                       "  and E.cdClientSelf in (select cdClientSelf from Select_cdClientSelf (:Firm, :FChild))\n"
                       "  and E.cdSignDocum = :SignDocum\n"
                       "  and E.cdClient in (select cdClientSelf from Select_cdClientSelf (:Client, :FChildClient))\n"
                       "  and E.cdClientUse = :PanelClient and E.cdEconomyDocumPay <> 0"),
        {{QStringLiteral("FromDate"), from},
         {QStringLiteral("ToDate"), to},
         {QStringLiteral("Firm"), detail::sessionFirm()},
         {QStringLiteral("FChild"), FChildMI->isChecked() ? 1 : 0},
         {QStringLiteral("SignDocum"), keys.signDocum},
         {QStringLiteral("Client"), client},
         {QStringLiteral("FChildClient"), clientChildren},
         {QStringLiteral("PanelClient"), keys.client}});
    // Here the firm side is the configured panel client itself, without subdivisions, so of the
    // switches only the one for the client's subdivisions has an effect.
    const double paid = sumOf(
        QStringLiteral("Select Sum (E.Summa) From EconomyPost E\n"
                       "Where E.DocDate >= :FromDate and E.DocDate < :ToDate + 1\n"
                       "  and E.cdClientSelf = :PanelClient and E.BlnAcc = :Account and E.cdPostSign = 1\n"
                       "  and E.cdClient in (select cdClientSelf from Select_cdClientSelf (:Client, :FChildClient))\n"
                       "  and E.cdEconomyLink = 0"),
        {{QStringLiteral("FromDate"), from},
         {QStringLiteral("ToDate"), to},
         {QStringLiteral("PanelClient"), keys.client},
         {QStringLiteral("Account"), keys.account},
         {QStringLiteral("Client"), client},
         {QStringLiteral("FChildClient"), clientChildren}});
    OffsetL->setText(money(offset));
    PaidL->setText(money(paid));
    // Paid 1000 and offset 700 give 300.00 in RestPayL; paid 1000 and offset 1200 give -200, shown
    // without its sign as 200.00 in the red RestOffsetL. When the two are equal both labels stay
    // empty.
    const double rest = paid - offset;
    if (rest > 0)
        RestPayL->setText(money(rest));
    else if (rest < 0)
        RestOffsetL->setText(money(-rest));
}

void TSaldoClientForm::LoadSettings(const controls::XmlNode &Node)
{
    TViewForm::LoadSettings(Node);
    // Starts from the grid's present layout, which the stored node then alters. The name SaldoG
    // must be the same as in SaveSettings, or the saved layout is not found again.
    controls::GridLayoutDesc layout = SaldoG->layoutDesc();
    controls::LoadGridLayoutNode(Node, layout, SaldoQ, QStringLiteral("SaldoG"));
    SaldoG->applyLayoutDesc(layout);
}

void TSaldoClientForm::SaveSettings(controls::XmlNode &Node)
{
    TViewForm::SaveSettings(Node);
    controls::SaveGridLayoutNode(Node, SaldoG->layoutDesc(), SaldoQ, QStringLiteral("SaldoG"));
}

// The arguments are the firm and then the client, as in the constructor. A missing one reads as 0,
// and for the firm that makes Init fall back on the session's firm.
void RegisterSaldoClient()
{
    views::TEntryPoints::instance().RegisterView(
        QStringLiteral("TSaldoClient.Create"), [](const QVariantList &args) -> views::ViewPtr<views::TView> {
            // -10000: never the twin of an open balance window.
            return views::TView::make<TSaldoClient>(QStringLiteral("ID=-10000"), args.value(0).toInt(),
                                                    args.value(1).toInt());
        });
}

} // namespace accounting
