/*
 * Keeps fetched records in memory and lets fields, grids and data sources read, filter, search and
 * edit them. Rows arrive one at a time from fetchRow and stay in m_rows at a fixed storage index;
 * m_order lists the indices of the visible rows, and m_pos points into m_order. An edit works on
 * m_edit, and Post encodes it back into the row after writing it through the update object or
 * writeRecord, or only marks the row when updates are cached. TempRow redirects field reads to
 * another row without moving the position. Changes are announced to the attached data sources
 * through notify, which holds them back while controls are disabled.
 */
#include "platform/data/data_set.h"

#include "platform/data/connection.h"
#include "platform/data/data_source.h"
#include "platform/data/engine_fault.h"
#include "platform/data/error.h"
#include "platform/data/row_codec_p.h"
#include "platform/data/update_object.h"
#include "platform/data/value_convert_p.h"

#include <algorithm>

namespace data {
namespace {

[[noreturn]] void closedError()
{
    throw Error(QStringLiteral("Нельзя выполнить операцию: набор данных закрыт"));
}
[[noreturn]] void readOnlyError()
{
    throw Error(QStringLiteral("Нельзя изменить набор данных только для чтения"));
}

// With several keys a list is spread, one value per key. With a single key the value is wrapped
// whole, and a lone value given for several keys leaves the others missing, which matches treats
// as null.
QVariantList asList(const QVariant &values, size_t count)
{
    if (count > 1 && values.typeId() == QMetaType::QVariantList)
        return values.toList();
    return QVariantList{values};
}

// Writes a record; an engine fault it meets leaves with the captions of the
// fields it concerns, read while the record is still current.
template <class Write>
void namingFaultFields(const DataSet &dataSet, Write &&write)
{
    try {
        // An error that already carries captions passes unchanged, and so does one for which no
        // captions are found: the bare throw keeps its original type.
        write();
    } catch (const FieldFaultError &) {
        throw;
    } catch (const Error &error) {
        const QStringList captions = faultFieldCaptions(dataSet, error);
        if (captions.isEmpty())
            throw;
        throw FieldFaultError(error, captions);
    }
}

// Clears a flag however the scope ends.
struct FlagGuard
{
    bool &flag;
    explicit FlagGuard(bool &f)
        : flag(f)
    {
        flag = true;
    }
    ~FlagGuard() { flag = false; }
};

} // namespace

// Makes the fields read a stored row (filtering, locating, grids, applying
// cached updates) and restores the current record afterwards.
struct DataSet::TempRow
{
    DataSet &ds;
    int savedStorage;
    std::vector<QVariant> *savedCalc;
    std::vector<QVariant> calc;

    TempRow(DataSet &dataSet, int storage, bool withCalc)
        : ds(dataSet)
        , savedStorage(dataSet.m_tempStorage)
        , savedCalc(dataSet.m_tempCalc)
    {
        // The storage index is set before the calculated fields are computed, because their
        // handlers read the row through it. The results go into this object's own vector, so the
        // values of the current record in m_calc stay untouched.
        ds.m_tempStorage = storage;
        if (withCalc && ds.m_calcSlots > 0) {
            ds.m_tempCalc = &calc;
            ds.computeCalcFields();
        } else {
            // Without recalculation the calculated fields keep showing the values of the
            // surrounding row. Callers that read such fields must pass withCalc.
            ds.m_tempCalc = savedCalc;
        }
    }
    ~TempRow()
    {
        // Puts back what was active before, not a fixed default, so one TempRow may be used inside
        // another, as when a filter runs during a lookup.
        ds.m_tempStorage = savedStorage;
        ds.m_tempCalc = savedCalc;
    }
    TempRow(const TempRow &) = delete;
    TempRow &operator=(const TempRow &) = delete;
};

UpdateObject::~UpdateObject()
{
    if (m_dataSet && m_dataSet->updateObject() == this)
        m_dataSet->setUpdateObject(nullptr);
}

// The link is kept on both sides. Each side stores its own pointer before calling the other and
// returns when the link already matches, so the mutual calls end. An update object previously
// attached to the new data set is unlinked by setUpdateObject.
void UpdateObject::setDataSet(DataSet *dataSet)
{
    if (m_dataSet == dataSet)
        return;
    if (m_dataSet && m_dataSet->updateObject() == this)
        m_dataSet->setUpdateObject(nullptr);
    m_dataSet = dataSet;
    if (dataSet && dataSet->updateObject() != this)
        dataSet->setUpdateObject(this);
}

DataSet::DataSet(QObject *parent)
    : QObject(parent)
{}

DataSet::~DataSet()
{
    if (m_updateObject && m_updateObject->m_dataSet == this)
        m_updateObject->m_dataSet = nullptr;
    // Iterates over a copy, since detachSource removes entries from m_sources.
    for (DataSource *source : std::vector<DataSource *>(m_sources))
        source->setDataSet(nullptr);
}

// --- state ---------------------------------------------------------------

void DataSet::Open()
{
    if (Active())
        return;
    doBeforeOpen();
    try {
        openCursor();
    } catch (...) {
        closeCursor();
        throw;
    }
    clearBuffer();
    m_allFetched = false;
    // The state changes before the first fetch because a filter may run during it, and fieldValue
    // refuses to read a data set that is not active.
    setState(DataSetState::Browse);
    // If the first row cannot be fetched, the cursor, the buffer and the state go back to closed
    // before the error is passed on.
    try {
        ensureRow(0);
    } catch (...) {
        closeCursor();
        clearBuffer();
        setState(DataSetState::Inactive);
        throw;
    }
    m_pos = m_order.empty() ? -1 : 0;
    // After opening, the position is on the first row with m_bof set. m_eof is set only when no
    // row is visible, so a loop that runs until Eof skips an empty data set.
    m_bof = true;
    m_eof = m_order.empty();
    computeCalcFields();
    notify(DataEvent::DataSetChange);
    doAfterOpen();
    if (!IsEmpty())
        doAfterScroll();
}

// BeforeClose still sees the open data set and its rows. An edit in progress is not posted by
// Close itself: clearBuffer drops it.
void DataSet::Close()
{
    if (!Active())
        return;
    doBeforeClose();
    closeCursor();
    clearBuffer();
    // Marks the rows as complete, so that fetchOne does not ask a cursor that no longer exists.
    m_allFetched = true;
    setState(DataSetState::Inactive);
    notify(DataEvent::DataSetChange);
    doAfterClose();
}

void DataSet::setActive(bool active)
{
    if (active)
        Open();
    else
        Close();
}

// Drops rows, order and edit values but leaves the cursor and the state alone. m_calc is refilled
// with one empty value per slot, and m_orderVersion grows because the old order is void.
void DataSet::clearBuffer()
{
    m_rows.clear();
    m_order.clear();
    ++m_orderVersion;
    m_edit.clear();
    m_calc.assign(static_cast<size_t>(m_calcSlots), QVariant());
    m_pos = -1;
    m_insertPos = -1;
    m_bof = m_eof = true;
    m_modified = false;
}

// Starts the buffer again from the cursor's next row without the open and close events. It sends
// no DataSetChange, and m_bof stays set from clearBuffer.
void DataSet::resetRows()
{
    clearBuffer();
    m_allFetched = false;
    ensureRow(0);
    m_pos = m_order.empty() ? -1 : 0;
    m_eof = m_order.empty();
    computeCalcFields();
}

void DataSet::setState(DataSetState state)
{
    if (m_state == state)
        return;
    m_state = state;
    // Data sources hear of the new state before the Qt signal goes out. With controls disabled
    // only the signal is sent at once.
    notify(DataEvent::UpdateState);
    emit stateChanged(state);
}

void DataSet::checkActive() const
{
    if (!Active())
        closedError();
}

// --- fields --------------------------------------------------------------

Field *DataSet::Fields(int index) const
{
    if (index < 0 || index >= FieldCount())
        throw Error(QStringLiteral("Номер поля %1 вне допустимого диапазона").arg(index));
    return m_fields[static_cast<size_t>(index)].get();
}

Field *DataSet::FindField(const QString &name) const
{
    // Callers mostly spell a field as the server names it: the plain
    // comparison finds it far cheaper than folding the case of every name,
    // which matters for look-ups made per row over thousands of rows.
    for (const auto &f : m_fields)
        if (f->FieldName() == name)
            return f.get();
    for (const auto &f : m_fields)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

Field *DataSet::FieldByName(const QString &name) const
{
    if (Field *f = FindField(name))
        return f;
    throw Error(QStringLiteral("Поле \"%1\" не найдено").arg(name));
}

QStringList DataSet::fieldNames() const
{
    QStringList names;
    for (const auto &f : m_fields)
        names << f->FieldName();
    return names;
}

// Data fields and all other kinds are numbered separately: a data slot indexes the stored row,
// m_edit and m_slotTypes, any other slot indexes m_calc. Stored rows are laid out by m_slotTypes,
// so fields may be added only while closed.
Field *DataSet::AddField(const QString &name, FieldType type, FieldKind kind, int size)
{
    if (Active())
        throw Error(QStringLiteral("Нельзя добавить поле \"%1\" в открытый набор данных").arg(name));
    if (FindField(name))
        throw Error(QStringLiteral("Поле \"%1\" уже есть").arg(name));
    m_fields.push_back(std::make_unique<Field>(*this, name, type, kind, size));
    Field *field = m_fields.back().get();
    if (kind == FieldKind::Data) {
        field->m_slot = m_dataSlots++;
        m_slotTypes.push_back(type);
    } else {
        field->m_slot = m_calcSlots++;
    }
    return field;
}

void DataSet::removeField(Field *field)
{
    if (Active())
        throw Error(QStringLiteral("Нельзя удалить поле из открытого набора данных"));
    const auto it = std::find_if(m_fields.begin(), m_fields.end(), [field](const auto &f) { return f.get() == field; });
    if (it == m_fields.end())
        return;
    // Destroys the field, so pointers to it become invalid. The remaining fields are renumbered to
    // keep the slots without gaps.
    m_fields.erase(it);
    // renumber the slots
    m_dataSlots = m_calcSlots = 0;
    m_slotTypes.clear();
    for (const auto &f : m_fields) {
        if (f->kind() == FieldKind::Data) {
            f->m_slot = m_dataSlots++;
            m_slotTypes.push_back(f->DataType());
        } else {
            f->m_slot = m_calcSlots++;
        }
    }
}

// Rebuilds the data fields in the order of the definitions but reuses the Field object of the same
// name, so pointers to it and settings made on it survive. Data fields no longer defined are
// destroyed; calculated and lookup fields are kept behind the data fields.
void DataSet::setFieldDefs(const std::vector<FieldDef> &defs)
{
    std::vector<std::unique_ptr<Field>> fields;
    std::vector<std::unique_ptr<Field>> old = std::move(m_fields);
    m_slotTypes.clear();
    int slot = 0;
    for (const FieldDef &def : defs) {
        std::unique_ptr<Field> field;
        for (auto &o : old)
            if (o && o->kind() == FieldKind::Data && o->FieldName().compare(def.name, Qt::CaseInsensitive) == 0) {
                field = std::move(o);
                break;
            }
        if (!field)
            field = std::make_unique<Field>(*this, def.name, def.type, FieldKind::Data, def.size);
        field->m_type = def.type;
        field->m_size = def.size;
        field->m_scale = def.scale;
        field->m_originTable = def.table;
        field->m_originField = def.origin;
        field->m_nullable = def.nullable;
        field->m_slot = slot++;
        m_slotTypes.push_back(def.type);
        fields.push_back(std::move(field));
    }
    m_dataSlots = slot;
    m_calcSlots = 0;
    for (auto &o : old)
        if (o && o->kind() != FieldKind::Data) {
            o->m_slot = m_calcSlots++;
            fields.push_back(std::move(o));
        }
    m_fields = std::move(fields);
    m_calc.assign(static_cast<size_t>(m_calcSlots), QVariant());
    notify(DataEvent::LayoutChange);
}

// Splits a list such as "A; B" at the semicolons and trims each name. Empty parts are skipped, and
// an unknown name throws.
std::vector<Field *> DataSet::fieldList(const QString &names) const
{
    std::vector<Field *> list;
    for (const QString &name : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        list.push_back(FieldByName(name.trimmed()));
    return list;
}

// Finds the row that fields read: a TempRow's row first, then none during an insert, else the row
// at the position. With m_order = {0, 2, 5} and m_pos = 1 the result is 2; -1 means there is no
// stored row.
int DataSet::currentStorage() const
{
    if (m_tempStorage >= 0)
        return m_tempStorage;
    if (m_state == DataSetState::Insert)
        return -1;
    if (m_pos >= 0 && m_pos < static_cast<int>(m_order.size()))
        return m_order[static_cast<size_t>(m_pos)];
    return -1;
}

QVariant DataSet::storedValue(int storage, const Field &field) const
{
    return rowcodec::decode(m_rows[static_cast<size_t>(storage)].values, field.m_slot, m_slotTypes);
}

QVariant DataSet::fieldValue(const Field &field) const
{
    if (!Active())
        closedError();
    if (field.kind() != FieldKind::Data) {
        const std::vector<QVariant> &calc = m_tempCalc ? *m_tempCalc : m_calc;
        const auto slot = static_cast<size_t>(field.m_slot);
        return slot < calc.size() ? calc[slot] : QVariant();
    }
    // The edit buffer stands for the current record only. While a TempRow is active its stored row
    // wins, even in the middle of an edit.
    if (m_tempStorage < 0 && isEditing())
        return m_edit[static_cast<size_t>(field.m_slot)];
    const int storage = currentStorage();
    return storage < 0 ? QVariant() : storedValue(storage, field);
}

// Gives direct access to a stored value without building a QVariant. It returns null when the
// value lives elsewhere, in the edit buffer or the calculated values, or when the field's type
// differs from the stored layout; the caller must then use fieldValue.
const char *DataSet::storedSlot(const Field &field) const
{
    if (field.kind() != FieldKind::Data || !Active() || (m_tempStorage < 0 && isEditing()))
        return nullptr;
    const auto slot = static_cast<size_t>(field.m_slot);
    if (slot >= m_slotTypes.size() || m_slotTypes[slot] != field.m_type)
        return nullptr;
    const int storage = currentStorage();
    return storage < 0 ? nullptr
                       : rowcodec::slotAt(m_rows[static_cast<size_t>(storage)].values, field.m_slot, m_slotTypes);
}

QVariant DataSet::fieldOldValue(const Field &field) const
{
    if (!Active())
        closedError();
    if (field.kind() != FieldKind::Data)
        return fieldValue(field);
    const int storage = currentStorage();
    if (storage < 0)
        return QVariant();
    const Row &row = m_rows[static_cast<size_t>(storage)];
    // A row inserted under cached updates has no earlier value. An empty original means that no
    // cached change was made, so the current bytes are also the old ones.
    if (row.status == UpdateStatus::Inserted)
        return QVariant();
    const QByteArray &bytes = row.original.isEmpty() ? row.values : row.original;
    return rowcodec::decode(bytes, field.m_slot, m_slotTypes);
}

void DataSet::setFieldValue(Field &field, const QVariant &value)
{
    if (!Active())
        closedError();
    if (field.kind() != FieldKind::Data) {
        // Calculated and lookup fields accept values only while computeCalcFields is running
        // OnCalcFields.
        if (!m_calculating)
            throw Error(QStringLiteral("Поле \"%1\" нельзя изменить").arg(field.FieldName()));
        std::vector<QVariant> &calc = m_tempCalc ? *m_tempCalc : m_calc;
        calc[static_cast<size_t>(field.m_slot)] = convert::coerce(value, field.DataType(), field.DisplayLabel());
        return;
    }
    if (!isEditing() || m_tempStorage >= 0)
        throw Error(QStringLiteral("Набор данных не в режиме редактирования"));
    if (field.ReadOnly())
        throw Error(QStringLiteral("Поле \"%1\" нельзя изменить").arg(field.FieldName()));
    // A value that cannot be converted throws here, before the buffer or m_modified changes.
    // Calculated fields are refreshed before the change handlers run, so the handlers see them up
    // to date.
    m_edit[static_cast<size_t>(field.m_slot)] = convert::coerce(value, field.DataType(), field.DisplayLabel());
    m_modified = true;
    computeCalcFields();
    field.runChangeHandlers();
    notify(DataEvent::FieldChange, &field);
}

void DataSet::computeLookups()
{
    std::vector<QVariant> &calc = m_tempCalc ? *m_tempCalc : m_calc;
    for (const auto &f : m_fields) {
        // Without an open lookup data set the field keeps the null that computeCalcFields gave it.
        if (f->kind() != FieldKind::Lookup || !f->m_lookupDataSet || !f->m_lookupDataSet->Active())
            continue;
        const std::vector<Field *> keys = fieldList(f->m_keyFields);
        QVariantList values;
        for (Field *k : keys)
            values << fieldValue(*k);
        // One key is passed as a plain value and several as a list, which is the form asList
        // expects in Lookup. Lookup leaves the position of the other data set where it is.
        const QVariant key = values.size() == 1 ? values.front() : QVariant(values);
        calc[static_cast<size_t>(f->m_slot)] =
            f->m_lookupDataSet->Lookup(f->m_lookupKeyFields, key, f->m_lookupResultField);
    }
}

void DataSet::computeCalcFields()
{
    if (m_calcSlots == 0 || !Active())
        return;
    std::vector<QVariant> &calc = m_tempCalc ? *m_tempCalc : m_calc;
    // Everything is emptied first, so no value of the previous record remains when a handler
    // leaves a field unset. Lookups come before OnCalcFields, whose handler may read them.
    calc.assign(static_cast<size_t>(m_calcSlots), QVariant());
    if (m_tempStorage < 0 && !isEditing() && currentStorage() < 0)
        return; // no record
    computeLookups();
    FlagGuard guard(m_calculating);
    doOnCalcFields();
}

// --- fetching and navigation ---------------------------------------------

bool DataSet::isVisible(int storage)
{
    const Row &row = m_rows[static_cast<size_t>(storage)];
    // Removed and deleted rows are hidden before the filter is asked, so a filter never sees them.
    if (row.removed || row.status == UpdateStatus::Deleted)
        return false;
    if (!m_filtered || !m_filter)
        return true;
    TempRow temp(*this, storage, true);
    return m_filter(*this);
}

// Returns true when the cursor gave a row, even if the filter hides it; false means the cursor is
// exhausted. The storage index given here does not change until the buffer is cleared, and
// bookmarks depend on that.
bool DataSet::fetchOne()
{
    if (m_allFetched)
        return false;
    QByteArray row;
    if (!fetchRow(row)) {
        m_allFetched = true;
        return false;
    }
    m_rows.push_back(Row{std::move(row), {}, UpdateStatus::Unmodified, false});
    const int storage = static_cast<int>(m_rows.size()) - 1;
    if (isVisible(storage))
        m_order.push_back(storage);
    return true;
}

// Fetches until m_order reaches the position. If the filter accepts only the fourth and the eighth
// row, ensureRow(1) reads eight rows. A negative position returns false without fetching.
bool DataSet::ensureRow(int position)
{
    while (position >= static_cast<int>(m_order.size()))
        if (!fetchOne())
            return false;
    return position >= 0;
}

// A count of 50 asks for position 49; a count of 0 gives -1 and fetches nothing.
void DataSet::fetchUpTo(int count)
{
    if (Active())
        ensureRow(count - 1);
}

void DataSet::FetchAll()
{
    checkActive();
    while (fetchOne()) {
    }
}

bool DataSet::IsEmpty() const
{
    // A record being inserted counts as content even when no stored row is visible.
    return !Active() || (m_order.empty() && m_state != DataSetState::Insert);
}

int DataSet::RecNo() const
{
    if (!Active())
        return 0;
    if (m_state == DataSetState::Insert)
        return m_insertPos + 1;
    return m_pos + 1;
}

void DataSet::setRecNo(int recNo)
{
    checkActive();
    // The target is turned into a relative move, so a number beyond either end stops at that end.
    MoveBy(recNo - RecNo());
}

// Has to read the whole result to answer, and counts only the visible rows.
int DataSet::RecordCount()
{
    if (!Active())
        return 0;
    FetchAll();
    return static_cast<int>(m_order.size());
}

void DataSet::First()
{
    checkActive();
    CheckBrowseMode();
    doBeforeScroll();
    ensureRow(0);
    m_pos = m_order.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_order.empty();
    computeCalcFields();
    notify(DataEvent::DataSetChange);
    doAfterScroll();
}

void DataSet::Last()
{
    checkActive();
    CheckBrowseMode();
    doBeforeScroll();
    FetchAll();
    m_pos = static_cast<int>(m_order.size()) - 1;
    m_eof = true;
    m_bof = m_order.empty();
    computeCalcFields();
    notify(DataEvent::DataSetChange);
    doAfterScroll();
}

void DataSet::Next()
{
    MoveBy(1);
}
void DataSet::Prior()
{
    MoveBy(-1);
}

int DataSet::MoveBy(int distance)
{
    checkActive();
    CheckBrowseMode();
    doBeforeScroll();
    int moved = 0;
    if (distance > 0 && !m_eof) {
        while (moved < distance) {
            // m_eof is set by a step past the last row, not by standing on it. From the first of 3
            // rows MoveBy(5) stops on the third, returns 2 and sets m_eof. Backwards, m_bof works
            // the same way.
            if (!ensureRow(m_pos + 1)) {
                m_eof = true;
                break;
            }
            ++m_pos;
            ++moved;
            m_bof = false;
        }
    } else if (distance < 0 && !m_bof) {
        while (moved > distance) {
            if (m_pos <= 0) {
                m_bof = true;
                break;
            }
            --m_pos;
            --moved;
            m_eof = false;
        }
    }
    // A call that only runs into an end changes its flag but sends no scroll event to the data
    // sources. AfterScroll runs in both cases.
    if (moved != 0) {
        computeCalcFields();
        notify(DataEvent::DataSetScroll, nullptr, moved);
    }
    doAfterScroll();
    return moved;
}

// The bookmark is the storage index, so it survives a change of filter but not a cleared buffer.
// It is -1 when there is no stored current row.
Bookmark DataSet::GetBookmark() const
{
    const int storage = (Active() && m_state != DataSetState::Insert) ? currentStorage() : -1;
    return storage;
}

bool DataSet::BookmarkValid(Bookmark bookmark) const
{
    // A row that is buffered but hidden by the filter or deleted is not a valid target.
    return bookmark >= 0 && std::find(m_order.begin(), m_order.end(), static_cast<int>(bookmark)) != m_order.end();
}

void DataSet::GotoBookmark(Bookmark bookmark)
{
    checkActive();
    CheckBrowseMode();
    const auto it = std::find(m_order.begin(), m_order.end(), static_cast<int>(bookmark));
    if (bookmark < 0 || it == m_order.end())
        throw Error(QStringLiteral("Запись не найдена"));
    doBeforeScroll();
    m_pos = static_cast<int>(it - m_order.begin());
    m_bof = m_eof = false;
    computeCalcFields();
    notify(DataEvent::DataSetChange);
    doAfterScroll();
}

bool DataSet::matches(const std::vector<Field *> &keys, const QVariantList &values, LocateOptions options)
{
    for (size_t k = 0; k < keys.size(); ++k) {
        const Field &field = *keys[k];
        const QVariant have = fieldValue(field);
        const QVariant want = k < static_cast<size_t>(values.size()) ? values[static_cast<qsizetype>(k)] : QVariant();
        const bool haveNull = !have.isValid() || have.isNull();
        const bool wantNull = !want.isValid() || want.isNull();
        // Null matches only null. A missing wanted value counts as null.
        if (haveNull || wantNull) {
            if (haveNull != wantNull)
                return false;
            continue;
        }
        if (field.DataType() == FieldType::String || field.DataType() == FieldType::Memo) {
            const Qt::CaseSensitivity cs = (options & LocateCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
            const QString h = have.toString();
            const QString w = want.toString();
            if ((options & LocatePartialKey) ? !h.startsWith(w, cs) : h.compare(w, cs) != 0)
                return false;
            continue;
        }
        QVariant target;
        try {
            // The wanted value is converted to the field's type first, so the text "5" can match
            // an integer 5.
            target = convert::coerce(want, field.DataType(), field.DisplayLabel());
        } catch (const Error &) {
            return false; // a value of another kind matches nothing
        }
        if (target != have)
            return false;
    }
    return true;
}

bool DataSet::Locate(const QString &keyFields, const QVariant &values, LocateOptions options)
{
    checkActive();
    CheckBrowseMode();
    const std::vector<Field *> keys = fieldList(keyFields);
    const QVariantList wanted = asList(values, keys.size());
    const bool needCalc = std::any_of(keys.begin(), keys.end(), [](Field *f) { return f->kind() != FieldKind::Data; });
    doBeforeScroll();
    // The search starts at the first visible row, not at the current one, and fetches only as far
    // as it needs to. When nothing matches, the position stays where it was.
    for (int i = 0; ensureRow(i); ++i) {
        bool found;
        {
            // The inner scope ends the TempRow before the position is set. Otherwise
            // computeCalcFields would fill the temporary values instead of those of the new
            // current record.
            TempRow temp(*this, m_order[static_cast<size_t>(i)], needCalc);
            found = matches(keys, wanted, options);
        }
        if (found) {
            m_pos = i;
            m_bof = m_eof = false;
            computeCalcFields();
            notify(DataEvent::DataSetChange);
            doAfterScroll();
            return true;
        }
    }
    return false;
}

// Searches like Locate, but without moving the position or raising events. A closed data set or a
// missing record gives an invalid QVariant. One result field returns its plain value, several
// return a list in the order named.
QVariant DataSet::Lookup(const QString &keyFields, const QVariant &values, const QString &resultFields)
{
    if (!Active())
        return QVariant();
    const std::vector<Field *> keys = fieldList(keyFields);
    const std::vector<Field *> results = fieldList(resultFields);
    const QVariantList wanted = asList(values, keys.size());
    for (int i = 0; ensureRow(i); ++i) {
        TempRow temp(*this, m_order[static_cast<size_t>(i)], m_calcSlots > 0);
        // Options 0: text must match exactly, including its case.
        if (!matches(keys, wanted, 0))
            continue;
        if (results.size() == 1)
            return fieldValue(*results.front());
        QVariantList list;
        for (Field *f : results)
            list << fieldValue(*f);
        return list;
    }
    return QVariant();
}

// --- filtering -----------------------------------------------------------

void DataSet::setOnFilterRecord(FilterRecord filter)
{
    m_filter = std::move(filter);
    if (m_filtered && Active())
        refilter();
}

void DataSet::setFiltered(bool filtered)
{
    if (m_filtered == filtered)
        return;
    m_filtered = filtered;
    if (Active())
        refilter();
}

void DataSet::refilter()
{
    if (!Active())
        return;
    // An edit in progress is finished first, since the position it belongs to is about to change.
    CheckBrowseMode();
    rebuildOrder(-1);
    First();
}

// Filters the buffered rows again in storage order, so a row inserted between others moves to its
// storage place. The position goes to keepStorage when that row is visible, else to the first row;
// -1 matches no row.
void DataSet::rebuildOrder(int keepStorage)
{
    m_order.clear();
    ++m_orderVersion;
    for (int s = 0; s < static_cast<int>(m_rows.size()); ++s)
        if (isVisible(s))
            m_order.push_back(s);
    // If no buffered row passes the filter, more are fetched until one does or the cursor ends.
    ensureRow(0);
    const auto it = std::find(m_order.begin(), m_order.end(), keepStorage);
    m_pos = it != m_order.end() ? static_cast<int>(it - m_order.begin()) : (m_order.empty() ? -1 : 0);
    m_bof = m_pos <= 0;
    m_eof = m_order.empty();
    computeCalcFields();
}

// --- editing -------------------------------------------------------------

bool DataSet::CanModify() const
{
    return !m_readOnly;
}

// Decodes the current row into m_edit, or fills it with one null per data slot for a new record.
void DataSet::beginEditBuffer(bool fromCurrent)
{
    const int storage = currentStorage();
    if (fromCurrent && storage >= 0)
        m_edit = rowcodec::decodeAll(m_rows[static_cast<size_t>(storage)].values, m_slotTypes);
    else
        m_edit.assign(static_cast<size_t>(m_dataSlots), QVariant());
}

void DataSet::CheckBrowseMode()
{
    checkActive();
    if (!isEditing())
        return;
    // Controls hand over text not yet stored, which may set m_modified, so the flag is tested only
    // afterwards. An edit without changes is cancelled: an untouched new record disappears.
    notify(DataEvent::UpdateRecord);
    if (m_modified)
        Post();
    else
        Cancel();
}

void DataSet::Edit()
{
    if (isEditing())
        return;
    checkActive();
    if (!CanModify())
        readOnlyError();
    if (IsEmpty()) {
        Insert();
        return;
    }
    doBeforeEdit();
    // The buffer is filled before the state changes, because fieldValue reads m_edit as soon as
    // the data set is editing.
    beginEditBuffer(true);
    m_modified = false;
    setState(DataSetState::Edit);
    computeCalcFields();
    notify(DataEvent::RecordChange);
    doAfterEdit();
}

void DataSet::Insert()
{
    checkActive();
    CheckBrowseMode();
    beginInsert(false);
}

void DataSet::Append()
{
    checkActive();
    CheckBrowseMode();
    beginInsert(true);
}

void DataSet::beginInsert(bool atEnd)
{
    if (!CanModify())
        readOnlyError();
    doBeforeInsert();
    doBeforeScroll();
    // With 5 rows and m_pos = 2, Insert places the new record at 2, before the current one. Append
    // fetches everything, moves m_pos to 4 and places the record at 5.
    if (atEnd) {
        FetchAll();
        m_pos = static_cast<int>(m_order.size()) - 1;
        m_insertPos = static_cast<int>(m_order.size());
    } else {
        m_insertPos = m_pos < 0 ? 0 : m_pos;
    }
    beginEditBuffer(false);
    setState(DataSetState::Insert);
    m_bof = m_eof = false;
    // If a handler fails, the half-started insert is taken back and the data set returns to
    // browsing before the error goes on.
    try {
        computeCalcFields();
        doOnNewRecord();
    } catch (...) {
        m_edit.clear();
        m_insertPos = -1;
        setState(DataSetState::Browse);
        m_bof = m_pos <= 0;
        m_eof = m_order.empty();
        computeCalcFields();
        throw;
    }
    // Values set by OnNewRecord do not count as changes, so a record that holds nothing but
    // defaults is cancelled by CheckBrowseMode rather than posted.
    m_modified = false;
    notify(DataEvent::DataSetChange);
    doAfterInsert();
    doAfterScroll();
}

// Writes to the database first and changes the buffered rows only after that succeeds, so a
// refused write leaves the row and the edit buffer as they were. With cached updates nothing is
// written, and the row is marked instead.
void DataSet::commitPost()
{
    const QByteArray values = rowcodec::encode(m_edit, m_slotTypes);
    const auto write = [this](UpdateKind kind) {
        if (m_cachedUpdates)
            return;
        namingFaultFields(*this, [&] {
            if (m_updateObject)
                m_updateObject->Apply(kind);
            else
                writeRecord(kind);
        });
    };
    if (m_state == DataSetState::Edit) {
        const int storage = currentStorage();
        write(UpdateKind::Modify);
        // The reference is taken after the write: anything that fetches during it may grow m_rows
        // and move its elements.
        Row &row = m_rows[static_cast<size_t>(storage)];
        // The original is saved only at the first cached change. A value edited from 10 to 12 and
        // then to 15 keeps 10 as the original. A row that is still Inserted keeps that status and
        // just takes the new values.
        if (m_cachedUpdates && row.status == UpdateStatus::Unmodified) {
            row.original = row.values;
            row.status = UpdateStatus::Modified;
        }
        row.values = values;
    } else {
        write(UpdateKind::Insert);
        m_rows.push_back(Row{values, {}, m_cachedUpdates ? UpdateStatus::Inserted : UpdateStatus::Unmodified, false});
        const int storage = static_cast<int>(m_rows.size()) - 1;
        // The row itself is appended to m_rows, while m_order shows it where the insert was made.
        m_order.insert(m_order.begin() + m_insertPos, storage);
        ++m_orderVersion;
        m_pos = m_insertPos;
    }
}

// The original's CheckOperation: the error event may retry the step, turn
// the failure into a silent abort, or let it pass.
void DataSet::runWithErrorEvent(const std::function<void()> &step, const ErrorEvent &event)
{
    for (;;) {
        try {
            step();
            return;
        } catch (const Abort &) {
            throw;
        } catch (const std::exception &e) {
            DataAction action = DataAction::Fail;
            if (event)
                event(*this, e, action);
            if (action == DataAction::Retry)
                continue;
            if (action == DataAction::Abort)
                abortSilently();
            throw;
        }
    }
}

void DataSet::Post()
{
    checkActive();
    notify(DataEvent::UpdateRecord);
    if (!isEditing())
        return;
    // Runs before the check for required fields, so the handler can still fill them.
    doBeforePost();
    for (const auto &f : m_fields)
        if (f->kind() == FieldKind::Data && f->Required() && f->IsNull())
            throw Error(QStringLiteral("Поле \"%1\" должно иметь значение").arg(f->DisplayLabel()));
    // If this throws, m_edit and the state are left alone, so the user can correct the record and
    // post again.
    runWithErrorEvent([this] { commitPost(); }, OnPostError);
    m_edit.clear();
    m_insertPos = -1;
    m_modified = false;
    m_bof = m_eof = false;
    setState(DataSetState::Browse);
    afterWrite();
    computeCalcFields();
    notify(DataEvent::DataSetChange);
    doAfterPost();
}

void DataSet::Cancel()
{
    if (!isEditing())
        return;
    doBeforeCancel();
    // Insert does not move m_pos, so dropping the buffer returns to the record that was current
    // before. After a cancelled Append that is the last row.
    m_edit.clear();
    m_insertPos = -1;
    m_modified = false;
    setState(DataSetState::Browse);
    m_bof = m_pos <= 0;
    m_eof = m_order.empty();
    computeCalcFields();
    notify(DataEvent::DataSetChange);
    doAfterCancel();
}

void DataSet::doDelete()
{
    const int storage = currentStorage();
    if (!m_cachedUpdates) {
        // The delete must describe the stored row. With the TempRow, fields read that row even
        // when an edit was in progress.
        TempRow temp(*this, storage, false);
        if (m_updateObject)
            m_updateObject->Apply(UpdateKind::Delete);
        else
            writeRecord(UpdateKind::Delete);
    }
    Row &row = m_rows[static_cast<size_t>(storage)];
    // The row is gone for good when the database has just deleted it, or never had it because it
    // was only inserted in the cache. Resetting the status keeps ApplyUpdates from sending it.
    // Other cached deletes stay marked until they are applied or cancelled.
    if (!m_cachedUpdates || row.status == UpdateStatus::Inserted) {
        row.removed = true;
        row.status = UpdateStatus::Unmodified;
    } else {
        row.status = UpdateStatus::Deleted;
    }
}

void DataSet::Delete()
{
    checkActive();
    if (m_state == DataSetState::Insert) {
        Cancel();
        return;
    }
    if (IsEmpty())
        throw Error(QStringLiteral("Операция невозможна для пустого набора данных"));
    if (!CanModify())
        readOnlyError();
    doBeforeDelete();
    doBeforeScroll();
    runWithErrorEvent([this] { doDelete(); }, OnDeleteError);
    m_order.erase(m_order.begin() + m_pos);
    ++m_orderVersion;
    m_edit.clear();
    m_modified = false;
    setState(DataSetState::Browse);
    // The following row moves into the free position. After deleting the last of 3 rows, m_pos
    // goes from 2 to 1; after deleting the only row it becomes -1.
    if (!ensureRow(m_pos))
        m_pos = static_cast<int>(m_order.size()) - 1;
    m_bof = m_pos <= 0;
    m_eof = m_order.empty();
    afterWrite();
    computeCalcFields();
    notify(DataEvent::DataSetChange);
    doAfterDelete();
    doAfterScroll();
}

// By default nothing is written, and the change stays in the buffer.
void DataSet::writeRecord(UpdateKind) {}

bool DataSet::isInsertRow(int row) const
{
    return m_state == DataSetState::Insert && row == m_insertPos;
}

QVariant DataSet::valueAt(int row, const Field &field)
{
    if (!Active() || row < 0)
        return QVariant();
    // While inserting, the view has one extra row at m_insertPos, and the rows after it are
    // shifted by one. With m_insertPos = 2, view row 3 is m_order[2].
    if (m_state == DataSetState::Insert) {
        if (row == m_insertPos)
            return fieldValue(field);
        if (row > m_insertPos)
            --row;
    } else if (row == m_pos) {
        return fieldValue(field);
    }
    if (!ensureRow(row))
        return QVariant();
    TempRow temp(*this, m_order[static_cast<size_t>(row)], field.kind() != FieldKind::Data);
    return fieldValue(field);
}

// Shows each visible row to visit without moving the position or raising scroll events. The loop
// runs over m_order itself, so visit must not insert, delete or change the filter.
void DataSet::visitRows(const std::function<void()> &visit, bool withCalc)
{
    checkActive();
    FetchAll();
    for (const int storage : m_order) {
        TempRow temp(*this, storage, withCalc);
        visit();
    }
}

// --- cached updates ------------------------------------------------------

void DataSet::setCachedUpdates(bool cached)
{
    if (m_cachedUpdates == cached)
        return;
    // Switching the mode off while open gives up the pending changes: the rows go back to their
    // original values.
    if (!cached && Active())
        CancelUpdates();
    m_cachedUpdates = cached;
}

bool DataSet::UpdatesPending() const
{
    return std::any_of(m_rows.begin(), m_rows.end(),
                       [](const Row &r) { return !r.removed && r.status != UpdateStatus::Unmodified; });
}

UpdateStatus DataSet::updateStatus() const
{
    const int storage = currentStorage();
    return storage < 0 ? UpdateStatus::Unmodified : m_rows[static_cast<size_t>(storage)].status;
}

void DataSet::setUpdateObject(UpdateObject *updateObject)
{
    if (m_updateObject == updateObject)
        return;
    UpdateObject *old = m_updateObject;
    m_updateObject = updateObject;
    if (old && old->m_dataSet == this)
        old->m_dataSet = nullptr;
    if (updateObject)
        updateObject->m_dataSet = this;
}

void DataSet::applyOne(int storage)
{
    const Row &row = m_rows[static_cast<size_t>(storage)];
    // The row's mark decides the statement. The TempRow then makes the fields read that row, and
    // fieldOldValue gives its values from before the first cached change.
    const UpdateKind kind = row.status == UpdateStatus::Inserted  ? UpdateKind::Insert
                            : row.status == UpdateStatus::Deleted ? UpdateKind::Delete
                                                                  : UpdateKind::Modify;
    TempRow temp(*this, storage, true);
    if (OnUpdateRecord) {
        DataAction action = DataAction::Fail;
        OnUpdateRecord(*this, kind, action);
        // Applied and Skip both bypass the normal write. Otherwise, apart from Abort, the row is
        // written here.
        if (action == DataAction::Applied || action == DataAction::Skip)
            return;
        if (action == DataAction::Abort)
            abortSilently();
    }
    namingFaultFields(*this, [&] {
        if (m_updateObject)
            m_updateObject->Apply(kind);
        else
            writeRecord(kind);
    });
}

void DataSet::ApplyUpdates()
{
    checkActive();
    if (isEditing())
        Post();
    Connection *db = connection();
    // Starts a transaction only when none is active. Inside the caller's transaction the rows stay
    // marked, because it may still be rolled back; the caller calls CommitUpdates after its own
    // commit.
    const bool own = db && !db->InTransaction();
    if (own)
        db->StartTransaction();
    try {
        // Rows are written in storage order, not in the order in which they were changed.
        for (int s = 0; s < static_cast<int>(m_rows.size()); ++s) {
            const Row &row = m_rows[static_cast<size_t>(s)];
            if (!row.removed && row.status != UpdateStatus::Unmodified)
                applyOne(s);
        }
        if (own)
            db->Commit();
    } catch (...) {
        // The marks are untouched after a failure, so the same changes can be applied again.
        if (own)
            db->Rollback();
        throw;
    }
    if (own)
        CommitUpdates();
}

// Only accepts the buffered state as the new starting point. It sends nothing to the database.
void DataSet::CommitUpdates()
{
    for (Row &row : m_rows) {
        if (row.status == UpdateStatus::Deleted)
            row.removed = true;
        row.status = UpdateStatus::Unmodified;
        row.original.clear();
    }
    notify(DataEvent::DataSetChange);
}

void DataSet::CancelUpdates()
{
    if (!Active())
        return;
    Cancel();
    // Read after Cancel, since during an insert there would be no stored row to return to.
    const int keep = currentStorage();
    // Modified rows get their original bytes back, and inserted rows are removed. Deleted rows
    // only lose the mark, which is enough for rebuildOrder to show them again.
    for (Row &row : m_rows) {
        switch (row.status) {
        case UpdateStatus::Modified:
            row.values = row.original;
            break;
        case UpdateStatus::Inserted:
            row.removed = true;
            break;
        default:
            break;
        }
        row.status = UpdateStatus::Unmodified;
        row.original.clear();
    }
    rebuildOrder(keep);
    notify(DataEvent::DataSetChange);
}

// --- controls and notifications ------------------------------------------

void DataSet::DisableControls()
{
    ++m_disableCount;
}

// Calls nest, and only the last one reports. However many events were held back, the sources get
// one state and one data event; a call without a matching DisableControls is ignored.
void DataSet::EnableControls()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0 && m_pendingChange) {
        m_pendingChange = false;
        // The state may have changed meanwhile (an open or close while
        // disabled): the links learn it before the change itself.
        notify(DataEvent::UpdateState);
        notify(DataEvent::DataSetChange);
    }
}

void DataSet::attachSource(DataSource *source)
{
    if (std::find(m_sources.begin(), m_sources.end(), source) == m_sources.end())
        m_sources.push_back(source);
}

void DataSet::detachSource(DataSource *source)
{
    m_sources.erase(std::remove(m_sources.begin(), m_sources.end(), source), m_sources.end());
}

void DataSet::notify(DataEvent event, Field *field, int info)
{
    // UpdateRecord passes even while controls are disabled, because Post and CheckBrowseMode need
    // the text still held in the controls.
    if (m_disableCount > 0 && event != DataEvent::UpdateRecord) {
        m_pendingChange = true;
        return;
    }
    // Iterates over a copy, so a source may detach itself while it handles the event.
    for (DataSource *source : std::vector<DataSource *>(m_sources))
        source->dataEvent(event, field, info);
}

// --- hooks ---------------------------------------------------------------

#define ERP_DATASET_HOOK(hook, event)                                                                                  \
    void DataSet::hook()                                                                                               \
    {                                                                                                                  \
        if (event)                                                                                                     \
            event(*this);                                                                                              \
    }
// Each line defines a method that calls its handler when one is set. An exception from the handler
// goes on to the caller: one thrown in BeforePost leaves Post before anything is written.
ERP_DATASET_HOOK(doBeforeOpen, BeforeOpen)
ERP_DATASET_HOOK(doAfterOpen, AfterOpen)
ERP_DATASET_HOOK(doBeforeClose, BeforeClose)
ERP_DATASET_HOOK(doAfterClose, AfterClose)
ERP_DATASET_HOOK(doBeforeInsert, BeforeInsert)
ERP_DATASET_HOOK(doAfterInsert, AfterInsert)
ERP_DATASET_HOOK(doBeforeEdit, BeforeEdit)
ERP_DATASET_HOOK(doAfterEdit, AfterEdit)
ERP_DATASET_HOOK(doBeforePost, BeforePost)
ERP_DATASET_HOOK(doAfterPost, AfterPost)
ERP_DATASET_HOOK(doBeforeCancel, BeforeCancel)
ERP_DATASET_HOOK(doAfterCancel, AfterCancel)
ERP_DATASET_HOOK(doBeforeDelete, BeforeDelete)
ERP_DATASET_HOOK(doAfterDelete, AfterDelete)
ERP_DATASET_HOOK(doBeforeScroll, BeforeScroll)
ERP_DATASET_HOOK(doAfterScroll, AfterScroll)
ERP_DATASET_HOOK(doOnNewRecord, OnNewRecord)
ERP_DATASET_HOOK(doOnCalcFields, OnCalcFields)
#undef ERP_DATASET_HOOK

} // namespace data
