#pragma once

#include <QPointer>
#include <QString>
#include <QVariant>

#include <array>
#include <memory>

namespace data {
class DataSet;
class Field;
class Query;
} // namespace data

namespace views {

// The fourteen values Calc_Visible takes and gives back, in its order:
// Discount, DocHowManyVisible, HowManyVisible, PriceVisible,
// PriceBaseVisible, PriceSCFVisible, NDSVisible, NDS_P, SummNDSVisible,
// SummaSCFVisible, SummaVisible, PriceRetailVisible, AKCVisible,
// SummaAKCVisible.
using VisibleValues = std::array<double, 14>;

// The select of Calc_Visible prepared once, run for each recalculation with
// the firm code 1004 (every firm) and today's date.
class TCalcVisibleStatement
{
public:
    TCalcVisibleStatement();
    ~TCalcVisibleStatement();
    TCalcVisibleStatement(const TCalcVisibleStatement &) = delete;
    TCalcVisibleStatement &operator=(const TCalcVisibleStatement &) = delete;

    // throws data::Error (no procedure, no row)
    void Run(int Options, int cdCalcType, VisibleValues &Values);

private:
    std::unique_ptr<data::Query> m_query;
};

// Runs Calc_Visible once on the application's database. throws data::Error
void CalcVisible(int Options, int cdCalcType, VisibleValues &Values);

// The conversion ratio from one unit of measure to another for a goods item
// (Get_MshRate, on the application's database); 0 when there is none.
// throws data::Error
// The goods' own unit of measure (MainRef.cdMsh), 0 for no goods.
[[nodiscard]] int GoodsOwnUnit(int cdMain);
[[nodiscard]] double GetMshRatio(const QVariant &cdMshFrom, const QVariant &cdMshTo, const QVariant &cdMain,
                                 const QVariant &Gradus, const QVariant &Temper);

// Watches the amount fields of a document's lines query: when the user
// changes one, the line is recalculated by the database (Calc_Visible) and
// the results are written back; a change of the unit of measure converts
// quantities and prices first. Fields the query lacks are left out. The
// fields' other change handlers run as before; the calculator removes only
// its own when it goes.
class TVisibleCalculator
{
public:
    static constexpr int kFieldCount = 26;
    enum FieldIndex : int {
        Options = 1,
        Discount,
        DocHowManyVisible,
        HowManyVisible,
        PriceVisible,
        PriceBaseVisible,
        PriceSCFVisible,
        NDSVisible,
        NDS_P,
        SummNDSVisible,
        SummaSCFVisible,
        SummaVisible,
        PriceRetailVisible,
        AKCVisible,
        SummaAKCVisible,
        cdMsh,
        Gradus,
        Temper,
        cdMshMain,
        MshRate,
        cdMain,
        Howmany_Want,
        Price_Want,
        Summa_Want,
        Howmany
    };

    explicit TVisibleCalculator(data::DataSet &Query);
    ~TVisibleCalculator();
    TVisibleCalculator(const TVisibleCalculator &) = delete;
    TVisibleCalculator &operator=(const TVisibleCalculator &) = delete;

    // Recomputes the line as if the field of that index (0-25) had changed.
    // throws data::Error; rtl::Error "Неверный коэффициент пересчета: <K>"
    // when a unit conversion would scale by a factor that is not positive
    // (the line is then left as it was)
    void Recalc(int FieldIndex);

    // While false, changes only run the fields' other handlers.
    [[nodiscard]] bool Active() const { return m_active; }
    void setActive(bool value) { m_active = value; }
    [[nodiscard]] bool Busy() const { return m_busy; }

    [[nodiscard]] data::Field *Fields(int index) const { return m_fields.at(static_cast<size_t>(index)); }
    [[nodiscard]] static QString FieldName(int index);
    // The cdCalcType sent when the field of that index changed; -1 for the
    // wanted values and Howmany, which the client computes itself.
    [[nodiscard]] static int CalcType(int index);

private:
    void FieldChange(int index);

    QPointer<data::DataSet> m_query;
    std::array<data::Field *, kFieldCount> m_fields{};
    std::array<int, kFieldCount> m_handlers{};
    std::unique_ptr<TCalcVisibleStatement> m_statement;
    bool m_busy = false;
    bool m_active = true;
};

} // namespace views
