/*
 * Recalculates the amounts of a document line when one of its fields changes. A change handler
 * passes the field's index to Recalc, which copies the line into a local array, converts units or
 * works out the wanted values there, sends the fourteen visible values through Calc_Visible where
 * needed, and only then writes the fields back. An exception before that last step therefore
 * leaves the line as it was. A shared busy flag keeps the written values from starting further
 * recalculations. The field table, the header's enum and the list of visible names are tied
 * together by position, so they must change together.
 */
#include "views/visible_calculator.h"

#include "platform/data/data_set.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/errors.h"
#include "shell/services/store_vars.h"

#include <QDate>
#include <QScopedValueRollback>

#include <cmath>

namespace views {

namespace {

// A row's position in the table below is its FieldIndex value, so rows can't be reordered without
// the enum.
struct LineField
{
    const char *name;
    // This can't be derived from the index: SummaVisible has index 12 but sends 13, and AKCVisible
    // has index 14 but sends 11.
    int calcType;
};

// Watched are 1-24; Howmany (25) is read and written only.
constexpr std::array<LineField, TVisibleCalculator::kFieldCount> kLineFields{{
    {"", 0},
    {"Options", 3},
    {"Discount", 1},
    {"DocHowManyVisible", 2},
    {"HowManyVisible", 3},
    {"PriceVisible", 4},
    {"PriceBaseVisible", 5},
    {"PriceSCFVisible", 6},
    {"NDSVisible", 7},
    {"NDS_P", 8},
    {"SummNDSVisible", 9},
    {"SummaSCFVisible", 10},
    {"SummaVisible", 13},
    {"PriceRetailVisible", 14},
    {"AKCVisible", 11},
    {"SummaAKCVisible", 12},
    {"cdMsh", 6},
    {"Gradus", 6},
    {"Temper", 6},
    {"cdMshMain", 6},
    {"MshRate", 6},
    {"cdMain", 6},
    {"Howmany_Want", -1},
    {"Price_Want", -1},
    {"Summa_Want", -1},
    {"Howmany", -1},
}};

constexpr int kLastWatched = TVisibleCalculator::Summa_Want;

// The fourteen values of Calc_Visible, by their parameter and result names.
constexpr std::array<const char *, 14> kVisibleNames{
    "Discount",        "DocHowManyVisible",  "HowManyVisible", "PriceVisible",   "PriceBaseVisible",
    "PriceSCFVisible", "NDSVisible",         "NDS_P",          "SummNDSVisible", "SummaSCFVisible",
    "SummaVisible",    "PriceRetailVisible", "AKCVisible",     "SummaAKCVisible"};

// Run binds the fourteen middle parameters by the names in kVisibleNames and reads the result
// columns by the same names, so a renamed value must change in both places.
const QString kCalcVisibleSql = QStringLiteral("select * from Calc_Visible (:Options, :cdCalcType,\n"
                                               "   :Discount, :DocHowManyVisible, :HowManyVisible, :PriceVisible,\n"
                                               "   :PriceBaseVisible, :PriceSCFVisible, :NDSVisible, :NDS_P,\n"
                                               "   :SummNDSVisible, :SummaSCFVisible,\n"
                                               "   :SummaVisible, :PriceRetailVisible,\n"
                                               "   :AKCVisible, :SummaAKCVisible, :cdClientSelf, :DocDate)");

constexpr int kAllFirms = 1004;

// A missing field and a null one both count as 0, which lets the calculator work over queries that
// lack some of the columns.
double valueOf(const data::Field *field)
{
    return field && !field->IsNull() ? field->AsFloat() : 0.0;
}

QString ratioText(double ratio)
{
    // Fifteen significant digits hide the binary tail of a double, so a ratio of 0.1 reads as 0.1
    // in the message.
    return QString::number(ratio, 'g', 15);
}

} // namespace

TCalcVisibleStatement::TCalcVisibleStatement()
    : m_query(std::make_unique<data::Query>())
{
    m_query->setDatabaseName(shell::kMainDatabase);
    m_query->setSQL(kCalcVisibleSql);
}

TCalcVisibleStatement::~TCalcVisibleStatement() = default;

// Values is both input and output. An empty result throws before any of it is overwritten.
void TCalcVisibleStatement::Run(int Options, int cdCalcType, VisibleValues &Values)
{
    data::Query &q = *m_query;
    if (!q.Prepared())
        q.Prepare();
    q.ParamByName(QStringLiteral("Options")).setAsInteger(Options);
    q.ParamByName(QStringLiteral("cdCalcType")).setAsInteger(cdCalcType);
    for (size_t i = 0; i < kVisibleNames.size(); ++i)
        q.ParamByName(QLatin1String(kVisibleNames[i])).setAsFloat(Values[i]);
    q.ParamByName(QStringLiteral("cdClientSelf")).setAsInteger(kAllFirms);
    // The date is taken at each run, so a statement kept past midnight sends the new day.
    q.ParamByName(QStringLiteral("DocDate")).setAsDate(rtl::toDate(QDate::currentDate()));
    q.Open();
    // Closes the query on every way out, the throws included, so that the next Run can bind its
    // parameters and open it again.
    struct Closer
    {
        data::Query &q;
        ~Closer() { q.Close(); }
    } closer{q};
    if (q.IsEmpty())
        throw rtl::Error(QStringLiteral("Calc_Visible не вернула строку"));
    for (size_t i = 0; i < kVisibleNames.size(); ++i)
        Values[i] = valueOf(q.FieldByName(QLatin1String(kVisibleNames[i])));
}

// Prepares a statement for a single run and drops it. Repeated recalculation is cheaper with a
// TCalcVisibleStatement that is kept, as the calculator does.
void CalcVisible(int Options, int cdCalcType, VisibleValues &Values)
{
    TCalcVisibleStatement statement;
    statement.Run(Options, cdCalcType, Values);
}

double GetMshRatio(const QVariant &cdMshFrom, const QVariant &cdMshTo, const QVariant &cdMain, const QVariant &Gradus,
                   const QVariant &Temper)
{
    data::Query q;
    q.setDatabaseName(shell::kMainDatabase);
    q.setSQL(QStringLiteral("select Ratio from Get_MshRate (:cdMshFrom, :cdMshTo, :cdMain, :Gradus, :Temper)"));
    // Recalc passes the codes as doubles, so the parameter type is stated along with each value.
    q.ParamByName(QStringLiteral("cdMshFrom")).setValue(cdMshFrom, data::FieldType::Integer);
    q.ParamByName(QStringLiteral("cdMshTo")).setValue(cdMshTo, data::FieldType::Integer);
    q.ParamByName(QStringLiteral("cdMain")).setValue(cdMain, data::FieldType::Integer);
    q.ParamByName(QStringLiteral("Gradus")).setValue(Gradus, data::FieldType::Float);
    q.ParamByName(QStringLiteral("Temper")).setValue(Temper, data::FieldType::Float);
    q.Open();
    if (q.IsEmpty())
        throw rtl::Error(QStringLiteral("Get_MshRate не вернула строку"));
    return q.FieldByName(QStringLiteral("Ratio"))->AsFloat();
}

int GoodsOwnUnit(int cdMain)
{
    if (cdMain <= 0)
        return 0;
    data::Query q;
    q.setDatabaseName(shell::kMainDatabase);
    q.setSQL(QStringLiteral("select cdMsh from MainRef where cdMain = :cdMain"));
    q.ParamByName(QStringLiteral("cdMain")).setAsInteger(cdMain);
    q.Open();
    // No such goods and goods without a unit both give 0, which Recalc treats as no unit.
    return q.IsEmpty() || q.Fields(0)->IsNull() ? 0 : q.Fields(0)->AsInteger();
}

QString TVisibleCalculator::FieldName(int index)
{
    return QLatin1String(kLineFields.at(static_cast<size_t>(index)).name);
}

int TVisibleCalculator::CalcType(int index)
{
    return kLineFields.at(static_cast<size_t>(index)).calcType;
}

TVisibleCalculator::TVisibleCalculator(data::DataSet &Query)
    : m_query(&Query)
    , m_statement(std::make_unique<TCalcVisibleStatement>())
{
    // Slot 0 has no field. Howmany gets its pointer but no handler, because Recalc needs its value
    // for the old ratio. The handlers capture this, so the destructor has to remove them while the
    // query still lives.
    for (int i = 1; i < kFieldCount; ++i) {
        data::Field *field = Query.FindField(FieldName(i));
        m_fields[static_cast<size_t>(i)] = field;
        if (field && i <= kLastWatched)
            m_handlers[static_cast<size_t>(i)] = field->addChangeHandler([this, i](data::Field &) { FieldChange(i); });
    }
}

TVisibleCalculator::~TVisibleCalculator()
{
    if (!m_query)
        return; // the query and its fields are gone already
    for (int i = 1; i < kFieldCount; ++i)
        if (data::Field *field = m_fields[static_cast<size_t>(i)]; field && m_handlers[static_cast<size_t>(i)])
            field->removeChangeHandler(m_handlers[static_cast<size_t>(i)]);
}

void TVisibleCalculator::FieldChange(int index)
{
    if (m_busy || !m_active || !m_fields[static_cast<size_t>(index)])
        return;
    // Covers the whole recalculation, the database calls included, and is restored when Recalc
    // throws, so a failed change doesn't block later ones.
    const QScopedValueRollback<bool> busy(m_busy, true);
    Recalc(index);
}

void TVisibleCalculator::Recalc(int FieldIndex)
{
    std::array<double, kFieldCount> v{};
    for (int i = 1; i < kFieldCount; ++i)
        v[static_cast<size_t>(i)] = valueOf(m_fields[static_cast<size_t>(i)]);
    auto V = [&v](int i) -> double & { return v[static_cast<size_t>(i)]; };

    // the ratio of the base quantity to the visible one before the change
    const double x = V(HowManyVisible) != 0 ? V(Howmany) / V(HowManyVisible) : 0;

    bool server = true;
    if (FieldIndex >= cdMsh && FieldIndex <= cdMain) {
        double r = 0;
        double k = 0;
        // A line picked without a unit is in the goods' own unit.
        if (V(cdMshMain) == 0 && m_fields[static_cast<size_t>(cdMshMain)])
            V(cdMshMain) = GoodsOwnUnit(static_cast<int>(V(cdMain)));
        if (V(cdMsh) == 0 && m_fields[static_cast<size_t>(cdMsh)])
            V(cdMsh) = V(cdMshMain);
        // The field already holds the new rate here, so the old one comes from the quantities.
        // With Howmany 24 and HowManyVisible 24, x is 1, and a new rate of 12 gives k = 12.
        if (FieldIndex == MshRate) {
            r = V(MshRate);
            k = x != 0 ? r / x : r;
        } else if (V(cdMsh) != 0 && V(cdMsh) == V(cdMshMain)) {
            // Equal units need no query. Returning from a rate of 12 gives k = 1/12, so a quantity
            // of 2 becomes 24 again.
            r = 1;
            // MshRate still holds the old rate in this branch and the next; an old rate of 0 is
            // taken as 1.
            k = V(MshRate) != 0 ? r / V(MshRate) : r;
        } else {
            r = GetMshRatio(V(cdMshMain), V(cdMsh), V(cdMain), V(Gradus), V(Temper));
            k = V(MshRate) != 0 ? r / V(MshRate) : r;
        }
        // A factor of 0 would divide the quantities by zero and write
        // infinities into the line: refuse it as the goods line does.
        if (!(r > 0) || !(k > 0) || !std::isfinite(k))
            throw rtl::Error(QStringLiteral("Неверный коэффициент пересчета: ") + ratioText(r > 0 ? k : r));
        // The check above is written as a negation so that NaN is refused too.
        V(MshRate) = r;
        // Quantities are divided and prices multiplied by the same k, which keeps their product:
        // 24 at 10 becomes 2 at 120 for k = 12.
        V(HowManyVisible) /= k;
        V(DocHowManyVisible) /= k;
        V(PriceVisible) *= k;
        V(PriceBaseVisible) *= k;
        V(PriceSCFVisible) *= k;
    } else if (FieldIndex == Howmany_Want || FieldIndex == Price_Want) {
        V(Summa_Want) = V(Price_Want) * V(Howmany_Want);
        server = false;
    } else if (FieldIndex == Summa_Want) {
        // The sum was changed, so the price follows: 30 for a quantity of 4 gives 7.5. With no
        // quantity there is nothing to divide by, and the sum goes back to 0.
        if (V(Howmany_Want) != 0)
            V(Price_Want) = V(Summa_Want) / V(Howmany_Want);
        else
            V(Summa_Want) = 0;
        server = false;
    }

    if (server) {
        // Relies on Discount to SummaAKCVisible being consecutive in the enum and in the order of
        // kVisibleNames: values[0] is v[2] and values[13] is v[15].
        VisibleValues values{};
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = v[i + Discount];
        // The range is tested first because CalcType throws on an index outside the table. A
        // direct Recalc(Howmany) finds -1 there and sends 0.
        const int calcType = FieldIndex >= 0 && FieldIndex < kFieldCount ? std::max(CalcType(FieldIndex), 0) : 0;
        m_statement->Run(static_cast<int>(V(Options)), calcType, values);
        for (size_t i = 0; i < values.size(); ++i)
            v[i + Discount] = values[i];
    }

    // Writing back fires the other fields' handlers: none of them may start
    // a recalculation of its own, also when Recalc was called directly.
    const QScopedValueRollback<bool> busy(m_busy, true);
    // Every field found is written, changed or not, so one that was null comes back as 0.
    for (int i = 1; i < kFieldCount; ++i)
        if (data::Field *field = m_fields[static_cast<size_t>(i)])
            field->setAsFloat(V(i));
}

} // namespace views
