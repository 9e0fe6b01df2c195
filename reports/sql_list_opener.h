#pragma once

#include <QVariant>

namespace report {
class Component;
}
namespace views {
class TKivSQLList;
}

namespace reports {

struct SqlListRequest;

// The component's properties written to the list, each through the list's
// writer of that name ("Columns": a line "FIELD=Заголовок;width;format;align"
// a column).
// throws rtl::Error for a property no list has or a value it does not take
void ApplySqlListProperties(views::TKivSQLList &List, const report::Component &Component);

// Shows an SQL list of a report module: a TKivSQLList described by the
// component's properties (each through the list's writer of that name,
// ReportGroup included), then the request's caption, SQL, UniqueID and
// parameters; modeless, or Execute for a choice, whose Boolean it answers.
// throws rtl::Error for a property no list has or a value it does not take
QVariant OpenReportSqlList(const SqlListRequest &request);

} // namespace reports
