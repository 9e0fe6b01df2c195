/*
 * Provides the client reference in its variants: all clients, firms, employees, outside clients
 * and persons. A stored key becomes a name through GetValue, while a choice in the list runs
 * through StoreSelection into the value map, from which InputValue copies a part into the caller's
 * context. For some variants that context also carries the client's main bank account. Settings of
 * the current firm decide how much the general list shows by default. RegisterClientList announces
 * the variants and also installs the firm chooser.
 */
#include "masterdata/client_list.h"

#include "controls/kiv_query.h"
#include "controls/ob_context.h"
#include "masterdata/client_list_form.h"
#include "platform/data/field.h"
#include "platform/rtl/variant.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/store_vars.h"
#include "views/client_hooks.h"
#include "views/entry_points.h"
#include "views/reference_collector.h"

#include <QDate>

namespace masterdata {

namespace {

// Plays two parts: the key that means "all firms" in the firm list, and the firm under which the
// organisation-wide setting is read.
constexpr int kAllFirms = 1004;

QString todayText()
{
    return QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
}

// Reads a setting as of today. While the settings service does not exist, the default is returned.
int settingOfFirm(int firm, const QString &section, const QString &key, int defaultValue)
{
    return shell::DBIni ? shell::DBIni->GetOptInteger(firm, 0, todayText(), section, key, defaultValue) : defaultValue;
}

int currentFirm()
{
    return shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0;
}

// A client's name by one of the reference texts; the key is always bound.
void clientText(const QString &sql, int cdVal, QString &Val, bool &Accept)
{
    views::TRefer::QueryValue(sql, {{QStringLiteral("K"), cdVal}}, Val, Accept);
}

// Gives 0 for a closed set, a missing field and a null alike, so StoreSelection can ask for a
// column without testing for it first.
int fieldInt(const data::DataSet &set, const char *name)
{
    const data::Field *f = set.Active() ? set.FindField(QLatin1String(name)) : nullptr;
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

QString fieldText(const data::DataSet &set, const char *name)
{
    const data::Field *f = set.Active() ? set.FindField(QLatin1String(name)) : nullptr;
    return f && !f->IsNull() ? f->AsString() : QString();
}

} // namespace

// --- TClientList -------------------------------------------------------------

TClientList::TClientList(Token token, const QString &params, int Kind, int ShowAll)
    : TViewList(token, params)
    , m_kind(Kind < 0 ? 0 : Kind)
    , m_showAll(ShowAll < 0 ? (Kind <= 0 ? DefaultShowAll() : 1) : ShowAll)
{
    // Negative arguments ask for defaults. Kind -1 becomes 0, and ShowAll -1 becomes the firm's
    // setting for the general list but 1 for the others: (2, -1) gives kind 2 with 1, while (-1,
    // -1) gives kind 0 with the setting.
    SetKeyFieldName(QStringLiteral("CDCLIENT"));
}

int TClientList::DefaultShowAll()
{
    return settingOfFirm(currentFirm(), QStringLiteral("General"), QStringLiteral("flClientShowDef"), 1);
}

// Firm 0 counts as "not set" and falls back to the firm the user works with.
int TClientList::FirmToLocate() const
{
    return m_firmToLocate != 0 ? m_firmToLocate : currentFirm();
}

// A kind without a name here gives an empty string, and ViewName then consists of the prefix
// alone.
QString TClientList::KindName(int Kind)
{
    switch (Kind) {
    case 0:
        return QStringLiteral("Общий справочник клиентов");
    case 1:
        return QStringLiteral("Справочник сотрудников");
    case 2:
        return QStringLiteral("Справочник внешних клиентов");
    case 3:
        return QStringLiteral("Фирмы");
    case 5:
        return QStringLiteral("Справочник клиентов (банковские выписки)");
    case 12:
        return QStringLiteral("Справочник клиентов - физических лиц");
    case 13:
        return QStringLiteral("Справочник физических лиц");
    default:
        return {};
    }
}

QString TClientList::ViewName() const
{
    return QStringLiteral("Справочник: ") + KindName(m_kind);
}

std::unique_ptr<views::TViewForm> TClientList::FormClass()
{
    return std::make_unique<TClientListForm>();
}

// Writes blank account values instead of just clearing, so a reader of the context finds the three
// names even when there is no account. Whatever else the context held is dropped.
void TClientList::ClearContextAccount(controls::TobContext *Context)
{
    if (!Context)
        return;
    shell::TVariantMap &values = Context->Values();
    values.Clear();
    values.SetValue(QStringLiteral("cdAccount"), 0);
    values.SetValue(QStringLiteral("Account"), QString());
    values.SetValue(QStringLiteral("Bank"), QString());
}

void TClientList::SetContextAccount(int cdClient, controls::TobContext *Context)
{
    if (!Context)
        return;
    QVariant cdAccount;
    QString account;
    QString bank;
    // The context is cleared further down, after the account was found; without a main account it
    // keeps its former values.
    if (!shell::GetMainAccount(cdClient, cdAccount, account, bank))
        return;
    shell::TVariantMap &values = Context->Values();
    values.Clear();
    values.SetValue(QStringLiteral("cdAccount"), rtl::Variant::fromQVariant(cdAccount));
    values.SetValue(QStringLiteral("Account"), account);
    values.SetValue(QStringLiteral("Bank"), bank);
}

void TClientList::GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *Context)
{
    // The zero key is settled without a query for the name, and its context gets the blank
    // account.
    if (IsZeroValue(cdVal, Val, Accept)) {
        ClearContextAccount(Context);
        return;
    }
    clientText(QStringLiteral("select Client from ClientRef where cdClient = :K"), cdVal, Val, Accept);
    if (Accept)
        SetContextAccount(cdVal, Context);
}

void TClientList::ZeroValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context)
{
    cdVal = 0;
    Val = QStringLiteral("Нет");
    Accept = true;
    ClearContextAccount(Context);
}

// Ignores the input's arguments and opens the general list, with the firm's setting for what to
// show.
views::ViewPtr<views::TRefer> TClientList::CreateForInput(int, const QString &, bool, controls::TobContext *)
{
    return TView::make<TClientList>(QStringLiteral("ID=0"), 0, DefaultShowAll());
}

// Puts the chosen client into the value map from whichever grid is active. The plain names
// describe the choice itself; those ending in GR1 or Firm describe the row of the main list. With
// subdivision 25 of firm 10 chosen, cdClient is 25 while cdClientGR1 and cdClientFirm are 10; with
// the firm itself chosen, all three are 10.
void TClientList::StoreSelection()
{
    shell::TVariantMap &values = Values();
    values.Clear();
    auto *form = dynamic_cast<TClientListForm *>(Form());
    if (!form || form->ListQ->IsEmpty())
        return;
    const controls::TKivQuery &list = *form->ListQ;
    const controls::TKivQuery &sub = *form->CSubQ;
    // The lower grid counts only when the main row has sign 3, subdivisions are loaded and that
    // grid is the active one. Otherwise the main row is the choice.
    const bool subdivision = fieldInt(list, "CDSIGNCLIENT") == 3 && sub.Active() && !sub.IsEmpty()
                             && form->activeGrid() == TClientListForm::ActiveGrid::Subdivisions;
    const auto set = [&values](const char *name, const rtl::Variant &value) {
        values.SetValue(QLatin1String(name), value);
    };
    // This branch sets neither SignClient nor INN; after the clearing above, readers find these
    // two under their GR1 names alone.
    if (subdivision) {
        set("cdClient", fieldInt(sub, "CDCLIENT"));
        set("Client", fieldText(sub, "CLIENT"));
        set("cdSignClient", fieldInt(sub, "CDSIGNCLIENT"));
        set("cdClientParent", fieldInt(sub, "CDCLIENTPARENT"));
        set("cdShopSign", fieldInt(sub, "CDSHOPSIGN"));
    } else {
        set("cdClient", fieldInt(list, "CDCLIENT"));
        set("Client", fieldText(list, "CLIENT"));
        set("cdSignClient", fieldInt(list, "CDSIGNCLIENT"));
        set("SignClient", fieldText(list, "SIGNCLIENT"));
        set("cdClientParent", fieldInt(list, "CDCLIENTPARENT"));
        set("cdShopSign", fieldInt(list, "CDSHOPSIGN"));
        set("INN", fieldText(list, "INN"));
    }
    set("cdClientGR1", fieldInt(list, "CDCLIENT"));
    set("ClientGR1", fieldText(list, "CLIENT"));
    set("cdSignClientGR1", fieldInt(list, "CDSIGNCLIENT"));
    set("SignClientGR1", fieldText(list, "SIGNCLIENT"));
    set("cdClientParentGR1", fieldInt(list, "CDCLIENTPARENT"));
    set("cdShopSignGR1", fieldInt(list, "CDSHOPSIGN"));
    set("INNGR1", fieldText(list, "INN"));
    set("cdClientFirm", fieldInt(list, "CDCLIENT"));
    set("ClientFirm", fieldText(list, "CLIENT"));
    const controls::TKivQuery &bank = *form->AccountQ;
    // Both branches set the same six names, so a client without accounts gives 0 and empty strings
    // rather than missing entries.
    if (bank.IsEmpty()) {
        set("cdAccount", 0);
        for (const char *name : {"Account", "CorAccount", "Bank", "Bank2", "City"})
            set(name, QString());
    } else {
        set("cdAccount", fieldInt(bank, "CDACCOUNT"));
        set("Account", fieldText(bank, "ACCOUNT"));
        set("CorAccount", fieldText(bank, "CORACCOUNT"));
        set("Bank", fieldText(bank, "BANK"));
        set("Bank2", fieldText(bank, "BANK2"));
        set("City", fieldText(bank, "CITY"));
    }
    // What the reference collector reads of every choice.
    set("cdVal", values.GetValue(QStringLiteral("cdClient")));
    set("Val", values.GetValue(QStringLiteral("Client")));
}

void TClientList::InputValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context)
{
    TViewList::InputValue(cdVal, Val, Accept, Context);
    // The base class makes the choice first, because Values() is read below. A refused input, a
    // missing context or a variant that does not fill contexts leaves the context alone.
    if (!Accept || !Context || !FillsContext())
        return;
    shell::TVariantMap &chosen = Values();
    shell::TVariantMap &values = Context->Values();
    // The context is replaced, not merged: just the ten names below survive, under the same names
    // as in the selection.
    values.Clear();
    for (const char *name : {"cdAccount", "Account", "Bank", "City", "cdSignClient", "cdClientParent", "cdClientGR1",
                             "ClientGR1", "cdClient", "Client"})
        values.SetValue(QLatin1String(name), chosen.GetValue(QLatin1String(name)));
}

// --- the subclasses ------------------------------------------------------------

void TClientListFirm::GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *Context)
{
    // "All firms" is answered without a query. ZeroValue writes to cdVal, but that is this
    // method's own copy, so the caller's key is not affected.
    if (cdVal == kAllFirms) {
        ZeroValue(cdVal, Val, Accept, Context);
        return;
    }
    // Employees count as firms only where the organisation says so.
    const int employeesAreFirms =
        settingOfFirm(kAllFirms, QStringLiteral("GENERAL"), QStringLiteral("EMPLOYEERSAREFIRM"), 0) == 1 ? 1 : 0;
    // The key is bound twice, once for the procedure and once for the filter, so a row comes back
    // only if the procedure returns that very key. Signs 3 and 4 pass, as does client 0; sign 1,
    // an employee, passes with E = 1 and finds no row with E = 0.
    views::TRefer::QueryValue(
        QStringLiteral("select C.Client from Select_cdClientSelf (:K, 1) S, ClientRef C "
                       "where S.cdClientSelf = :K2 and C.cdClient = S.cdClientSelf "
                       "and (C.cdSignClient in (3, 4) or C.cdClient = 0 or (C.cdSignClient = 1 and :E = 1))"),
        {{QStringLiteral("K"), cdVal}, {QStringLiteral("K2"), cdVal}, {QStringLiteral("E"), employeesAreFirms}}, Val,
        Accept);
    if (Accept)
        SetContextAccount(cdVal, Context);
}

// The neutral choice of the firm list is "all firms" with key 1004, not 0, so code that receives
// it must not test for 0 to recognise it.
void TClientListFirm::ZeroValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context)
{
    cdVal = kAllFirms;
    Val = QStringLiteral("Все фирмы");
    Accept = true;
    ClearContextAccount(Context);
}

// Kind 3 with everything shown is fixed here; the firm's display setting is not consulted, unlike
// in the general list.
views::ViewPtr<views::TRefer> TClientListFirm::CreateForInput(int, const QString &, bool, controls::TobContext *)
{
    return TView::make<TClientListFirm>(QStringLiteral("ID=0"), 3, 1);
}

// Restricts the lookup to sign 1. Like the two variants below, it has no shortcut for key 0, which
// goes to the query as any other key, and it leaves the context untouched.
void TClientListEmployee::GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *)
{
    clientText(QStringLiteral("select C.Client from ClientRef C where C.cdClient = :K and C.cdSignClient in (1)"),
               cdVal, Val, Accept);
}

// Any client's key is resolved, whatever its sign.
void TClientListOutMan::GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *)
{
    clientText(QStringLiteral("select C.Client from ClientRef C where C.cdClient = :K"), cdVal, Val, Accept);
}

// Accepts sign 12 besides the employees' sign 1.
void TClientListMan::GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *)
{
    clientText(QStringLiteral("select C.Client from ClientRef C where C.cdClient = :K and C.cdSignClient in (1, 12)"),
               cdVal, Val, Accept);
}

// --- the New choice and the registration -----------------------------------------

std::vector<ClientTypeEntry> ParseClientTypeMenu(const QString &setting)
{
    // The position is part of the setting's meaning: number n picks captions[n - 1], so reordering
    // the texts would change what stored settings show.
    static const QString captions[] = {
        QStringLiteral("Внешний клиент (юридическое лицо)"),
        QStringLiteral("Внешний клиент (физическое лицо)"),
        QStringLiteral("Фирма"),
        QStringLiteral("Подразделение"),
        QStringLiteral("Сотрудник"),
    };
    std::vector<ClientTypeEntry> entries;
    // A blank setting means all five types in their natural order. A setting with nothing but
    // unusable parts is different: it gives an empty menu.
    if (setting.trimmed().isEmpty()) {
        for (int n = 1; n <= 5; ++n)
            entries.push_back({n, captions[n - 1]});
        return entries;
    }
    // The order of the setting is kept and unusable parts are skipped: "2, 7, x, 1" gives the
    // entries 2 and 1.
    for (const QString &part : setting.split(QLatin1Char(','))) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        if (!ok || n < 1 || n > 5)
            continue;
        entries.push_back({n, captions[n - 1]});
        // Repeated numbers are kept and count towards the limit of five, so "1,1,1,1,1,2" ends
        // before the 2.
        if (entries.size() == 5)
            break;
    }
    return entries;
}

void RegisterClientList()
{
    views::TReferenceCollector &collector = views::ReferenceCollector();
    collector.RegisterReference(views::referClass<TClientList>());
    collector.RegisterReference(views::referClass<TClientListFirm>());
    collector.RegisterReference(views::referClass<TClientListEmployee>());
    collector.RegisterReference(views::referClass<TClientListOutMan>());
    collector.RegisterReference(views::referClass<TClientListMan>());

    views::TEntryPoints::instance().RegisterView(QStringLiteral("TClientList"), [](const QVariantList &args) {
        const int kind = args.value(0, 0).toInt();
        // A missing second argument shows everything; it does not fall back to the firm's setting,
        // which would take a negative value.
        const int showAll = args.size() > 1 ? args.at(1).toInt() : 1;
        views::ViewPtr<views::TView> view = TClientList::make<TClientList>(QStringLiteral("ID=0"), kind, showAll);
        return view;
    });

    // The firm choice of start-up, re-login and the main window: the firms
    // list, on the firm the user works with.
    views::SetFirmChooser([](int firm, QWidget *) -> std::optional<views::ChosenFirm> {
        auto view = TClientList::make<TClientListFirm>(QStringLiteral("ID=0"), 3, 1);
        // Set before Execute so that the list can open on this firm. Firm 0 leaves the choice to
        // FirmToLocate, which then takes the current one.
        view->SetFirmToLocate(firm);
        // The empty optional reports a cancelled choice, which differs from choosing a client with
        // key 0.
        if (!view->Execute())
            return std::nullopt;
        // The map belongs to the view, which ends with this function, so the fields are copied
        // into the result.
        shell::TVariantMap &values = view->Values();
        views::ChosenFirm chosen;
        chosen.cdClient = values.GetValue(QStringLiteral("cdClient")).toInt();
        chosen.cdSignClient = values.GetValue(QStringLiteral("cdSignClient")).toInt();
        chosen.ClientName = values.GetValue(QStringLiteral("Client")).toString();
        chosen.cdAccount = values.GetValue(QStringLiteral("cdAccount")).toQVariant();
        chosen.cdClientParent = values.GetValue(QStringLiteral("cdClientParent")).toInt();
        return chosen;
    });
}

} // namespace masterdata
