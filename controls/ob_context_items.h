#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace data {
class DataSet;
}

namespace controls {

class TobContext;
class TobContextItems;

// One named value of a parameter context: an expression of the report
// engine's language over the fields of one data set, evaluated on its
// current record when asked for.
class TobContextItem
{
public:
    explicit TobContextItem(TobContextItems &owner);

    [[nodiscard]] data::DataSet *DataSet() const;
    void SetDataSet(data::DataSet *dataSet);
    [[nodiscard]] const QString &Expression() const { return m_expression; }
    void SetExpression(const QString &text);
    // The data set's name as a stored form gave it, bound once the owner has
    // finished loading (TobContext::Loaded).
    [[nodiscard]] const QString &DataSetName() const { return m_dataSetName; }
    void setDataSetName(const QString &name) { m_dataSetName = name; }

    // Data set and expression; the stored data-set name stays.
    void Assign(const TobContextItem &source);

    // The expression on the data set's current record. Names resolve to the
    // data set's fields only: a missing field, a closed data set or one at no
    // record gives no value. throws report::Error for a faulty expression
    [[nodiscard]] QVariant Evaluate() const;

private:
    TobContextItems &m_owner;
    QPointer<data::DataSet> m_dataSet; // not owned
    QString m_dataSetName;
    QString m_expression;
};

// The items of a context under upper-case names, in the order added; owns
// them.
class TobContextItems
{
public:
    explicit TobContextItems(TobContext *context);
    ~TobContextItems();
    TobContextItems(const TobContextItems &) = delete;
    TobContextItems &operator=(const TobContextItems &) = delete;

    [[nodiscard]] TobContext *Context() const { return m_context; }

    // throws rtl::Error "Попытка дублирования в TobContextItems.Add" when
    // the name is there already, in any letter case
    TobContextItem &Add(const QString &name);
    // The item of that name in any letter case, or null.
    [[nodiscard]] TobContextItem *Find(const QString &name) const;
    [[nodiscard]] int Count() const { return static_cast<int>(m_items.size()); }
    [[nodiscard]] QString GetName(int index) const { return m_names.at(index); }
    [[nodiscard]] TobContextItem &GetItem(int index) const { return *m_items.at(static_cast<std::size_t>(index)); }
    void Clear();
    // Clears this list and adds a copy of every item of source, in order.
    void Assign(const TobContextItems &source);

    // The stored form: three texts an item (name, data-set name, expression).
    // The data-set name is written only for a data set of the context's own
    // owner; another owner's data set could not be found again on reading.
    [[nodiscard]] QStringList WriteItems() const;
    // Replaces the items by those of the stored form; the data sets are bound
    // by TobContext::Loaded. throws the duplicate error of Add
    void ReadItems(const QStringList &texts);

private:
    TobContext *m_context;
    QStringList m_names;
    std::vector<std::unique_ptr<TobContextItem>> m_items;
};

} // namespace controls
