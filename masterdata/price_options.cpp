/*
 * Decides which price columns a firm sees in each column set, and supplies the window and caption
 * for editing those settings. One table pairs each price field with an option key stem; the stem
 * plus the set number gives the key read from the "Prices" section of the options. Applying a set
 * reads these flags and writes visibility and width into the caller's column descriptions. The
 * view holds the firm's code and rebuilds the window title when it changes.
 */
#include "masterdata/price_options.h"

#include "controls/grid_layout_desc.h"
#include "masterdata/price_options_form.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/date_time_format.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "views/reference_collector.h"

#include <QDate>

namespace masterdata {

namespace {

const QString kCaption = QStringLiteral("Настройки прайс-листа");

} // namespace

const std::array<PriceColumnKey, 9> &PriceColumnKeys()
{
    // The position in this table is the column index the functions below take, so a reordering
    // changes what a given index means.
    static const std::array<PriceColumnKey, 9> keys = {{
        {"PRICE1", "Price1Box"},
        {"PRICE2", "Price2Box"},
        {"PRICE3", "Price3Box"},
        {"PRICE4", "Price4Box"},
        {"PRICE5", "Price5Box"},
        {"PRICE6", "Price6Box"},
        {"PRICE7", "Price7Box"},
        {"PRICEIN", "PriceInBox"},
        {"PRICEINAVERAGE", "PriceInAverageBox"},
    }};
    return keys;
}

QString PriceBoxKey(int column, int set)
{
    // Column 7 in set 2 gives "PriceInBox2"; at() throws for an index outside 0..8.
    return QLatin1String(PriceColumnKeys().at(static_cast<size_t>(column)).keyStem) + QString::number(set);
}

bool PriceColumnInSet(int firm, int column, int set)
{
    // Without an options store each column counts as shown, the same default as for an option that
    // isn't set.
    if (!shell::DBIni)
        return true;
    const QString today = rtl::dateToStr(rtl::toDate(QDate::currentDate()));
    return shell::DBIni->GetOptBool(firm, 0, today, QStringLiteral("Prices"), PriceBoxKey(column, set), true);
}

void ApplyPriceColumnSet(std::vector<controls::TKivColumnDesc> &columns, int firm, int set)
{
    const auto &keys = PriceColumnKeys();
    for (size_t c = 0; c < keys.size(); ++c) {
        const bool on = PriceColumnInSet(firm, static_cast<int>(c), set);
        // Columns whose field isn't in the table keep their visibility and width.
        for (controls::TKivColumnDesc &desc : columns)
            if (desc.FieldName.compare(QLatin1String(keys[c].field), Qt::CaseInsensitive) == 0) {
                desc.Visible = on;
                desc.Width = on ? 45 : 0;
            }
    }
}

TPriceOptions::TPriceOptions(Token token, const QString &params, int cdClientSelf)
    : TView(token, params)
    , m_cdClientSelf(cdClientSelf)
{}

QString TPriceOptions::ViewName() const
{
    return QStringLiteral("Окно: Настройки прайс-листа");
}

std::unique_ptr<views::TViewForm> TPriceOptions::FormClass()
{
    return std::make_unique<TPriceOptionsForm>();
}

QString TPriceOptions::CaptionFor(int cdClientSelf)
{
    QString name;
    bool accepted = false;
    // With firm code 0 or no collector yet, accepted stays false and the plain caption is
    // returned.
    if (views::existingReferenceCollector() && cdClientSelf != 0)
        views::ReferenceCollector().GetValue(QStringLiteral("ClientRef"), cdClientSelf, name, accepted, nullptr);
    if (!accepted || name.isEmpty())
        return kCaption;
    return kCaption + QStringLiteral(" (") + name + QLatin1Char(')');
}

void TPriceOptions::SetcdClientSelf(int value)
{
    if (value == m_cdClientSelf)
        return;
    m_cdClientSelf = value;
    // A firm without a name leaves the caption as it was.
    if (views::TViewForm *form = Form(); form && CaptionFor(value) != kCaption)
        form->setWindowTitle(CaptionFor(value));
}

} // namespace masterdata
