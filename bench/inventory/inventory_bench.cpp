// The inventory count over a firm of 20 000 goods items with 200 000 lines
// of incoming and outgoing invoices over a year: the selection list built
// for the firm and the count's date up to its first page, against the same
// sums by one grouped select of MoveList and DocumRef through data::Query;
// and 2 000 rows of the list loaded into a count and saved, against their
// inserts through a prepared query in one transaction. Each pair in one run.
// Ends with: RESULT list_vs_raw=… load_vs_raw=…
#include "bench/support/bench_support.h"
#include "bench/support/demo_module.h"
#include "controls/kiv_query.h"
#include "documents/registration.h"
#include "documents/rev_card_new_form.h"
#include "documents/revision_select_card.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/transaction.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/date_time.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/view_notify.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/store_vars.h"
#include "tests/support/scripted_answerer.h"
#include "tests/support/temporary_database.h"
#include "views/document.h"
#include "views/document_factory.h"

#include <QApplication>
#include <QDate>
#include <QMainWindow>

#include <cstdio>
#include <vector>

namespace {

constexpr int Items = 20000;
constexpr int Documents = 2000;
constexpr int LinesADocument = 100; // 200 000 lines
constexpr int Loaded = 2000;
constexpr int Rounds = 3;
constexpr int Firm = 1020;

// The firm's year: every tenth document an outgoing one of part of what came
// in, dated over the last 365 days. The lines go in by one block with the
// line triggers off, their header copies and rests written as the triggers
// would (the outgoing ones left unsplit, which the stock counts alike), and
// every item's figures are filled once afterwards.
const char *const kLoadTriggers[] = {"MOVELIST_HEADER",    "MOVELIST_OWN_REST",   "MOVELIST_PARENT_REST",
                                     "MOVELIST_STOCK",     "MOVELIST_DOCUM_SUMS", "MOVELIST_CHAIN",
                                     "MOVELIST_FIRM_RIGHT"};

void makeYear(data::Connection &db)
{
    for (const char *trigger : kLoadTriggers)
        db.ExecSQL(QStringLiteral("alter trigger %1 inactive").arg(QLatin1String(trigger)));
    db.ExecSQL(QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin "
                              "insert into MainRef (cdMain, Obozn, BarCode, cdSign, cdSignSub, cdMsh, NDS) values "
                              "(500000 + :i, 'Товар описи ' || :i, '47' || lpad(:i, 11, '0'), 10, 1001, 796, 20); "
                              "i = i + 1; end end")
                   .arg(Items));
    db.ExecSQL(
        QStringLiteral(
            "execute block as declare d integer = 0; declare k integer; declare l integer; "
            "declare t integer; declare dd date; declare q integer; begin while (d < %1) do begin "
            "k = 600000 + d; t = iif(mod(d, 10) = 9, 2, 1); dd = cast('TODAY' as date) - 365 + mod(:d, 365); "
            "q = iif(:t = 1, 10, 3); "
            "insert into DocumRef (cdDocum, cdSignDocum, cdSignState, DocNumber, DocDate, cdClientSelf, cdClient) "
            "values (:k, :t, 60, 'Б-' || :d, :dd, %2, 1030); "
            "l = 0; while (l < %3) do begin "
            "insert into MoveList (cdDocum, cdMain, cdMsh, HowManyVisible, PriceVisible, SummaVisible, DocDate, "
            "cdClient, cdClientSelf, cdSignDocum, cdSignState, Rest) values "
            "(:k, 500000 + mod(:d * %3 + :l, %4), 796, :q, 15, :q * 15, :dd, 1030, %2, :t, 60, :q); "
            "l = l + 1; end d = d + 1; end end")
            .arg(Documents)
            .arg(Firm)
            .arg(LinesADocument)
            .arg(Items));
    for (const char *trigger : kLoadTriggers)
        db.ExecSQL(QStringLiteral("alter trigger %1 active").arg(QLatin1String(trigger)));
    db.ExecSQL(
        QStringLiteral("execute block as declare m integer; begin for select cdMain from MainRef "
                       "where cdMain >= 500000 into :m do execute procedure MOVELISTHOWMANY_FILL (:m, %1, 0, 0); "
                       "end")
            .arg(Firm));
}

// The floor of the list: the same sums by one grouped select, every row fetched.
int rawList(data::Connection &db, double date)
{
    data::Query q(db);
    q.setSQL(QStringLiteral(
        "select L.cdMain, sum(case when D.cdSignDocum = 1 then L.HowMany when D.cdSignDocum = 2 then -L.HowMany "
        "else L.HowMany - L.DocHowMany end) from DocumRef D join MoveList L on L.cdDocum = D.cdDocum "
        "where D.cdClientSelf = :F and D.DocDate < :T and ((D.cdSignDocum in (1, 2) and D.cdSignState = 60) or "
        "(D.cdSignDocum = 9 and D.cdSignState = 30)) group by L.cdMain"));
    q.ParamByName(QStringLiteral("F")).setAsInteger(Firm);
    q.ParamByName(QStringLiteral("T")).setAsDateTime(date + 1);
    data::Transaction tr(db);
    int rows = 0;
    for (q.Open(); !q.Eof(); q.Next())
        ++rows;
    q.Close();
    tr.commit();
    return rows;
}

views::TViewForm *openCount()
{
    views::ViewPtr<views::TDocument> document = views::DocumentFactory().CreateDocument(9, 0, -1);
    views::TView::Show(std::move(document));
    QApplication::processEvents();
    for (QObject *o : ui::ViewFormList::instance().forms())
        if (auto *card = qobject_cast<documents::TRevCardNewForm *>(o))
            return card;
    return nullptr;
}

void closeAll()
{
    for (QObject *o : ui::ViewFormList::instance().forms())
        delete o;
    QApplication::processEvents();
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
    const double today = rtl::toDate(QDate::currentDate());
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
    makeYear(db);

    // The list: the window opened for the firm and date, built to its first page.
    double list = 1e300;
    double listRaw = 1e300;
    int listRows = 0;
    int rawRows = 0;
    documents::RevisionRows rows;
    for (int round = 0; round < Rounds; ++round) {
        listRaw = std::min(listRaw, bench::bestNanoseconds(1, [&] { rawRows = rawList(db, today); }));
        documents::TRevisionSelectCardForm *window = nullptr;
        list = std::min(list, bench::bestNanoseconds(1, [&] {
                            documents::TRevisionSelectCard::ShowFor(1, today, Firm);
                            for (QObject *o : ui::ViewFormList::instance().forms())
                                if (auto *w = qobject_cast<documents::TRevisionSelectCardForm *>(o))
                                    window = w;
                            window->FormListBtnClick();
                        }));
        listRows = window->ListQ->RecordCount();
        if (rows.Rows.isEmpty()) {
            // What "Загрузить список" would hand over: the first rows of the list.
            controls::TKivQuery &q = *window->ListQ;
            for (q.First(); !q.Eof() && rows.Rows.size() < Loaded; q.Next())
                rows.Rows.push_back({q.FieldByName(QStringLiteral("CDMAIN"))->AsInteger(),
                                     q.FieldByName(QStringLiteral("OBOZN"))->AsString(),
                                     q.FieldByName(QStringLiteral("CDMSH"))->AsInteger(),
                                     q.FieldByName(QStringLiteral("REST"))->AsFloat()});
        }
        closeAll();
    }

    // The load: the rows into a saved count and its save, against their inserts.
    double load = 1e300;
    double loadRaw = 1e300;
    for (int round = 0; round < Rounds; ++round) {
        auto *card = qobject_cast<documents::TRevCardNewForm *>(openCount());
        if (!card || !card->Save()) {
            std::fprintf(stderr, "the count's header was not saved\n");
            return 1;
        }
        rows.cdDocum = card->Document()->ID();
        bool ok = false;
        load = std::min(load, bench::bestNanoseconds(1, [&] {
                            card->AddSelectedRows(rows);
                            ok = card->Save();
                        }));
        if (!ok || card->ListQ->RecordCount() != rows.Rows.size()) {
            std::fprintf(stderr, "the count's lines were not saved\n");
            return 1;
        }
        // The same lines, values as the card wrote them, for a count of their own.
        std::vector<std::vector<QVariant>> values;
        data::Query insert(db);
        insert.setSQL(card->ListUpd->InsertSQL());
        controls::TKivQuery &lines = *card->ListQ;
        for (lines.First(); !lines.Eof(); lines.Next()) {
            shell::fillParamsFromRecord(insert.params(), lines);
            std::vector<QVariant> row;
            for (int i = 0; i < insert.ParamCount(); ++i)
                row.push_back(insert.params()[i].Value());
            values.push_back(std::move(row));
        }
        closeAll();
        db.ExecSQL(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdSignState, DocDate, cdClientSelf, "
                                  "cdClient) values (%1, 9, 10, 'TODAY', %2, 1002)")
                       .arg(700000 + round)
                       .arg(Firm));
        loadRaw = std::min(loadRaw, bench::bestNanoseconds(1, [&] {
                               insert.Prepare();
                               data::Transaction tr(db);
                               int key = 800000 + round * Loaded;
                               for (std::vector<QVariant> &row : values) {
                                   for (size_t p = 0; p < row.size(); ++p)
                                       insert.params()[static_cast<int>(p)].setValue(row[p]);
                                   insert.ParamByName(QStringLiteral("CDMOVE")).setAsInteger(++key);
                                   insert.ParamByName(QStringLiteral("CDDOCUM")).setAsInteger(700000 + round);
                                   insert.ExecSQL();
                               }
                               tr.commit();
                           }));
    }

    std::printf("%d items, %d lines; list %d rows (raw %d) %.1f ms, raw %.1f ms; load %d lines %.1f ms, raw %.1f ms\n",
                Items, Documents * LinesADocument, listRows, rawRows, list / 1e6, listRaw / 1e6,
                static_cast<int>(rows.Rows.size()), load / 1e6, loadRaw / 1e6);
    std::printf("RESULT list_vs_raw=%.2f load_vs_raw=%.2f\n", list / listRaw, load / loadRaw);
    ui::setMainWindow(nullptr);
    shell::StoreVars = nullptr;
    delete shell::DBIni;
    shell::DBIni = nullptr;
    shell::DrugDataModule = nullptr;
    return 0;
}
