/*
 * Keeps the linked amounts of a header row consistent by letting the database compute them. A
 * change of a watched field goes through FieldChange to Recalc, which sends the current values to
 * CALCDOCUM_VISIBLE with a code for the slot that changed and writes the answer into the fields.
 * m_busy stops that write-back from starting another round. Slots are numbered from 1, so element
 * 0 of the arrays stays unused.
 */
#include "views/docum_visible_calculator.h"

#include "platform/data/data_set.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/rtl/errors.h"
#include "shell/services/store_vars.h"

#include <QScopedValueRollback>

namespace views {

namespace {

// Indexed by the changed slot: SummaDocumVisible (2) sends 13, NDSVisible (3) sends 7 and NDS_P
// (4) sends 8.
constexpr std::array<int, TDocumVisibleCalculator::kSlotCount> kCalcTypes{0, 0, 13, 7, 8};
// Options is an input of the calculation, but a change of it starts none.
constexpr std::array<bool, TDocumVisibleCalculator::kSlotCount> kWatched{false, false, true, true, true};

double valueOf(const data::Field *field)
{
    return field && !field->IsNull() ? field->AsFloat() : 0.0;
}

} // namespace

void CalcDocumVisible(const QVariant &Options, const QVariant &cdCalcType, QVariant &NDSVisible, QVariant &NDS_P,
                      QVariant &SummaDocumVisible)
{
    data::Query q;
    q.setDatabaseName(shell::kMainDatabase);
    q.setSQL(QStringLiteral("select * from CALCDOCUM_VISIBLE (:Options, :cdCalcType,\n"
                            "   :NDSVisible, :NDS_P, :SummaDocumVisible)"));
    q.ParamByName(QStringLiteral("Options")).setValue(Options, data::FieldType::Integer);
    q.ParamByName(QStringLiteral("cdCalcType")).setValue(cdCalcType, data::FieldType::Integer);
    q.ParamByName(QStringLiteral("NDSVisible")).setValue(NDSVisible, data::FieldType::Float);
    q.ParamByName(QStringLiteral("NDS_P")).setValue(NDS_P, data::FieldType::Float);
    q.ParamByName(QStringLiteral("SummaDocumVisible")).setValue(SummaDocumVisible, data::FieldType::Float);
    q.Open();
    // An empty result throws before the caller's three values are overwritten.
    if (q.IsEmpty())
        throw rtl::Error(QStringLiteral("CALCDOCUM_VISIBLE не вернула строку"));
    NDSVisible = q.FieldByName(QStringLiteral("NDSVisible"))->Value();
    NDS_P = q.FieldByName(QStringLiteral("NDS_P"))->Value();
    SummaDocumVisible = q.FieldByName(QStringLiteral("SummaDocumVisible"))->Value();
}

TDocumVisibleCalculator::TDocumVisibleCalculator(data::DataSet &Query)
    : m_query(&Query)
    , m_names{QString(), QStringLiteral("Options"), QStringLiteral("SummaDocumVisible"), QStringLiteral("NDSVisible"),
              QStringLiteral("NDS_P")}
{
    // A field the query lacks stays null here: it counts as 0 in Recalc and is skipped when the
    // results are written.
    for (int i = 1; i < kSlotCount; ++i) {
        m_fields[static_cast<size_t>(i)] = Query.FindField(m_names[static_cast<size_t>(i)]);
        if (kWatched[static_cast<size_t>(i)])
            watch(i);
    }
}

TDocumVisibleCalculator::~TDocumVisibleCalculator()
{
    if (!m_query)
        return; // the query and its fields are gone already
    for (int i = 1; i < kSlotCount; ++i)
        unwatch(i);
}

void TDocumVisibleCalculator::watch(int index)
{
    data::Field *field = m_fields[static_cast<size_t>(index)];
    if (field)
        m_handlers[static_cast<size_t>(index)] =
            field->addChangeHandler([this, index](data::Field &) { FieldChange(index); });
}

void TDocumVisibleCalculator::unwatch(int index)
{
    data::Field *field = m_fields[static_cast<size_t>(index)];
    int &handler = m_handlers[static_cast<size_t>(index)];
    // Handler 0 means none is installed, so a second call or an unwatched slot does nothing.
    if (field && handler)
        field->removeChangeHandler(handler);
    handler = 0;
}

void TDocumVisibleCalculator::SetFieldName(int Index, const QString &Name)
{
    if (Index < 1 || Index >= kSlotCount)
        throw rtl::Error(QStringLiteral("Неверный номер поля калькулятора: %1").arg(Index));
    const auto i = static_cast<size_t>(Index);
    if (Name == m_names[i])
        return;
    // The old handler has to come off before m_fields changes, because unwatch finds the field
    // through that array.
    unwatch(Index);
    m_names[i] = Name;
    m_fields[i] = m_query ? m_query->FindField(Name) : nullptr;
    if (kWatched[i])
        watch(Index);
}

void TDocumVisibleCalculator::FieldChange(int index)
{
    if (m_busy || !m_active || !m_fields[static_cast<size_t>(index)])
        return;
    Recalc(index);
}

void TDocumVisibleCalculator::Recalc(int Index)
{
    std::array<double, kSlotCount> v{};
    for (int i = 1; i < kSlotCount; ++i)
        v[static_cast<size_t>(i)] = valueOf(m_fields[static_cast<size_t>(i)]);
    QVariant nds = v[NDSVisible];
    QVariant rate = v[NDS_P];
    QVariant sum = v[SummaDocumVisible];
    // When the database call throws, the fields still hold what the user entered, as nothing has
    // been written yet.
    CalcDocumVisible(static_cast<int>(v[Options]), kCalcTypes.at(static_cast<size_t>(Index)), nds, rate, sum);
    v[NDSVisible] = nds.toDouble();
    v[NDS_P] = rate.toDouble();
    v[SummaDocumVisible] = sum.toDouble();

    // Each assignment below may fire a change handler; with the flag set FieldChange returns at
    // once. The rollback restores the flag even when an assignment throws.
    const QScopedValueRollback<bool> busy(m_busy, true);
    for (int i = 1; i < kSlotCount; ++i)
        if (data::Field *field = m_fields[static_cast<size_t>(i)])
            field->setAsFloat(v[static_cast<size_t>(i)]);
}

} // namespace views
