/*
 * Runs the two measuring-tank dialogs behind plain functions and hands them to the view layer.
 * RegisterQuantityDialogs puts the functions into the shared table of views::QuantityDialogs(), so
 * a caller can open a dialog without knowing its form class. The cost price window is reached
 * another way, as an entry point called by name.
 */
#include "masterdata/quantity_dialogs.h"

#include "masterdata/adv_input_form.h"
#include "masterdata/edit_cost_price_form.h"
#include "masterdata/merniky_form.h"
#include "masterdata/merniky_form2.h"
#include "views/entry_points.h"

namespace masterdata {

namespace {

// Form needs a constructor from Ident, cdMain and Obozn, and a Result that fits TSpiritResult. The
// three references are assigned after OK, so cancelling keeps the caller's values.
template <class Form>
bool runSpiritDialog(double &Strength, double &Temperature, views::TTankList &Tanks, const QString &Ident, int cdMain,
                     const QString &Obozn)
{
    Form form(Ident, cdMain, Obozn);
    if (form.exec() != QDialog::Accepted)
        return false;
    const TSpiritResult &result = form.Result();
    Strength = result.Strength;
    Temperature = result.Temperature;
    Tanks = result.Tanks;
    return true;
}

} // namespace

bool InputSpiritByTanks2(double &Strength, double &Temperature, views::TTankList &Tanks, const QString &Ident,
                         int cdMain, const QString &Obozn)
{
    return runSpiritDialog<TMernikyForm2>(Strength, Temperature, Tanks, Ident, cdMain, Obozn);
}

bool InputSpiritByTanks(double &Strength, double &Temperature, views::TTankList &Tanks, const QString &Name, int cdMain,
                        const QString &Obozn)
{
    return runSpiritDialog<TMernikyForm>(Strength, Temperature, Tanks, Name, cdMain, Obozn);
}

void RegisterQuantityDialogs()
{
    views::TQuantityDialogs &dialogs = views::QuantityDialogs();
    dialogs.InputQuantityBySize = InputQuantityBySize;
    dialogs.InputSpiritByTanks2 = InputSpiritByTanks2;
    dialogs.InputSpiritByTanks = InputSpiritByTanks;
    views::TEntryPoints::instance().RegisterCall(QStringLiteral("ShowEditCostPrice"), [](const QVariantList &) {
        ShowEditCostPrice();
        return QVariant();
    });
}

} // namespace masterdata
