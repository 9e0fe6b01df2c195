#pragma once

#include "controls/grid_layout_desc.h"
#include "shell/containers/variant_map.h"
#include "views/sql_list_reference.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

namespace controls {
class AdditionalFields;
class TKivQuery;
class TobContext;
} // namespace controls
namespace data {
class DataSet;
}

namespace views {

// What the Edit command of a list window opens.
enum class TViewKind { vkNone, vkDocument, vkSQLList, vkInvCard, vkClient, vkDocument117 };

using TGetValueEvent = std::function<void(int cdVal, QString &Val, bool &Accept, controls::TobContext *Context)>;
using TInputValueEvent = std::function<void(int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context)>;
// Q is the window's query.
using TKivSQLNotifyEvent = std::function<void(controls::TKivQuery &Q, QObject *Sender)>;
using TNotifyEvent = std::function<void(QObject *Sender)>;
using TDataSetNotifyEvent = std::function<void(data::DataSet &DataSet)>;

// The declared type of a list's drill-down list.
class TCustomKivSQLList : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
};

// A list window described completely by one object: the select with its
// named parameters, the statements that write rows, columns, totals, row
// colours, ordering, new-row defaults, the key field, what Edit opens and
// the layout key. The generic list window (TKivSQLListForm) shows it
// modeless, modally or for a choice; the reference collector asks it by
// ReferenceName through its three handlers, or its defaults.
class TKivSQLList : public TCustomKivSQLList, public TSQLListReference
{
    Q_OBJECT

public:
    explicit TKivSQLList(QObject *owner = nullptr);
    ~TKivSQLList() override;

    // Copies the description (not the parameters, the reference names, the
    // value handlers, HelpID, UniqueID, SelectBtnEnabled nor the last
    // choice).
    void Assign(const TKivSQLList &Source);

    // --- the description
    [[nodiscard]] controls::AdditionalFields *AddFields() const { return m_addFields; }
    // Not owned: the fields' object belongs to whoever made it.
    void SetAddFields(controls::AdditionalFields *fields) { m_addFields = fields; }
    // The table whose additional fields the list window shows under its
    // grid; empty for none.
    [[nodiscard]] const QString &AddFieldsTable() const { return m_addFieldsTable; }
    void SetAddFieldsTable(const QString &table) { m_addFieldsTable = table; }
    [[nodiscard]] const QStringList &Aggregates() const { return m_aggregates; }
    void SetAggregates(const QStringList &fields) { m_aggregates = fields; }
    [[nodiscard]] bool AutoCalcFields() const { return m_autoCalcFields; }
    void SetAutoCalcFields(bool value) { m_autoCalcFields = value; }
    [[nodiscard]] const QString &DatabaseName() const { return m_databaseName; }
    void SetDatabaseName(const QString &value) { m_databaseName = value; }
    [[nodiscard]] const QStringList &SQL() const { return m_sql; }
    void SetSQL(const QStringList &lines) { m_sql = lines; }
    [[nodiscard]] const QStringList &DefaultOrderingList() const { return m_defaultOrdering; }
    void SetDefaultOrderingList(const QStringList &lines) { m_defaultOrdering = lines; }
    [[nodiscard]] const QStringList &DeleteSQL() const { return m_deleteSQL; }
    void SetDeleteSQL(const QStringList &lines) { m_deleteSQL = lines; }
    [[nodiscard]] const QStringList &InsertSQL() const { return m_insertSQL; }
    void SetInsertSQL(const QStringList &lines) { m_insertSQL = lines; }
    [[nodiscard]] const QStringList &ModifySQL() const { return m_modifySQL; }
    void SetModifySQL(const QStringList &lines) { m_modifySQL = lines; }
    [[nodiscard]] const QStringList &FieldListCtx() const { return m_fieldListCtx; }
    void SetFieldListCtx(const QStringList &lines) { m_fieldListCtx = lines; }
    [[nodiscard]] bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value) { m_readOnly = value; }
    [[nodiscard]] const QString &MementoID() const { return m_mementoID; }
    void SetMementoID(const QString &value) { m_mementoID = value; }
    [[nodiscard]] const std::vector<controls::TKivColumnDesc> &Columns() const { return m_columns; }
    void SetColumns(const std::vector<controls::TKivColumnDesc> &columns) { m_columns = columns; }
    [[nodiscard]] const std::vector<controls::TKivDrawConditionDesc> &DrawConditions() const
    {
        return m_drawConditions;
    }
    void SetDrawConditions(const std::vector<controls::TKivDrawConditionDesc> &rules) { m_drawConditions = rules; }
    [[nodiscard]] const QString &FormCaption() const { return m_formCaption; }
    void SetFormCaption(const QString &value) { m_formCaption = value; }
    [[nodiscard]] bool NewBtnEnabled() const { return m_newBtnEnabled; }
    void SetNewBtnEnabled(bool value) { m_newBtnEnabled = value; }
    [[nodiscard]] bool EditBtnEnabled() const { return m_editBtnEnabled; }
    void SetEditBtnEnabled(bool value) { m_editBtnEnabled = value; }
    [[nodiscard]] bool DelBtnEnabled() const { return m_delBtnEnabled; }
    void SetDelBtnEnabled(bool value) { m_delBtnEnabled = value; }
    [[nodiscard]] bool SaveBtnEnabled() const { return m_saveBtnEnabled; }
    void SetSaveBtnEnabled(bool value) { m_saveBtnEnabled = value; }
    [[nodiscard]] const QString &KeyField() const { return m_keyField; }
    void SetKeyField(const QString &value) { m_keyField = value; }
    [[nodiscard]] const QString &ViewField() const { return m_viewField; }
    void SetViewField(const QString &value) { m_viewField = value; }
    [[nodiscard]] TViewKind ViewKind() const { return m_viewKind; }
    void SetViewKind(TViewKind value) { m_viewKind = value; }
    [[nodiscard]] const QString &EditBtnCaption() const { return m_editBtnCaption; }
    void SetEditBtnCaption(const QString &value) { m_editBtnCaption = value; }
    [[nodiscard]] bool SaveAfterPost() const { return m_saveAfterPost; }
    void SetSaveAfterPost(bool value) { m_saveAfterPost = value; }
    [[nodiscard]] const QStringList &DefaultValues() const { return m_defaultValues; }
    void SetDefaultValues(const QStringList &lines) { m_defaultValues = lines; }
    // Not owned; only a TKivSQLList (or null) is taken, anything else keeps
    // the old value.
    [[nodiscard]] TKivSQLList *ViewList() const { return m_viewList.data(); }
    void SetViewList(QObject *list);
    [[nodiscard]] int UniqueID() const { return m_uniqueID; }
    void SetUniqueID(int value) { m_uniqueID = value; }

    // Handlers of the window.
    TDataSetNotifyEvent OnCalcFields;
    // Runs before each post of the window's rows (after OnCalcFields); throws
    // to refuse the row, which stays as typed.
    TDataSetNotifyEvent OnBeforePost;
    TKivSQLNotifyEvent OnNewBtnClick;
    TKivSQLNotifyEvent OnEditBtnClick;
    TNotifyEvent OnPrintBtnClick;
    TKivSQLNotifyEvent NeedUpdate;
    // Handlers of the reference collector; empty: the defaults below.
    TGetValueEvent OnGetValue;
    TInputValueEvent OnInputValue;
    TInputValueEvent OnZeroValue;

    bool SelectBtnEnabled = false;
    QString ReportGroup;
    int HelpID = 0;
    QString ReferenceNameValue;
    QString ReferenceKindValue;

    // --- parameters and the last choice
    // Name=Value lines; an empty value stays listed and means null.
    [[nodiscard]] const QStringList &Params() const { return m_params; }
    // The parameter's text: a date as "yyyy-mm-dd" (with the time when it
    // has one), a number with "." whatever the program's separator; null or
    // invalid: the empty text.
    void SetParam(const QString &Name, const QVariant &Value);
    // The text of a parameter line; empty when absent.
    [[nodiscard]] QString ParamText(const QString &Name) const;
    [[nodiscard]] shell::TVariantMap &Values() { return m_values; }
    [[nodiscard]] bool Selected() const { return m_selected; }
    [[nodiscard]] bool UseResident() const { return m_useResident; }
    void SetUseResident(bool value) { m_useResident = value; }

    // --- opening
    // The row the next choice opens on, by the key field's value; none (or
    // not found): the row the user last stood on.
    void SetLocateValue(const QVariant &Value) { m_locateValue = Value; }
    [[nodiscard]] const QVariant &LocateValue() const { return m_locateValue; }
    // A choice in the modal window; on true Values holds the chosen row.
    bool Execute();
    void ShowModal();
    // Modeless; the list must outlive its window's commands (the window
    // keeps its copy of the description when the list goes first).
    void Show();
    // Runs the select with the parameters as texts; throws data::Error.
    [[nodiscard]] bool IsEmpty() const;

    // Fills this list as a document choice (see SelectDocument). Field
    // names must be plain identifiers (data::checkedIdentifier throws);
    // their values are bound. Dates are texts in the program's short format.
    void SetupDocumentList(const QString &Caption, int cdClientSelf, const QString &StartDate, const QString &StopDate,
                           const QList<int> &DocTypes, const QStringList &FieldNames, const QStringList &FieldValues,
                           bool OnlyUnlinked);

    // --- TSQLListReference
    [[nodiscard]] QString ReferenceName() const override { return ReferenceNameValue; }
    [[nodiscard]] QString ReferenceKind() const override { return ReferenceKindValue; }
    void SetReferenceKind(const QString &kind) override { ReferenceKindValue = kind; }
    void SetAskedWithoutContext(bool value) override { m_useResident = value; }
    void GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *Context) override;
    void InputValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context) override;
    void ZeroValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context) override;
    [[nodiscard]] ViewPtr<TView> CreateView() override;

private:
    controls::AdditionalFields *m_addFields = nullptr;
    QString m_addFieldsTable;
    QStringList m_aggregates;
    bool m_autoCalcFields = false;
    QString m_databaseName = QStringLiteral("DURVABASE");
    QStringList m_sql;
    QStringList m_defaultOrdering;
    QStringList m_deleteSQL;
    QStringList m_insertSQL;
    QStringList m_modifySQL;
    QStringList m_fieldListCtx;
    bool m_readOnly = true;
    QString m_mementoID;
    std::vector<controls::TKivColumnDesc> m_columns;
    std::vector<controls::TKivDrawConditionDesc> m_drawConditions;
    QString m_formCaption;
    bool m_newBtnEnabled = false;
    bool m_editBtnEnabled = false;
    bool m_delBtnEnabled = false;
    bool m_saveBtnEnabled = false;
    QString m_keyField;
    QString m_viewField;
    TViewKind m_viewKind = TViewKind::vkNone;
    QString m_editBtnCaption;
    bool m_saveAfterPost = false;
    QStringList m_defaultValues;
    QPointer<TKivSQLList> m_viewList;
    int m_uniqueID = 0;

    QStringList m_params;
    shell::TVariantMap m_values;
    bool m_selected = false;
    bool m_useResident = false;
    QVariant m_locateValue;
};

// The text a window parameter gets from a value (SetParam's rule).
[[nodiscard]] QString sqlListParamText(const QVariant &Value);

// The pay-period code of a date; throws when there is none.
[[nodiscard]] int DateToPeriodCode(double Date);
// A document choice: true when one was chosen; cdDocum and, when given,
// RowValues (DocNumber, DocDate, SummaDocum) from the chosen row.
bool SelectDocument(const QString &Caption, int cdClientSelf, const QString &StartDate, const QString &StopDate,
                    const QList<int> &DocTypes, int &cdDocum, shell::TVariantMap *RowValues,
                    const QStringList &FieldNames, const QStringList &FieldValues, bool OnlyUnlinked);
// The editable currency-rate list, modeless; the window frees its list.
void ShowCurrencyRates();
// The rate of a currency on a date; throws when there is none.
[[nodiscard]] double SelectMoneyRate(int cdMoney, double DocDate);
// Asks for the number (or the date) of a bank payment order and has the
// database copy it into the document; false when cancelled.
bool CopyPaymentOrder(int cdDocum, bool ByDate, QString &Number);
bool CopyPaymentOrderByNumber(int cdDocum, QString &Number);
bool CopyPaymentOrderByDate(int cdDocum);

} // namespace views
