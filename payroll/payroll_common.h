#pragma once

#include "controls/grid_layout_desc.h"

#include <QString>

class QObject;

namespace controls {
class TKivQuery;
}
namespace data {
class DataSet;
}

namespace payroll::detail {

// A query of the main database (of none before the login), named for tests.
[[nodiscard]] controls::TKivQuery *newQuery(QObject *owner, const char *name);

// A read-only grid column.
[[nodiscard]] controls::TKivColumnDesc column(const char *field, const char *title, int width, bool visible = true);

// The current row's value; 0 or empty without a row or such a field.
[[nodiscard]] int fieldInt(const data::DataSet &set, const char *name);
[[nodiscard]] QString fieldText(const data::DataSet &set, const char *name);

// The firm's setting key of section Display_Modes as of today is not 0.
[[nodiscard]] bool displayHidden(const char *key, int firm);

} // namespace payroll::detail
