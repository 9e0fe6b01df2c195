#pragma once

// Helpers the grid shares with its delegate, header and footer; private to
// the controls library.

#include <QString>
#include <QVariant>

#include "platform/data/field.h"

#include <exception>

namespace controls {

struct TKivColumnDesc;

// The message of a data error without the engine's frame, else what().
[[nodiscard]] QString errorText(const std::exception &error);
[[nodiscard]] bool isIntegerType(data::FieldType type);
[[nodiscard]] bool isNull(const QVariant &value);
[[nodiscard]] Qt::Alignment alignmentOf(const TKivColumnDesc *column);

} // namespace controls
