#pragma once

#include "controls/aggregates.h"
#include "controls/kiv_conditions.h"
#include "controls/kiv_ordering_list.h"
#include "controls/sql_analyzer.h"
#include "platform/data/query.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace controls {

class TKivDBGrid;
class TKivFilterButtonPanel;
class TKivFilterPanel;
class TobAddFieldList;
class TobAdditionalFields;

// Modified additional fields of a query, saved with it (they come later; the
// query only asks through this).
class AdditionalFields
{
public:
    virtual ~AdditionalFields() = default;
    [[nodiscard]] virtual bool Modified() const = 0;
    virtual void Save() = 0;
    virtual void setModified(bool modified) = 0;
    // The key field the additional fields are kept by; the row key of grids
    // whose query names none itself.
    [[nodiscard]] virtual QString KeyName() const { return {}; }
};

enum class TKivQueryOption { kqApplyAfterPost = 1, kqApplyAfterDelete = 2, kqReopenAfterApply = 4 };

// The grid query: its base statement is rebuilt through the SELECT analyser
// with a switchable filter and the user's ordering before every open and
// prepare; it keeps running totals of chosen numeric fields, can apply its
// cached updates after each post or delete, and names its result fields as
// the analyser does, so filters and orderings find computed columns.
class TKivQuery : public data::Query
{
    Q_OBJECT

public:
    explicit TKivQuery(data::Connection &connection, QObject *parent = nullptr);
    explicit TKivQuery(QObject *parent = nullptr);
    ~TKivQuery() override;

    // The base statement; writing it closes the query.
    [[nodiscard]] QString SQL() const { return m_baseSQL; }
    void SetSQL(const QString &sql);
    // Writing the statement the way a plain query is written makes it the
    // base statement too.
    void setSQL(const QString &sql) { SetSQL(sql); }
    // The statement actually prepared and opened.
    [[nodiscard]] QString effectiveSQL() const { return data::Query::SQL(); }

    [[nodiscard]] QString KeyField() const { return m_keyField; }
    void setKeyField(const QString &name) { m_keyField = name; }
    [[nodiscard]] bool InsertFirst() const { return m_insertFirst; }
    void setInsertFirst(bool first) { m_insertFirst = first; }
    [[nodiscard]] int obOptions() const { return m_options; }
    void setObOptions(int options) { m_options = options; }
    [[nodiscard]] bool hasOption(TKivQueryOption option) const { return (m_options & static_cast<int>(option)) != 0; }

    [[nodiscard]] TKivConditions &Conditions() { return m_conditions; }
    [[nodiscard]] TKivOrderingList &Ordering() { return m_ordering; }
    [[nodiscard]] TAggregates &Aggregates() { return m_aggregates; }
    void SetAggregates(const TAggregates &aggregates) { m_aggregates.Assign(aggregates); }
    [[nodiscard]] bool IsAggregatesStored() const { return m_aggregates.Count() > 0; }
    // The query's own additional fields unless a window gives others.
    [[nodiscard]] AdditionalFields *AddFields() const;
    void setAddFields(AdditionalFields *fields) { m_addFields = fields; }
    [[nodiscard]] TobAdditionalFields *OwnAddFields() const { return m_ownAddFields.get(); }
    // The additional-field lists showing this query; a destroyed one drops out.
    void RegisterAddFieldList(TobAddFieldList *list);
    void UnregisterAddFieldList(TobAddFieldList *list);
    [[nodiscard]] std::vector<TobAddFieldList *> AddFieldLists() const;
    void RefreshAddFieldLists();

    void Parse();
    void RebuildSQL();
    // Filter and ordering apply to SELECT only: a statement executed
    // through here runs as written.
    void ExecSQL();
    void Prepare();
    [[nodiscard]] QString GetFieldExpression(const QString &name);
    // The type of a result field, also of a closed query (from a prepare).
    [[nodiscard]] std::optional<data::FieldType> resultFieldType(const QString &name);

    [[nodiscard]] QString FilterText() const { return m_filterText; }
    void SetFilterText(const QString &text);
    [[nodiscard]] bool SQLFiltered() const { return m_filtered; }
    void SetFiltered(bool filtered);
    void ApplyOrdering();
    // The user edits the filter conditions in the filter window, which the
    // program installs as this hook; true when he confirmed them. Without
    // the hook there is nothing to edit with and EditConditions is false.
    using EditConditionsFunction = std::function<bool(TKivQuery &)>;
    static void setEditConditionsHook(EditConditionsFunction hook);
    [[nodiscard]] static bool CanEditConditions();
    bool EditConditions();
    // Fired each time the filter is switched on or off.
    std::function<void(TKivQuery &)> SQLFilteredChanged;
    // Grids and panels repaint through this after filter, ordering and totals changes.
    std::function<void(TKivQuery &)> onRepaint;

    [[nodiscard]] bool IsEmpty() const;
    // Changes to save: pending cached updates, changed additional fields,
    // or a record being edited or inserted. While a UserChangesOnly lives
    // (the question on closing), only the changes the user would lose: a
    // record being edited counts only if its values differ from the stored
    // ones, a new one only if they differ from those it had when the card
    // finished filling it (see MarkUnchanged).
    [[nodiscard]] bool HasChanges() const;
    class UserChangesOnly
    {
    public:
        UserChangesOnly() { ++s_userChangesOnly; }
        ~UserChangesOnly() { --s_userChangesOnly; }
        UserChangesOnly(const UserChangesOnly &) = delete;
        UserChangesOnly &operator=(const UserChangesOnly &) = delete;
    };
    // Takes the new record being inserted, as filled so far, for untouched.
    void MarkUnchanged();
    void PostIfEditing();
    void EnsureEditing();
    void ReopenAtKey();
    [[nodiscard]] QString GetNeighbourFieldText(const QString &name);

    // throws std::out_of_range outside the totals
    [[nodiscard]] double GetAggregateValue(int index) const;
    void CalcAggregates();

    [[nodiscard]] bool isDestroying() const { return m_destroying; }

    // The grids showing this query (a grid registers itself when bound); a
    // nil grid or one already present is ignored, a destroyed one drops out.
    void RegisterGrid(TKivDBGrid *grid);
    void UnregisterGrid(TKivDBGrid *grid);
    [[nodiscard]] std::vector<TKivDBGrid *> Grids() const;

    // The bound filter controls, told of every switch of the filter; a
    // destroyed control is forgotten, and the query unbinds them when it goes.
    [[nodiscard]] TKivFilterPanel *FilterPanel() const;
    void SetFilterPanel(TKivFilterPanel *panel);
    [[nodiscard]] TKivFilterButtonPanel *FilterButtons() const;
    void SetFilterButtons(TKivFilterButtonPanel *buttons);

protected:
    void openCursor() override;
    void doAfterOpen() override;
    void doAfterClose() override;
    void doBeforeInsert() override;
    void doAfterInsert() override;
    void doAfterEdit() override;
    void doBeforeDelete() override;
    void doAfterPost() override;
    void doAfterDelete() override;
    void doOnCalcFields() override;

private:
    void init();
    void rebuildAndReopen();
    void repaint();
    void updateFilterControls();
    [[nodiscard]] std::vector<double> currentValues() const;
    void applyCachedAfter(TKivQueryOption option);

    [[nodiscard]] bool editChangesRecord() const;

    static inline int s_userChangesOnly = 0;
    QString m_baseSQL;
    QString m_keyField;
    // the values of the new record when it was marked unchanged
    std::vector<QVariant> m_untouchedInsert;
    bool m_hasUntouchedInsert = false;
    bool m_insertFirst = false;
    int m_options = 0;
    TAggregates m_aggregates{this};
    TKivConditions m_conditions{this};
    TKivOrderingList m_ordering{this};
    TSQLAnalyzer m_analyzer;
    AdditionalFields *m_addFields = nullptr;
    std::unique_ptr<TobAdditionalFields> m_ownAddFields;
    std::vector<QPointer<QObject>> m_addFieldLists;
    QString m_filterText;
    bool m_filtered = false;
    bool m_destroying = false;
    std::vector<QPointer<QObject>> m_grids;
    QPointer<QObject> m_filterPanel;
    QPointer<QObject> m_filterButtons;
    std::vector<double> m_totals;
    std::vector<double> m_oldValues;
};

// Sets a parameter; an empty or null value makes it a null text parameter.
void SetParamValue(data::Query &query, const QString &name, const QVariant &value);
// False (nothing assigned) when the data set has no such field.
bool SetFieldValue(data::DataSet &dataSet, const QString &name, const QVariant &value);
// False (value untouched) when the data set has no such field.
bool GetFieldValue(const data::DataSet &dataSet, const QString &name, QVariant &value);

} // namespace controls
