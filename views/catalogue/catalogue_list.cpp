/*
 * Drives a TKivSQLList from its catalogue definition. The constructor installs callbacks only for
 * the parts the definition has; they turn a code into text, let the user choose a row, or supply
 * the empty value, either through a named hook or from the definition's data. Parameters take two
 * ways: ApplyParams sets them on the list before its window opens, while bindings passes them to a
 * select kept by OpenPrepared. Receive then hands results back to the caller's context.
 */
#include "views/catalogue/catalogue_list.h"

#include "controls/ob_context.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/rtl/errors.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/store_vars.h"
#include "views/catalogue/catalogue_hooks.h"
#include "views/kiv_sql_list.h"
#include "views/refer.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace views {

namespace {

QVariant dateOf(TCatalogueSource source)
{
    const QDate today = QDate::currentDate();
    // Only TodayEnd gives 23:59:59; every other source passed here means today at midnight.
    if (source == TCatalogueSource::TodayEnd)
        return QDateTime(today, QTime(23, 59, 59));
    return QDateTime(today, QTime(0, 0));
}

} // namespace

TCatalogueList::TCatalogueList(std::unique_ptr<TKivSQLList> list, TCatalogueListDef def, QObject *parent)
    : QObject(parent)
    , m_list(std::move(list))
    , m_def(std::move(def))
{
    setObjectName(m_def.Name);
    if (m_def.Text.Kind != TCatalogueTextKind::None)
        m_list->OnGetValue = [this](int cdVal, QString &Val, bool &Accept, controls::TobContext *Context) {
            GetValue(cdVal, Val, Accept, Context);
        };
    if (m_def.Choice.Present)
        m_list->OnInputValue = [this](int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context) {
            InputValue(cdVal, Val, Accept, Context);
        };
    if (m_def.Empty.Present)
        m_list->OnZeroValue = [this](int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context) {
            ZeroValue(cdVal, Val, Accept, Context);
        };
    if (!m_def.CalcFields.isEmpty()) {
        // Looked up once, when the list is built, and called unchecked for each row, so the name
        // must be a known one.
        const TCatalogueCalcFieldsHook hook = catalogueCalcFieldsHook(m_def.CalcFields);
        m_list->OnCalcFields = [hook](data::DataSet &DataSet) { hook(DataSet); };
    }
}

TCatalogueList::~TCatalogueList()
{
    // The statements go before the list whose connection they were prepared on.
    m_prepared.clear();
}

void TCatalogueList::RequireContext(const QString &Title, const controls::TobContext *Context)
{
    // The title is also the switch: an empty one means that the list works without a context.
    if (!Title.isEmpty() && !Context)
        throw rtl::Error(QStringLiteral("Нет параметров для справочника \"%1\"").arg(Title));
}

int TCatalogueList::ContextCode(const controls::TobContext *Context, const QString &Name)
{
    if (!Context)
        return 0;
    const rtl::Variant value = Context->GetValue(Name);
    // A missing context, a null and an empty value all become 0, so callers cannot tell them from
    // a real code 0.
    if (value.isNull() || value.isEmpty())
        return 0;
    return value.toInt();
}

QVariant TCatalogueList::ParamValue(const TCatalogueParam &Param, const controls::TobContext *Context)
{
    // Without a context the parameter's Without source takes over, which is Zero unless the
    // definition says otherwise.
    const TCatalogueSource source = Context ? Param.Source : Param.Without;
    switch (source) {
    case TCatalogueSource::Code:
        return ContextCode(Context, Param.From);
    case TCatalogueSource::Value: {
        const rtl::Variant value = Context->GetValue(Param.From);
        // IfNull replaces an empty value by a date: with TodayEnd a null becomes today at
        // 23:59:59. Kept means no replacement, and the null goes through.
        if ((value.isNull() || value.isEmpty()) && Param.IfNull != TCatalogueSource::Kept)
            return dateOf(Param.IfNull);
        return value.toQVariant();
    }
    case TCatalogueSource::Today:
    case TCatalogueSource::TodayEnd:
        return dateOf(source);
    case TCatalogueSource::Firm:
        return shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0;
    case TCatalogueSource::PeriodStop:
        // The period's end is passed as date text in the server's form, not as a date value.
        return shell::StoreVars ? QVariant(shell::dateTextForServer(shell::StoreVars->StopDate())) : QVariant();
    case TCatalogueSource::Zero:
        return 0;
    // Kept yields no value here; ApplyParams and bindings test for it first, because each has its
    // own way of keeping the old one.
    case TCatalogueSource::Kept:
        break;
    }
    return {};
}

void TCatalogueList::ApplyParams(const std::vector<TCatalogueParam> &Params, const controls::TobContext *Context)
{
    for (const TCatalogueParam &p : Params) {
        // Not calling SetParam is what lets the list keep the value it was last given.
        if ((Context ? p.Source : p.Without) == TCatalogueSource::Kept)
            continue;
        m_list->SetParam(p.Name, ParamValue(p, Context));
    }
}

std::vector<std::pair<QString, QVariant>> TCatalogueList::bindings(const std::vector<TCatalogueParam> &Params,
                                                                   const controls::TobContext *Context) const
{
    std::vector<std::pair<QString, QVariant>> result;
    for (const TCatalogueParam &p : Params) {
        if ((Context ? p.Source : p.Without) == TCatalogueSource::Kept) {
            // The value last set on the list for its window, as that window would read it.
            const QString text = m_list->ParamText(p.Name);
            // An empty text is bound as null, not as an empty string.
            result.emplace_back(p.Name, text.isEmpty() ? QVariant() : QVariant(text));
        } else {
            result.emplace_back(p.Name, ParamValue(p, Context));
        }
    }
    return result;
}

void TCatalogueList::Receive(const std::vector<TCatalogueReceive> &Receives, controls::TobContext *Context,
                             const std::function<QVariant(const QString &)> &Row)
{
    // With nothing to receive the caller's direct values are left alone; otherwise they are
    // replaced as a whole.
    if (!Context || Receives.empty())
        return;
    shell::TVariantMap &values = Context->Values();
    values.Clear();
    // The values are already cleared at this point, so Row must not read from the same context.
    for (const TCatalogueReceive &r : Receives)
        values.SetValue(r.Name, rtl::Variant::fromQVariant(r.Fixed ? r.Value : Row(r.Field)));
}

data::Query &TCatalogueList::OpenPrepared(const QString &Key, const QString &SQL,
                                          const std::vector<std::pair<QString, QVariant>> &Bindings)
{
    // Key stands for one fixed statement: SQL is used only when the key is new. The returned query
    // remains owned by this store, and the caller closes it after reading.
    std::unique_ptr<data::Query> &q = m_prepared[Key];
    if (!q) {
        q = std::make_unique<data::Query>();
        q->setDatabaseName(m_list->DatabaseName());
        q->setSQL(SQL);
    }
    // A select still open from an earlier call is closed, so that Open runs it again with the new
    // values.
    if (q->Active())
        q->Close();
    // Each parameter the select has takes its binding; one it lacks is left
    // unbound, which the engine refuses with the parameter's name.
    data::Params &params = q->params();
    // Names match without regard to case, and every parameter of that name is filled. If a name is
    // bound twice the later value wins, so the "code" that textBySelect adds last overrides a
    // definition parameter called the same.
    for (int i = 0; i < params.Count(); ++i)
        for (const auto &[name, value] : Bindings)
            if (params[i].Name().compare(name, Qt::CaseInsensitive) == 0)
                params[i].setValue(value);
    // Prepared once; a reopened connection lost the statement, so it is
    // prepared again there.
    if (!q->Prepared())
        q->Prepare();
    q->Open();
    return *q;
}

void TCatalogueList::GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *Context)
{
    const TCatalogueText &t = m_def.Text;
    RequireContext(t.Required, Context);
    // When IsZeroValue returns true the answer is complete and no look-up runs.
    if (t.ZeroTest && TRefer::IsZeroValue(cdVal, Val, Accept))
        return;
    switch (t.Kind) {
    // The callback is not installed for this kind, but ZeroValue can still get here when the empty
    // value is to be found by text.
    case TCatalogueTextKind::None:
        Accept = false;
        return;
    case TCatalogueTextKind::Fixed: {
        const auto it = t.Texts.find(cdVal);
        // A code without a listed text is refused and Val is left alone.
        Accept = it != t.Texts.end();
        if (Accept)
            Val = it->second;
        return;
    }
    case TCatalogueTextKind::Hook:
        catalogueGetValueHook(t.Hook)(*this, cdVal, Val, Accept, Context);
        return;
    case TCatalogueTextKind::Generic:
    case TCatalogueTextKind::Select:
        textBySelect(cdVal, Val, Accept, Context);
        return;
    }
}

void TCatalogueList::textBySelect(int cdVal, QString &Val, bool &Accept, controls::TobContext *Context)
{
    const TCatalogueText &t = m_def.Text;
    std::vector<std::pair<QString, QVariant>> values = bindings(t.Params, Context);
    values.emplace_back(QStringLiteral("code"), cdVal);
    data::Query &q = OpenPrepared(QStringLiteral("text"), t.SQL, values);
    struct Closer
    {
        data::Query &q;
        ~Closer() { q.Close(); }
    } closer{q};
    // Refused until proven otherwise, so both early returns below leave Val and the context
    // untouched.
    Accept = false;
    if (q.IsEmpty())
        return;
    // The text and the received fields are copied now, because the test for a second row moves off
    // this one.
    const QString text = (t.Field.isEmpty() ? q.Fields(0) : q.FieldByName(t.Field))->AsString();
    std::map<QString, QVariant> row;
    // Keys are stored in upper case and looked up the same way, so the spelling of a field name in
    // the definition does not matter.
    for (const TCatalogueReceive &r : t.Receives)
        if (!r.Fixed)
            row[r.Field.toUpper()] = q.FieldByName(r.Field)->Value();
    // Unless any row will do, a second row makes the code ambiguous: with two rows Next does not
    // reach the end and the look-up is refused.
    if (!t.AnyRow) {
        q.Next();
        if (!q.Eof())
            return;
    }
    Accept = true;
    Val = text;
    Receive(t.Receives, Context, [&row](const QString &name) { return row[name.toUpper()]; });
}

void TCatalogueList::InputValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context)
{
    const TCatalogueChoice &c = m_def.Choice;
    if (c.None)
        return;
    RequireContext(c.Required, Context);
    // A hook replaces the whole choice, its parameters and its caption included; only the context
    // check above still applies.
    if (!c.Hook.isEmpty()) {
        catalogueInputValueHook(c.Hook)(*this, cdVal, Val, Accept, Context);
        return;
    }
    ApplyParams(c.Params, Context);
    if (!c.CaptionHook.isEmpty())
        catalogueCaptionHook(c.CaptionHook)(*this, Context);
    // Code 0 names no row, so the window then opens without a position to look for.
    if (c.Locate && cdVal != 0)
        m_list->SetLocateValue(cdVal);
    if (!m_list->Execute()) {
        // On cancel Accept normally stays as the caller passed it; ClearOnCancel turns it into a
        // refusal.
        if (c.ClearOnCancel)
            Accept = false;
        return;
    }
    shell::TVariantMap &values = m_list->Values();
    const auto field = [&values](const QString &name) {
        rtl::Variant value;
        // A name the chosen row lacks gives an invalid value, which becomes code 0 or an empty
        // text below.
        return values.Find(name, value) ? value.toQVariant() : QVariant();
    };
    Accept = true;
    // With KeepCode the caller's code stays and only the text and the received values change.
    if (!c.KeepCode) {
        const QVariant key = field(c.KeyField);
        cdVal = key.isNull() || !key.isValid() ? 0 : key.toInt();
    }
    Val = field(c.TextField).toString();
    Receive(c.Receives, Context, field);
}

void TCatalogueList::ZeroValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context)
{
    const TCatalogueEmpty &e = m_def.Empty;
    if (!e.Hook.isEmpty()) {
        catalogueZeroValueHook(e.Hook)(*this, cdVal, Val, Accept, Context);
        return;
    }
    cdVal = e.Code;
    // The empty code is looked up like any other, so GetValue decides on acceptance and fills the
    // context itself.
    if (e.ByText) {
        GetValue(e.Code, Val, Accept, Context);
        return;
    }
    Val = e.Text;
    Accept = e.Accept;
    // There is no row behind the empty value: fixed entries get their value and field entries
    // become null, which removes what an earlier choice left in the context.
    Receive(e.Receives, Context, [](const QString &) { return QVariant(); });
}

} // namespace views
