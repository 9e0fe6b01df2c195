#pragma once

#include "views/quantity_dialogs.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace masterdata {

// Where a refusal of the spirit calculation points the user.
enum class TSpiritField { None, Strength, Volume, Temperature, Tank, RemainderVolume, RemainderTank };

// What both measuring-tank dialogs read from their controls: the measurers'
// volumes, every filling (a measurer poured at a temperature into a tank),
// the remainder and the strength, as texts, with the rules that tell the
// two dialogs apart.
struct TSpiritInput
{
    struct Filling
    {
        int Measurer = 0; // index into Volumes
        int Row = 0;      // the dialog's own row, handed back in a refusal
        QString Temperature;
        QString Tank;
    };

    QString Strength;
    std::vector<double> Volumes;
    std::vector<Filling> Fillings; // measurer by measurer, row by row
    QString RemainderVolume;
    QString RemainderTank;

    // TMernikyForm2: the strength lies in (0, 100] and the remainder is
    // positive; TMernikyForm takes any number.
    bool StrictChecks = true;
    // The dialogs' own words for a text that is no number and a filling
    // without a tank.
    QString NotNumberText = QStringLiteral("Не число");
    QString NoTankText = QStringLiteral("Не задана цистерна");
};

// The first check that failed: its message and the field (with the
// measurer and row of a cell) to focus. ToExceptionWindow marks the missing
// volume correction, which goes to the application's exception window
// instead of a plain message.
struct TSpiritRefusal
{
    QString Message;
    TSpiritField Field = TSpiritField::None;
    int Measurer = -1;
    int Row = -1;
    bool ToExceptionWindow = false;
};

struct TSpiritResult
{
    double Strength = 0;
    double Temperature = 0;
    views::TTankList Tanks;
    std::optional<TSpiritRefusal> Refusal;

    [[nodiscard]] bool ok() const { return !Refusal.has_value(); }
};

// The correction in per cent for an average temperature; nullopt when the
// database sets none for it.
using TExpansionLookup = std::function<std::optional<double>(double Temper)>;

// Sums the fillings per tank in the order tanks are first met, averages the
// temperature weighted by the volumes (a remainder alone counts at 20 °C),
// and corrects every tank by the expansion the lookup gives. Stops at the
// first refusal; nothing filled and no remainder is refused rather than
// divided by a zero volume.
[[nodiscard]] TSpiritResult CalculateSpirit(const TSpiritInput &Input, const TExpansionLookup &Expansion);

// VOLUME_EXPANCE_GET on the application's database; throws data::Error.
[[nodiscard]] std::optional<double> VolumeExpanceGet(double Temper);

// The lines "Рассчитать" writes into the dialog's memo for a result.
[[nodiscard]] QStringList SpiritReport(const TSpiritResult &Result);

// A number typed with either decimal mark; nullopt for any other text.
[[nodiscard]] std::optional<double> typedNumber(const QString &Text);

} // namespace masterdata
