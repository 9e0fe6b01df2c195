#pragma once

#include "platform/rtl/errors.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace rtl {

// The value of a try… reader, or ConvertError with message ("%1" the text).
template <class T>
T valueOrThrow(const std::optional<T> &value, const char *message, QStringView text)
{
    if (!value)
        throw ConvertError(QString::fromUtf8(message).arg(text));
    return *value;
}

} // namespace rtl
