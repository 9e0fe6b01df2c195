/*
 * Builds a cross table from the records of one or more data sets and prints it through a band
 * report. ReadDescription turns the component's properties into fields, ResolveNames finds the
 * objects they name, and BuildTable makes the sorted rows and columns, fills the cells and then
 * computes the groups that have no data set. Rows are shared by all groups; columns are numbered
 * on from group to group. While the report runs, RowDataSet and ColDataSet hold the current
 * position, from which GetValue answers names such as CELL. ShowReport calls BuildTable first,
 * then lends the report its handler.
 */
#include "platform/report/cross_print.h"

#include "core/round_to_digits.h"
#include "platform/report/band_source.h"
#include "platform/report/error.h"
#include "platform/report/evaluator.h"
#include "platform/report/function_call.h"
#include "platform/report/module.h"
#include "platform/report/preview_window.h"
#include "platform/report/report.h"
#include "platform/report/user_data_set.h"
#include "platform/report/value.h"
#include "platform/report/variables.h"

#include <QApplication>
#include <QHash>
#include <QVarLengthArray>

#include <algorithm>
#include <optional>

namespace report {

namespace {

// Thrown by FillArray when its own reading of the records meets a key that FillColumns and
// FillRows did not collect.
const QString kNotFound = QStringLiteral(
    "Перекрёстная таблица: запись не попала ни в одну строку или колонку (данные изменились, пока таблица строилась)");

QStringList fieldList(const QString &text)
{
    // Names are trimmed and blank parts dropped: "A; B;;" gives A and B.
    QStringList out;
    for (const QString &part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (const QString name = part.trimmed(); !name.isEmpty())
            out << name;
    return out;
}

bool blank(const QVariant &v)
{
    return isEmpty(v) || isNull(v);
}

template <class T>
int compareAs(const QVariant &a, const QVariant &b)
{
    // Reads both values in place, with no copy or conversion. T must be exactly the kind the
    // variants hold; compareOne checks typeId before it calls this.
    const T &x = *static_cast<const T *>(a.constData());
    const T &y = *static_cast<const T *>(b.constData());
    return x < y ? -1 : (y < x ? 1 : 0);
}

int compareOne(const QVariant &a, const QVariant &b)
{
    // Keys of one field are nearly always of one kind: those compare without
    // conversions, as every record of a build compares a dozen times.
    if (const int type = a.typeId(); type == b.typeId()) {
        switch (type) {
        case QMetaType::Int:
            return compareAs<int>(a, b);
        case QMetaType::LongLong:
            return compareAs<qlonglong>(a, b);
        case QMetaType::Double:
            return compareAs<double>(a, b);
        case QMetaType::QString: {
            const int c =
                static_cast<const QString *>(a.constData())->compare(*static_cast<const QString *>(b.constData()));
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
        case QMetaType::QDateTime:
            return compareAs<QDateTime>(a, b);
        default:
            break;
        }
    }
    // Reached by mixed kinds and by kinds without a fast case. Blank values sort first and equal
    // each other; numbers then compare by value, so an int 5 equals a double 5.0, and pairs that
    // are neither numbers nor dates compare as text.
    const bool aNull = blank(a), bNull = blank(b);
    if (aNull || bNull)
        return aNull == bNull ? 0 : (aNull ? -1 : 1);
    if (isNumeric(a) && isNumeric(b)) {
        const double x = toNumber(a), y = toNumber(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (isDateTime(a) && isDateTime(b)) {
        const double x = dateTimeToDays(a.toDateTime()), y = dateTimeToDays(b.toDateTime());
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const int c = toText(a).compare(toText(b));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Goes field by field, the first difference deciding. If all shared fields are equal the shorter
// key comes first: (1, 2) is less than (1, 2, 0). Rows and columns are kept in this order.
int compareKeys(const QVariant *a, qsizetype na, const QVariant *b, qsizetype nb)
{
    const qsizetype n = qMin(na, nb);
    for (qsizetype i = 0; i < n; ++i)
        if (const int c = compareOne(a[i], b[i]); c != 0)
            return c;
    return na < nb ? -1 : (na > nb ? 1 : 0);
}

// The current record's key, read into a buffer that is reused from record to
// record, so a lookup allocates nothing.
using KeyBuffer = QVarLengthArray<QVariant, 4>;

// items must be sorted by compareKeys and hold no key twice. The position matters even when
// nothing is found: with keys 10, 20 and 30, key 20 gives {1, true} and key 25 gives {2, false},
// the place where FillColumns and FillRows insert it to keep the order.
std::pair<int, bool> findKey(const std::vector<TInfo> &items, const QVariant *key, qsizetype n)
{
    // Halving keeps the walk's answer (the first item not less than the key)
    // without costing the list's length for every record.
    const auto it = std::lower_bound(items.begin(), items.end(), 0, [key, n](const TInfo &item, int) {
        // The key comes in by capture and the 0 handed to lower_bound is ignored, so the buffer
        // need not become a TInfo for each lookup.
        return compareKeys(item.Values.constData(), item.Values.size(), key, n) < 0;
    });
    const int at = int(it - items.begin());
    return {at, it != items.end() && compareKeys(it->Values.constData(), it->Values.size(), key, n) == 0};
}

QVariant fieldOf(const BandSource &source, const QString &field, const QString &sourceName)
{
    QVariant value;
    if (!source.fieldValue(field, value))
        throw Error(QStringLiteral("В источнике данных %1 нет поля %2").arg(sourceName, field));
    return value;
}

void readKey(const BandSource &source, const QStringList &fields, const QString &sourceName, KeyBuffer &key)
{
    // With no fields the key is empty and equals every other empty key, so a table without
    // RowFields gets at most one row.
    key.resize(fields.size());
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (!source.fieldValue(fields.at(i), key[i]))
            throw Error(QStringLiteral("В источнике данных %1 нет поля %2").arg(sourceName, fields.at(i)));
}

// The items' positions by value, where every key is one whole number or one
// text of one kind: the array's fill finds each record's row and column, and
// a halving search of QVariant comparisons there cost more than the reads.
// Such keys compare by their kind alone, so equal values are equal keys.
class KeyIndex
{
public:
    // Leaves the index off, and find without an answer, unless all items have a one-value key of
    // the same kind.
    explicit KeyIndex(const std::vector<TInfo> &items)
    {
        if (items.empty() || items.front().Values.size() != 1)
            return;
        const int type = items.front().Values.front().typeId();
        if (type != QMetaType::Int && type != QMetaType::LongLong && type != QMetaType::QString)
            return;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const QVariantList &values = items[i].Values;
            // One differing item drops the whole index: an int 5 and a double 5.0 are equal to
            // compareOne, but a lookup by kind would not bring them together.
            if (values.size() != 1 || values.front().typeId() != type) {
                m_numbers.clear();
                m_texts.clear();
                return;
            }
            if (type == QMetaType::QString)
                m_texts.insert(values.front().toString(), int(i));
            else
                m_numbers.insert(values.front().toLongLong(), int(i));
        }
        // Set last, so that an early return above leaves find undecided.
        m_type = type;
    }

    // The key's item, -1 for none; nothing where the halving search decides.
    [[nodiscard]] std::optional<int> find(const KeyBuffer &key) const
    {
        // A key of another kind may still equal an item after conversion, so it is left to the
        // halving search instead of being reported as not found.
        if (m_type == QMetaType::UnknownType || key.size() != 1 || key.front().typeId() != m_type)
            return std::nullopt;
        if (m_type == QMetaType::QString)
            return m_texts.value(*static_cast<const QString *>(key.front().constData()), -1);
        return m_numbers.value(key.front().toLongLong(), -1);
    }

private:
    int m_type = QMetaType::UnknownType;
    QHash<qlonglong, int> m_numbers;
    QHash<QString, int> m_texts;
};

// The key's item in items (found through index where it decides), -1 for none.
int itemOf(const std::vector<TInfo> &items, const KeyIndex &index, const KeyBuffer &key)
{
    if (const auto at = index.find(key))
        return *at;
    const auto [at, found] = findKey(items, key.constData(), key.size());
    return found ? at : -1;
}

QVariantList keyList(const KeyBuffer &key)
{
    return QVariantList(key.begin(), key.end());
}

QString groupSourceName(const TCrossColumn &column)
{
    return column.DataSetName.isEmpty() ? column.Name : column.DataSetName;
}

int indexInList(const QStringList &list, const QString &name)
{
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Puts the report's own handler back however the preparation ends.
struct HandlerRestore
{
    Report &report;
    Report::ValueHandler saved;
    ~HandlerRestore() { report.setValueHandler(std::move(saved)); }
};

} // namespace

// --- TCrossArray2d ---

void TCrossArray2d::Resize(int rows, int columns)
{
    m_rows = qMax(0, rows);
    m_columns = qMax(0, columns);
    // Every cell starts again at 0; old values are not carried over. The factors are widened
    // before multiplying, so a large table does not overflow int.
    m_values.assign(std::size_t(m_rows) * std::size_t(m_columns), 0.0);
}

qsizetype TCrossArray2d::index(int row, int column) const
{
    // Cells lie row after row: with 4 columns, row 2 and column 1 give 2 * 4 + 1 = 9. The column
    // needs its own test, since row 0 with column 5 would otherwise land in row 1 unnoticed.
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        throw Error(QStringLiteral("Перекрёстная таблица: ячейка вне таблицы"));
    return qsizetype(row) * m_columns + column;
}

double TCrossArray2d::At(int row, int column) const
{
    return m_values[std::size_t(index(row, column))];
}

void TCrossArray2d::Set(int row, int column, double value)
{
    m_values[std::size_t(index(row, column))] = value;
}

// --- keys ---

int CompareCrossKeys(const QVariantList &a, const QVariantList &b)
{
    return compareKeys(a.constData(), a.size(), b.constData(), b.size());
}

std::pair<int, bool> FindCrossItem(const std::vector<TInfo> &items, const QVariantList &key)
{
    return findKey(items, key.constData(), key.size());
}

// --- TCrossColumn ---

double TCrossColumn::SumValue(const TCrossArray2d &array, int row) const
{
    double sum = 0;
    // Both ends belong to the group. A group without columns has m_lastIndex one below
    // m_firstIndex, so its sum is 0.
    for (int c = m_firstIndex; c <= m_lastIndex; ++c)
        sum += array.At(row, c);
    return sum;
}

// Copies the description only. The items and column indexes are results of a build and stay
// behind, so the target must go through BuildTable itself.
void TCrossColumn::AssignTo(TCrossColumn &target) const
{
    target.DataSet = DataSet;
    target.DataSetName = DataSetName;
    target.Header = Header;
    target.Name = Name;
    target.HeaderField = HeaderField;
    target.ColFields = ColFields;
    target.m_cellField = m_cellField;
    target.m_cellField2 = m_cellField2;
    target.CellFields = CellFields;
}

void TCrossColumn::FillColumns()
{
    m_items.clear();
    if (!DataSet || ColFields.isEmpty()) {
        // One column with an empty key that takes every record. CalcColumns relies on this as
        // well: a group without a data set has exactly one column to write to.
        m_items.push_back({Header, {}});
        return;
    }
    const QString source = groupSourceName(*this);
    KeyBuffer key;
    for (DataSet->first(); !DataSet->eof(); DataSet->next()) {
        readKey(*DataSet, ColFields, source, key);
        const auto [at, found] = findKey(m_items, key.constData(), key.size());
        if (found)
            continue;
        QString text = Header;
        if (!HeaderField.isEmpty())
            text += toText(fieldOf(*DataSet, HeaderField, source));
        // Inserting at the found position keeps m_items sorted and free of duplicates, as findKey
        // requires: keys 3, 1, 3, 2 end as 1, 2, 3. The header text comes from the first record
        // with the key.
        m_items.insert(m_items.begin() + at, TInfo{text, keyList(key)});
    }
}

// Adds this group's keys to the rows of the whole table, so a key found in two groups is one row,
// with the text from the group read first. BuildTable calls it for every group before any cell is
// stored, because a new row moves the ones after it.
void TCrossColumn::FillRows(TCrossPrintAdv &owner) const
{
    if (!DataSet)
        return;
    const QString source = groupSourceName(*this);
    KeyBuffer key;
    for (DataSet->first(); !DataSet->eof(); DataSet->next()) {
        readKey(*DataSet, owner.RowFields, source, key);
        const auto [at, found] = findKey(owner.m_rows, key.constData(), key.size());
        if (found)
            continue;
        const QString text =
            owner.RowHeaderField().isEmpty() ? QString() : toText(fieldOf(*DataSet, owner.RowHeaderField(), source));
        owner.m_rows.insert(owner.m_rows.begin() + at, TInfo{text, keyList(key)});
    }
}

void TCrossColumn::FillArray(TCrossPrintAdv &owner)
{
    if (!DataSet)
        return;
    // Sorted before the values are read, because AnswerName finds a field by its position in
    // CellFields and takes the value at the same position. Reordering the list after the fill
    // would mix the fields up.
    std::sort(CellFields.begin(), CellFields.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    const QString source = groupSourceName(*this);
    const bool single = m_items.size() == 1;
    const KeyIndex columns(m_items);
    const KeyIndex rows(owner.m_rows);
    KeyBuffer key;
    for (DataSet->first(); !DataSet->eof(); DataSet->next()) {
        int column = m_firstIndex;
        if (!single) {
            readKey(*DataSet, ColFields, source, key);
            const int at = itemOf(m_items, columns, key);
            if (at < 0)
                throw Error(kNotFound);
            // From the position in the group to that in the table: a group starting at column 4
            // puts its item 2 into column 6.
            column += at;
        }
        readKey(*DataSet, owner.RowFields, source, key);
        const int row = itemOf(owner.m_rows, rows, key);
        if (row < 0)
            throw Error(kNotFound);
        // Set overwrites: when several records share a row and column, the last one read gives the
        // value. Nothing is added up here.
        if (!m_cellField.isEmpty())
            owner.m_cellValues.Set(row, column, toNumber(fieldOf(*DataSet, m_cellField, source)));
        if (!m_cellField2.isEmpty())
            owner.m_cell2Values.Set(row, column, toNumber(fieldOf(*DataSet, m_cellField2, source)));
        const qsizetype cell = owner.cellIndex(row, column);
        if (!CellFields.isEmpty()) {
            QVariantList values;
            values.reserve(CellFields.size());
            for (const QString &f : CellFields)
                values << fieldOf(*DataSet, f, source);
            owner.m_cellFieldValues[std::size_t(cell)] = std::move(values);
        } else {
            owner.m_cellFieldValues[std::size_t(cell)].clear();
        }
        // Tells a cell with a stored 0 from one that no record reached.
        owner.m_hasData[std::size_t(cell)] = 1;
    }
}

// --- TCrossColumns ---

TCrossColumn &TCrossColumns::Add()
{
    m_items.emplace_back();
    return m_items.back();
}

int TCrossColumns::IndexOfName(const QString &name) const
{
    const QString upper = name.toUpper();
    for (int i = 0; i < Count(); ++i)
        if (m_items.at(std::size_t(i)).Name.toUpper() == upper)
            return i;
    return -1;
}

// --- TCrossPrintAdv ---

TCrossPrintAdv::TCrossPrintAdv(Module *module)
    : Component(ComponentKind::CrossBuilder, module)
{}

TCrossPrintAdv::~TCrossPrintAdv() = default;

void TCrossPrintAdv::ReadDescription()
{
    Columns.Clear();
    RowFields.clear();
    m_rowHeaderField.clear();
    ReportName.clear();
    RowDataSetName.clear();
    ColDataSetName.clear();
    // Forgotten so that ResolveNames looks up the names just read; it keeps pointers that are
    // already set.
    TargetReport = nullptr;
    RowDataSet = ColDataSet = nullptr;
    const Variables &p = properties();
    for (int i = 0; i < p.count(); ++i) {
        const QString key = p.nameAt(i).toUpper();
        const QString value = toText(p.valueAt(i));
        if (key == QLatin1String("REPORT"))
            ReportName = value.trimmed();
        else if (key == QLatin1String("ROWDATASET"))
            RowDataSetName = value.trimmed();
        else if (key == QLatin1String("COLDATASET"))
            ColDataSetName = value.trimmed();
        else if (key == QLatin1String("ROWFIELDS"))
            RowFields = fieldList(value);
        else if (key == QLatin1String("ROWHEADERFIELD"))
            SetRowHeaderField(value);
        else
            throw Error(QStringLiteral("неизвестное свойство %1 перекрёстного отчёта %2").arg(p.nameAt(i), name()));
    }
    for (const Variables &item : items()) {
        TCrossColumn &column = Columns.Add();
        for (int i = 0; i < item.count(); ++i) {
            const QString key = item.nameAt(i).toUpper();
            // HEADER is taken untrimmed, unlike the names, so a trailing space in it stays between
            // the header and the field text that FillColumns appends.
            const QString value = toText(item.valueAt(i));
            if (key == QLatin1String("NAME"))
                column.Name = value.trimmed();
            else if (key == QLatin1String("DATASET"))
                column.DataSetName = value.trimmed();
            else if (key == QLatin1String("HEADER"))
                column.Header = value;
            else if (key == QLatin1String("HEADERFIELD"))
                column.HeaderField = value.trimmed();
            else if (key == QLatin1String("COLFIELDS"))
                column.ColFields = fieldList(value);
            else if (key == QLatin1String("CELLFIELD"))
                column.SetCellField(value);
            else if (key == QLatin1String("CELLFIELD2"))
                column.SetCellField2(value);
            else if (key == QLatin1String("CELLFIELDS"))
                column.CellFields = fieldList(value);
            else
                throw Error(QStringLiteral("неизвестное свойство %1 колонки перекрёстного отчёта %2")
                                .arg(item.nameAt(i), name()));
        }
    }
}

// Fills only what is still null, so objects set directly in TargetReport, RowDataSet, ColDataSet
// or a group's DataSet win over the names. The report and both counting sets are required; a group
// may do without a data set and is then computed by CalcColumns.
void TCrossPrintAdv::ResolveNames()
{
    const auto missing = [this](const QString &what, const QString &which) {
        return Error(QStringLiteral("Перекрёстный отчёт %1: не найден %2 «%3»").arg(name(), what, which));
    };
    Module *m = module();
    if (!TargetReport) {
        Component *c = m && !ReportName.isEmpty() ? m->find(ReportName) : nullptr;
        if (!c || c->kind() != ComponentKind::Report)
            throw missing(QStringLiteral("отчёт"), ReportName);
        TargetReport = static_cast<Report *>(c);
    }
    const auto counting = [&](UserDataSet *&target, const QString &setName) {
        if (target)
            return;
        Component *c = m && !setName.isEmpty() ? m->find(setName) : nullptr;
        if (!c || c->kind() != ComponentKind::UserDataSet)
            throw missing(QStringLiteral("пользовательский набор данных"), setName);
        target = static_cast<UserDataSet *>(c);
    };
    counting(RowDataSet, RowDataSetName);
    counting(ColDataSet, ColDataSetName);
    for (TCrossColumn &column : Columns) {
        if (column.DataSet || column.DataSetName.isEmpty())
            continue;
        column.DataSet = m ? m->findSource(column.DataSetName, this) : nullptr;
        if (!column.DataSet)
            throw missing(QStringLiteral("набор данных"), column.DataSetName);
    }
}

// The same layout as TCrossArray2d::index but without its range check. HasData and CellFieldValues
// test the range first, and FillArray passes positions found among the table's own items.
qsizetype TCrossPrintAdv::cellIndex(int row, int column) const
{
    return qsizetype(row) * m_columnCount + column;
}

bool TCrossPrintAdv::HasData(int row, int column) const
{
    if (row < 0 || row >= int(m_rows.size()) || column < 0 || column >= m_columnCount)
        return false;
    return m_hasData[std::size_t(cellIndex(row, column))] != 0;
}

const QVariantList &TCrossPrintAdv::CellFieldValues(int row, int column) const
{
    static const QVariantList none;
    if (row < 0 || row >= int(m_rows.size()) || column < 0 || column >= m_columnCount)
        return none;
    return m_cellFieldValues[std::size_t(cellIndex(row, column))];
}

void TCrossPrintAdv::BuildTable()
{
    ResolveNames();
    m_rows.clear();
    m_columnCount = 0;
    // Each data set is read from its first record three times; opening it
    // (running a query) happens once, before the first read, whatever the
    // group's column key.
    std::vector<BandSource *> opened;
    for (TCrossColumn &column : Columns) {
        if (column.DataSet && std::find(opened.begin(), opened.end(), column.DataSet) == opened.end()) {
            column.DataSet->open(TargetReport->evaluator());
            opened.push_back(column.DataSet);
        }
        column.FillColumns();
        column.FillRows(*this);
        // Groups with 3, 1 and 2 columns get the ranges 0 to 2, 3 to 3 and 4 to 5. A group with no
        // columns gets a last index one below its first, a range that matches no column.
        column.m_firstIndex = m_columnCount;
        m_columnCount += int(column.m_items.size());
        column.m_lastIndex = m_columnCount - 1;
    }
    const int rows = int(m_rows.size());
    // Sized only now, when every group has added its rows and columns.
    m_cellValues.Resize(rows, m_columnCount);
    m_cell2Values.Resize(rows, m_columnCount);
    m_cellFieldValues.assign(std::size_t(rows) * std::size_t(m_columnCount), QVariantList());
    m_hasData.assign(std::size_t(rows) * std::size_t(m_columnCount), 0);
    for (TCrossColumn &column : Columns)
        column.FillArray(*this);
    // Must follow every FillArray, since the expressions add up cells of other groups.
    CalcColumns();
    RowDataSet->setCount(rows);
    ColDataSet->setCount(m_columnCount);
}

void TCrossPrintAdv::CalcColumns()
{
    Report *report = TargetReport;
    int currentRow = 0;
    // Makes a name resolver for one of the two arrays. currentRow is captured by reference, so the
    // loop below moves both evaluators to the next row just by counting it up.
    const auto names = [this, report, &currentRow](const TCrossArray2d &array) {
        return [this, report, &currentRow, &array](const QString &n, QVariant &value) {
            // A group's name means the sum of its columns in the current row, and takes precedence
            // over the same name in the report.
            if (const int g = Columns.IndexOfName(n); g >= 0) {
                value = Columns[g].SumValue(array, currentRow);
                return true;
            }
            return report && report->resolveName(n, value);
        };
    };
    const auto functions = [report](const FunctionCall &call, QVariant &result) {
        if (call.name().compare(QLatin1String("ROUNDEXT"), Qt::CaseInsensitive) == 0) {
            result = core::RoundToDigits(toNumber(call.arg(0)), int(toInteger(call.arg(1))));
            return true;
        }
        return report && report->resolveFunction(call, result);
    };
    const Evaluator first(names(m_cellValues), functions);
    const Evaluator second(names(m_cell2Values), functions);
    for (TCrossColumn &column : Columns) {
        if (column.DataSet)
            continue;
        const QString &expr1 = column.CellField();
        const QString &expr2 = column.CellField2();
        if (expr1.isEmpty())
            continue;
        for (currentRow = 0; currentRow < int(m_rows.size()); ++currentRow) {
            // If group A sums to 100 and group B to 80 in this row, "A - B" stores 20. Groups are
            // computed in list order, so an expression can build on computed groups that come
            // before its own.
            m_cellValues.Set(currentRow, column.m_firstIndex, toNumber(first.evaluate(expr1)));
            m_cell2Values.Set(currentRow, column.m_firstIndex,
                              expr2.isEmpty() ? 0.0 : toNumber(second.evaluate(expr2)));
        }
    }
}

int TCrossPrintAdv::GroupOfColumn(int column) const
{
    for (int g = 0; g < Columns.Count(); ++g)
        if (column >= Columns[g].FirstIndex() && column <= Columns[g].LastIndex())
            return g;
    return -1;
}

// True means the name is answered, even with null; false lets GetValue pass it to the report's own
// handler.
bool TCrossPrintAdv::AnswerName(const QString &name, QVariant &value, int row, int column) const
{
    const QString upper = name.toUpper();
    const bool rowOk = row >= 0 && row < int(m_rows.size());
    const bool cellOk = rowOk && column >= 0 && column < m_columnCount;
    if (upper == QLatin1String("ROWHEADER")) {
        if (!rowOk)
            return false;
        value = m_rows[std::size_t(row)].Text;
        return true;
    }
    if (upper == QLatin1String("COLHEADER")) {
        // Groups are in column order, so the first whose last index reaches column is the one that
        // holds it. A column of -1 gives a negative offset, and value stays as it came.
        for (const TCrossColumn &c : Columns)
            if (c.LastIndex() >= column) {
                const int at = column - c.FirstIndex();
                if (at >= 0 && at < int(c.Items().size()))
                    value = c.Items()[std::size_t(at)].Text;
                return true;
            }
        return false;
    }
    if (upper == QLatin1String("CELL") || upper == QLatin1String("CELL2")) {
        if (!cellOk)
            return false;
        value = (upper == QLatin1String("CELL") ? m_cellValues : m_cell2Values).At(row, column);
        return true;
    }
    // Must precede the CELL_ prefix test, which would look for a field named HAS_DATA.
    if (upper == QLatin1String("CELL_HAS_DATA")) {
        if (!cellOk)
            return false;
        value = HasData(row, column);
        return true;
    }
    if (upper.startsWith(QLatin1String("CELL_"))) {
        const QString field = name.mid(5);
        const int g = GroupOfColumn(column);
        if (!cellOk || g < 0)
            return false;
        const int at = indexInList(Columns[g].CellFields, field);
        if (at < 0)
            return false;
        value = HasData(row, column) ? CellFieldValues(row, column).value(at) : nullValue();
        return true;
    }
    if (upper.startsWith(QLatin1String("ROW_"))) {
        const QString field = name.mid(4);
        // Set before the search: a ROW_ name always counts as answered, with null when nothing is
        // found, unlike a CELL_ name with an unknown field.
        value = nullValue();
        if (!rowOk)
            return true;
        for (const TCrossColumn &c : Columns) {
            const int at = indexInList(c.CellFields, field);
            if (at < 0)
                continue;
            // The first cell of the row with data supplies the value; if this group has none in
            // the row, the next group with the field is tried.
            for (int col = c.FirstIndex(); col <= c.LastIndex(); ++col)
                if (HasData(row, col)) {
                    value = CellFieldValues(row, col).value(at);
                    return true;
                }
        }
        return true;
    }
    if (upper.startsWith(QLatin1String("COL_"))) {
        const QString field = name.mid(4);
        value = nullValue();
        const int g = GroupOfColumn(column);
        if (g < 0)
            return true;
        const int at = indexInList(Columns[g].CellFields, field);
        if (at < 0)
            return true;
        // The same downwards: the first row with data in this column supplies the value.
        for (int r = 0; r < int(m_rows.size()); ++r)
            if (HasData(r, column)) {
                value = CellFieldValues(r, column).value(at);
                return true;
            }
        return true;
    }
    return false;
}

bool TCrossPrintAdv::GetValue(const QString &name, QVariant &value) const
{
    // Without a counting set the position is -1, which AnswerName treats as outside the table.
    const int row = RowDataSet ? RowDataSet->position() : -1;
    const int column = ColDataSet ? ColDataSet->position() : -1;
    if (AnswerName(name, value, row, column))
        return true;
    return m_reportHandler && m_reportHandler(name, value);
}

bool TCrossPrintAdv::ShowReport()
{
    BuildTable();
    Report &report = *TargetReport;
    // Keeps the report's handler before it is replaced and puts it back on every way out,
    // exceptions included. It is destroyed after the return value is made, so GetValue serves for
    // the whole showing.
    HandlerRestore restore{report, report.valueHandler()};
    // A copy, because restore moves its own back at the end; GetValue calls this one for names the
    // table does not answer.
    m_reportHandler = restore.saved;
    report.setValueHandler([this](const QString &n, QVariant &v) { return GetValue(n, v); });
    if (m_shower)
        return m_shower(report);
    return PreviewWindow::showReport(report, QApplication::activeWindow());
}

} // namespace report
