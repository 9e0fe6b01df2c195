/*
 * Works out the mean temperature of spirit poured into tanks, corrects each tank's volume for
 * expansion and words the result as report lines. CalculateSpirit checks the typed texts in order
 * and stops at the first bad one, returning a refusal that names the field. The expansion
 * coefficient comes from a look-up passed in by the caller, so the calculation itself needs no
 * database; VolumeExpanceGet is a look-up that asks one. SpiritReport expects the tanks as
 * CalculateSpirit leaves them, with the expansion already inside the volume.
 */
#include "masterdata/spirit_calculation.h"

#include "core/round_to_digits.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/rtl/number_format.h"
#include "platform/rtl/number_parsing.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/store_vars.h"

#include <algorithm>

namespace masterdata {

namespace {

// A remainder poured without fillings counts at the reference temperature.
constexpr double kRemainderTemperature = 20.0;

// Volumes for the same number merge into one entry, kept in order of first appearance: 100 and
// then 50 into "7" give one tank of 150. Expansion stays 0 until the coefficient is known.
void addToTank(views::TTankList &tanks, const QString &number, double volume)
{
    const auto found =
        std::find_if(tanks.begin(), tanks.end(), [&number](const views::TTank &t) { return t.Number == number; });
    if (found != tanks.end())
        found->Volume += volume;
    else
        tanks.push_back({number, volume, 0});
}

// A tank is known by its number: a document line keeps it as a whole number.
bool isTankNumber(const QString &tank)
{
    bool ok = false;
    const int number = tank.toInt(&ok);
    return ok && number >= 0;
}

const QString kTankNotNumberText = QStringLiteral("Номер цистерны должен быть целым числом");

// Starts from a fresh result, so a refusal carries none of the tanks or figures gathered so far.
// Measurer and row stay -1 when the fault isn't in a filling.
TSpiritResult refused(QString message, TSpiritField field, int measurer = -1, int row = -1)
{
    TSpiritResult result;
    result.Refusal = TSpiritRefusal{std::move(message), field, measurer, row, false};
    return result;
}

} // namespace

// Blank text and text that isn't a number both give an empty answer; a caller that treats blank as
// "not filled in" has to test for it first, as CalculateSpirit does for temperatures and the
// remainder.
std::optional<double> typedNumber(const QString &Text)
{
    const QString trimmed = Text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return rtl::tryStrToFloat(shell::NormalizeDecimalSeparator(trimmed));
}

TSpiritResult CalculateSpirit(const TSpiritInput &Input, const TExpansionLookup &Expansion)
{
    const std::optional<double> strength = typedNumber(Input.Strength);
    if (!strength)
        return refused(Input.NotNumberText, TSpiritField::Strength);
    // Strict checks refuse 0 and accept 100; without them any number passes.
    if (Input.StrictChecks && (*strength <= 0 || *strength > 100))
        return refused(QStringLiteral("Крепость должна быть больше нуля и не больше ста."), TSpiritField::Strength);

    TSpiritResult result;
    result.Strength = *strength;
    double sumTV = 0;
    double sumV = 0;
    for (const TSpiritInput::Filling &f : Input.Fillings) {
        // A blank temperature marks the filling as unused, so its tank isn't checked either.
        if (f.Temperature.trimmed().isEmpty())
            continue;
        const std::optional<double> temperature = typedNumber(f.Temperature);
        if (!temperature)
            return refused(Input.NotNumberText, TSpiritField::Temperature, f.Measurer, f.Row);
        const QString tank = f.Tank.trimmed();
        if (tank.isEmpty())
            return refused(Input.NoTankText, TSpiritField::Tank, f.Measurer, f.Row);
        if (!isTankNumber(tank))
            return refused(kTankNotNumberText, TSpiritField::Tank, f.Measurer, f.Row);
        // Keeps the index below within Volumes; a filling whose measurer has no volume adds
        // nothing.
        if (f.Measurer < 0 || f.Measurer >= static_cast<int>(Input.Volumes.size()))
            continue;
        const double volume = Input.Volumes[static_cast<size_t>(f.Measurer)];
        addToTank(result.Tanks, tank, volume);
        // Sums for a volume-weighted mean: 100 at 20 degrees and 300 at 24 give 9200 / 400 = 23,
        // not 22.
        sumTV += *temperature * volume;
        sumV += volume;
    }

    if (!Input.RemainderVolume.trimmed().isEmpty()) {
        const std::optional<double> volume = typedNumber(Input.RemainderVolume);
        if (!volume)
            return refused(Input.NotNumberText, TSpiritField::RemainderVolume);
        if (Input.StrictChecks && *volume <= 0)
            return refused(QStringLiteral("Объем должен быть больше нуля."), TSpiritField::RemainderVolume);
        const QString tank = Input.RemainderTank.trimmed();
        if (tank.isEmpty())
            return refused(QStringLiteral("Цистерна не задана"), TSpiritField::RemainderTank);
        if (!isTankNumber(tank))
            return refused(kTankNotNumberText, TSpiritField::RemainderTank);
        // After fillings the remainder adds volume, not temperature.
        if (result.Tanks.empty()) {
            // Must run before addToTank, which would make the tank list non-empty. A remainder
            // alone gives a mean of 20; after fillings at 24 the mean stays 24, yet the
            // remainder's tank is still corrected by that mean's coefficient.
            sumTV += kRemainderTemperature * *volume;
            sumV += *volume;
        }
        addToTank(result.Tanks, tank, *volume);
    }

    // Guards the division below, and also catches input where every filling was skipped and no
    // remainder was given.
    if (sumV == 0)
        return refused(QStringLiteral("Не заполнен ни один мерник и не задан остаток"), TSpiritField::None);
    // Rounded before the look-up, so the coefficient belongs to the very temperature the report
    // shows.
    result.Temperature = core::RoundToDigits(sumTV / sumV, 2);

    const std::optional<double> koef = Expansion(result.Temperature);
    if (!koef) {
        TSpiritResult missing =
            refused(QStringLiteral("Для данной температуры не задана объемная поправка"), TSpiritField::None);
        // Of the refusals made here only this one sets the flag; refused() leaves it false.
        missing.Refusal->ToExceptionWindow = true;
        return missing;
    }
    for (views::TTank &tank : result.Tanks) {
        // The coefficient is a percentage: 0.5 on a volume of 100 gives an expansion of 0.5 and a
        // corrected volume of 100.5. Both figures are rounded from the unrounded expansion.
        const double expansion = *koef * 0.01 * tank.Volume;
        tank.Volume = core::RoundToDigits(tank.Volume + expansion, 2);
        tank.Expansion = core::RoundToDigits(expansion, 2);
    }
    return result;
}

std::optional<double> VolumeExpanceGet(double Temper)
{
    data::Query q;
    q.setDatabaseName(shell::kMainDatabase);
    q.setSQL(QStringLiteral("select Koef from Volume_Expance_Get (:Temper)"));
    q.ParamByName(QStringLiteral("Temper")).setAsFloat(Temper);
    q.Open();
    // No row and a null coefficient both mean there is no correction for this temperature, which
    // CalculateSpirit answers with a refusal rather than counting as zero.
    if (q.IsEmpty() || q.Fields(0)->IsNull())
        return std::nullopt;
    return q.Fields(0)->AsFloat();
}

QStringList SpiritReport(const TSpiritResult &Result)
{
    // The report writes its figures with a point whatever the separator in
    // force, so that its lines read the same on every workstation.
    rtl::FormatSettings point = rtl::formatSettings();
    // Changes a local copy, so the separator in force elsewhere stays as it is.
    point.decimalSeparator = QLatin1Char('.');
    const auto two = [&point](double v) { return rtl::formatFloat(u"0.00", v, point); };
    QStringList lines{QStringLiteral("Средняя температура ") + two(Result.Temperature)};
    double before = 0;
    double expansion = 0;
    double after = 0;
    for (const views::TTank &t : Result.Tanks) {
        // Volume already includes the expansion, so the volume before correction is found by
        // subtracting: 100.50 less 0.50 prints as 100.00.
        lines << QStringLiteral("Цистерна: ") + t.Number + QStringLiteral("; объем: ") + two(t.Volume - t.Expansion)
                     + QStringLiteral("; на объемн. расш: ") + two(t.Expansion) + QStringLiteral("; объем с поправк.: ")
                     + two(t.Volume);
        // Totals add the stored, already rounded figures, so they agree with the tank lines above
        // them.
        before += t.Volume - t.Expansion;
        expansion += t.Expansion;
        after += t.Volume;
    }
    lines << QStringLiteral("Итого объем: ") + two(before) + QStringLiteral("; на объемн. расш: ") + two(expansion)
                 + QStringLiteral(" объем с поправк.: ") + two(after);
    return lines;
}

} // namespace masterdata
