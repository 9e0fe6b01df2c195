#pragma once

#include "platform/rtl/format_settings.h"

#include <QStringView>

#include <optional>

// Text to numbers with the decimal separator of FormatSettings.
namespace rtl {

// Blanks around the text, a sign, the decimal separator of the settings and
// an exponent for floats; decimal or hexadecimal ("$1F", "0x1F") 32-bit whole
// numbers. The str… forms throw ConvertError.
[[nodiscard]] std::optional<double> tryStrToFloat(QStringView text);
[[nodiscard]] std::optional<double> tryStrToFloat(QStringView text, const FormatSettings &settings);
[[nodiscard]] double strToFloat(QStringView text);
[[nodiscard]] std::optional<int> tryStrToInt(QStringView text);
[[nodiscard]] int strToInt(QStringView text);

} // namespace rtl
