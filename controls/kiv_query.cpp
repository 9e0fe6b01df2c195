/*
 * Rebuilds a base SELECT through the analyser before every prepare and open, with the filter text
 * while the filter is on and the chosen ordering, and keeps running totals of numeric fields.
 * Filter and ordering changes go to the analyser first; rebuildAndReopen then writes the new
 * statement and opens the query again if it had been open. The data-set event overrides keep the
 * totals in step: opening computes them in one pass, while posts and deletes add or subtract
 * differences against m_oldValues. Grids, lists and filter controls are held through QPointer, so
 * a destroyed one reads as absent.
 */
#include "controls/kiv_query.h"

#include "controls/kiv_db_grid.h"
#include "controls/kiv_filter_button_panel.h"
#include "controls/kiv_filter_panel.h"
#include "controls/ob_add_field_list.h"
#include "controls/ob_additional_fields.h"
#include "platform/data/connection.h"
#include "platform/data/error.h"
#include "platform/data/field_type.h"

#include <stdexcept>
#include <utility>

namespace controls {

TKivQuery::TKivQuery(data::Connection &connection, QObject *parent)
    : data::Query(connection, parent)
{
    init();
}

TKivQuery::TKivQuery(QObject *parent)
    : data::Query(parent)
{
    init();
}

TKivQuery::~TKivQuery()
{
    // Set before anything is unbound, so that a control calling back from the steps below can ask
    // isDestroying().
    m_destroying = true;
    // The grids let go while the query is still whole: the data set's own
    // destructor would otherwise reset their models into a half-destroyed query.
    for (TKivDBGrid *grid : Grids())
        grid->setQuery(nullptr);
    for (TobAddFieldList *list : AddFieldLists())
        list->ForgetQuery(this);
    SetFilterPanel(nullptr);
    SetFilterButtons(nullptr);
}

TKivFilterPanel *TKivQuery::FilterPanel() const
{
    return qobject_cast<TKivFilterPanel *>(m_filterPanel.data());
}

TKivFilterButtonPanel *TKivQuery::FilterButtons() const
{
    return qobject_cast<TKivFilterButtonPanel *>(m_filterButtons.data());
}

// Query and panel point at each other, and either side may start the binding. Once m_filterPanel
// holds the new panel, a call back with that same panel ends at the first comparison instead of
// recursing.
void TKivQuery::SetFilterPanel(TKivFilterPanel *panel)
{
    if (panel == FilterPanel())
        return;
    // stored first: the controls call back into these writers
    const QPointer<TKivFilterPanel> old = FilterPanel();
    m_filterPanel = panel;
    // A panel that has already moved to another query is left alone; only one still pointing here
    // is detached.
    if (old && old->Query() == this)
        old->SetQuery(nullptr);
    if (panel && panel->Query() != this)
        panel->SetQuery(this);
}

// Keeps the order of SetFilterPanel: remember the old control, store the new one, then detach and
// attach.
void TKivQuery::SetFilterButtons(TKivFilterButtonPanel *buttons)
{
    if (buttons == FilterButtons())
        return;
    const QPointer<TKivFilterButtonPanel> old = FilterButtons();
    m_filterButtons = buttons;
    if (old && old->Query() == this)
        old->SetQuery(nullptr);
    if (buttons && buttons->Query() != this)
        buttons->SetQuery(this);
}

void TKivQuery::updateFilterControls()
{
    if (TKivFilterPanel *panel = FilterPanel())
        panel->UpdateState();
    if (TKivFilterButtonPanel *buttons = FilterButtons())
        buttons->UpdateState();
}

namespace {

// The registries of grids and lists: a null or repeated entry is ignored,
// a destroyed one drops out.
void registerIn(std::vector<QPointer<QObject>> &list, QObject *object)
{
    if (!object)
        return;
    // Dead entries are swept at each registration, so the list does not grow as grids come and go.
    std::erase_if(list, [](const QPointer<QObject> &o) { return o.isNull(); });
    for (const QPointer<QObject> &o : list)
        if (o == object)
            return;
    list.emplace_back(object);
}

void unregisterFrom(std::vector<QPointer<QObject>> &list, const QObject *object)
{
    std::erase_if(list, [object](const QPointer<QObject> &o) { return o.isNull() || o == object; });
}

template <class T>
std::vector<T *> livingIn(const std::vector<QPointer<QObject>> &list)
{
    // The result is a separate vector, so callers may loop over it while the objects register or
    // unregister themselves.
    std::vector<T *> living;
    for (const QPointer<QObject> &o : list)
        if (auto *object = qobject_cast<T *>(o.data()))
            living.push_back(object);
    return living;
}

} // namespace

void TKivQuery::RegisterGrid(TKivDBGrid *grid)
{
    registerIn(m_grids, grid);
}

void TKivQuery::UnregisterGrid(TKivDBGrid *grid)
{
    unregisterFrom(m_grids, grid);
}

std::vector<TKivDBGrid *> TKivQuery::Grids() const
{
    return livingIn<TKivDBGrid>(m_grids);
}

// m_addFields is a plain pointer that the query does not own: whoever sets it must keep the object
// alive or set null again, which brings back the query's own fields.
AdditionalFields *TKivQuery::AddFields() const
{
    return m_addFields ? m_addFields : m_ownAddFields.get();
}

void TKivQuery::RegisterAddFieldList(TobAddFieldList *list)
{
    registerIn(m_addFieldLists, list);
}

void TKivQuery::UnregisterAddFieldList(TobAddFieldList *list)
{
    unregisterFrom(m_addFieldLists, list);
}

std::vector<TobAddFieldList *> TKivQuery::AddFieldLists() const
{
    return livingIn<TobAddFieldList>(m_addFieldLists);
}

void TKivQuery::RefreshAddFieldLists()
{
    for (TobAddFieldList *list : AddFieldLists())
        list->Reload();
}

// The base class calculates first. The query's own additional fields are calculated even when
// setAddFields has given others for AddFields().
void TKivQuery::doOnCalcFields()
{
    data::Query::doOnCalcFields();
    m_ownAddFields->calcFields(*this);
}

void TKivQuery::init()
{
    // Both constructors come through here, so m_ownAddFields is never null in a constructed query
    // and doOnCalcFields can use it unchecked.
    m_ownAddFields = std::make_unique<TobAdditionalFields>(this);
    setFieldNaming(data::FieldNaming::Analyser);
    // The analyser is a member, so the captured "this" outlives the callback's use. Without a
    // connection object the columns are looked up by database name instead.
    m_analyzer.setColumnSource([this](const QString &databaseName, const QString &table) {
        data::Connection *c = connection();
        return c ? TSQLAnalyzer::catalogueColumns(*c, table) : TSQLAnalyzer::catalogueColumns(databaseName, table);
    });
}

// Writing the same text again still closes and unprepares the query, since nothing is compared
// here. The query stays closed afterwards; the caller opens it.
void TKivQuery::SetSQL(const QString &sql)
{
    Close();
    UnPrepare();
    m_baseSQL = sql;
    RebuildSQL();
}

void TKivQuery::Parse()
{
    // The database name goes in before the statement, so it is in place whenever the analyser asks
    // the column source about a table.
    m_analyzer.SetDatabaseName(DatabaseName());
    m_analyzer.SetSQL(m_baseSQL);
}

void TKivQuery::RebuildSQL()
{
    Parse();
    const QString text = m_analyzer.GetResultSQL();
    // An unchanged text is not written again, so a rebuild that alters nothing leaves the current
    // statement as it is.
    if (text != data::Query::SQL())
        data::Query::setSQL(text);
    // the result fields carry the analyser's names, so conditions and
    // orderings on computed columns find their fields
    setResultNames(m_analyzer.Names());
}

// Puts the base statement in place of the rebuilt one and drops the analyser's names, which belong
// to a SELECT result. The next open or prepare goes through RebuildSQL and restores both.
void TKivQuery::ExecSQL()
{
    if (m_baseSQL != data::Query::SQL())
        data::Query::setSQL(m_baseSQL);
    setResultNames({});
    data::Query::ExecSQL();
}

void TKivQuery::Prepare()
{
    RebuildSQL();
    data::Query::Prepare();
}

// Rebuilding at every open picks up whatever filter or ordering the analyser was given while the
// query was closed.
void TKivQuery::openCursor()
{
    RebuildSQL();
    data::Query::openCursor();
}

// Parses the base statement afresh but leaves the effective statement alone, so it can be asked
// about an open query without closing it.
QString TKivQuery::GetFieldExpression(const QString &name)
{
    Parse();
    return m_analyzer.FieldExpression(name);
}

// Whether the query was open must be read before RebuildSQL, which may close it. A query still
// active afterwards is not opened a second time, and a closed one stays closed.
void TKivQuery::rebuildAndReopen()
{
    const bool wasOpen = Active();
    RebuildSQL();
    if (wasOpen && !Active())
        Open();
}

void TKivQuery::repaint()
{
    if (onRepaint)
        onRepaint(*this);
}

void TKivQuery::SetFilterText(const QString &text)
{
    if (text == m_filterText)
        return;
    // While the filter is off the text is only remembered, and SetFiltered(true) hands it over
    // later. If the analyser throws here, m_filterText still has its former value.
    if (m_filtered)
        m_analyzer.SetAddWhere(text);
    m_filterText = text;
    rebuildAndReopen();
}

// The listener and the filter controls are told before the statement is rebuilt, so they already
// see the new SQLFiltered() but still the old rows.
void TKivQuery::SetFiltered(bool filtered)
{
    if (filtered == m_filtered)
        return;
    try {
        m_analyzer.SetAddWhere(filtered ? m_filterText : QString());
        m_filtered = filtered;
        if (SQLFilteredChanged)
            SQLFilteredChanged(*this);
        updateFilterControls();
        rebuildAndReopen();
        repaint();
    } catch (...) {
        // Whichever way the switch was going, a failure ends with the filter off in the flag, the
        // analyser and the controls alike. The query is not reopened here: the next open builds
        // the statement without the filter.
        m_filtered = false;
        m_analyzer.SetAddWhere(QString());
        updateFilterControls();
        throw;
    }
}

void TKivQuery::ApplyOrdering()
{
    m_analyzer.SetOrderBy(m_ordering.GetSQLText());
    rebuildAndReopen();
    repaint();
}

// For an open query the fields decide, and a name not among them has no type. For a closed one the
// result columns are searched without regard to case, so "total" finds "TOTAL".
std::optional<data::FieldType> TKivQuery::resultFieldType(const QString &name)
{
    if (const data::Field *f = FindField(name))
        return f->DataType();
    if (Active())
        return std::nullopt;
    // a closed query still knows its columns from a prepare
    try {
        for (const data::ResultColumn &c : resultColumns())
            if (c.name.compare(name, Qt::CaseInsensitive) == 0)
                return c.type;
    } catch (const data::Error &) {
        // an unprepared statement that cannot prepare gives no ordering on it
    }
    return std::nullopt;
}

namespace {
// One hook serves all queries. As a local static it is built on first use, so it can be installed
// from any static initialiser.
TKivQuery::EditConditionsFunction &editConditionsHook()
{
    static TKivQuery::EditConditionsFunction hook;
    return hook;
}
} // namespace

void TKivQuery::setEditConditionsHook(EditConditionsFunction hook)
{
    editConditionsHook() = std::move(hook);
}

bool TKivQuery::CanEditConditions()
{
    return static_cast<bool>(editConditionsHook());
}

bool TKivQuery::EditConditions()
{
    const EditConditionsFunction hook = editConditionsHook(); // a copy: the hook may be replaced meanwhile
    return hook && hook(*this);
}

bool TKivQuery::IsEmpty() const
{
    // A closed query counts as empty, so ReopenAtKey and others need no separate check before
    // reading a row.
    return !Active() || (Bof() && Eof());
}

// A closed query has nothing to save, even if its additional fields are modified.
// s_userChangesOnly is a counter, so nested UserChangesOnly objects work and the stricter test
// ends with the last of them.
bool TKivQuery::HasChanges() const
{
    if (!Active())
        return false;
    const AdditionalFields *fields = AddFields();
    return (isEditing() && (s_userChangesOnly == 0 || editChangesRecord())) || (CachedUpdates() && UpdatesPending())
           || (fields && fields->Modified());
}

namespace {

// Null equals only null: a field cleared from 0 to null counts as changed, and so does one set
// from null to 0.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b;
}

} // namespace

bool TKivQuery::editChangesRecord() const
{
    if (State() == data::DataSetState::Insert) {
        // Without a usable snapshot a new record counts as changed. The size test also guards the
        // indexing below if the number of fields has altered since MarkUnchanged.
        if (!m_hasUntouchedInsert || m_untouchedInsert.size() != static_cast<size_t>(FieldCount()))
            return true;
        for (int i = 0; i < FieldCount(); ++i) {
            const data::Field *f = Fields(i);
            if (f->kind() == data::FieldKind::Data && !sameValue(f->Value(), m_untouchedInsert[static_cast<size_t>(i)]))
                return true;
        }
        return false;
    }
    // A record put in edit and left as it was changes nothing.
    for (int i = 0; i < FieldCount(); ++i) {
        const data::Field *f = Fields(i);
        if (f->kind() == data::FieldKind::Data && !sameValue(f->Value(), f->OldValue()))
            return true;
    }
    return false;
}

// Drops any earlier snapshot first, even when no record is being inserted. Values of all fields
// are stored, calculated ones too, so that position i matches Fields(i) in editChangesRecord; the
// flag is set last, so a snapshot cut short by an exception is not used.
void TKivQuery::MarkUnchanged()
{
    m_hasUntouchedInsert = false;
    m_untouchedInsert.clear();
    if (!Active() || State() != data::DataSetState::Insert)
        return;
    for (int i = 0; i < FieldCount(); ++i)
        m_untouchedInsert.push_back(Fields(i)->Value());
    m_hasUntouchedInsert = true;
}

void TKivQuery::PostIfEditing()
{
    if (isEditing())
        Post();
}

void TKivQuery::EnsureEditing()
{
    if (!isEditing())
        Edit();
}

// The edit is cancelled first, so the key comes from the stored record, and it must be read before
// Close takes the rows away. Without a key field, or when the row is gone after reopening, the
// cursor goes to the first row.
void TKivQuery::ReopenAtKey()
{
    if (isEditing())
        Cancel();
    const data::Field *key = m_keyField.isEmpty() || !Active() ? nullptr : FindField(m_keyField);
    const QVariant value = key && !IsEmpty() ? key->Value() : QVariant();
    Close();
    Open();
    if (!value.isValid() || !Locate(m_keyField, value))
        First();
}

// Gives the text from the next row, or from the previous one at the end. With rows A, B, C the
// cursor on B yields C; on C, Next only reaches the end and Prior steps to B. Position and display
// are restored on both ways out.
QString TKivQuery::GetNeighbourFieldText(const QString &name)
{
    const data::Bookmark here = GetBookmark();
    DisableControls();
    QString text;
    try {
        Next();
        if (Eof())
            Prior();
        text = FieldByName(name)->AsString();
    } catch (...) {
        GotoBookmark(here);
        EnableControls();
        throw;
    }
    GotoBookmark(here);
    EnableControls();
    return text;
}

// With a total of 100 and a record opened at 30 and now showing 45, the result is 100 + 45 - 30 =
// 115 before any post. Until CalcAggregates has run there are no totals, so even index 0 throws.
double TKivQuery::GetAggregateValue(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_totals.size())
        throw std::out_of_range("aggregate index out of range");
    const auto i = static_cast<std::size_t>(index);
    // The footer follows the record being edited, not only the posted one.
    if (isEditing() && i < m_oldValues.size()) {
        const std::vector<double> now = currentValues();
        if (i < now.size())
            return m_totals[i] + now[i] - m_oldValues[i];
    }
    return m_totals[i];
}

// One number for each aggregate, in list order. A missing, non-numeric or null field gives 0
// rather than being left out, because the callers pair these values with m_totals by index.
std::vector<double> TKivQuery::currentValues() const
{
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>(m_aggregates.Count()));
    for (const QString &name : m_aggregates.Items()) {
        const data::Field *f = FindField(name);
        const bool counts = f && data::isNumericType(f->DataType()) && !f->IsNull();
        values.push_back(counts ? f->AsFloat() : 0.0);
    }
    return values;
}

void TKivQuery::CalcAggregates()
{
    if (m_aggregates.Count() == 0) {
        m_totals.clear();
        m_oldValues.clear();
        return;
    }
    // A record being edited is posted (or dropped) first, as moving off it
    // would; its post must not count into the totals taken afresh.
    if (Active())
        CheckBrowseMode();
    const std::size_t n = static_cast<std::size_t>(m_aggregates.Count());
    m_totals.assign(n, 0.0);
    m_oldValues.assign(n, 0.0);
    if (Active()) {
        // One pass over the rows where they lie: walking the cursor over them
        // would compute every row's calculated fields (for a look that adds
        // nothing to sums of stored fields) and fire its scroll events.
        std::vector<const data::Field *> fields;
        // Set when a summed field is not a stored one; only then must visitRows compute the
        // calculated fields. Fields that cannot be summed stay in the list as null to keep the
        // indexes aligned with m_totals.
        bool calculated = false;
        for (const QString &name : m_aggregates.Items()) {
            const data::Field *f = FindField(name);
            const bool counts = f && data::isNumericType(f->DataType());
            fields.push_back(counts ? f : nullptr);
            calculated = calculated || (counts && f->kind() != data::FieldKind::Data);
        }
        visitRows(
            [&] {
                for (std::size_t i = 0; i < n; ++i)
                    if (fields[i] && !fields[i]->IsNull())
                        m_totals[i] += fields[i]->AsFloat();
            },
            calculated);
        First();
    }
    repaint();
}

// Totals come before the base class's handling, so its listeners find them ready. With aggregates
// chosen, this also puts the cursor on the first row.
void TKivQuery::doAfterOpen()
{
    CalcAggregates();
    data::Query::doAfterOpen();
}

// The totals become 0 but keep their count, so a footer may still ask for them while the query is
// closed.
void TKivQuery::doAfterClose()
{
    std::fill(m_totals.begin(), m_totals.end(), 0.0);
    data::Query::doAfterClose();
}

void TKivQuery::doBeforeInsert()
{
    // The snapshot of an earlier insert must not pass for the values of this new record.
    m_hasUntouchedInsert = false;
    m_untouchedInsert.clear();
    data::Query::doBeforeInsert();
    if (m_insertFirst)
        First();
}

// Taken before the base class's handling, so values filled in from there on count as additions to
// the totals.
void TKivQuery::doAfterInsert()
{
    m_oldValues = currentValues();
    data::Query::doAfterInsert();
}

void TKivQuery::doAfterEdit()
{
    m_oldValues = currentValues();
    data::Query::doAfterEdit();
}

// While a record is being edited, m_oldValues already holds the values it entered the totals with;
// its current ones may be unposted and would subtract the wrong amount.
void TKivQuery::doBeforeDelete()
{
    if (!isEditing())
        m_oldValues = currentValues();
    data::Query::doBeforeDelete();
}

// Makes permanent what GetAggregateValue showed during the edit: 30 changed to 45 turns 100 into
// 115. Applying cached updates comes last, since it may reopen the query and compute the totals
// afresh.
void TKivQuery::doAfterPost()
{
    const std::vector<double> now = currentValues();
    for (std::size_t i = 0; i < m_totals.size() && i < now.size() && i < m_oldValues.size(); ++i)
        m_totals[i] += now[i] - m_oldValues[i];
    repaint();
    data::Query::doAfterPost();
    applyCachedAfter(TKivQueryOption::kqApplyAfterPost);
}

void TKivQuery::doAfterDelete()
{
    // Deleting a row that held 30 brings a total of 100 down to 70 without another pass over the
    // rows.
    for (std::size_t i = 0; i < m_totals.size() && i < m_oldValues.size(); ++i)
        m_totals[i] -= m_oldValues[i];
    repaint();
    data::Query::doAfterDelete();
    applyCachedAfter(TKivQueryOption::kqApplyAfterDelete);
}

// Options are bits: 5 (1 + 4) applies after a post and then reopens at the key, but does nothing
// after a delete.
void TKivQuery::applyCachedAfter(TKivQueryOption option)
{
    if (!CachedUpdates() || !UpdatesPending() || !hasOption(option))
        return;
    // A failed apply keeps the changes pending (the user may correct and
    // save again) instead of reopening over them.
    ApplyUpdates();
    if (hasOption(TKivQueryOption::kqReopenAfterApply))
        ReopenAtKey();
}

void SetParamValue(data::Query &query, const QString &name, const QVariant &value)
{
    data::Param &p = query.ParamByName(name);
    // A null carries no usable type of its own, so one is given explicitly.
    if (!value.isValid() || value.isNull())
        p.setValue(QVariant(), data::FieldType::String);
    else
        p.setValue(value);
}

bool SetFieldValue(data::DataSet &dataSet, const QString &name, const QVariant &value)
{
    data::Field *f = dataSet.FindField(name);
    if (!f)
        return false;
    f->setValue(value);
    return true;
}

bool GetFieldValue(const data::DataSet &dataSet, const QString &name, QVariant &value)
{
    const data::Field *f = dataSet.FindField(name);
    if (!f)
        return false;
    value = f->Value();
    return true;
}

} // namespace controls
