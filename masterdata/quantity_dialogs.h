#pragma once

#include "views/quantity_dialogs.h"

namespace masterdata {

// The measuring-tank dialogs as the pickers call them: true on OK with the
// strength, the average temperature and the corrected tanks; nothing
// written on cancel.
bool InputSpiritByTanks2(double &Strength, double &Temperature, views::TTankList &Tanks, const QString &Ident,
                         int cdMain, const QString &Obozn);
bool InputSpiritByTanks(double &Strength, double &Temperature, views::TTankList &Tanks, const QString &Name, int cdMain,
                        const QString &Obozn);

// Installs the quantity dialogs into views::QuantityDialogs() and registers
// "ShowEditCostPrice"; called once at start-up.
void RegisterQuantityDialogs();

} // namespace masterdata
