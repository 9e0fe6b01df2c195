// Opening a list window over 10 000 rows on its stored key, the last row,
// costs about what the bare select costs fetched to that row and located
// (the floor): the description, the grid and the layout add little. The
// window and its floor take turns in rounds; the figure is the median of
// the rounds' ratios.
// Ends with: RESULT open_at_key_vs_fetch=…
#include "bench/support/bench_support.h"
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "controls/xml_node.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "shell/services/store_vars.h"
#include "tests/support/test_environment.h"
#include "views/kiv_sql_list.h"
#include "views/kiv_sql_list_form.h"
#include "views/kiv_sql_view.h"

#include <QApplication>

#include <cstdio>

namespace {

constexpr int Rows = 10000;
constexpr int Rounds = 21;
const QString Select = QStringLiteral("select id, name, amount, note from rows_ order by id");

} // namespace

int main(int argc, char **argv)
{
    support::prepareEnvironment();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::ScratchDatabase scratch(QStringLiteral("sql_list.fdb"));
    data::Connection &db = scratch.connection();
    db.setName(shell::kMainDatabase);
    db.ExecSQL(
        QStringLiteral("create table rows_ (id integer not null primary key, name varchar(20), amount double precision,"
                       " note varchar(40))"));
    db.ExecSQL(QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin "
                              "insert into rows_ values (:i, 'N' || :i, :i * 0.5, 'note ' || :i || ' in a few words'); "
                              "i = i + 1; end end")
                   .arg(Rows));
    shell::TStoreVars storeVars;
    shell::StoreVars = &storeVars;

    const auto floor = [&] {
        data::Query q(db);
        q.setSQL(Select);
        q.Open();
        if (!q.Locate(QStringLiteral("ID"), Rows - 1))
            std::abort();
    };

    views::TKivSQLList list;
    list.SetSQL({Select});
    list.SetKeyField(QStringLiteral("ID"));
    std::vector<controls::TKivColumnDesc> columns(2);
    columns[0].FieldName = QStringLiteral("ID");
    columns[1].FieldName = QStringLiteral("NAME");
    list.SetColumns(columns);
    const auto window = [&] {
        auto view = views::TView::make<views::TKivSQLView>(QStringLiteral("ID=0"), &list);
        controls::WriteXmlString(view->GetFormNode(), QStringLiteral("KeyField"), QString::number(Rows - 1));
        if (!view->CreateForm(false))
            std::abort();
        const auto *form = dynamic_cast<views::TKivSQLListForm *>(view->Form());
        if (form->ListQ->FieldByName(QStringLiteral("ID"))->AsInteger() != Rows - 1)
            std::abort();
    };

    const bench::Ratio ratio = bench::interleavedRatio(
        Rounds, [&] { return bench::nanoseconds(window); }, [&] { return bench::nanoseconds(floor); });
    bench::printRatio("open_at_key_vs_fetch", ratio, "window", "select fetched and located");
    std::printf("RESULT open_at_key_vs_fetch=%.3f\n", ratio.median);
    shell::StoreVars = nullptr;
    return 0;
}
