#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace views {

// The quantity and measuring-tank dialogs the goods pickers call for goods
// measured by size and for spirits. This is their interface only: the
// dialogs' own library installs them at start-up; until it has, a picker
// refuses an item that needs a missing one.

// One storage tank a spirit went into: its number as typed, the volume with
// the temperature correction and the part of it the correction added (both
// rounded to 2 decimals). The volume before correction is Volume - Expansion.
struct TTank
{
    QString Number;
    double Volume = 0;
    double Expansion = 0;
};
using TTankList = std::vector<TTank>;

// The weight typed for an item sold by its size, the weight per cubic metre
// and the unit (166, kilograms); true when confirmed.
using InputQuantityBySizeFn = std::function<bool(double &Kg, double &KgPerM3, int &cdMsh, int cdMain)>;
// Strength, average temperature and the tanks of a spirit received through
// measurers; Ident names the caller ("TInCardForm"), for the measurers'
// volumes; true when confirmed, nothing written otherwise.
using InputSpiritByTanksFn = std::function<bool(double &Strength, double &Temperature, TTankList &Tanks,
                                                const QString &Ident, int cdMain, const QString &Obozn)>;

struct TQuantityDialogs
{
    InputQuantityBySizeFn InputQuantityBySize;
    // Measurers from the database (incoming documents).
    InputSpiritByTanksFn InputSpiritByTanks2;
    // Three measurers whose volumes are settings (outgoing documents).
    InputSpiritByTanksFn InputSpiritByTanks;
};

// The installed dialogs; empty members until their library sets them.
[[nodiscard]] inline TQuantityDialogs &QuantityDialogs()
{
    static TQuantityDialogs dialogs;
    return dialogs;
}

// What a picker says when an item needs a dialog that is not installed.
[[nodiscard]] inline QString QuantityDialogsMissingText()
{
    return QStringLiteral("Ввод количества для этой номенклатуры в этой версии недоступен");
}

} // namespace views
