/*
 * Builds the run-time errors, storing messages as UTF-8 bytes for std::runtime_error.
 */
#include "platform/rtl/errors.h"

#include <QString>

namespace rtl {

Error::Error(const QString &message)
    : std::runtime_error(message.toStdString())
{}

ListIndexError::ListIndexError(long long index)
    : RangeError(QStringLiteral("Индекс списка вне границ (%1)").arg(index))
{}

} // namespace rtl
