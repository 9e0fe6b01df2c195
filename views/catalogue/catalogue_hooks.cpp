/*
 * Implements the list behaviour that definition data cannot express and finds each handler by its
 * name. TCatalogueList passes itself to the value and caption handlers, which use its window list,
 * its prepared selects and the caller's context. The text look-ups and the empty account value
 * open their selects through OpenPrepared and close them with a Closer on every way out. The
 * calculated-field handlers see only the data set and write codes into its current row.
 */
#include "views/catalogue/catalogue_hooks.h"

#include "controls/ob_context.h"
#include "platform/data/data_set.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "shell/services/store_vars.h"
#include "views/catalogue/catalogue_list.h"
#include "views/kiv_sql_list.h"
#include "views/reference_collector.h"

namespace views {

namespace {

// The order matters: AccountLZeroValue reads cdAccount, Bank and Account by the positions 0, 2 and
// 3. The text stops after the table so that each select can add a second table and its own
// conditions.
const QString kAccountColumns = QStringLiteral(
    "select A.cdAccount, A.cdClient, A.Bank, A.Account, A.CorAccount, A.City, A.Bik, A.cdAccountSign from Account A");

// Closes a prepared select when the handler is done with it.
struct Closer
{
    // The query stays in the list's store of prepared selects, so it is closed here and not
    // destroyed.
    data::Query &q;
    ~Closer() { q.Close(); }
};

// True when the open select has exactly one row (and stands on it).
bool singleRow(data::Query &q)
{
    if (q.IsEmpty())
        return false;
    // One step decides it: with one row Next reaches the end, with two it lands on the second row.
    // First then goes back, so that the caller reads the right row.
    q.Next();
    const bool single = q.Eof();
    q.First();
    return single;
}

void setDirectValue(controls::TobContext *Context, const QString &name, const QVariant &value)
{
    // Adds or replaces this one value and leaves the others, unlike TCatalogueList::Receive, which
    // clears them first.
    if (Context)
        Context->Values().SetValue(name, rtl::Variant::fromQVariant(value));
}

// --- the bank-account reference: the accounts of the client being edited

void AccountLGetValue(TCatalogueList &List, int cdVal, QString &Val, bool &Accept, controls::TobContext *Context)
{
    const int client = TCatalogueList::ContextCode(Context, QStringLiteral("cdClient"));
    // An account fits when it belongs to the client or to the client's parent: for client 12 with
    // parent 5, accounts of 12 and 5 pass. AnyClient is bound to the client code as well, so code
    // 0 lifts the owner test, though ClientRef must still have a row for that code.
    data::Query &q = List.OpenPrepared(
        QStringLiteral("AccountText"),
        kAccountColumns
            + QStringLiteral(", ClientRef CR where (CR.cdClient = :cdClient) and ((A.cdClient = "
                             ":cdClient) or (A.cdClient = CR.cdClientParent) or (:AnyClient = 0)) and "
                             "(A.cdAccount = :code)"),
        {{QStringLiteral("cdClient"), client}, {QStringLiteral("AnyClient"), client}, {QStringLiteral("code"), cdVal}});
    const Closer closer{q};
    // No row and several rows are both refused, and Val then stays as it was passed.
    Accept = singleRow(q);
    if (!Accept)
        return;
    Val = q.FieldByName(QStringLiteral("Account"))->AsString();
    setDirectValue(Context, QStringLiteral("Bank"), q.FieldByName(QStringLiteral("Bank"))->Value());
}

void AccountLInputValue(TCatalogueList &List, int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context)
{
    TKivSQLList &list = List.List();
    list.SetParam(QStringLiteral("cdClient"), TCatalogueList::ContextCode(Context, QStringLiteral("cdClient")));
    if (Context) {
        const rtl::Variant title = Context->GetValue(QStringLiteral("Title"));
        // The caller may name the window through Title; without a context the caption is not
        // touched at all.
        list.SetFormCaption(title.isNull() || title.isEmpty() ? QStringLiteral("Банковский счет") : title.toString());
    }
    // On a cancelled window the code, text and bank stay as they were.
    Accept = list.Execute();
    if (!Accept)
        return;
    shell::TVariantMap &values = list.Values();
    rtl::Variant value;
    // A chosen row with a missing or null code counts as code 0.
    cdVal = values.Find(QStringLiteral("cdAccount"), value) && !value.isNull() ? value.toInt() : 0;
    Val = values.Find(QStringLiteral("Account"), value) ? rtl::varToStr(value) : QString();
    // Only the bank: the caller's other direct values stay.
    if (Context && values.Find(QStringLiteral("Bank"), value))
        Context->Values().SetValue(QStringLiteral("Bank"), value);
}

void AccountLZeroValue(TCatalogueList &List, int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context)
{
    const int client = TCatalogueList::ContextCode(Context, QStringLiteral("cdClient"));
    // Without a client there is no account to propose, so the value is emptied and not accepted,
    // and the bank left from an earlier client is cleared.
    if (client == 0) {
        cdVal = 0;
        Val = QStringLiteral("Нет");
        Accept = false;
        setDirectValue(Context, QStringLiteral("Bank"), QString());
        return;
    }
    // The client's own main account, else its parent's.
    const std::pair<const char *, QString> lookups[] = {
        {"AccountMain", kAccountColumns + QStringLiteral(" where (A.cdClient = :cdClient) and (A.cdAccountSign = 1)")},
        {"AccountParentMain", kAccountColumns
                                  + QStringLiteral(", ClientRef CR where (CR.cdClient = :cdClient) and (A.cdClient = "
                                                   "CR.cdClientParent) and (A.cdAccountSign = 1)")}};
    // The parent's account is tried when the client has no main account, and also when it has
    // several, since singleRow wants exactly one. If both fail, Accept is false and the code and
    // text remain as passed.
    for (const auto &[key, sql] : lookups) {
        // The two selects need different keys, because OpenPrepared keeps the text first given
        // under a key.
        data::Query &q = List.OpenPrepared(QLatin1String(key), sql, {{QStringLiteral("cdClient"), client}});
        const Closer closer{q};
        Accept = singleRow(q);
        if (Accept) {
            cdVal = q.Fields(0)->AsInteger();
            Val = q.Fields(3)->AsString();
            setDirectValue(Context, QStringLiteral("Bank"), q.Fields(2)->Value());
            return;
        }
    }
}

// --- sections: the caption names the firm

void UchastokLCaption(TCatalogueList &List, controls::TobContext *Context)
{
    int firm = TCatalogueList::ContextCode(Context, QStringLiteral("cdClientSelf"));
    QString text;
    bool accepted = false;
    // Empty while no firm reference is registered.
    if (TReferenceCollector *collector = existingReferenceCollector())
        collector->GetValue(QStringLiteral("FirmRef"), firm, text, accepted, nullptr);
    // Built from the fixed words each time, so firm names do not pile up over repeated openings.
    List.List().SetFormCaption(QStringLiteral("Справочник участков ") + text);
}

// --- the asset departments: the firm the caller names (the working firm
// when it names none) with its own departments, its name after the list's
// design caption, so a second opening shows it once

void OSShopKivRefCaption(TCatalogueList &List, controls::TobContext *Context)
{
    int firm = TCatalogueList::ContextCode(Context, QStringLiteral("cdClientSelf"));
    if (firm == 0 && shell::StoreVars)
        firm = shell::StoreVars->cdClientSelf();
    // InputValue runs the caption handler after the definition's parameters and before the window
    // opens, so the firm set here replaces one set from the definition.
    List.List().SetParam(QStringLiteral("cdClientSelf"), firm);
    List.List().SetParam(QStringLiteral("ShowChild"), QStringLiteral("1"));
    QString text;
    bool accepted = false;
    if (TReferenceCollector *collector = existingReferenceCollector())
        collector->GetValue(QStringLiteral("FirmRef"), firm, text, accepted, nullptr);
    List.List().SetFormCaption(List.Def().Caption + QLatin1Char(' ') + text);
}

// --- plan fulfilment: the line or document the context names, found by the
// list's own select with one more condition

void factPlanText(TCatalogueList &List, const QString &key, const QString &condition, int cdVal, QString &Val,
                  bool &Accept, controls::TobContext *Context)
{
    // The look-up works as the choice does: its context rule, parameters and
    // what the context receives, unless the text says otherwise.
    const TCatalogueListDef &def = List.Def();
    TCatalogueList::RequireContext(def.Text.Required.isEmpty() ? def.Choice.Required : def.Text.Required, Context);
    std::vector<std::pair<QString, QVariant>> bindings;
    for (const TCatalogueParam &p : def.Choice.Params)
        bindings.emplace_back(p.Name, TCatalogueList::ParamValue(p, Context));
    // The code is offered to both selects; OpenPrepared passes over a binding that the select has
    // no parameter for.
    bindings.emplace_back(QStringLiteral("code"), cdVal);
    // The condition starts with "and", so the list's own select must end inside its where clause.
    // The joined text is used when the key is first opened; later calls reuse that statement.
    data::Query &q = List.OpenPrepared(key, List.List().SQL().join(QLatin1Char('\n')) + condition, bindings);
    const Closer closer{q};
    // The first row is enough here, while the account look-ups insist on a single one.
    Accept = !q.IsEmpty();
    if (!Accept)
        return;
    Val = q.FieldByName(QStringLiteral("Docnumber"))->AsString();
    // The row function reads from q, so the context has to be filled before the Closer ends the
    // select.
    TCatalogueList::Receive(def.Text.Receives.empty() ? def.Choice.Receives : def.Text.Receives, Context,
                            [&q](const QString &field) { return q.FieldByName(field)->Value(); });
}

void FactPlanMovesLGetValue(TCatalogueList &List, int cdVal, QString &Val, bool &Accept, controls::TobContext *Context)
{
    // The context's line, not the code, selects the row.
    factPlanText(List, QStringLiteral("FactPlanMovesText"), QStringLiteral("\n and ML.cdMove = :cdMove"), cdVal, Val,
                 Accept, Context);
}

void FactPlanMoneyLGetValue(TCatalogueList &List, int cdVal, QString &Val, bool &Accept, controls::TobContext *Context)
{
    factPlanText(List, QStringLiteral("FactPlanMoneyText"), QStringLiteral("\n and S.cd = :code"), cdVal, Val, Accept,
                 Context);
}

// --- pay kinds: the texts a pick list sets, back into the codes written

void setCode(data::DataSet &DataSet, const char *name, int code)
{
    // Nothing is written when the field is missing or the row is not being edited. A null field is
    // written even for code 0, so that it ends up holding a real code.
    data::Field *field = DataSet.FindField(QLatin1String(name));
    if (!field || !DataSet.isEditing())
        return;
    // Only a change is written: writing a field calculates the row again.
    if (field->IsNull() || field->AsInteger() != code)
        field->setValue(code);
}

QString textOf(const data::DataSet &DataSet, const char *name)
{
    const data::Field *field = DataSet.FindField(QLatin1String(name));
    // A missing field reads as empty text, which the handlers below turn into code 0.
    return field ? field->AsString() : QString();
}

void KindOfPay_CodePayRefCalcFields(data::DataSet &DataSet)
{
    // Any text other than this one, empty included, gives 0.
    setCode(DataSet, "cdValType", textOf(DataSet, "ValType") == QStringLiteral("Величина") ? 1 : 0);
}

void KindOfPayLCalcFields(data::DataSet &DataSet)
{
    // The value type is worked out the same way for both lists, so this handler runs the shorter
    // one first and adds its own two codes.
    KindOfPay_CodePayRefCalcFields(DataSet);
    setCode(DataSet, "cdTypeSumm", textOf(DataSet, "TypeSumm") == QStringLiteral("Предприятию") ? 1 : 0);
    const QString when = textOf(DataSet, "WhenStr");
    // "Аванс" gives 1, "ЗП" gives 2 and anything else 0.
    setCode(DataSet, "cdWhen", when == QStringLiteral("Аванс") ? 1 : when == QStringLiteral("ЗП") ? 2 : 0);
}

// The callers name Hook explicitly because it cannot be deduced from nested braces. Names are
// compared exactly, case included.
template <class Hook>
Hook find(const std::initializer_list<std::pair<const char *, Hook>> &hooks, const QString &name)
{
    for (const auto &[text, hook] : hooks)
        if (name == QLatin1String(text))
            return hook;
    return nullptr;
}

} // namespace

// TCatalogueList calls the result without testing it for null, so a new handler has to be entered
// here before a definition may name it.
TCatalogueGetValueHook catalogueGetValueHook(const QString &name)
{
    return find<TCatalogueGetValueHook>({{"AccountLGetValue", &AccountLGetValue},
                                         {"FactPlanMovesLGetValue", &FactPlanMovesLGetValue},
                                         {"FactPlanMoneyLGetValue", &FactPlanMoneyLGetValue}},
                                        name);
}

TCatalogueInputValueHook catalogueInputValueHook(const QString &name)
{
    return find<TCatalogueInputValueHook>({{"AccountLInputValue", &AccountLInputValue}}, name);
}

TCatalogueInputValueHook catalogueZeroValueHook(const QString &name)
{
    // Empty-value handlers share the input handlers' type, since both may change the code, but
    // have their own table: a name known for one purpose is not found for the other.
    return find<TCatalogueInputValueHook>({{"AccountLZeroValue", &AccountLZeroValue}}, name);
}

TCatalogueCaptionHook catalogueCaptionHook(const QString &name)
{
    return find<TCatalogueCaptionHook>(
        {{"UchastokLCaption", &UchastokLCaption}, {"OSShopKivRefCaption", &OSShopKivRefCaption}}, name);
}

TCatalogueCalcFieldsHook catalogueCalcFieldsHook(const QString &name)
{
    return find<TCatalogueCalcFieldsHook>({{"KindOfPayLCalcFields", &KindOfPayLCalcFields},
                                           {"KindOfPay_CodePayRefCalcFields", &KindOfPay_CodePayRefCalcFields}},
                                          name);
}

} // namespace views
