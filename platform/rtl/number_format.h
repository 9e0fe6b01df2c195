#pragma once

#include "platform/rtl/format_settings.h"

#include <QString>
#include <QStringView>

// Number texts of the clients with the separators of FormatSettings; the
// rules themselves are core/number_format.h's, shared with the server
// libraries.
namespace rtl {

// Number patterns: up to three sections "positive;negative;zero"; an empty
// pattern gives floatToStr. Rounding is half away from zero on the value's
// 15 significant digits, so 1.005 with "0.00" gives "1.01".
[[nodiscard]] QString formatFloat(QStringView pattern, double value);
[[nodiscard]] QString formatFloat(QStringView pattern, double value, const FormatSettings &settings);

// 15 significant digits, no trailing zeros; exponent form below 0.0001 and
// from 1E15 on ("1E15", "1,5E-5").
[[nodiscard]] QString floatToStr(double value);
[[nodiscard]] QString floatToStr(double value, const FormatSettings &settings);

} // namespace rtl
