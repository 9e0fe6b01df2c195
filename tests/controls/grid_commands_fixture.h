#pragma once

#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "platform/data/connection.h"
#include "platform/ui/dialog_service.h"
#include "tests/support/database_test.h"
#include "tests/support/error_box_hook.h"
#include "tests/support/scripted_answerer.h"

#include <QString>

#include <memory>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace gridtest {

// A grid over ITEMS (ID, NAME, QTY, PRICE, MADE, NOTE) with three rows whose
// quantities are 5, 15 and NULL, on a connection named DURVABASE.
class GridCommandsTest : public support::FreshDatabaseTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    void exec(const QString &sql);
    void openGrid();
    [[nodiscard]] int modelColumn(const char *field) const;

    std::unique_ptr<data::Connection> db;
    std::unique_ptr<controls::TKivQuery> query;
    std::unique_ptr<controls::TKivDBGrid> grid;
    ui::ScriptedAnswerer answers;
    ui::ErrorBoxHook errors; // what the shell's hook would show
};

[[nodiscard]] controls::TKivColumnDesc column(const char *field, const char *title, bool visible = true);

} // namespace gridtest
