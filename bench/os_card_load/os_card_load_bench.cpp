// A 10 000-line card file parsed, checked and loaded in one transaction, as
// "Load All" loads it, against the same rows inserted by prepared
// data::Querys in one transaction (the floor). The two take turns for a
// few rounds, each on inventory numbers of its own, and each side is the
// best of its rounds: the machine's load varies more than one run shows.
// Ends with: RESULT load_vs_raw=…
#include "assetdesk/load_os_form.h"
#include "assetdesk/os_card_file.h"
#include "bench/support/bench_support.h"
#include "bench/support/demo_module.h"
#include "core/code_page.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/param.h"
#include "platform/data/query.h"
#include "platform/data/transaction.h"
#include "shell/services/drug_data_module.h"
#include "tests/support/temporary_database.h"

#include <QCoreApplication>
#include <QDate>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr int Lines = 10000;
constexpr int Department = 1021;
constexpr int Rounds = 3;

QByteArray cardFile(const QString &prefix, int lines = Lines)
{
    QString text = QStringLiteral("OBOZN;NAMED;DATEINTRO;DATEINTRO;COSTBALANS;COST_VIRGIN;USEFULLTIMEINMONTHS;"
                                  "CDEQUIPGROUP;FLAGCONS;KIND_CREDIT;MODEL;CODEOKOF\r\n");
    for (int i = 0; i < lines; ++i)
        // One pass of arg() over every field: chained, the number put in
        // for %1 would run into the %2 before it and make a %20.
        text += QStringLiteral("Станок %1;%2%1;%3;20%4;%5,50;%5,50;84;%6;0;1;СТ-%7;14.29\r\n")
                    .arg(QString::number(i), prefix, QString::number(i % 12 + 1), QString::number(10 + i % 15),
                         QString::number(1000 + i % 900), QString::number(i % 10 + 1), QString::number(i % 50));
    const std::string bytes = core::utf8ToWin1251(text.toStdString());
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    support::TemporaryDatabase copy;
    shell::TDrugDataModule module;
    data::Connection &db = bench::OpenDemoModule(module, copy.path());

    // The engine's first writes to these tables after the database opens
    // cost far more than later ones; a few cards written before either run
    // keep that start-up out of both.
    {
        assetdesk::OsCardFile warm;
        if (!warm.parse(cardFile(QStringLiteral("РП-"), 200)))
            throw std::runtime_error(warm.errorString().toStdString());
        assetdesk::WriteOsCards(db, warm, Department);
    }
    std::vector<QByteArray> files;
    for (int round = 0; round < Rounds; ++round)
        files.push_back(cardFile(QStringLiteral("ЗК%1-").arg(round)));
    int written = 0;
    double load = std::numeric_limits<double>::max();
    double raw = std::numeric_limits<double>::max();
    for (int round = 0; round < Rounds; ++round) {
        load = std::min(load, bench::bestNanoseconds(1, [&] {
                            assetdesk::OsCardFile file;
                            if (!file.parse(files[size_t(round)]))
                                throw std::runtime_error(file.errorString().toStdString());
                            {
                                data::Transaction check(db);
                                if (!file.resolve(assetdesk::DatabaseLookups(db)))
                                    throw std::runtime_error(file.errorString().toStdString());
                            }
                            written = assetdesk::WriteOsCards(db, file, Department);
                        }));
        // The floor: the same two rows a line with the values already typed.
        raw = std::min(
            raw, bench::bestNanoseconds(1, [&] {
                data::Transaction tr(db);
                data::Query key(db);
                key.setSQL(QStringLiteral("select RES from NEXT_KEY('MAINREF')"));
                key.Prepare();
                data::Query goods(db);
                goods.setSQL(
                    QStringLiteral("insert into MainRef (CDMAIN, CDSIGN, CDMSH, CDSIGNGROUP, CDMANUFACTURER, "
                                   "CDSIGNSUB, AVERAGE_RECALC, OBOZN, NAMED) values (:CDMAIN, 245, 796, 0, 0, 0, "
                                   "0, :OBOZN, :NAMED)"));
                goods.Prepare();
                data::Query card(db);
                card.setSQL(
                    QStringLiteral("insert into EquipRef (CDMAIN, CDCLIENT, CDSIGNINV, DATEINTRO, COSTBALANS, "
                                   "COST_VIRGIN, USEFULLTIMEINMONTHS, CDEQUIPGROUP, FLAGCONS, KIND_CREDIT, MODEL, "
                                   "CODEOKOF) values (:CDMAIN, :CDCLIENT, 0, :DATEINTRO, :COSTBALANS, :COST_VIRGIN, "
                                   ":USEFULLTIMEINMONTHS, :CDEQUIPGROUP, :FLAGCONS, :KIND_CREDIT, :MODEL, :CODEOKOF)"));
                card.Prepare();
                for (int i = 0; i < Lines; ++i) {
                    key.Close();
                    key.Open();
                    const int cdMain = key.Fields(0)->AsInteger();
                    key.Close();
                    goods.ParamByName(QStringLiteral("CDMAIN")).setValue(cdMain);
                    goods.ParamByName(QStringLiteral("OBOZN")).setValue(QStringLiteral("Станок %1").arg(i));
                    goods.ParamByName(QStringLiteral("NAMED")).setValue(QStringLiteral("ПП%1-%2").arg(round).arg(i));
                    goods.ExecSQL();
                    card.ParamByName(QStringLiteral("CDMAIN")).setValue(cdMain);
                    card.ParamByName(QStringLiteral("CDCLIENT")).setValue(Department);
                    card.ParamByName(QStringLiteral("DATEINTRO")).setValue(QDate(2010 + i % 15, i % 12 + 1, 1));
                    card.ParamByName(QStringLiteral("COSTBALANS")).setValue(1000.5 + i % 900);
                    card.ParamByName(QStringLiteral("COST_VIRGIN")).setValue(1000.5 + i % 900);
                    card.ParamByName(QStringLiteral("USEFULLTIMEINMONTHS")).setValue(84);
                    card.ParamByName(QStringLiteral("CDEQUIPGROUP")).setValue(i % 10);
                    card.ParamByName(QStringLiteral("FLAGCONS")).setValue(QStringLiteral("N"));
                    card.ParamByName(QStringLiteral("KIND_CREDIT")).setValue(0);
                    card.ParamByName(QStringLiteral("MODEL")).setValue(QStringLiteral("СТ-%1").arg(i % 50));
                    card.ParamByName(QStringLiteral("CODEOKOF")).setValue(QStringLiteral("14.29"));
                    card.ExecSQL();
                }
                tr.commit();
            }));
    }
    std::printf("cards=%d load_ms=%.1f raw_ms=%.1f\n", written, load / 1e6, raw / 1e6);
    std::printf("RESULT load_vs_raw=%.2f\n", load / raw);
    return written == Lines ? 0 : 1;
}
