#pragma once

#include "platform/rtl/format_settings.h"

#include <QString>
#include <QStringView>

// Date-time texts of the clients with the names and formats of
// FormatSettings; the mask rules are core/date_time_format.h's, shared with
// the server libraries. value is days since 1899-12-30 (see date_time.h).
namespace rtl {

// An empty pattern is "c"; a value that is no date gives an empty text.
[[nodiscard]] QString formatDateTime(QStringView pattern, double value);
[[nodiscard]] QString formatDateTime(QStringView pattern, double value, const FormatSettings &settings);

// The short date format; dateTimeToStr adds the long time when the time of
// day is not midnight.
[[nodiscard]] QString dateToStr(double value);
[[nodiscard]] QString timeToStr(double value);
[[nodiscard]] QString dateTimeToStr(double value);

} // namespace rtl
