/*
 * Keeps named expressions that are evaluated against the current record of a data set, and finds
 * the contexts holding them by name. GetValue looks up an item, evaluates it and falls back on the
 * context's stored values. Items are saved as flat text by WriteItems; after ReadItems they know
 * their data sets by name only, until Loaded turns the names into pointers. Application objects
 * registered here let FindContextByName reach contexts outside the grid's own window.
 */
#include "controls/ob_context.h"

#include "platform/data/data_set.h"
#include "platform/data/field.h"
#include "platform/report/expression.h"
#include "platform/rtl/errors.h"

#include <QWidget>

#include <algorithm>

namespace controls {

// ---------------------------------------------------------------------------

TobContextItem::TobContextItem(TobContextItems &owner)
    : m_owner(owner)
{}

data::DataSet *TobContextItem::DataSet() const
{
    return m_dataSet.data();
}

void TobContextItem::SetDataSet(data::DataSet *dataSet)
{
    if (m_dataSet != dataSet)
        m_dataSet = dataSet;
}

void TobContextItem::SetExpression(const QString &text)
{
    if (m_expression != text)
        m_expression = text;
}

void TobContextItem::Assign(const TobContextItem &source)
{
    if (&source == this)
        return;
    m_dataSet = source.m_dataSet;
    m_expression = source.m_expression;
}

QVariant TobContextItem::Evaluate() const
{
    // The guarded pointer turns null when the data set is destroyed, so the lookup below can test
    // for that.
    const QPointer<data::DataSet> dataSet = m_dataSet;
    report::Evaluator evaluator(
        [dataSet](const QString &name, QVariant &value) {
            // No value at all for anything but a field of an open data set
            // standing on a record: the expression then sees an empty name.
            if (!dataSet || !dataSet->Active() || dataSet->IsEmpty())
                return false;
            const data::Field *field = dataSet->FindField(name);
            if (!field)
                return false;
            value = field->Value();
            return true;
        },
        {});
    return evaluator.evaluate(m_expression);
}

// ---------------------------------------------------------------------------

TobContextItems::TobContextItems(TobContext *context)
    : m_context(context)
{}

TobContextItems::~TobContextItems() = default;

TobContextItem &TobContextItems::Add(const QString &name)
{
    // Names are kept in upper case, which makes Find ignore case: after "Firm", adding "FIRM"
    // throws. The check comes before both appends because m_names and m_items must stay equal in
    // length and order. The returned reference survives later additions, as the vector holds
    // pointers, but not Clear.
    const QString upper = name.toUpper();
    if (m_names.contains(upper))
        throw rtl::Error(QStringLiteral("Попытка дублирования в TobContextItems.Add"));
    m_names.append(upper);
    m_items.push_back(std::make_unique<TobContextItem>(*this));
    return *m_items.back();
}

TobContextItem *TobContextItems::Find(const QString &name) const
{
    const int index = m_names.indexOf(name.toUpper());
    return index < 0 ? nullptr : m_items.at(static_cast<std::size_t>(index)).get();
}

void TobContextItems::Clear()
{
    m_items.clear();
    m_names.clear();
}

void TobContextItems::Assign(const TobContextItems &source)
{
    if (&source == this)
        return;
    // Replaces the items rather than merging them; without clearing, a name present on both sides
    // would make Add throw.
    Clear();
    for (int i = 0; i < source.Count(); ++i)
        Add(source.GetName(i)).Assign(source.GetItem(i));
}

QStringList TobContextItems::WriteItems() const
{
    QStringList texts;
    const QObject *owner = m_context ? m_context->parent() : nullptr;
    for (int i = 0; i < Count(); ++i) {
        const TobContextItem &item = GetItem(i);
        const data::DataSet *dataSet = item.DataSet();
        // Writes three strings per item: name, data set name, expression. The data set is named
        // only if it shares the context's parent, because Loaded searches just the direct children
        // of that parent; otherwise the name is left empty.
        texts << m_names.at(i) << (dataSet && owner && dataSet->parent() == owner ? dataSet->objectName() : QString())
              << item.Expression();
    }
    return texts;
}

void TobContextItems::ReadItems(const QStringList &texts)
{
    Clear();
    // Takes complete triples only: of seven strings, the first six give two items and the seventh
    // is ignored. A repeated name makes Add throw, with the items before it already in place.
    for (int i = 0; i + 2 < texts.size(); i += 3) {
        TobContextItem &item = Add(texts.at(i));
        item.setDataSetName(texts.at(i + 1));
        item.SetExpression(texts.at(i + 2));
    }
}

// ---------------------------------------------------------------------------

TobContext::TobContext(QObject *owner)
    : QObject(owner)
    , m_items(this)
{}

TobContext::~TobContext() = default;

void TobContext::SetItems(const TobContextItems &items)
{
    m_items.Assign(items);
}

void TobContext::SetFieldList(const QStringList &lines)
{
    if (&lines != &m_fieldList)
        m_fieldList = lines;
}

void TobContext::Loaded()
{
    for (int i = 0; i < m_items.Count(); ++i) {
        TobContextItem &item = m_items.GetItem(i);
        // Cleared first, so that an item whose name is empty or not found ends up without a data
        // set instead of keeping an earlier one.
        item.SetDataSet(nullptr);
        if (item.DataSetName().isEmpty() || !parent())
            continue;
        item.SetDataSet(parent()->findChild<data::DataSet *>(item.DataSetName(), Qt::FindDirectChildrenOnly));
    }
}

rtl::Variant TobContext::GetValue(const QString &name) const
{
    rtl::Variant value;
    if (const TobContextItem *item = m_items.Find(name))
        value = rtl::Variant::fromQVariant(item->Evaluate());
    // An item's result wins over a stored value of the same name; the stored values are asked if
    // there is no such item or its expression gives nothing.
    if (value.isEmpty() || value.isNull())
        m_values.Find(name, value);
    return value;
}

// ---------------------------------------------------------------------------

void ApplyContextToFields(data::DataSet &dataSet, const TobContext &context)
{
    for (const QString &line : context.FieldList()) {
        // Splits at the first equals sign: "Kind = A=B" sets field "Kind" from the value named
        // "A=B". If no such value is stored, the text "A=B" itself is written. Expressions of the
        // context's items are not consulted, as the lookup goes to Values and not through
        // GetValue.
        const int eq = line.indexOf(QLatin1Char('='));
        const QString fieldName = (eq < 0 ? line : line.left(eq)).trimmed();
        const QString valueName = eq < 0 ? QString() : line.mid(eq + 1).trimmed();
        data::Field *field = dataSet.FindField(fieldName);
        if (!field)
            continue;
        rtl::Variant value;
        if (context.Values().Find(valueName, value))
            field->setValue(value.toQVariant());
        else
            field->setAsString(valueName); // a pair may also set a constant
    }
}

// ---------------------------------------------------------------------------

namespace {

// The list does not own its objects. An entry turns null when its object is destroyed, and
// dropFreed removes such entries at the next registration, removal or search.
std::vector<QPointer<QObject>> &applicationObjects()
{
    static std::vector<QPointer<QObject>> objects;
    return objects;
}

void dropFreed()
{
    auto &objects = applicationObjects();
    objects.erase(std::remove_if(objects.begin(), objects.end(), [](const QPointer<QObject> &o) { return o.isNull(); }),
                  objects.end());
}

} // namespace

void RegisterApplicationObject(QObject *object)
{
    dropFreed();
    // A null pointer or an object already in the list is ignored, so one call to
    // UnregisterApplicationObject is enough after repeated registration.
    if (object
        && std::find(applicationObjects().begin(), applicationObjects().end(), object) == applicationObjects().end())
        applicationObjects().emplace_back(object);
}

void UnregisterApplicationObject(QObject *object)
{
    auto &objects = applicationObjects();
    objects.erase(std::remove(objects.begin(), objects.end(), object), objects.end());
    dropFreed();
}

QObject *FindApplicationObject(const QString &name)
{
    // Has to come before the loop, which dereferences the entries without a null check. If two
    // objects share a name, the one registered first is found.
    dropFreed();
    for (const QPointer<QObject> &object : applicationObjects())
        if (object->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return object.data();
    return nullptr;
}

TobContext *FindContextByName(const QWidget *grid, const QString &name)
{
    if (name.isEmpty())
        return nullptr;
    // The whole name is tried in the grid's window first, with exact case, so a context there
    // whose name contains a dot wins over the split form below.
    if (const QWidget *owner = grid ? grid->window() : nullptr) {
        for (TobContext *context : owner->findChildren<TobContext *>())
            if (context->objectName() == name)
                return context;
    }
    // "Main.Filter" means context "Filter" under the application object "Main", here regardless of
    // case. The first dot divides, so "A.B.C" looks for "B.C" under "A"; a name without a dot, or
    // starting with one, finds nothing.
    const int point = name.indexOf(QLatin1Char('.'));
    if (point < 1)
        return nullptr;
    const QObject *owner = FindApplicationObject(name.left(point));
    if (!owner)
        return nullptr;
    const QString inner = name.mid(point + 1);
    for (TobContext *context : owner->findChildren<TobContext *>())
        if (context->objectName().compare(inner, Qt::CaseInsensitive) == 0)
            return context;
    return nullptr;
}

} // namespace controls
