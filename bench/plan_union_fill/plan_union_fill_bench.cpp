// The fill of a combined sales plan whose member plans hold 10 000 lines,
// 9 000 of them above their wanted quantity: the combined plan list's fill
// through its data sets with the calculator off, saved, against the same
// 9 000 rows inserted by one prepared insert in one transaction, each
// round's for a plan of its own. Interleaved rounds (each fill into the
// emptied list); the median of the rounds' ratios.
// Ends with: RESULT fill_vs_raw=…
#include "bench/support/bench_support.h"
#include "bench/support/demo_module.h"
#include "controls/kiv_query.h"
#include "documents/plan_union_move_f.h"
#include "documents/registration.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/transaction.h"
#include "platform/data/update_sql.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/view_notify.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/store_vars.h"
#include "tests/support/scripted_answerer.h"
#include "tests/support/temporary_database.h"
#include "views/entry_points.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QMainWindow>

#include <cstdio>
#include <vector>

namespace {

constexpr int Members = 10;
constexpr int LinesAMember = 1000; // 10 000 member lines
constexpr int Combined = 900000;
constexpr int Firm = 1010;
constexpr int Rounds = 7;

// Ten finished sales plans of the firm in the combined plan; nine lines of
// ten hold more than is wanted.
void makePlans(data::Connection &db)
{
    db.ExecSQL(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdSignState, DocNumber, DocDate, "
                              "cdClientSelf, cdClient) values (%1, 147, 100, 'ППО-Б', cast('TODAY' as date), %2, 0)")
                   .arg(Combined)
                   .arg(Firm));
    db.ExecSQL(
        QStringLiteral("execute block as declare p integer = 0; declare l integer; declare k integer; begin "
                       "while (p < %1) do begin k = %2 + 1 + p; "
                       "insert into DocumRef (cdDocum, cdSignDocum, cdSignState, DocNumber, DocDate, cdClientSelf, "
                       "cdClient, cdClientEmployee, cdClientEmployeeComplete) values (:k, 146, 60, 'ПП-Б' || :p, "
                       "cast('TODAY' as date), %3, 0, 1101, 1101); "
                       "insert into DocumLink (cdDocumFrom, cdDocumTo, cdSignLink) values (:k, %2, 8); "
                       "l = 0; while (l < %4) do begin "
                       "insert into MoveList (cdDocum, cdMain, cdMsh, MshRate, HowManyVisible, DocHowManyVisible, "
                       "Howmany_Want, PriceSCFVisible, cdClientNeed) values (:k, 10001 + mod(:l, 6), 166, 1, 10, 10, "
                       "iif(mod(:l, 10) = 0, 10, 7), 100, 0); "
                       "l = l + 1; end p = p + 1; end end")
            .arg(Members)
            .arg(Combined)
            .arg(Firm)
            .arg(LinesAMember));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    support::TemporaryDatabase copy;
    shell::TDrugDataModule module;
    data::Connection &db = bench::OpenDemoModule(module, copy.path());
    shell::cdClientUserGlb = 1101;
    shell::DBIni = new shell::tDBIniFile;
    shell::DBIni->Open(QStringLiteral("ZOBRAN"), shell::kMainDatabase);
    shell::TStoreVars context;
    shell::StoreVars = &context;
    context.SetStartDate(QStringLiteral("01.12.2026"));
    context.SetStopDate(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    context.SetcdClientSelf(Firm);
    QMainWindow mainWindow;
    ui::setMainWindow(&mainWindow);
    ui::ScriptedAnswerer answerer;
    ui::DialogService::instance().setAnswerer(&answerer);
    documents::RegisterDocuments();
    makePlans(db);

    views::TEntryPoints::instance().Invoke(QStringLiteral("ShowPlanUnionMove"), {Combined});
    QApplication::processEvents();
    documents::TPlanUnionMoveF *list = nullptr;
    for (QObject *o : ui::ViewFormList::instance().forms())
        if (auto *w = qobject_cast<documents::TPlanUnionMoveF *>(o))
            list = w;
    if (!list) {
        std::fprintf(stderr, "the combined plan list did not open\n");
        return 1;
    }
    list->CalcVisibleMI->trigger(); // the calculator off
    // The first fill warms the caches and gives the values the floor writes.
    list->FillUnprovedBtnClick();
    const int filled = list->UnprovedQ->RecordCount();
    if (filled != Members * LinesAMember * 9 / 10) {
        std::fprintf(stderr, "the fill made %d lines\n", filled);
        return 1;
    }

    // The same lines, values as the list wrote them, for another plan each
    // round.
    std::vector<std::vector<QVariant>> values;
    data::Query insert(db);
    insert.setSQL(list->UnprovedSQL->InsertSQL());
    controls::TKivQuery &lines = *list->UnprovedQ;
    for (lines.First(); !lines.Eof(); lines.Next()) {
        shell::fillParamsFromRecord(insert.params(), lines);
        std::vector<QVariant> row;
        for (int i = 0; i < insert.ParamCount(); ++i)
            row.push_back(insert.params()[i].Value());
        values.push_back(std::move(row));
    }
    int rawPlan = Combined + 500;
    int key = 5000000;
    const auto raw = [&] {
        ++rawPlan;
        db.ExecSQL(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdSignState, DocDate, cdClientSelf, "
                                  "cdClient) values (%1, 147, 100, cast('TODAY' as date), %2, 0)")
                       .arg(rawPlan)
                       .arg(Firm));
        return bench::nanoseconds([&] {
            insert.Prepare();
            data::Transaction tr(db);
            for (std::vector<QVariant> &row : values) {
                for (size_t p = 0; p < row.size(); ++p)
                    insert.params()[static_cast<int>(p)].setValue(row[p]);
                insert.ParamByName(QStringLiteral("CDMOVE")).setAsInteger(++key);
                insert.ParamByName(QStringLiteral("CDDOCUM")).setAsInteger(rawPlan);
                insert.ExecSQL();
            }
            tr.commit();
        });
    };
    // Each fill starts from an empty list, as the first one did.
    int refilled = 0;
    const auto fill = [&] {
        db.ExecSQL(QStringLiteral("delete from MoveList where cdDocum = %1").arg(Combined));
        list->RefreshData();
        const double ns = bench::nanoseconds([&] { list->FillUnprovedBtnClick(); });
        refilled = list->UnprovedQ->RecordCount();
        return ns;
    };
    const bench::Ratio ratio = bench::interleavedRatio(Rounds, fill, raw, 0);
    if (refilled != filled) {
        std::fprintf(stderr, "a refill made %d lines\n", refilled);
        return 1;
    }
    for (QObject *o : ui::ViewFormList::instance().forms())
        delete o;
    QApplication::processEvents();

    std::printf("%d member lines; the fill makes %d lines\n", Members * LinesAMember, filled);
    bench::printRatio("fill_vs_raw", ratio, "fill", "raw");
    std::printf("RESULT fill_vs_raw=%.2f\n", ratio.median);
    ui::setMainWindow(nullptr);
    shell::StoreVars = nullptr;
    delete shell::DBIni;
    shell::DBIni = nullptr;
    shell::DrugDataModule = nullptr;
    return 0;
}
