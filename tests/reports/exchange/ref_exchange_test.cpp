/*
 * Exercises the exchange of reference tables in both directions against the demo database:
 * definitions kept in RO_Options are stored from files, run as queries and written out as text or
 * DBF, and DBF records are fed back through a stored procedure. The first fixture redirects HOME
 * to a temporary folder and adds definitions as the database owner; the second derives from it and
 * points one import definition at a DBF it writes there. The database, the user id and the hooks
 * for parameters and preview outlive a test, so each fixture saves or resets what it touches.
 * Answers to questions are queued before the click that asks them, and the checks then read the
 * recorded messages, the row counts and the files.
 */
#include "reports/exchange/dbf_import_form.h"
#include "reports/exchange/ref_exchange.h"
#include "reports/exchange/ro_main_form.h"

#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/system/dbf_table.h"
#include "shell/services/sql_utils.h"
#include "tests/reports/reports_fixture.h"
#include "tests/support/demo_session.h"

#include "controls/kiv_query.h"
#include "platform/data/mem_data_set.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <string>

namespace reportstest {
namespace {

using reports::TRoDefinition;

// A file that can't be opened gives an empty array, so a missing export shows up as a failure
// where the bytes are parsed, not here.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The demo database with HOME in a temporary folder, where the export's
// default folders lie.
class RefExchangeTest : public ReportsFixture
{
protected:
    // HOME changes only after the base fixture is up, and its old value is kept for TearDown. The
    // refs folder is created here because the exports of these tests land in it.
    void SetUp() override
    {
        ReportsFixture::SetUp();
        m_home = qgetenv("HOME");
        qputenv("HOME", home.path().toLocal8Bit());
        QDir(home.path()).mkpath(QStringLiteral("refs"));
    }
    // The asker and previewer are process-wide hooks, and a test may install a lambda that
    // captures its own locals by reference. Resetting them here keeps a later test from calling
    // into a dead stack frame.
    void TearDown() override
    {
        reports::setQueryParamsAsker({});
        reports::setExportPreviewer({});
        qputenv("HOME", m_home);
        ReportsFixture::TearDown();
    }
    // Reads the single value of the query as a number, so the SQL has to be a count or another
    // one-value select.
    int count(const QString &sql) { return select(sql).toInt(); }
    void asOwner(const QString &sql) { support::runAsOwner(databasePath(), sql); }
    // Adds one definition with Ord 1 and its SQL in column B. Only the SQL has its single quotes
    // doubled, so name, file and path must not contain any. The type is filled in last, by a
    // separate arg call that takes the lowest marker left, so none of the texts may hold a percent
    // sign followed by a digit.
    void define(int key, const QString &name, const QString &file, const QString &path, const QString &sql,
                int type = 0)
    {
        asOwner(QStringLiteral("insert into RO_Options (cdRO_Options, Name, FileName, QueryPath, Ord, B, Query_Type) "
                               "values (%1, '%2', '%3', '%4', 1, '%5', %6)")
                    .arg(key)
                    .arg(name, file, path, QString(sql).replace(QLatin1Char('\''), QLatin1String("''")))
                    .arg(type));
    }

    // Lives as long as the test object, so the folder is deleted only after TearDown has put HOME
    // back.
    QTemporaryDir home;

private:
    QByteArray m_home;
};

TEST_F(RefExchangeTest, ABlobFileNameCarriesTheDefinitionAndLoadsBackReplacingItsRow)
{
    const TRoDefinition d{0,
                          QStringLiteral("Клиенты"),
                          QStringLiteral("clients"),
                          QStringLiteral("\\Base\\Refs\\"),
                          3,
                          QStringLiteral("select 1 from rdb$database"),
                          0};
    const QString name = reports::DefinitionFileName(d, QStringLiteral(".blob"));
    EXPECT_EQ(name, QStringLiteral("03-clients(Клиенты^;Base;Refs;).blob"));
    const QString path = home.filePath(name);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("select CDCLIENT from CLIENTREF");
    f.close();
    data::Connection &db = module->MainBase();
    // Stored twice on purpose: the second pass must find the row of the first and replace it, so
    // the count below stays at 1. It matches on title, file name, path and order, all of which
    // come from the file's name and not from its text.
    reports::StoreDefinitionFiles(db, {path}, 0);
    reports::StoreDefinitionFiles(db, {path}, 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from RO_Options where Name = 'Клиенты' and FileName = 'clients' "
                                   "and QueryPath = '\\Base\\Refs\\' and Ord = 3")),
              1);

    // Names that could leave the folder are refused, and nothing of the
    // list is loaded when one file is refused.
    for (const char *bad : {"01-..(x^;A;).blob", "01-a/b(x^;A;).blob", "x-a(b^;A;).blob", "01-a.blob"}) {
        // The samples differ in what is wrong: a file name of two dots, a slash inside it, an
        // order that isn't a number, and no bracketed part at all. Each must give no value and an
        // error that opens with the quoted file.
        QString error;
        EXPECT_FALSE(reports::ParseDefinitionFileName(QString::fromUtf8(bad), &error).has_value()) << bad;
        EXPECT_TRUE(error.startsWith(QStringLiteral("Файл «"))) << error.toStdString();
    }
    const QString other = home.filePath(QStringLiteral("05-goods(Товары^;A;).qim"));
    QFile g(other);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write("execute procedure RO_LOAD_CLIENT (:NAME, :INN, :KPP, :ADDRESS)");
    g.close();
    // The good file comes first in the list, so a loader that stored files one by one would leave
    // its row behind. The count of 0 shows that the whole batch is dropped.
    EXPECT_THROW(reports::StoreDefinitionFiles(db, {other, home.filePath(QStringLiteral("bad.qim"))}, 1),
                 std::exception);
    EXPECT_EQ(count(QStringLiteral("select count(*) from RO_Options where FileName = 'goods' and Query_Type = 1")), 0);
    // The same file loads once the bad one is gone, and again only one row remains after two
    // passes. With type 1 the folder A; comes back with forward slashes, as /A/, while the type 0
    // definition above got backslashes.
    reports::StoreDefinitionFiles(db, {other}, 1);
    reports::StoreDefinitionFiles(db, {other}, 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from RO_Options where FileName = 'goods' and Query_Type = 1 "
                                   "and QueryPath = '/A/'")),
              1);
}

// The pure helpers behind the DBF export: markers in the SQL choose the numeric columns, long
// names are shortened, and a display format gives a field's size.
TEST_F(RefExchangeTest, MarkersColumnNamesAndPrecisionsFollowTheStoredSql)
{
    // A marker is replaced by a space, not removed, which is why two spaces stand before T.SUMMA
    // in the result. The collected names drop the table alias, so #T.SUMMA yields SUMMA.
    const reports::TExportSql sql =
        reports::GetSQL(QStringLiteral("select #T.SUMMA, &Q.QTY, NAME from T"), QLatin1Char('#'), QLatin1Char('&'));
    EXPECT_EQ(sql.sql, QStringLiteral("select  T.SUMMA,  Q.QTY, NAME from T"));
    EXPECT_EQ(sql.currencyNames, QStringList{QStringLiteral("SUMMA")});
    EXPECT_EQ(sql.floatNames, QStringList{QStringLiteral("QTY")});
    // DBF names hold at most 10 characters. A longer one is cut to make room for its column
    // number: 9 letters plus 7, or 8 letters plus 12. A name that fits stays as it is, whatever
    // its number.
    EXPECT_EQ(reports::DbfColumnName(QStringLiteral("ABCDEFGHIJKL"), 7), QStringLiteral("ABCDEFGHI7"));
    EXPECT_EQ(reports::DbfColumnName(QStringLiteral("ABCDEFGHIJKL"), 12), QStringLiteral("ABCDEFGH12"));
    EXPECT_EQ(reports::DbfColumnName(QStringLiteral("NAME"), 12), QStringLiteral("NAME"));
    int scale = 0;
    // The result counts digit places without the decimal point: 14 optional, 1 required and 2
    // decimals give 17, and with 4 decimals it is 19. The export test below expects the same pairs
    // as field length and decimals.
    EXPECT_EQ(reports::FormatPrecision(QStringLiteral("##############0.00"), &scale), 17);
    EXPECT_EQ(scale, 2);
    EXPECT_EQ(reports::FormatPrecision(QStringLiteral("##############0.00##"), &scale), 19);
    EXPECT_EQ(scale, 4);
    // Known parameter names get a caption, a type and a starting value whatever their letter case.
    // An unknown one is still listed, under its name in capitals and with an empty type.
    const QList<reports::TQueryParamRow> rows =
        reports::QueryParamRows({QStringLiteral("FromDate"), QStringLiteral("CDCLIENT"), QStringLiteral("foo")});
    EXPECT_EQ(rows.at(0).caption, QStringLiteral("Дата с"));
    EXPECT_EQ(rows.at(0).type, QStringLiteral("Дата"));
    EXPECT_EQ(rows.at(0).value, QStringLiteral("01.12.2026"));
    EXPECT_EQ(rows.at(1).caption, QStringLiteral("Код контрагента"));
    EXPECT_EQ(rows.at(1).value, QStringLiteral("0"));
    EXPECT_EQ(rows.at(2).caption, QStringLiteral("FOO"));
    EXPECT_TRUE(rows.at(2).type.isEmpty());
}

// One row covers the awkward values: both kinds of quote, decimals, a leap day and a null.
TEST_F(RefExchangeTest, TheFilesKeepQuotesNumbersAndTypes)
{
    data::Query q(module->MainBase());
    q.setSQL(QStringLiteral("select cast('O''Brien' as varchar(20)) as NAME, cast('O\"B' as varchar(10)) as Q2, "
                            "cast(1234.5 as double precision) as SUMMA, cast(2.125 as double precision) as QTY, "
                            "cast('29.02.2024' as date) as D, cast(null as varchar(5)) as EMPTY from rdb$database"));
    q.Open();
    // Only the delimiter character is doubled inside a text, so O"B changes and O'Brien doesn't.
    // Numbers and dates go out without quotes, numbers with a decimal comma, and a null text
    // becomes an empty pair of quotes.
    const QByteArray text =
        reports::ExportQueryToText(q, QStringLiteral("dd.mm.yyyy"), QLatin1Char('"'), QLatin1Char(';'));
    EXPECT_EQ(text.toStdString(), std::string("\"NAME\";\"Q2\";\"SUMMA\";\"QTY\";\"D\";\"EMPTY\"\r\n"
                                              "\"O'Brien\";\"O\"\"B\";1234,5;2,125;29.02.2024;\"\"\r\n"));
    QString error;
    // The query is still open after the text export, so this writer has to deliver the first row
    // whatever position the other one left. The two lists name the currency and float columns, and
    // they decide the sizes checked below: 17 with 2 decimals for SUMMA, 19 with 4 for QTY.
    const QByteArray dbf = reports::ExportQueryToDbf(q, {QStringLiteral("SUMMA")}, {QStringLiteral("QTY")}, {}, &error);
    ASSERT_FALSE(dbf.isEmpty()) << error.toStdString();
    sys::DbfTable t;
    ASSERT_TRUE(t.Read(dbf, QStringLiteral("t.dbf"), 866, &error)) << error.toStdString();
    EXPECT_EQ(t.fields().at(2).length, 17);
    EXPECT_EQ(t.fields().at(2).decimals, 2);
    EXPECT_EQ(t.fields().at(3).length, 19);
    EXPECT_EQ(t.fields().at(3).decimals, 4);
    EXPECT_EQ(t.fields().at(4).type, 'D');
    EXPECT_EQ(t.value(0, 0).toString(), QStringLiteral("O'Brien"));
    EXPECT_DOUBLE_EQ(t.value(0, 3).toDouble(), 2.125);
    EXPECT_EQ(t.value(0, 4).toDate(), QDate(2024, 2, 29));
    EXPECT_TRUE(t.value(0, 5).toString().isEmpty());
    q.Close();

    // A memo column is refused instead of being written cut or empty: the result has no bytes and
    // the error names the field and its type.
    q.setSQL(QStringLiteral("select cast('x' as blob sub_type 1) as BIG from rdb$database"));
    q.Open();
    EXPECT_TRUE(reports::ExportQueryToDbf(q, {}, {}, {}, &error).isEmpty());
    EXPECT_TRUE(error.startsWith(QStringLiteral("Поле «BIG»: тип ftMemo"))) << error.toStdString();
}

// Both the tree and the mass export work from the definitions read by RefreshBtnClick, so the rows
// must be in the table before that click.
TEST_F(RefExchangeTest, TheTreeKeepsBranchesApartAndExportAllReportsEachFailure)
{
    // The demo's goods and documents and these (the suite's database is
    // shared: the first case replaced the demo's clients).
    asOwner(QStringLiteral("delete from RO_Options where cdRO_Options not in (8970, 8971, 8972, 8975)"));
    // Branch B exists under both A and C. A tree built by folder name alone would merge the two,
    // which the child counts below would show.
    define(9901, QStringLiteral("Первый"), QStringLiteral("first"), QStringLiteral("\\A\\B\\"),
           QStringLiteral("select CDCLIENT, CLIENT from CLIENTREF where CDCLIENT = 1010"));
    // Not a select, so the export must refuse it. The condition 1 = 0 keeps the demo's clients
    // unchanged even if the statement did run.
    define(9902, QStringLiteral("Второй"), QStringLiteral("second"), QStringLiteral("\\C\\B\\"),
           QStringLiteral("update CLIENTREF set CLIENT = CLIENT where 1 = 0"));
    // The file name climbs out of the export folder: from refs it would end up as third.dbf
    // directly in HOME, which the last check looks for.
    define(9903, QStringLiteral("Третий"), QStringLiteral("../third"), QStringLiteral("\\C\\"),
           QStringLiteral("select 1 as N from rdb$database"));
    reports::TRO_MainForm form;
    form.RefreshBtnClick();
    // The demo's "\Справочники\" and the test's "\A\" and "\C\".
    QTreeWidget *tree = form.RefsTree;
    QTreeWidgetItem *a = nullptr, *c = nullptr;
    // The branches are found by text because the demo's own branch shares the top level, so a
    // fixed index would tie the test to the order of the roots.
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (tree->topLevelItem(i)->text(0) == QLatin1String("A"))
            a = tree->topLevelItem(i);
        if (tree->topLevelItem(i)->text(0) == QLatin1String("C"))
            c = tree->topLevelItem(i);
    }
    ASSERT_TRUE(a && c);
    ASSERT_EQ(a->childCount(), 1);
    EXPECT_EQ(a->child(0)->text(0), QStringLiteral("B"));
    EXPECT_EQ(a->child(0)->child(0)->text(0), QStringLiteral("Первый"));
    // Under C the definition itself is at index 0 and branch B at index 1, although the definition
    // in B has the lower key.
    ASSERT_EQ(c->childCount(), 2);
    EXPECT_EQ(c->child(1)->child(0)->text(0), QStringLiteral("Второй"));
    EXPECT_EQ(c->child(0)->text(0), QStringLiteral("Третий"));
    EXPECT_EQ(reports::TRO_MainForm::TreeNodePath(a->child(0)), QStringLiteral("\\A\\B\\"));

    // An empty branch of the tree only, then everything exported.
    new QTreeWidgetItem(tree, QStringList{QStringLiteral("Пустая")});
    // Counts how often parameters are asked for. Returning true accepts the offered values, so a
    // definition with parameters is exported instead of being cancelled.
    int asked = 0;
    reports::setQueryParamsAsker([&](const QString &, QList<reports::TQueryParamRow> &) {
        ++asked;
        return true;
    });
    form.OutLoadAllBtnClick();
    EXPECT_EQ(asked, 1); // the demo's period documents
    const QStringList texts = answerer.messageTexts();
    ASSERT_FALSE(texts.isEmpty());
    // Every definition but the test's two broken ones, the demo's included.
    const int exported = count(QStringLiteral("select count(*) from RO_Options where Query_Type = 0")) - 2;
    EXPECT_TRUE(texts.last().startsWith(
        QStringLiteral("Выгрузка справочников завершена с ошибками: выгружено %1, не выгружено 2.").arg(exported)))
        << texts.last().toStdString();
    EXPECT_TRUE(texts.last().contains(QStringLiteral("Второй: запрос не является одной выборкой (select)")));
    EXPECT_TRUE(texts.last().contains(QStringLiteral("Третий: Определение «Третий»")));
    sys::DbfTable t;
    QString error;
    // The file lies directly in refs although its definition sits in \A\B\: the branch path shapes
    // the tree, not the folder of the export.
    ASSERT_TRUE(
        t.Read(readFile(home.filePath(QStringLiteral("refs/first.dbf"))), QStringLiteral("first.dbf"), 866, &error))
        << error.toStdString();
    ASSERT_EQ(t.recordCount(), 1);
    EXPECT_EQ(t.value(0, 0).toLongLong(), 1010);
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("refs/goods.dbf"))));
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("refs/documents.dbf"))));
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("third.dbf"))));
}

// The import window over a table of 25 clients in a folder of the test's.
class DbfImportTest : public RefExchangeTest
{
protected:
    // Runs after the base SetUp, since it needs both the database and the temporary folder. The
    // slash added after the folder matters, because the window joins path and file name into the
    // full name.
    void SetUp() override
    {
        RefExchangeTest::SetUp();
        m_user = shell::cdClientUserGlb;
        // With this id the window lets an import run. The last test sets another one before
        // opening the window and finds the run button disabled.
        shell::cdClientUserGlb = 60381;
        asOwner(
            QStringLiteral("update RO_Options set QueryPath = '%1/', FileName = 'clients' where cdRO_Options = 8975")
                .arg(home.path()));
        // The suite's database is shared: the import reads clients.dbf whatever
        // file an earlier case pointed it at, and no client of an earlier case's load.
        asOwner(QStringLiteral("delete from CLIENTREF where CDCLIENT in (select CDCLIENT from CLIENTDETAILREF "
                               "where INN starting with '99')"));
    }
    void TearDown() override
    {
        shell::cdClientUserGlb = m_user;
        RefExchangeTest::TearDown();
    }
    // Writes clients.dbf with numbered records. emptyNameAt counts from 1, so the default 0
    // matches no record. Each INN is 99 and the record number padded to 8 digits, so record 17
    // gets 9900000017; loaded() and the clean-up in SetUp rely on that prefix. A failed ASSERT
    // leaves only this helper, and the calling test goes on.
    void writeClients(int emptyNameAt = 0, int records = 25)
    {
        QString error;
        const QByteArray bytes = sys::DbfWriter::Write(
            {{QStringLiteral("NAME"), 'C', 40, 0},
             {QStringLiteral("INN"), 'C', 12, 0},
             {QStringLiteral("KPP"), 'C', 9, 0},
             {QStringLiteral("ADDRESS"), 'C', 60, 0}},
            records,
            [&](int r, QList<QVariant> &v) {
                v = {r + 1 == emptyNameAt ? QVariant() : QVariant(QStringLiteral("Клиент %1").arg(r + 1)),
                     QStringLiteral("99%1").arg(r + 1, 8, 10, QLatin1Char('0')), QStringLiteral("770101001"),
                     QStringLiteral("г. Тверь, д. %1").arg(r + 1)};
            },
            866, &error);
        ASSERT_FALSE(bytes.isEmpty()) << error.toStdString();
        QFile f(home.filePath(QStringLiteral("clients.dbf")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    int loaded() { return count(QStringLiteral("select count(*) from CLIENTDETAILREF where INN starting with '99'")); }
    // Brings the window up on the definition that SetUp redirected, but doesn't open the table.
    // The user id and the path in RO_Options have to be set before this call.
    std::unique_ptr<reports::TDBFImportVForm> open()
    {
        auto form = std::make_unique<reports::TDBFImportVForm>();
        bool cancel = false;
        form->Init(false, cancel);
        form->RefsKivQ->Locate(QStringLiteral("CDRO_OPTIONS"), 8975);
        return form;
    }

private:
    int m_user = 0;
};

// With 25 records and portions of 10, the first run stops after one portion and the second picks
// up at record 11.
TEST_F(DbfImportTest, PortionsAskAfterEachAndANoLeavesTheRestForTheNextRun)
{
    writeClients();
    auto form = open();
    EXPECT_EQ(form->DbfFilePath(), home.filePath(QStringLiteral("clients.dbf")));
    form->OpenDbfTable();
    EXPECT_EQ(form->TableDS->RecordCount(), 25);
    EXPECT_EQ(form->FieldTypeL->text(), QStringLiteral("Тип поля: ftString"));
    form->PortionBtn->setChecked(true);
    form->PortionSize = 10;
    // Queued before the click, because the question is asked while ExecBtnClick runs. The No comes
    // after the portion is stored, so its 10 records stay.
    answerer.answer(ui::Button::No);
    form->ExecBtnClick();
    EXPECT_EQ(answerer.messageTexts().last(), QStringLiteral("Обработано 10 записей. Продолжить?"));
    EXPECT_EQ(loaded(), 10);
    EXPECT_EQ(form->Position(), 10);

    // Without this the run would start again from the first record instead of the kept position.
    // Two answers are needed, since the question also follows the last, short portion. Its number
    // is the total of this run, 10 and then 10 + 5 = 15, and doesn't include the 10 of the run
    // before.
    form->FirstRecordBtn->setChecked(false);
    answerer.answer(ui::Button::Yes);
    answerer.answer(ui::Button::Yes);
    form->ExecBtnClick();
    const QStringList texts = answerer.messageTexts();
    EXPECT_EQ(texts.at(texts.size() - 2), QStringLiteral("Обработано 10 записей. Продолжить?"));
    EXPECT_EQ(texts.last(), QStringLiteral("Обработано 15 записей. Продолжить?"));
    EXPECT_EQ(loaded(), 25);
}

// A table of a few thousand clients in one run: every record is loaded and
// the one question at the end counts them all, under its Russian caption.
TEST_F(DbfImportTest, AFewThousandRecordsLoadInOneRun)
{
    writeClients(0, 3000);
    auto form = open();
    form->OpenDbfTable();
    EXPECT_EQ(form->TableDS->RecordCount(), 3000);
    // No portions are switched on here, so a single answer is enough for the whole table.
    answerer.answer(ui::Button::Yes);
    form->ExecBtnClick();
    ASSERT_FALSE(answerer.messages().empty());
    EXPECT_EQ(answerer.messages().back().text, QStringLiteral("Обработано 3000 записей. Продолжить?"));
    EXPECT_EQ(answerer.messages().back().caption, QStringLiteral("Загрузка из dBase"));
    EXPECT_EQ(loaded(), 3000);
}

TEST_F(DbfImportTest, AFailingRecordRollsItsPortionBackAndAMissingFieldRefusesFirst)
{
    // Record 17 has no name, so the first portion (1 to 10) passes and the second (11 to 20) fails
    // partway. Records 11 to 16 were already sent and must be undone with it, which leaves 10
    // loaded and the position at 10, ready to repeat the failed portion.
    writeClients(17);
    auto form = open();
    form->PortionBtn->setChecked(true);
    form->PortionSize = 10;
    answerer.answer(ui::Button::Yes);
    // The table wasn't opened by hand in this test; the run has to open it itself.
    form->ExecBtnClick();
    // The database's words, without the engine's.
    EXPECT_EQ(answerer.messageTexts().last(),
              QStringLiteral("Не грузится... Запись 17: У клиента нет наименования. Порция не записана"));
    EXPECT_EQ(loaded(), 10);
    EXPECT_EQ(form->Position(), 10);

    // FOO is a parameter without a column in the table. The check comes before the first record is
    // sent, so the loaded count doesn't move.
    form->SQLMemo->setPlainText(QStringLiteral("execute procedure RO_LOAD_CLIENT (:NAME, :INN, :KPP, :FOO)"));
    form->ExecBtnClick();
    EXPECT_EQ(answerer.messageTexts().last(),
              QStringLiteral("В таблице «clients.dbf» нет поля «FOO» для параметра запроса"));
    EXPECT_EQ(loaded(), 10);
}

TEST_F(DbfImportTest, AnExportedClientsNameReadsBackWithItsQuotes)
{
    // The reference export writes code page 1251 by default, which has « »;
    // the import reads the table back by its header, unchanged.
    define(9911, QStringLiteral("Клиенты в кавычках"), QStringLiteral("quoted"), QStringLiteral("\\Q\\"),
           QStringLiteral("select CLIENT as NAME from CLIENTREF where CDCLIENT = 4001"));
    const QString name = select(QStringLiteral("select CLIENT from CLIENTREF where CDCLIENT = 4001")).toString();
    // Makes sure the demo name really contains the angle quotes; without them the comparison at
    // the end would prove nothing about the code page.
    ASSERT_EQ(name, QStringLiteral("ООО «Торговый дом Волга»"));
    reports::TRO_MainForm exporter;
    exporter.RefreshBtnClick();
    const reports::TRO_MainForm::Outcome out = exporter.OutLoad(9911);
    ASSERT_EQ(out.kind, reports::TRO_MainForm::Outcome::Kind::Written) << out.reason.toStdString();
    // Points the import at the folder the export reported, and does so before open(), which reads
    // the definition.
    asOwner(QStringLiteral("update RO_Options set QueryPath = '%1/', FileName = 'quoted' where cdRO_Options = 8975")
                .arg(QFileInfo(out.file).absolutePath()));
    auto form = open();
    form->OpenDbfTable();
    ASSERT_EQ(form->TableDS->RecordCount(), 1);
    // Character fields of a DBF are padded with blanks to their full width, hence the trim.
    EXPECT_EQ(form->TableDS->FieldByName(QStringLiteral("NAME"))->AsString().trimmed(), name);
}

TEST_F(DbfImportTest, AnotherUserReadsButCannotRun)
{
    writeClients();
    // Set after SetUp and before open(), so the window is built for the other user. TearDown puts
    // the earlier id back.
    shell::cdClientUserGlb = 1;
    auto form = open();
    EXPECT_FALSE(form->ExecBtn->isEnabled());
    EXPECT_TRUE(form->SQLMemo->isReadOnly());
    // Calls the handler directly, which a disabled button doesn't prevent, so the handler itself
    // must refuse to load. Opening the table for reading still works afterwards.
    form->ExecBtnClick();
    EXPECT_EQ(loaded(), 0);
    form->OpenDbfTable();
    EXPECT_EQ(form->TableDS->RecordCount(), 25);
}

} // namespace
} // namespace reportstest
