#pragma once

#include <QPointer>
#include <QString>
#include <QVariant>

#include <array>

namespace data {
class DataSet;
class Field;
} // namespace data

namespace views {

// Runs CALCDOCUM_VISIBLE once on the application's database and reads the
// three values back. throws data::Error
void CalcDocumVisible(const QVariant &Options, const QVariant &cdCalcType, QVariant &NDSVisible, QVariant &NDS_P,
                      QVariant &SummaDocumVisible);

// Watches the amount fields of a document's header query (sum, VAT, VAT
// rate): a change is recalculated by the database (CALCDOCUM_VISIBLE) and
// written back. A card whose header names the fields otherwise renames the
// slots (SetFieldName). Removes only its own change handlers when it goes.
class TDocumVisibleCalculator
{
public:
    static constexpr int kSlotCount = 5;
    enum Slot : int { Options = 1, SummaDocumVisible, NDSVisible, NDS_P };

    explicit TDocumVisibleCalculator(data::DataSet &Query);
    ~TDocumVisibleCalculator();
    TDocumVisibleCalculator(const TDocumVisibleCalculator &) = delete;
    TDocumVisibleCalculator &operator=(const TDocumVisibleCalculator &) = delete;

    // Index 1-4: the slot takes the query's field of that name (none when
    // missing), and the field it had gets back to its own handlers.
    void SetFieldName(int Index, const QString &Name);
    [[nodiscard]] QString FieldNames(int index) const { return m_names.at(static_cast<size_t>(index)); }
    [[nodiscard]] data::Field *Fields(int index) const { return m_fields.at(static_cast<size_t>(index)); }

    // throws data::Error
    void Recalc(int Index);

    [[nodiscard]] bool Active() const { return m_active; }
    void setActive(bool value) { m_active = value; }

private:
    void watch(int index);
    void unwatch(int index);
    void FieldChange(int index);

    QPointer<data::DataSet> m_query;
    std::array<QString, kSlotCount> m_names;
    std::array<data::Field *, kSlotCount> m_fields{};
    std::array<int, kSlotCount> m_handlers{};
    bool m_busy = false;
    bool m_active = true;
};

} // namespace views
