#pragma once

#include "platform/rtl/format_settings.h"

#include <QStringView>

#include <optional>

// Text to dates with the conventions of FormatSettings; value is days since
// 1899-12-30 (see date_time.h).
namespace rtl {

// Day, month and year in the order of the short date format, separated by the
// date separator; the year may be left out (the current year) or given with
// two digits (see twoDigitYearCenturyWindow). Blanks around the text are
// allowed. strToDate throws ConvertError on anything else.
[[nodiscard]] std::optional<double> tryStrToDate(QStringView text);
[[nodiscard]] std::optional<double> tryStrToDate(QStringView text, const FormatSettings &settings);
[[nodiscard]] double strToDate(QStringView text);

} // namespace rtl
