#pragma once

#include "platform/data/field.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace data {

class Connection;
class DataSource;
class UpdateObject;

enum class DataSetState { Inactive, Browse, Edit, Insert };
// Per-record state under cached updates.
enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };
enum class UpdateKind { Modify, Insert, Delete };
// What the post-error, delete-error and update-record events answer.
enum class DataAction { Fail, Abort, Retry, Skip, Applied };
// Notifications a data set sends to its data sources (the original's data events).
enum class DataEvent {
    FieldChange,
    RecordChange,
    DataSetChange,
    DataSetScroll,
    LayoutChange,
    UpdateRecord,
    UpdateState
};

enum LocateOption { LocateCaseInsensitive = 1, LocatePartialKey = 2 };
using LocateOptions = int;

// A record's identity across scrolling, filtering and editing while the data
// set stays open (reopening forgets it, as the original's bookmarks); -1 is
// no bookmark.
using Bookmark = qint64;

// The original platform's buffered, navigable data set: closed, browse, edit
// and insert states; fields; navigation with begin and end of data; bookmarks,
// Locate and Lookup; filtering by a callback; nested DisableControls; cached
// updates applied through an update object in two phases; and the before and
// after events of open, close, insert, edit, post, cancel, delete and scroll,
// the new-record and the calc-fields events, in the original's order. Each
// public event is fired by a protected virtual hook (doAfterOpen() ...) so a
// derived class can act ahead of the event, as the original's overrides do.
// Throwing data::Abort (abortSilently()) from a before-event cancels the
// operation silently.
//
// Rows are fetched as they are needed: opening fetches the first, scrolling
// fetches on, RecordCount, Last and Locate fetch all.
//
// Every operation that fails throws data::Error (or what an event handler
// threw); the data set stays in the state it had before the operation.
class DataSet : public QObject
{
    Q_OBJECT

public:
    using Event = std::function<void(DataSet &)>;
    using ErrorEvent = std::function<void(DataSet &, const std::exception &, DataAction &)>;
    using UpdateRecordEvent = std::function<void(DataSet &, UpdateKind, DataAction &)>;
    using FilterRecord = std::function<bool(DataSet &)>;

    explicit DataSet(QObject *parent = nullptr);
    ~DataSet() override;

    // --- state
    void Open();
    void Close();
    void setActive(bool active);
    [[nodiscard]] bool Active() const { return m_state != DataSetState::Inactive; }
    [[nodiscard]] DataSetState State() const { return m_state; }
    [[nodiscard]] bool isEditing() const { return m_state == DataSetState::Edit || m_state == DataSetState::Insert; }
    // True after a field of the record being edited was assigned.
    [[nodiscard]] bool Modified() const { return m_modified; }

    // --- fields
    [[nodiscard]] int FieldCount() const { return static_cast<int>(m_fields.size()); }
    [[nodiscard]] Field *Fields(int index) const;
    [[nodiscard]] Field *FindField(const QString &name) const;
    // throws data::Error "Поле "NAME" не найдено"
    [[nodiscard]] Field *FieldByName(const QString &name) const;
    [[nodiscard]] QStringList fieldNames() const;
    // A field added at run time (calculated, look-up, or a data field of a
    // data set filled in code); only while closed. Kept across reopening.
    Field *AddField(const QString &name, FieldType type, FieldKind kind = FieldKind::Calculated, int size = 0);
    void removeField(Field *field);

    // --- navigation
    void First();
    void Last();
    void Next();
    void Prior();
    // Moves by distance records (fewer at either end); returns how far it moved.
    int MoveBy(int distance);
    [[nodiscard]] bool Bof() const { return m_bof; }
    [[nodiscard]] bool Eof() const { return m_eof; }
    [[nodiscard]] bool IsEmpty() const;
    // 1-based position of the current record among the visible ones, 0 when none.
    [[nodiscard]] int RecNo() const;
    void setRecNo(int recNo);
    // Fetches every row; counts the visible ones.
    [[nodiscard]] int RecordCount();
    // Rows read so far that are visible (no fetching).
    [[nodiscard]] int fetchedCount() const { return static_cast<int>(m_order.size()); }
    [[nodiscard]] bool allFetched() const { return m_allFetched; }
    void FetchAll();
    // Fetches until at least count visible rows are buffered (or no more).
    void fetchUpTo(int count);

    // --- bookmarks and searching
    [[nodiscard]] Bookmark GetBookmark() const;
    [[nodiscard]] bool BookmarkValid(Bookmark bookmark) const;
    // throws data::Error "Запись не найдена" when the record is gone or hidden
    void GotoBookmark(Bookmark bookmark);
    // keyFields separated by ';', one value each (a QVariantList for several).
    bool Locate(const QString &keyFields, const QVariant &values, LocateOptions options = 0);
    // The result fields' values (a QVariantList for several) of the first
    // matching record, null when none; the cursor does not move.
    [[nodiscard]] QVariant Lookup(const QString &keyFields, const QVariant &values, const QString &resultFields);

    // --- editing
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    // Posts an edit or insert with changes, cancels one without (the original's CheckBrowseMode).
    void CheckBrowseMode();
    [[nodiscard]] virtual bool CanModify() const;
    [[nodiscard]] bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // --- filtering
    void setOnFilterRecord(FilterRecord filter);
    [[nodiscard]] bool Filtered() const { return m_filtered; }
    void setFiltered(bool filtered);
    // Re-applies the filter to every buffered row (after its conditions changed).
    void refilter();

    // --- data-aware controls
    void DisableControls();
    void EnableControls();
    [[nodiscard]] bool ControlsDisabled() const { return m_disableCount > 0; }

    // --- cached updates
    // While on, Post and Delete change only the buffer; ApplyUpdates writes.
    [[nodiscard]] bool CachedUpdates() const { return m_cachedUpdates; }
    void setCachedUpdates(bool cached);
    [[nodiscard]] bool UpdatesPending() const;
    [[nodiscard]] UpdateStatus updateStatus() const;
    // Phase one: writes every pending change, through OnUpdateRecord, else the
    // update object, else the data set's own statements. Inside the
    // connection's transaction when one is active (the caller commits, then
    // calls CommitUpdates); otherwise in a transaction of its own, committed
    // together with the cache. On failure the cache stays as it was.
    void ApplyUpdates();
    // Phase two: forgets the applied changes.
    void CommitUpdates();
    // Drops every pending change; the rows are as they were read.
    void CancelUpdates();
    [[nodiscard]] UpdateObject *updateObject() const { return m_updateObject; }
    void setUpdateObject(UpdateObject *updateObject);

    [[nodiscard]] virtual Connection *connection() const { return nullptr; }

    // --- reading other rows (grids): row is 0-based among the visible rows
    [[nodiscard]] QVariant valueAt(int row, const Field &field);
    // Fetches every row, then calls visit once for each visible row in order
    // with the fields reading that row as posted (its calculated and look-up
    // fields computed too when withCalc). The cursor stays where it is, no
    // event fires and no control is told. visit must not move or change the
    // data set.
    void visitRows(const std::function<void()> &visit, bool withCalc = true);
    // Changes whenever the visible rows may have changed their order or
    // identity (reopened, refiltered, a row inserted or deleted), but not when
    // more rows were fetched behind the buffered ones: a view that saw the
    // same version may keep its rows and add the new ones at the end.
    [[nodiscard]] quint64 rowOrderVersion() const { return m_orderVersion; }
    [[nodiscard]] int currentRow() const { return m_pos; }
    [[nodiscard]] bool isInsertRow(int row) const;

    // --- events (assign a handler; empty: none)
    Event BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    Event BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    Event BeforePost, AfterPost, BeforeCancel, AfterCancel;
    Event BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    Event OnNewRecord, OnCalcFields;
    ErrorEvent OnPostError, OnDeleteError;
    // Writes one cached change itself; sets the action to Applied (or Skip).
    UpdateRecordEvent OnUpdateRecord;

    // Tells the data sources that fields changed their visibility or order.
    void fieldLayoutChanged() { notify(DataEvent::LayoutChange); }

    // Data sources register themselves here.
    void attachSource(DataSource *source);
    void detachSource(DataSource *source);

    // The value a field reads (used by Field).
    [[nodiscard]] QVariant fieldValue(const Field &field) const;
    // Where a data field's value starts in the stored current row (its tag
    // byte, in the row encoding), or nullptr when the value does not come
    // from a stored row as it was read: the field's typed readers then take
    // fieldValue().
    [[nodiscard]] const char *storedSlot(const Field &field) const;
    [[nodiscard]] QVariant fieldOldValue(const Field &field) const;
    void setFieldValue(Field &field, const QVariant &value);

signals:
    void stateChanged(data::DataSetState state);

protected:
    // What a data set of a kind supplies.
    struct FieldDef
    {
        QString name;
        FieldType type = FieldType::String;
        int size = 0;
        int scale = 0;
        QString table;
        QString origin;
        bool nullable = true;
    };
    // Opens the source and calls setFieldDefs(). May throw.
    virtual void openCursor() = 0;
    // Appends the next row (encoded by RowWriter) and returns true; false at the end.
    virtual bool fetchRow(QByteArray &row) = 0;
    virtual void closeCursor() = 0;
    // Writes the current record to the database (non-cached post or delete,
    // or one cached change). The default keeps the change in the buffer only.
    virtual void writeRecord(UpdateKind kind);
    // Called when a post or delete of the buffer has completed.
    virtual void afterWrite() {}

    void setFieldDefs(const std::vector<FieldDef> &defs);
    // Drops buffered rows and fetches from a new cursor (a detail's reopen keeps
    // the state and events of a plain reopen; this is the lower-level step).
    void resetRows();

    // Hooks ahead of each public event; overrides call the base to fire it.
    virtual void doBeforeOpen();
    virtual void doAfterOpen();
    virtual void doBeforeClose();
    virtual void doAfterClose();
    virtual void doBeforeInsert();
    virtual void doAfterInsert();
    virtual void doBeforeEdit();
    virtual void doAfterEdit();
    virtual void doBeforePost();
    virtual void doAfterPost();
    virtual void doBeforeCancel();
    virtual void doAfterCancel();
    virtual void doBeforeDelete();
    virtual void doAfterDelete();
    virtual void doBeforeScroll();
    virtual void doAfterScroll();
    virtual void doOnNewRecord();
    virtual void doOnCalcFields();

    void notify(DataEvent event, Field *field = nullptr, int info = 0);

private:
    struct Row
    {
        QByteArray values;
        QByteArray original; // under cached updates: as read, when values changed
        UpdateStatus status = UpdateStatus::Unmodified;
        bool removed = false; // deleted outside cached updates, or inserted and deleted in the cache
    };

    void checkActive() const;
    bool fetchOne();
    bool ensureRow(int position);
    [[nodiscard]] bool isVisible(int storage);
    void rebuildOrder(int keepStorage);
    void setState(DataSetState state);
    void beginEditBuffer(bool fromCurrent);
    void beginInsert(bool atEnd);
    void computeCalcFields();
    void computeLookups();
    void commitPost();
    void runWithErrorEvent(const std::function<void()> &step, const ErrorEvent &event);
    void doDelete();
    [[nodiscard]] int currentStorage() const;
    [[nodiscard]] QVariant storedValue(int storage, const Field &field) const;
    [[nodiscard]] bool matches(const std::vector<Field *> &keys, const QVariantList &values, LocateOptions options);
    [[nodiscard]] std::vector<Field *> fieldList(const QString &names) const;
    void applyOne(int storage);
    void clearBuffer();

    struct TempRow; // RAII: reads come from a given stored row

    std::vector<std::unique_ptr<Field>> m_fields;
    std::vector<Row> m_rows;
    std::vector<int> m_order; // storage indexes of the visible rows
    quint64 m_orderVersion = 0;
    int m_pos = -1; // index into m_order
    bool m_bof = true;
    bool m_eof = true;
    bool m_allFetched = true;
    DataSetState m_state = DataSetState::Inactive;
    bool m_modified = false;
    bool m_readOnly = false;
    int m_insertPos = -1;         // where the record being inserted goes
    std::vector<QVariant> m_edit; // data values of the record being edited
    std::vector<QVariant> m_calc; // calculated and look-up values of the current record
    int m_tempStorage = -1;       // reads come from this stored row when >= 0
    std::vector<QVariant> *m_tempCalc = nullptr;
    bool m_calculating = false;
    int m_dataSlots = 0;
    int m_calcSlots = 0;
    FilterRecord m_filter;
    bool m_filtered = false;
    int m_disableCount = 0;
    bool m_pendingChange = false;
    bool m_cachedUpdates = false;
    UpdateObject *m_updateObject = nullptr;
    std::vector<DataSource *> m_sources;
    std::vector<FieldType> m_slotTypes;
};

} // namespace data
