/*
 * Answers questions about clients, documents, rights, prices and rates by running short queries
 * and stored procedures, and makes a few changes to documents and their lines. TDrugDataModule
 * owns the main connection and three procedures that are kept and reused between calls; the free
 * functions mostly build a query through openOn, read its first row and let it go. The rights
 * functions work for the current user held in cdClientUserGlb and cdClientUserGroupGlb, and the
 * firm checks let the administrators' group through before asking the database. Settings come from
 * DBIni, and the functions that use it fall back to a default, zero or an empty text while it is
 * null. The module has to outlive callers of DateLimitHook, which it installs on construction and
 * clears on destruction.
 */
#include "shell/services/drug_data_module.h"

#include "core/code_page.h"
#include "core/installation_settings.h"
#include "platform/data/connection.h"
#include "platform/data/error.h"
#include "platform/data/query.h"
#include "platform/data/stored_proc.h"
#include "platform/data/transaction.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/date_time_format.h"
#include "platform/rtl/errors.h"
#include "platform/rtl/number_format.h"
#include "shell/helpers/string_utils.h"
#include "shell/helpers/text_utils.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/installation.h"
#include "shell/services/log_file.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"

#include <QDate>
#include <QRegularExpression>

namespace shell {

// May be null: GetClientName tests it before use and then gives an empty name.
TDrugDataModule *DrugDataModule = nullptr;
// Empty unless a TDrugDataModule is alive, so test it before calling.
DateLimitFunction DateLimitHook;

namespace {

// A query on the main database, opened with its bindings.
std::unique_ptr<data::Query> openOn(const QString &sql, const Bindings &bindings = {})
{
    // The caller owns the query and must keep it while reading its fields; the result set goes
    // away with the pointer. The query is already open on return, and an error in binding or
    // opening leaves as an exception.
    auto q = std::make_unique<data::Query>();
    q->setDatabaseName(kMainDatabase);
    q->setSQL(sql);
    bindAll(*q, bindings);
    q->Open();
    return q;
}

// Wraps a code as a bound value, so numbers travel as parameters and not as part of the SQL text.
QVariant key(int value)
{
    return QVariant(value);
}

// Only names the procedure and its database. Nothing reaches the server yet, which lets the
// module's constructor build its three procedures before the connection is opened; users call
// Prepare before they touch the parameters.
std::unique_ptr<data::StoredProc> procedure(const QString &name)
{
    auto p = std::make_unique<data::StoredProc>();
    p->setDatabaseName(kMainDatabase);
    p->setStoredProcName(name);
    return p;
}

} // namespace

TDrugDataModule::TDrugDataModule(QObject *parent)
    : QObject(parent)
    , m_mainBase(std::make_unique<data::Connection>(kMainDatabase))
    , m_getCatPrice(procedure(QStringLiteral("GET_CAT_PRICE")))
    , m_copyCalcOpt(procedure(QStringLiteral("COPY_CALCOPTIONS")))
    , m_getPrice(procedure(QStringLiteral("GET_PRICE")))
{
    // The lambda holds a bare this, so the hook is valid just as long as the module is.
    DateLimitHook = [this](double &date) { return DateLimit(date); };
}

TDrugDataModule::~TDrugDataModule()
{
    // The hook goes first so that nobody can call into a half-destroyed module. The procedures are
    // then released before the connection they run on is closed.
    DateLimitHook = nullptr;
    m_getPrice.reset();
    m_copyCalcOpt.reset();
    m_getCatPrice.reset();
    if (m_mainBase->Connected())
        m_mainBase->Close();
}

// Raises a date that lies too far back to the earliest one the user may see; a later date is left
// as it is. Right 90 holds the number of days allowed before the first of the current month. With
// today 17 May and a value of 10 the limit is 21 April, so 3 April becomes 21 April and 2 May
// stays. Without the right the limit is 1 May. The result is true on every path, so callers learn
// of a change only from the date itself.
bool TDrugDataModule::DateLimit(double &date)
{
    int days = 0;
    // The row's presence matters as well as its value: a row with zero or less lifts the limit
    // altogether, while no row gives the strictest one.
    const bool hasRow = GetUserRightValue(90, days);
    if (hasRow && days <= 0)
        return true;
    auto q = openOn(QStringLiteral("select cast('TODAY' as date) from jobs_empty"));
    const QDate today = rtl::dateOf(q->Fields(0)->AsDateTime());
    // Dates here are day numbers held in a double, which is why days can be subtracted directly.
    double limit = rtl::toDate(QDate(today.year(), today.month(), 1));
    if (hasRow)
        limit -= days;
    if (date < limit)
        date = limit;
    return true;
}

// Runs the kept GET_PRICE procedure and copies its output parameters to the caller. docDateIn is a
// text in the short date format in force and is converted before it is sent, so the server can't
// mistake day for month. fromOrder may be null when the caller doesn't need that answer.
void TDrugDataModule::GetPrice(int cdDocumIn, int cdMainIn, int cdClientSelfIn, int cdClientIn, int cdMovePriceFrom,
                               int cdManufacturerIn, const QString &docDateIn, const QString &priceField, double &price,
                               bool &isScf, QVariant &cdCategory, bool *fromOrder)
{
    data::StoredProc &sp = *m_getPrice;
    sp.Prepare();
    sp.ParamByName(QStringLiteral("CDDOCUMIN")).setAsInteger(cdDocumIn);
    sp.ParamByName(QStringLiteral("DOCDATEIN")).setAsString(dateTextForServer(docDateIn));
    sp.ParamByName(QStringLiteral("CDCLIENTSELFIN")).setAsInteger(cdClientSelfIn);
    sp.ParamByName(QStringLiteral("CDCLIENTIN")).setAsInteger(cdClientIn);
    sp.ParamByName(QStringLiteral("CDMAININ")).setAsInteger(cdMainIn);
    sp.ParamByName(QStringLiteral("PRICEFIELD")).setAsString(priceField);
    sp.ParamByName(QStringLiteral("CDMOVEPRICEFROM")).setAsInteger(cdMovePriceFrom);
    sp.ParamByName(QStringLiteral("CDMANUFACTURERIN")).setAsInteger(cdManufacturerIn);
    sp.ExecProc();
    price = sp.ParamByName(QStringLiteral("PRICE")).AsFloat();
    isScf = sp.ParamByName(QStringLiteral("ISSCF")).AsInteger() != 0;
    const data::Param &category = sp.ParamByName(QStringLiteral("CDCATEGORY"));
    // A null category becomes an invalid QVariant, which keeps "no category" apart from category
    // 0.
    cdCategory = category.IsNull() ? QVariant() : QVariant(category.AsInteger());
    if (fromOrder)
        *fromOrder = sp.ParamByName(QStringLiteral("FLORDERPRICE")).AsInteger() != 0;
}

void TDrugDataModule::CopyCalcOptions(int cdMainFrom, int cdMainTo, int cdClientSelf, double onDate)
{
    data::StoredProc &sp = *m_copyCalcOpt;
    // The procedure object is shared by successive calls, so a result left open is closed before
    // it is prepared again.
    if (sp.Active())
        sp.Close();
    // Closes the procedure on every way out, including an exception from Prepare or ExecProc, so
    // the next call starts from a closed one.
    struct Closer
    {
        data::StoredProc &sp;
        ~Closer()
        {
            if (sp.Active())
                sp.Close();
        }
    } closer{sp};
    sp.Prepare();
    sp.ParamByName(QStringLiteral("CDMAINFROM")).setAsInteger(cdMainFrom);
    sp.ParamByName(QStringLiteral("CDMAINTO")).setAsInteger(cdMainTo);
    sp.ParamByName(QStringLiteral("CDCLIENTSELF")).setAsInteger(cdClientSelf);
    sp.ParamByName(QStringLiteral("ONDATE")).setAsDateTime(onDate);
    sp.ExecProc();
}

// Succeeds only when the query gives exactly one row. No rows and two or more rows both return
// false, and value then keeps what the caller put there.
bool TDrugDataModule::SelectSingleValue(const QString &sql, QVariant &value, const Bindings &bindings)
{
    auto q = openOn(sql, bindings);
    if (q->IsEmpty())
        return false;
    // Copied before Next, because the field follows the cursor and would no longer show the first
    // row.
    const QVariant first = q->Fields(0)->Value();
    q->Next();
    if (!q->Eof())
        return false;
    value = first;
    return true;
}

int adminGroupCode()
{
    // The same number serves twice: as the default when the setting is absent and as the result
    // when its text is not an integer.
    const std::string text = installationSettings().value("Rights", "AdminGroup", "73958");
    bool ok = false;
    const int code = QString::fromStdString(text).toInt(&ok);
    return ok ? code : 73958;
}

bool isAdminGroup()
{
    // A user group of 0 is not an administrator's even if the setting itself is 0.
    return cdClientUserGroupGlb != 0 && cdClientUserGroupGlb == adminGroupCode();
}

bool HasRight(int cdDo)
{
    // Looks only at the user's own rows. Unlike HasFirmRight it has no shortcut for
    // administrators, so a caller that wants one must test isAdminGroup itself.
    auto q = openOn(QStringLiteral("select first 1 cdDo from ClientDoList where cdClient = :U and cdDo = :DO"),
                    {{QStringLiteral("U"), key(cdClientUserGlb)}, {QStringLiteral("DO"), key(cdDo)}});
    return !q->IsEmpty();
}

// The database's own check decides, so that a firm the chooser offers is one
// whose rows the user may write: a right to a firm reaches its subdivisions
// and warehouses, and a right of the date-limit kind is none to a firm.
bool FirmAllowed(int cdFirm)
{
    if (isAdminGroup())
        return true;
    // Firm 0 is refused without a server call, but an administrator has already been let through
    // above, even for firm 0.
    if (cdFirm == 0)
        return false;
    std::unique_ptr<data::StoredProc> check = procedure(QStringLiteral("CHECK_FIRM_RIGHT"));
    check->Prepare();
    check->ParamByName(QStringLiteral("CDCLIENTSELF")).setAsInteger(cdFirm);
    try {
        check->ExecProc();
    } catch (const data::Error &refused) {
        // Only this named exception means "not allowed". Any other database error, such as a lost
        // connection, is passed on so that it isn't taken for a refusal. The name is compared
        // without regard to case or surrounding blanks.
        if (refused.exceptionName().trimmed().compare(QLatin1String("E_FIRM_RIGHT"), Qt::CaseInsensitive) == 0)
            return false;
        throw;
    }
    return true;
}

// One rule with the database's own checks (FIRM_RIGHT_HELD): a right held
// for a firm reaches its subdivisions and warehouses.
bool HasFirmRight(int cdDo, int cdFirm)
{
    if (isAdminGroup())
        return true;
    auto q = openOn(QStringLiteral("select firm_right_held(:DO, :FIRM) from jobs_empty"),
                    {{QStringLiteral("DO"), key(cdDo)}, {QStringLiteral("FIRM"), key(cdFirm)}});
    return !q->IsEmpty() && q->Fields(0)->AsInteger() == 1;
}

// Returns the same answer whether or not the message is shown; showMessage only decides if a
// refusal is told to the user.
bool CheckFirmRight(int cdDo, int cdFirm, bool showMessage)
{
    const bool allowed = HasFirmRight(cdDo, cdFirm);
    if (!allowed && showMessage)
        ErrorBox(QStringLiteral("Нет права на эту операцию для выбранной фирмы."));
    return allowed;
}

// Returns whether the right is held and puts its cdOn number in value. Without a row value is left
// alone; DateLimit relies on this difference between a missing right and a right whose number is
// 0.
bool GetUserRightValue(int cdDo, int &value)
{
    auto q = openOn(QStringLiteral("select cdOn from ClientDoList where cdClient = :U and cdDo = :DO"),
                    {{QStringLiteral("U"), key(cdClientUserGlb)}, {QStringLiteral("DO"), key(cdDo)}});
    if (q->IsEmpty())
        return false;
    value = q->Fields(0)->AsInteger();
    return true;
}

bool CanChangeAlienDocums()
{
    if (isAdminGroup())
        return true;
    try {
        // The switch is a setting only administrators write; the database
        // applies the same rule to every delete.
        auto q = openOn(QStringLiteral("select Opt_Chg_Alien_Docum_On() from jobs_empty"));
        // The switch works in reverse: 0 means others' documents may be changed, and any other
        // number forbids it. An empty result forbids it too.
        return !q->IsEmpty() && q->Fields(0)->AsInteger() == 0;
    } catch (const std::exception &e) {
        // Unknown means no: the switch exists to keep users off others' documents.
        try {
            // Logging is a best effort. An exception thrown while writing the log is swallowed, so
            // the caller still gets the plain answer false.
            WriteLog(QStringLiteral("Не удалось прочитать настройку OPT_CHG_ALIEN_DOCUM: ")
                     + QString::fromUtf8(e.what()));
        } catch (...) {
        }
        return false;
    }
}

// The outputs are written only when the client exists; on false they keep their old contents.
bool GetClientInfo(int cdClient, QString &name, int &cdSignClient, int &cdClientParent)
{
    auto q = openOn(QStringLiteral("select Client, cdSignClient, cdClientParent from ClientRef where cdClient = :C"),
                    {{QStringLiteral("C"), key(cdClient)}});
    if (q->IsEmpty())
        return false;
    name = q->Fields(0)->AsString();
    cdSignClient = q->Fields(1)->AsInteger();
    cdClientParent = q->Fields(2)->AsInteger();
    return true;
}

void GetClientName(int cdClient, QString &name)
{
    QVariant value;
    // Anything but a single matching row gives an empty name, so the caller never sees a stale
    // one.
    name =
        DrugDataModule
                && DrugDataModule->SelectSingleValue(QStringLiteral("select Client from ClientRef where cdClient = :C"),
                                                     value, {{QStringLiteral("C"), key(cdClient)}})
            ? value.toString()
            : QString();
}

// Always sets cdParent to a usable client: the parent, or the client itself when it has none.
// Client 5 with parent 0 gives cdParent 5, client 5's own name and false; client 7 with parent 5
// gives 5, that client's name and true.
bool GetParentClient(int cdClient, int &cdParent, QString &parentName)
{
    auto q = openOn(QStringLiteral("select cdClientParent from ClientRef where cdClient = :C"),
                    {{QStringLiteral("C"), key(cdClient)}});
    cdParent = q->IsEmpty() ? 0 : q->Fields(0)->AsInteger();
    const bool hasParent = cdParent != 0;
    if (!hasParent)
        cdParent = cdClient;
    int sign = 0;
    int parentOfParent = 0;
    // The result is not checked: if the row for cdParent is absent, parentName stays as the caller
    // passed it.
    GetClientInfo(cdParent, parentName, sign, parentOfParent);
    return hasParent;
}

bool GetMainAccount(int cdClient, QVariant &cdAccount, QString &account, QString &bank)
{
    // Only accounts with cdAccountSign 1 count as main. The client's own account wins; the
    // parent's is asked for only when the client has none, which is why the order in the loop
    // matters.
    const QString own = QStringLiteral("select cdAccount, Account, Bank from Account where cdClient = :C "
                                       "and cdAccountSign = 1");
    const QString parents = QStringLiteral("select A.cdAccount, A.Account, A.Bank from Account A, ClientRef C "
                                           "where A.cdClient = C.cdClientParent and C.cdClient = :C "
                                           "and A.cdAccountSign = 1");
    for (const QString &sql : {own, parents}) {
        auto q = openOn(sql, {{QStringLiteral("C"), key(cdClient)}});
        if (!q->IsEmpty()) {
            cdAccount = q->Fields(0)->Value();
            account = q->Fields(1)->AsString();
            bank = q->Fields(2)->AsString();
            return true;
        }
    }
    return false;
}

bool ReadClientGroupName(int cdClientGroup, QString &name)
{
    auto q = openOn(QStringLiteral("select ClientGroup from ClientGroupRef where cdClientGroup = :G"),
                    {{QStringLiteral("G"), key(cdClientGroup)}});
    if (q->IsEmpty())
        return false;
    name = q->Fields(0)->AsString();
    return true;
}

void GetFullClientName(int cdClient, QString &text)
{
    // Cleared first, so an unknown client leaves an empty text.
    text.clear();
    // The left join keeps the client's row when it has no parent; an inner join would lose the
    // name of every top-level client.
    auto q = openOn(QStringLiteral("select C.Client, C.cdClientParent, P.Client from ClientRef C "
                                   "left join ClientRef P on P.cdClient = C.cdClientParent and C.cdClientParent <> 0 "
                                   "where C.cdClient = :C"),
                    {{QStringLiteral("C"), key(cdClient)}});
    if (q->IsEmpty())
        return;
    text = q->Fields(0)->AsString();
    // A subdivision is shown as "Parent (Client)". The null test covers a parent code that points
    // at no row, and the plain name is then kept.
    if (q->Fields(1)->AsInteger() != 0 && !q->Fields(2)->IsNull())
        text = q->Fields(2)->AsString() + QStringLiteral(" (") + text + QLatin1Char(')');
}

void GetClientGroupName(int cdClientGroup, QString &text)
{
    // ReadClientGroupName leaves its output alone for an unknown group, so the old text has to be
    // cleared here.
    if (!ReadClientGroupName(cdClientGroup, text))
        text.clear();
}

void ServerDateStr(QString &text)
{
    // The server's clock, not the workstation's: documents are dated by it.
    auto q = openOn(QStringLiteral("select cast('TODAY' as date) from jobs_empty"));
    // The format is fixed as day, month, four-digit year and doesn't follow the short date format
    // in force.
    text = rtl::dateOf(q->Fields(0)->AsDateTime()).toString(QStringLiteral("dd.MM.yyyy"));
}

namespace {

QVariant clientDetail(int cdClient, const char *column)
{
    // A column name can't be a bound parameter, so it is put into the SQL text. Pass only literals
    // written in the code, as the callers below do, and never text from a user or the database.
    auto q = openOn(QStringLiteral("select %1 from ClientDetailRef where cdClient = :C").arg(QLatin1String(column)),
                    {{QStringLiteral("C"), key(cdClient)}});
    return q->IsEmpty() ? QVariant() : q->Fields(0)->Value();
}

} // namespace

// Turns the stored number into an index from 0: 3 gives 2, while 1, 0 and a missing row all give
// 0.
int GetClientPriceNum(int cdClient)
{
    const QVariant v = clientDetail(cdClient, "cdPriceNum");
    // Stored numbers count from 1; a missing or zero number is the first price.
    return v.isNull() ? 0 : std::max(0, v.toInt() - 1);
}

double GetClientDiscountPercent(int cdClient)
{
    // With no detail row the value is an invalid QVariant, which converts to 0.
    return clientDetail(cdClient, "Discount_Percent").toDouble();
}

double GetClientRetailPercent(int cdClient)
{
    return clientDetail(cdClient, "Retail_Percent").toDouble();
}

// Returns 0 for an unknown document.
int GetSignDocum(int cdDocum)
{
    auto q = openOn(QStringLiteral("select cdSignDocum from DocumRef where cdDocum = :D"),
                    {{QStringLiteral("D"), key(cdDocum)}});
    return q->IsEmpty() ? 0 : q->Fields(0)->AsInteger();
}

void GetParentDocum(int cdDocum, int &cdParent, int &cdSignParent)
{
    // Test cdParent for 0 to learn whether there is a parent: without one cdSignParent is not
    // written.
    cdParent = 0;
    auto q = openOn(QStringLiteral("select DP.cdDocum, DP.cdSignDocum from DocumRef D, DocumRef DP "
                                   "where D.cdDocum = :D and D.cdDocumParent = DP.cdDocum"),
                    {{QStringLiteral("D"), key(cdDocum)}});
    if (q->IsEmpty())
        return;
    cdParent = q->Fields(0)->AsInteger();
    cdSignParent = q->Fields(1)->AsInteger();
}

bool HasChildDocum(int cdDocum, int cdSignDocum)
{
    // Two empty lists mean no condition on the state, so a child in any state counts.
    return HasChildDocumInStates(cdDocum, cdSignDocum, {}, {});
}

bool HasChildDocumInStates(int cdDocum, int cdSignDocum, const std::vector<int> &inStates,
                           const std::vector<int> &notInStates)
{
    // Document 0 is answered without a query; otherwise it would match rows whose parent code is
    // 0.
    if (cdDocum == 0)
        return false;
    QString sql = QStringLiteral("select first 1 D.cdSignDocum from DocumRef D "
                                 "where (D.cdDocumParent = :D) and (D.cdSignDocum = :S)");
    // Builds the comma list for an "in" condition and drops zeros: {2, 0, 5} gives "2,5". A list
    // that is empty or holds only zeros gives an empty text, and its condition is then left out,
    // since "in ()" is not valid SQL.
    auto list = [](const std::vector<int> &states) {
        QStringList items;
        for (int s : states)
            if (s != 0)
                items << QString::number(s); // integers: nothing outside reaches the text
        return items.join(QLatin1Char(','));
    };
    if (const QString in = list(inStates); !in.isEmpty())
        sql += QStringLiteral(" and (D.cdSignState in (%1))").arg(in);
    if (const QString notIn = list(notInStates); !notIn.isEmpty())
        sql += QStringLiteral(" and (D.cdSignState not in (%1))").arg(notIn);
    auto q = openOn(sql, {{QStringLiteral("D"), key(cdDocum)}, {QStringLiteral("S"), key(cdSignDocum)}});
    return !q->IsEmpty();
}

// Deletes the document on the server, then brings the caller's list in step and keeps its cursor
// near the old place. False means only that the user declined; a database error comes out as an
// exception, before the list is touched. listQuery may be null or closed.
bool DeleteDocum(int cdDocum, bool ask, data::DataSet *listQuery)
{
    if (ask) {
        const ui::Button answer = ui::DialogService::instance().MessageDlg(
            QStringLiteral("Вы уверены, что хотите удалить документ со всем его содержимым и связями?"),
            ui::MessageKind::Confirmation, {ui::Button::Yes, ui::Button::No}, ui::Button::Yes);
        if (answer != ui::Button::Yes)
            return false;
    }
    // Must come before the list is changed, so that a refused delete leaves the row on the screen.
    ExecSQLStatement(QStringLiteral("execute procedure DocumDelete(:D)"), {{QStringLiteral("D"), key(cdDocum)}});
    if (listQuery && listQuery->Active() && !listQuery->IsEmpty()) {
        QVariant neighbour;
        const data::Field *keyField = listQuery->FindField(QStringLiteral("cdDocum"));
        if (keyField) {
            // Picks the row to stand on afterwards: the next one, or the previous one when the
            // deleted row is last. If it is the only row the cursor can't move, the bookmarks are
            // equal and neighbour stays invalid.
            const data::Bookmark here = listQuery->GetBookmark();
            listQuery->Next();
            if (listQuery->Eof()) {
                listQuery->GotoBookmark(here);
                listQuery->Prior();
            }
            if (listQuery->GetBookmark() != here)
                neighbour = keyField->Value();
            // Back to the deleted document's row, because Delete below acts on the current one.
            listQuery->GotoBookmark(here);
        }
        // The row is gone from the database already; only the list forgets it.
        const bool cached = listQuery->CachedUpdates();
        // With cached updates the row is removed only from the local cache: ApplyUpdates is not
        // called, so no second delete goes to the server. Without them Delete would go to the
        // database for a row already gone, so the list is reopened instead.
        if (cached) {
            listQuery->Delete();
            listQuery->CommitUpdates();
        } else
            ReopenAndLocateValue(*listQuery, QStringLiteral("cdDocum"), neighbour);
        if (cached && neighbour.isValid())
            listQuery->Locate(QStringLiteral("cdDocum"), neighbour);
    }
    return true;
}

namespace {

// Posts what is being edited, writes the cached changes in one transaction
// and reopens on the line's key.
void saveAndReopenLines(data::DataSet &q)
{
    // Posted first, so that the edited row is among the pending changes that are written next.
    if (q.isEditing())
        q.Post();
    if (q.CachedUpdates() && q.UpdatesPending()) {
        data::Connection *c = q.connection();
        // Opens a transaction of its own only when none is running. Inside the caller's
        // transaction the changes just join it, and the caller decides whether they are committed.
        if (c && !c->InTransaction()) {
            data::Transaction t(*c);
            q.ApplyUpdates();
            t.commit();
        } else {
            q.ApplyUpdates();
        }
        // Reached only if ApplyUpdates succeeded; after a failure the changes stay pending in the
        // cache.
        q.CommitUpdates();
    }
    ReopenAndLocate(q, QStringLiteral("cdMain"));
}

} // namespace

void RenumberLinePos(data::DataSet &query)
{
    query.DisableControls();
    try {
        query.First();
        int n = 1;
        while (!query.Eof()) {
            if (!query.isEditing())
                query.Edit();
            query.FieldByName(QStringLiteral("LinePos"))->setAsInteger(n++);
            query.Next();
        }
    } catch (...) {
        // After a failure the lines numbered so far are still saved and the list reopened. An
        // error in that attempt is dropped, so the caller gets the first one, which names the real
        // cause.
        try {
            saveAndReopenLines(query);
        } catch (...) {
        }
        query.EnableControls();
        throw;
    }
    try {
        saveAndReopenLines(query);
    } catch (...) {
        query.EnableControls();
        throw;
    }
    query.EnableControls();
}

int GetDocumStateDefault(int cdSignDocum, int cdClientSelf, int defaultValue, double onDate)
{
    if (!DBIni)
        return defaultValue;
    // The document's sign is itself the key: sign 12 is looked up as "12" in section
    // DOCUMSTATEDEF, for the given firm and date.
    return DBIni->GetOptInteger(cdClientSelf, 0, rtl::dateToStr(onDate), QStringLiteral("DOCUMSTATEDEF"),
                                QString::number(cdSignDocum), defaultValue);
}

void RecalcDocumPrices(int cdDocum, const QString &priceField)
{
    // Selecting from the procedure is what makes the server run it; the returned column is of no
    // interest, so the query is closed unread.
    auto q = openOn(QStringLiteral("select C from Recalc_Docum_Prices_One(:D, 0, cast(:F as varchar(31)))"),
                    {{QStringLiteral("D"), key(cdDocum)}, {QStringLiteral("F"), priceField}});
    q->Close();
}

int GetPriceCalcFlags(int cdClientSelf, double onDate)
{
    if (!DBIni)
        return 0;
    const QString on = rtl::dateToStr(onDate);
    // The two flags are separate bits, so adding them is the same as combining them: both settings
    // on give 384. Only the value 1 switches a flag on; any other number counts as off.
    int flags = 0;
    if (DBIni->GetOptInteger(cdClientSelf, 0, on, QStringLiteral("PricesCalc"), QStringLiteral("RECALCFROMWONDS"), 0)
        == 1)
        flags += 128;
    if (DBIni->GetOptInteger(cdClientSelf, 0, on, QStringLiteral("PricesCalc"), QStringLiteral("RECALCNDSINCLUDE"), 0)
        == 1)
        flags += 256;
    return flags;
}

void ExtractCardNumber(const QString &track, QString &number)
{
    // Every early return therefore leaves an empty number, and not the previous card's.
    number.clear();
    if (!DBIni)
        return;
    const QString mask = DBIni->ReadString(QStringLiteral("DiscountCardReader"), QStringLiteral("CARDMASK"), QString());
    // The range is read only for a track that fits.
    if (!MatchMask(track, mask, QLatin1Char('?')))
        return;
    number = CardNumberOfTrack(
        track, mask,
        DBIni->ReadString(QStringLiteral("DiscountCardReader"), QStringLiteral("CardNumDiapazon"), QString()));
}

QString CardReaderTrack(const QByteArray &frame)
{
    // The text ends at the first zero byte; what follows in the frame is ignored. A frame without
    // one is taken whole. The bytes are in Windows-1251 and are decoded as such.
    const qsizetype end = frame.indexOf('\0');
    const QByteArray text = end < 0 ? frame : frame.left(end);
    return QString::fromStdString(core::win1251ToUtf8(std::string_view(text.constData(), size_t(text.size()))));
}

// Cuts the card number out of a track by a range written "start...length". Start counts from 1 and
// the second number is a length, not an end position: "3...4" on a fitting track ABCDEFGH gives
// CDEF. A track that doesn't fit the mask or an empty range gives an empty text.
QString CardNumberOfTrack(const QString &track, const QString &mask, const QString &range)
{
    if (!MatchMask(track, mask, QLatin1Char('?')) || range.isEmpty())
        return {};
    const qsizetype dots = range.indexOf(QLatin1String("..."));
    bool okStart = false;
    bool okLength = false;
    const int start = dots < 0 ? 0 : range.left(dots).trimmed().toInt(&okStart);
    const int length = dots < 0 ? 0 : range.mid(dots + 3).trimmed().toInt(&okLength);
    // A range without the three dots leaves both flags false, so it throws here just like one with
    // unreadable numbers.
    if (!okStart || !okLength)
        throw rtl::ConvertError(QStringLiteral("'%1' is not a valid card number range").arg(range));
    // Readable but impossible numbers give an empty text instead of an exception. A length that
    // runs past the end of the track needs no test, since mid stops there.
    if (start < 1 || length < 0)
        return {};
    return track.mid(start - 1, length);
}

double GetDiscountByCard(const QString &cardNumber)
{
    QVariant value;
    // The cast gives the parameter a definite type and length on the server.
    if (!SelectValue(QStringLiteral("select Discount from Get_Discount_By_CardNum(cast(:CARD as varchar(255)), "
                                    ":CLIENT, 0)"),
                     value, {{QStringLiteral("CARD"), cardNumber}, {QStringLiteral("CLIENT"), key(kOwnFirmClient)}}))
        return 0;
    return value.toDouble();
}

double GetMoneyRate(int cdMoney, const QString &dateText)
{
    QVariant value;
    // dateText is expected in the short date format in force, which dateTextForServer turns into a
    // form the server reads in one way only.
    if (!SelectValue(QStringLiteral("select * from Get_MoneyRate(:M, cast(:D as varchar(40)))"), value,
                     {{QStringLiteral("M"), key(cdMoney)}, {QStringLiteral("D"), dateTextForServer(dateText)}}))
        return 0;
    return value.toDouble();
}

// The first source that applies wins: exemption, then ndsPrev, then nds, then the firm's setting.
// With ndsPrev 10 and nds 20 the result is 10; with ndsPrev -1 it is 20; with a null nds as well,
// the setting for docDate is used, or 0 without one.
double GetNDSRate(int cdClient, int cdClientSelf, int cdClientParent, int cdClientSelfParent, const QVariant &nds,
                  double ndsPrev, double docDate, bool exempt)
{
    if (exempt) {
        // The sides count as one group when they share a parent or one is the parent of the other.
        // The tests against 0 keep two clients without parents from looking related. Clients 1005
        // and 1006 qualify whatever their parents are.
        const bool sameGroup = (cdClientSelfParent == cdClientParent && cdClientSelfParent != 0)
                               || (cdClientSelfParent == cdClient && cdClient != 0)
                               || (cdClientSelf == cdClientParent && cdClientSelf != 0) || cdClient == 1005
                               || cdClient == 1006;
        if (sameGroup)
            return 0;
    }
    // A negative number stands for "no previous rate", so 0 is a real rate and is returned.
    if (ndsPrev >= 0)
        return ndsPrev;
    if (nds.isValid() && !nds.isNull())
        return nds.toDouble();
    if (!DBIni)
        return 0;
    // Options code 1 here, unlike the code 0 used by the other settings read in these functions.
    return DBIni->GetOptFloat(cdClientSelf, 1, rtl::dateToStr(docDate), QStringLiteral("constants"),
                              QStringLiteral("nds"), 0);
}

void NDSText(const data::DataSet &dataSet, QString &text)
{
    text = shell::NDSTextOf(dataSet.FieldByName(QStringLiteral("NDS_P"))->AsFloat(),
                            dataSet.FieldByName(QStringLiteral("NDS"))->AsFloat());
}

double MinNonZero(double a, double b)
{
    return (a >= b && b != 0) ? b : a;
}

// A date outside every period is an error, not a zero: both a missing row and a null code throw,
// so the result can be used as a key without a test.
int GetPayPeriod(double date)
{
    QVariant value;
    // The date is sent as year-month-day text, independent of the date format in force on the
    // workstation.
    if (!SelectValue(QStringLiteral("select cdPeriod from GetPayPeriod(cast(:D as varchar(40)))"), value,
                     {{QStringLiteral("D"), rtl::dateOf(date).toString(QStringLiteral("yyyy-MM-dd"))}})
        || value.isNull())
        throw rtl::Error(QStringLiteral("Код периода не определен."));
    return value.toInt();
}

void GetPeriodText(int cdPeriod, QString &text)
{
    auto q = openOn(QStringLiteral("select FromDate, ToDate from PeriodRef where cdPeriod = :P"),
                    {{QStringLiteral("P"), key(cdPeriod)}});
    // text is untouched when this throws.
    if (q->IsEmpty())
        throw rtl::Error(QStringLiteral("Не известный период"));
    text = QStringLiteral("с ") + rtl::dateToStr(q->Fields(0)->AsDateTime()) + QStringLiteral(" по ")
           + rtl::dateToStr(q->Fields(1)->AsDateTime());
}

// Turns the first row into "NAME=value" entries, one for each column in the order of the select.
// Further rows are ignored, and with no row the list is left empty.
void FillStringsFromRow(const QString &sql, QStringList &strings, const Bindings &bindings)
{
    strings.clear();
    auto q = openOn(sql, bindings);
    if (q->IsEmpty())
        return;
    for (int i = 0; i < q->FieldCount(); ++i)
        strings << q->Fields(i)->FieldName() + QLatin1Char('=') + q->Fields(i)->AsString();
}

} // namespace shell
