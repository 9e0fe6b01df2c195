// Whole update runs over temporary installations and real embedded databases.
#include "updater/update_runner.h"

#include "tests/support/database_test.h"
#include "tests/updater/update_fixture.h"
#include "updater/executor/fb_attachment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using updatertest::writeFile;
using updatertest::writeScript;

// Takes the place of the window during a run: captions and messages are kept for the tests,
// progress is dropped, and the question for credentials is counted and declined.
class RecordingUi : public updater::UpdateUi
{
public:
    void setCaption(const QString &caption) override { captions << caption; }
    void setProgress(int, int) override {}
    void showMessage(const QString &text) override { messages << text; }
    // Returns false and leaves both strings untouched, like a user who closes the question without
    // an answer.
    bool askAdminCredentials(QString &, QString &) override
    {
        ++credentialQuestions;
        return false;
    }

    QStringList captions;
    QStringList messages;
    int credentialQuestions = 0;
};

// Each test gets a fresh database and, in a temporary folder, an empty update folder and an empty
// installation folder. A test fills these, changes options if it needs to, and then calls run().
// Results are read from runner, which stays until the next run, and from the database through
// db().
class UpdateRunnerTest : public support::FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        update = m_dir.filePath(QStringLiteral("update"));
        inst = m_dir.filePath(QStringLiteral("inst"));
        // The mode is then set outright, because the umask of the test process could leave the
        // folder writable for its group, and the runner refuses an update folder that others may
        // change.
        QDir().mkpath(update);
        QDir().mkpath(inst);
        ::chmod(QFile::encodeName(update).constData(), 0755);
        options.executorPath = updatertest::executorPath();
        options.logFilePath = m_dir.filePath(QStringLiteral("updater.upd"));
        // A fixed time gives the last log line and the name of the backup folder values that can
        // be compared exactly.
        options.clock = [] { return QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7)); };
    }

    // Builds a new runner each time, so log() and lastError() tell of the latest run only and a
    // retry has just the files and the database to go by, as in a new start of the program.
    // Options are passed at that moment, so changes made between runs take effect.
    bool run(const updater::UpdatePaths &paths)
    {
        runner = std::make_unique<updater::UpdateRunner>(ui, options);
        return runner->Run(paths);
    }
    // The four paths are the update folder, the database, the server folder and the installation
    // folder; an empty one leaves its section out.
    bool runDatabase() { return run({update, databasePath(), {}, {}}); }

    // Each call opens a new attachment, which a one-line query closes at the end of its statement.
    // It sees only what the runner has committed.
    std::unique_ptr<updater::FbAttachment> db()
    {
        return std::make_unique<updater::FbAttachment>(
            updater::ConnectParams{databasePath().toStdString(), "SYSDBA", "", "WIN1251", 0});
    }
    // Gives the recorded updates as one line of number:sign pairs. A row without a sign leaves
    // nothing after the colon, so "5: 5:ABC" means update 5 and the exclusive update 5 for ABC.
    // Without rows LIST gives null, which becomes an empty string.
    std::string versions()
    {
        return db()
            ->selectValue("select list(Number || ':' || Exclusive_Sign, ' ') from "
                          "(select Number, Exclusive_Sign from Auto_Version order by Number, Exclusive_Sign)")
            .value_or("");
    }
    QString script(const QString &name) const { return update + QStringLiteral("/Scripts/") + name; }

    QTemporaryDir m_dir;
    QString update;
    QString inst;
    updater::UpdateOptions options;
    RecordingUi ui;
    std::unique_ptr<updater::UpdateRunner> runner;
};

TEST_F(UpdateRunnerTest, EmptyUpdateFolderPathDoesNothing)
{
    // A path of blanks counts as empty. Although the other three paths are set, the run does
    // nothing, reports success and does not even create a log file.
    EXPECT_TRUE(run({QStringLiteral("   "), databasePath(), inst, inst}));
    EXPECT_TRUE(runner->log().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(options.logFilePath));
}

TEST_F(UpdateRunnerTest, InstallationFolderAloneLogsWhatEachSectionDidOrThatItDidNothing)
{
    writeFile(update + QStringLiteral("/erpdesk"), "program");
    // The slash after the update folder and the blanks around the installation folder are there on
    // purpose: the paths in the expected log show them normalised.
    EXPECT_TRUE(run({update + QStringLiteral("/"), {}, {}, QStringLiteral(" %1 ").arg(inst)}));
    const QString instShown = inst + QLatin1Char('/');
    // The entries follow the order of the sections: server, database, reports, print templates,
    // import and export, programs. A section can be idle for three reasons, each with its own
    // wording: its path is not set, its folder is missing in the installation, or its folder is
    // missing in the update.
    const QStringList expected{
        QStringLiteral("СУБД: папка сервера не задана, раздел не выполнялся\r\n"),
        QStringLiteral("База данных: путь к базе не задан, раздел не выполнялся\r\n"),
        QStringLiteral("----------------- Отчеты -----------------\r\n"),
        QStringLiteral("Нет папки \"%1Reports/\": раздел не выполнялся\r\n").arg(instShown),
        QStringLiteral("------------- Шаблоны печати в Word-----------\r\n"),
        QStringLiteral("В обновлении нет папки \"%1/ExtDocs\": ничего не обновлено\r\n").arg(update),
        QStringLiteral("------------- Шаблоны импорта/экспорта -----------\r\n"),
        QStringLiteral("В обновлении нет папки \"%1/Import-Export\": ничего не обновлено\r\n").arg(update),
        QStringLiteral("----------------- Исполняемые модули -----------------\r\n"),
        QStringLiteral("Обновление успешно: обновлено файлов: 1\r\n")};
    EXPECT_EQ(runner->log(), expected);
    EXPECT_FALSE(runner->log().join(QString()).contains(QStringLiteral("Обновление успешно\r\n")))
        << "no section that did nothing reports success";
    // the log file holds each entry scrambled, then the time (the scrambler trims outer line breaks)
    QStringList plain;
    for (const QString &entry : expected)
        plain << entry.trimmed();
    plain << QStringLiteral("04.03.2026 09:05:07");
    EXPECT_EQ(updatertest::readLog(options.logFilePath), plain);
    // Reads the file's bytes without decoding them, unlike readLog above.
    QFile raw(options.logFilePath);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_FALSE(raw.readAll().contains("Обновление")) << "the log is not readable as it stands";
}

TEST_F(UpdateRunnerTest, CopySectionsTakeTheirFilesIntoTheirFolders)
{
    const QString fb = m_dir.filePath(QStringLiteral("fb"));
    // The UDF folder of the server has to be there beforehand, as in a real server installation.
    QDir().mkpath(fb + QStringLiteral("/UDF"));
    writeFile(update + QStringLiteral("/UDF/textudf.so"), "udf");
    writeFile(update + QStringLiteral("/UDF/textudf.dll"), "windows");
    writeFile(update + QStringLiteral("/Reports/r.dfm"), "report");
    writeFile(update + QStringLiteral("/ExtDocs/invoice.odt"), "template");
    writeFile(update + QStringLiteral("/Import-Export/q.QIM"), "query");
    writeFile(update + QStringLiteral("/erpdesk"), "program v2");
    writeFile(inst + QStringLiteral("/erpdesk"), "program v1");
    // Copying depends on the modification time. The installed program is made two hours older than
    // the one just written to the update, so it is replaced. For readme.txt the ages are the other
    // way round, so the installed file stays.
    updatertest::setAge(inst + QStringLiteral("/erpdesk"), -7200);
    writeFile(update + QStringLiteral("/readme.txt"), "older");
    updatertest::setAge(update + QStringLiteral("/readme.txt"), -7200);
    writeFile(inst + QStringLiteral("/readme.txt"), "newer");

    ASSERT_TRUE(run({update, {}, fb, inst})) << runner->lastError().toStdString();

    // Gives a marker text for a file that cannot be opened, so that a missing file shows up as
    // such in a failed comparison and is not mistaken for an empty one.
    const auto read = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    EXPECT_EQ(read(fb + QStringLiteral("/UDF/textudf.so")), "udf");
    // Of the two libraries in the update's UDF folder only the .so is copied.
    EXPECT_FALSE(QFileInfo::exists(fb + QStringLiteral("/UDF/textudf.dll")));
    EXPECT_FALSE(QFileInfo::exists(inst + QStringLiteral("/Reports"))) << "a missing report folder skips its section";
    // The installation had no ExtDocs folder, so this section creates its folder, unlike the
    // reports section, which is skipped when its folder is missing.
    EXPECT_EQ(read(inst + QStringLiteral("/ExtDocs/invoice.odt")), "template");
    EXPECT_EQ(read(inst + QStringLiteral("/Import-Export/q.QIM")), "query");
    EXPECT_EQ(read(inst + QStringLiteral("/erpdesk")), "program v2");
    // The replaced program is kept in a folder named after the run's date, hour and minute, here
    // 04.03.2026 and 0905 from the fixed clock.
    EXPECT_EQ(read(inst + QStringLiteral("/backup_04.03.2026_0905/erpdesk")), "program v1");
    EXPECT_EQ(read(inst + QStringLiteral("/readme.txt")), "newer");
    EXPECT_FALSE(QFileInfo::exists(inst + QStringLiteral("/UDF"))) << "sub-folders of the update are no program files";
    EXPECT_TRUE(ui.captions.contains(QStringLiteral("Обновление исполняемых модулей. Ждите...")));
}

TEST_F(UpdateRunnerTest, ScriptsApplyInNumberOrderAndAreRecorded)
{
    // Sets the database to version 7, so 8.upd is the next script due and 7.upd must not be
    // applied.
    db()->execute("insert into Auto_Version (Number, Exclusive_Sign) values (7, '')");
    // The id holds more than ABC, and 10_ABC.upd is still taken as a script for this customer.
    options.customerId = QStringLiteral("ООО ABC-Север");
    writeScript(script(QStringLiteral("8.upd")),
                QStringLiteral("create table upd_t (n integer, s varchar(20));\n"
                               "set term ^ ;\n"
                               "create procedure upd_p returns (x integer) as begin x = 8; suspend; end^\n"
                               "set term ; ^\n"
                               "insert into upd_t select x, 'восемь' from upd_p;\n"
                               "commit;"));
    writeScript(script(QStringLiteral("9.upd")), QStringLiteral("insert into upd_t values (9, 'девять');"));
    // Sorted as text, 10.upd would come before 7.upd, 8.upd and 9.upd; the runner has to order the
    // scripts by number.
    writeScript(script(QStringLiteral("10.upd")), QStringLiteral("insert into upd_t values (10, 'десять');"));
    writeScript(script(QStringLiteral("10_ABC.upd")), QStringLiteral("insert into upd_t values (100, 'ABC');"));
    writeScript(script(QStringLiteral("7.upd")), QStringLiteral("insert into upd_t values (7, 'again');"));

    ASSERT_TRUE(runDatabase()) << runner->lastError().toStdString() << runner->log().join(u'\n').toStdString();

    // The ordinary 10 is recorded before the exclusive one, and the 7 is the row inserted above.
    EXPECT_EQ(versions(), "7: 8: 9: 10: 10:ABC");
    // A row with 7 would mean that the old script had run again; 100 comes from the exclusive
    // script.
    EXPECT_EQ(db()->selectValue("select list(n, ' ') from (select n from upd_t order by n)"), "8 9 10 100");
    // writeScript turned the text into Windows-1251, and the same bytes have to arrive in the
    // table, one for each of the six letters.
    EXPECT_EQ(db()->selectValue("select s from upd_t where n = 9"), "\xE4\xE5\xE2\xFF\xF2\xFC"); // "девять", 1251
    EXPECT_EQ(db()->selectValue("select count(*) from rdb$procedures where rdb$procedure_source is not null"), "0")
        << "the stored sources are cleared after the section";
    const QStringList expected{QStringLiteral("----------------- База Данных -----------------\r\n"),
                               QStringLiteral("7"),
                               QStringLiteral("5"),
                               QStringLiteral("8"),
                               QStringLiteral("8"),
                               QStringLiteral("9"),
                               QStringLiteral("9"),
                               QStringLiteral("10"),
                               QStringLiteral("10"),
                               QStringLiteral("10"),
                               QStringLiteral("10"),
                               QString(),
                               QStringLiteral("Обновление успешно: выполнено файлов обновления: 4, версия базы "
                                              "данных 10\r\n")};
    // Skips the first entry, which belongs to the server section. Each of the four applied scripts
    // leaves two entries with its number, so 10 stands there four times, for 10.upd and
    // 10_ABC.upd.
    EXPECT_EQ(runner->log().mid(1, expected.size()), expected);
}

TEST_F(UpdateRunnerTest, FailingStatementStopsTheRunAndTheNextRunResumes)
{
    writeScript(script(QStringLiteral("1.upd")), QStringLiteral("create table upd_a (n integer);"));
    writeScript(script(QStringLiteral("2.upd")),
                QStringLiteral("insert into upd_a values (2);\n\ninsert into upd_missing values (2);\ncommit;"));
    writeScript(script(QStringLiteral("3.upd")), QStringLiteral("create table upd_c (n integer);"));
    writeFile(update + QStringLiteral("/erpdesk"), "program");

    // Two things wait behind the failing script, 3.upd and the program file, and neither may be
    // applied.
    EXPECT_FALSE(run({update, databasePath(), {}, inst}));

    EXPECT_EQ(versions(), "1:");
    EXPECT_EQ(db()->selectValue("select count(*) from rdb$relations where rdb$relation_name = 'UPD_C'"), "0");
    EXPECT_FALSE(QFileInfo::exists(inst + QStringLiteral("/erpdesk"))) << "no later section runs";
    const QStringList &log = runner->log();
    // A failed statement leaves five entries in a row: a heading, the number of the script, the
    // statement, a second heading and the error. The position has to be checked first, because
    // indexOf gives -1 when the heading is missing.
    const qsizetype at = log.indexOf(QStringLiteral("------- STATEMENT --------"));
    ASSERT_GE(at, 0) << log.join(u'\n').toStdString();
    EXPECT_EQ(log.value(at + 1), QStringLiteral("------- 2 --------"));
    EXPECT_EQ(log.value(at + 2), QStringLiteral("insert into upd_missing values (2)"));
    EXPECT_EQ(log.value(at + 3), QStringLiteral("-------   ERROR   --------"));
    EXPECT_TRUE(log.value(at + 4).startsWith(QStringLiteral("Строка 3: "))) << log.value(at + 4).toStdString();
    EXPECT_TRUE(log.value(at + 4).contains(QStringLiteral("UPD_MISSING")));
    EXPECT_TRUE(runner->lastError().contains(QStringLiteral("\"2.upd\""))) << runner->lastError().toStdString();
    EXPECT_TRUE(runner->lastError().contains(QStringLiteral("UPD_MISSING"))) << "the engine says what failed";
    EXPECT_TRUE(
        updatertest::readLog(options.logFilePath).contains(QStringLiteral("insert into upd_missing values (2)")))
        << "the failed run's log file keeps the statement";

    // The text is completely different from the failed one, which is allowed here: the failed run
    // committed nothing of 2.upd, so there is no progress that the new text would have to match.
    writeScript(script(QStringLiteral("2.upd")), QStringLiteral("create table upd_missing (n integer);"));
    EXPECT_TRUE(run({update, databasePath(), {}, inst})) << runner->lastError().toStdString();
    // Script 1 is not run again; a second CREATE TABLE upd_a would have failed.
    EXPECT_EQ(versions(), "1: 2: 3:");
    EXPECT_TRUE(QFileInfo::exists(inst + QStringLiteral("/erpdesk")));
}

// The administrator's case: a script that commits part of itself and then
// fails, retried as it is and then corrected. A database built before the
// progress table gets it from the first run.
TEST_F(UpdateRunnerTest, FailingScriptKeepsOnlyWhatItCommittedAndNoRetryAppliesAnythingTwice)
{
    // Puts the database into the state it had before progress was stored.
    db()->execute("drop table AUTO_VERSION_PROGRESS");
    writeScript(script(QStringLiteral("1.upd")),
                QStringLiteral("create table upd_one (n integer);\ninsert into upd_one values (1);"));
    const QString failing = QStringLiteral("create table upd_two (n integer);\n"
                                           "commit;\n"
                                           "insert into upd_two values (2);\n"
                                           "insert into upd_nowhere values (2);");
    writeScript(script(QStringLiteral("2.upd")), failing);
    // A query without a value gives "?", which cannot be confused with a count.
    const auto rows = [&] { return db()->selectValue("select count(*) from upd_two").value_or("?"); };
    const auto progressRows = [&] {
        return db()->selectValue("select count(*) from AUTO_VERSION_PROGRESS").value_or("?");
    };

    EXPECT_FALSE(runDatabase());
    EXPECT_EQ(versions(), "1:");
    EXPECT_EQ(rows(), "0") << "the insert before the failing statement is rolled back";
    const QString first = runner->lastError();
    // The message has three parts: the script that stopped the update, the line and error from the
    // engine, and what was kept together with the line where the next run goes on.
    EXPECT_TRUE(first.startsWith(QStringLiteral("Ошибка выполнения файла обновления \"2.upd\": обновление базы "
                                                "данных остановлено\nСтрока 4: ")))
        << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("UPD_NOWHERE")));
    EXPECT_TRUE(first.endsWith(QStringLiteral("\nПрименены и сохранены операторы строк 1–1 (1 из 4). Не применены "
                                              "операторы со строки 2 до конца файла: их изменения отменены, "
                                              "следующий запуск продолжит с этой строки и не выполнит применённое "
                                              "второй раз.")))
        << first.toStdString();

    // Again with nothing changed: the table made by the committed part is not made twice.
    EXPECT_FALSE(runDatabase());
    EXPECT_EQ(versions(), "1:");
    EXPECT_EQ(rows(), "0");
    // Running CREATE TABLE upd_two again would bring the engine's complaint that the table exists.
    EXPECT_FALSE(runner->lastError().contains(QStringLiteral("exists"))) << runner->lastError().toStdString();
    EXPECT_TRUE(runner->lastError().contains(QStringLiteral("Строка 4: ")));
    // The second message also tells that the kept lines were applied by the earlier run and not by
    // this one.
    EXPECT_TRUE(runner->lastError().contains(QStringLiteral("(1 из 4), из них строк 1–1 прошлым запуском.")))
        << runner->lastError().toStdString();

    // Corrected: the bad line removed, the rest goes on after the committed part.
    writeScript(script(QStringLiteral("2.upd")), failing.section(QLatin1Char('\n'), 0, 2));
    ASSERT_TRUE(runDatabase()) << runner->lastError().toStdString();
    EXPECT_EQ(versions(), "1: 2:");
    // The insert ran in all three attempts, but two of them were rolled back, so there is one row.
    EXPECT_EQ(rows(), "1");
    EXPECT_EQ(progressRows(), "0") << "a recorded script leaves no progress behind";
    EXPECT_TRUE(runner->log().contains(QStringLiteral(
        "Файл обновления \"2.upd\" продолжен со строки 2: операторы до неё применил прошлый запуск\r\n")))
        << runner->log().join(u'|').toStdString();

    // With version 2 recorded no script is due, and the row counts must not change.
    ASSERT_TRUE(runDatabase()) << runner->lastError().toStdString();
    EXPECT_EQ(rows(), "1");
    EXPECT_EQ(db()->selectValue("select count(*) from upd_one"), "1");
}

// A retry must not take an edited statement for the one an earlier run committed.
TEST_F(UpdateRunnerTest, RetryOfAScriptEditedInItsCommittedPartIsRefused)
{
    writeScript(script(QStringLiteral("1.upd")), QStringLiteral("create table upd_e (n integer);\n"
                                                                "insert into upd_e values (1);\n"
                                                                "insert into upd_nowhere values (1);"));
    EXPECT_FALSE(runDatabase());
    // The edit changes the very statement that is already committed. Going on after it would
    // insert two values into a table that has one column, and running it again would fail because
    // the table exists.
    writeScript(script(QStringLiteral("1.upd")), QStringLiteral("create table upd_e (n integer, m integer);\n"
                                                                "insert into upd_e values (1, 1);"));
    EXPECT_FALSE(runDatabase());
    EXPECT_TRUE(
        runner->lastError().contains(QStringLiteral("изменён в той части, которую прошлый запуск уже выполнил")))
        << runner->lastError().toStdString();
    EXPECT_TRUE(runner->lastError().endsWith(QStringLiteral(
        "Прошлый запуск применил и сохранил первые 1 операторов прежнего текста файла; из нынешнего текста ничего не "
        "применено.")))
        << runner->lastError().toStdString();
    EXPECT_EQ(versions(), "");
    EXPECT_EQ(db()->selectValue("select count(*) from upd_e"), "0");
    // The table still has the single column n, so nothing of the edited CREATE TABLE was applied.
    EXPECT_EQ(db()->selectValue("select count(*) from rdb$relation_fields where rdb$relation_name = 'UPD_E'"), "1");
}

TEST_F(UpdateRunnerTest, ExclusiveScriptsFollowTheCustomerAndTheVersionReached)
{
    // The database is at version 5, and the exclusive script 5 for ABC is already recorded, so
    // 5_ABC.upd has to be passed over in both runs.
    db()->execute("insert into Auto_Version (Number, Exclusive_Sign) values (5, '')");
    db()->execute("insert into Auto_Version (Number, Exclusive_Sign) values (5, 'ABC')");
    db()->execute("create table upd_x (s varchar(10))");
    options.customerId = QStringLiteral("ABC");
    writeScript(script(QStringLiteral("5_ABC.upd")), QStringLiteral("insert into upd_x values ('5abc');"));
    writeScript(script(QStringLiteral("6_ABC.upd")), QStringLiteral("insert into upd_x values ('6abc');"));
    writeScript(script(QStringLiteral("6_ZZZ.upd")), QStringLiteral("insert into upd_x values ('6zzz');"));

    // 6_ABC is met at version 5 and passed over; 6_ZZZ is another customer's, so it counts as ordinary 6
    ASSERT_TRUE(runDatabase()) << runner->lastError().toStdString();
    // 6_ZZZ.upd has raised the version to 6 and is recorded with its sign, though the customer is
    // ABC.
    EXPECT_EQ(versions(), "5: 5:ABC 6:ZZZ");
    ASSERT_TRUE(runDatabase()) << runner->lastError().toStdString();
    // Now that version 6 is reached, 6_ABC.upd is due and gets its own row. It sorts before ZZZ
    // because the query orders by sign within a number.
    EXPECT_EQ(versions(), "5: 5:ABC 6:ABC 6:ZZZ");
    // 5abc is missing from the list, as that script was not run.
    EXPECT_EQ(db()->selectValue("select list(s, ' ') from (select s from upd_x order by s)"), "6abc 6zzz");
}

TEST_F(UpdateRunnerTest, BlankScriptAdvancesTheVersionWithoutARow)
{
    // The script holds line breaks and blanks but no statement. It still counts as number 1,
    // otherwise 2.upd would be refused because of a skipped number.
    writeScript(script(QStringLiteral("1.upd")), QStringLiteral("\n  \n"));
    writeScript(script(QStringLiteral("2.upd")), QStringLiteral("create table upd_b (n integer);"));
    ASSERT_TRUE(runDatabase()) << runner->lastError().toStdString();
    // Only the second script leaves a row, so a gap in the recorded numbers is no sign of an
    // error.
    EXPECT_EQ(versions(), "2:");
}

TEST_F(UpdateRunnerTest, DatabaseSectionErrorsEndTheRunWithTheirMessage)
{
    // One way to make the database section fail. prepare sets up the faulty script or option just
    // before the run, and the error has to contain at least one of the messages.
    struct Case
    {
        const char *name;
        std::function<void()> prepare;
        QStringList messages; // any of them
    } cases[] = {
        {"SkippedNumber",
         [&] { writeScript(script(QStringLiteral("2.upd")), QStringLiteral("commit;")); },
         {QStringLiteral("Пропущен файл обновления \"1.upd\"")}},
        {"NameWithoutNumber",
         [&] { writeScript(script(QStringLiteral("new.upd")), QStringLiteral("commit;")); },
         {QStringLiteral("Неверное имя файла обновления \"new.upd\"")}},
        {"MissingExecutor",
         [&] {
             // The script itself is in order and is needed here: it gives the run something to
             // execute, so that the executor library is looked for.
             writeScript(script(QStringLiteral("1.upd")), QStringLiteral("create table upd_e (n integer);"));
             options.executorPath = m_dir.filePath(QStringLiteral("no-executor.so"));
         },
         {QStringLiteral("Не найдена библиотека выполнения скриптов")}},
        {"UnscrambledScript",
         [&] { writeFile(script(QStringLiteral("1.upd")), "create table upd_e (n integer);"); },
         {QStringLiteral("Файл обновления \"1.upd\" не прочитан: EnCodeDecode не верный символ."),
          QStringLiteral("Файл обновления \"1.upd\" не прочитан: StrToB не верная длинна.")}},
    };
    for (const Case &c : cases) {
        // Removes the scripts of the case before, which would otherwise be found again; the
        // executor path is reset for the same reason.
        QDir(update + QStringLiteral("/Scripts")).removeRecursively();
        options.executorPath = updatertest::executorPath();
        c.prepare();
        EXPECT_FALSE(runDatabase()) << c.name;
        // Plain text in place of a scrambled script can be refused with either of two messages, so
        // the list is searched for one that fits.
        EXPECT_TRUE(std::any_of(c.messages.begin(), c.messages.end(),
                                [&](const QString &m) { return runner->lastError().contains(m); }))
            << c.name << ": " << runner->lastError().toStdString();
        // The log carries the same error as an entry of its own, ended by CRLF.
        EXPECT_TRUE(runner->log().contains(runner->lastError() + QStringLiteral("\r\n"))) << c.name;
        EXPECT_EQ(versions(), "") << c.name;
    }
}

TEST_F(UpdateRunnerTest, UpdateFolderOthersMayWriteIsRefused)
{
    writeFile(update + QStringLiteral("/erpdesk"), "program");
    ::chmod(QFile::encodeName(update).constData(), 0777);
    // Only the installation folder is given, so the check of the update folder does not depend on
    // there being a database to update.
    EXPECT_FALSE(run({update, {}, {}, inst}));
    EXPECT_TRUE(runner->lastError().contains(QStringLiteral("может изменять не только её владелец")))
        << runner->lastError().toStdString();
    EXPECT_TRUE(runner->log().contains(runner->lastError() + QStringLiteral("\r\n")));
    EXPECT_FALSE(QFileInfo::exists(inst + QStringLiteral("/erpdesk")));
    ::chmod(QFile::encodeName(update).constData(), 0755);

    // A sound folder inside one anybody may write: swappable, so refused too.
    ::chmod(QFile::encodeName(m_dir.path()).constData(), 0777);
    // Whoever may write to the parent folder can rename the update folder and put another in its
    // place, whatever the permissions of the folder itself are.
    EXPECT_FALSE(run({update, {}, {}, inst}));
    EXPECT_TRUE(runner->lastError().contains(QStringLiteral("в которой лежит папка обновления")))
        << runner->lastError().toStdString();
    EXPECT_FALSE(QFileInfo::exists(inst + QStringLiteral("/erpdesk")));
    ::chmod(QFile::encodeName(m_dir.path()).constData(), 0700);
    // The same files are accepted once both folders are closed to others, so the two refusals came
    // from the permissions alone.
    EXPECT_TRUE(run({update, {}, {}, inst})) << runner->lastError().toStdString();
    EXPECT_TRUE(QFileInfo::exists(inst + QStringLiteral("/erpdesk")));
}

// Another user's file, a pipe and a link out of the folder: each is named, and
// nothing of the run is applied, not even the files that could be trusted.
TEST_F(UpdateRunnerTest, HostileUpdateFolderIsRefusedWholeListingEachItem)
{
    // The server's UDF folder exists, so its section would have a place to copy to; the file
    // missing there at the end is due to the refusal.
    const QString fb = m_dir.filePath(QStringLiteral("fb"));
    QDir().mkpath(fb + QStringLiteral("/UDF"));
    writeScript(script(QStringLiteral("1.upd")), QStringLiteral("create table upd_h (n integer);"));
    writeFile(update + QStringLiteral("/erpdesk"), "program");
    writeFile(update + QStringLiteral("/UDF/textudf.so"), "foreign");
    // Giving a file to another user needs root rights, so the test has to run as root; otherwise
    // it stops here.
    ASSERT_EQ(::chown(QFile::encodeName(update + QStringLiteral("/UDF/textudf.so")).constData(), 65534, 65534), 0);
    QDir().mkpath(update + QStringLiteral("/Reports"));
    // Opening a pipe for reading waits until someone writes to it, so it has to be recognised by
    // its type and not by trying to read it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(update + QStringLiteral("/Reports/pipe.dfm")).constData(), 0644), 0);
    writeFile(m_dir.filePath(QStringLiteral("outside.odt")), "outside");
    QDir().mkpath(update + QStringLiteral("/ExtDocs"));
    // The link's name is inside the update folder but its target is beside it, so the check has to
    // follow the link.
    ASSERT_TRUE(QFile::link(m_dir.filePath(QStringLiteral("outside.odt")), update + QStringLiteral("/ExtDocs/a.odt")));
    // Without this folder the reports section would be skipped and the pipe would not matter to
    // it.
    QDir().mkpath(inst + QStringLiteral("/Reports"));

    EXPECT_FALSE(run({update, databasePath(), fb, inst}));

    // Each of the three items has to appear in the error, in the log in memory and in the log
    // file. One run names them all, so the administrator need not repeat it after each correction.
    for (const QString &item :
         {QStringLiteral("Файл обновления \"%1/UDF/textudf.so\" принадлежит другому пользователю"),
          QStringLiteral("\"%1/Reports/pipe.dfm\" не является обычным файлом"),
          QStringLiteral("Ссылка \"%1/ExtDocs/a.odt\" ведёт за пределы папки обновления")}) {
        EXPECT_TRUE(runner->lastError().contains(item.arg(update))) << runner->lastError().toStdString();
        EXPECT_TRUE(runner->log().join(QString()).contains(item.arg(update)));
        EXPECT_TRUE(updatertest::readLog(options.logFilePath).join(u'\n').contains(item.arg(update)));
    }
    // 1.upd and the program file had nothing wrong with them, and they were held back all the
    // same.
    EXPECT_EQ(versions(), "");
    EXPECT_FALSE(QFileInfo::exists(inst + QStringLiteral("/erpdesk")));
    EXPECT_FALSE(QFileInfo::exists(fb + QStringLiteral("/UDF/textudf.so")));
    EXPECT_FALSE(QFileInfo::exists(inst + QStringLiteral("/ExtDocs/a.odt")));
}

TEST_F(UpdateRunnerTest, LogIsOwnerOnlyAndADatabaseWithoutNewScriptsSaysSo)
{
    // Starts with a log that everyone can read, because a file that already exists keeps its mode
    // when it is simply written again; the run has to narrow it.
    writeFile(options.logFilePath, "old log");
    ::chmod(QFile::encodeName(options.logFilePath).constData(), 0644);
    ASSERT_TRUE(runDatabase()) << runner->lastError().toStdString();
    // A database without recorded updates counts as version 0.
    EXPECT_TRUE(
        runner->log().contains(QStringLiteral("Новых файлов обновления нет: база данных не изменялась (версия 0)\r\n")))
        << runner->log().join(u'|').toStdString();
    struct stat st
    {};
    ASSERT_EQ(::stat(QFile::encodeName(options.logFilePath).constData(), &st), 0);
    // The mask drops the file type, which st_mode holds beside the permission bits.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Makes the next run create the log, the other way in which the file can come to its
    // permissions.
    QFile::remove(options.logFilePath);
    ASSERT_TRUE(runDatabase());
    ASSERT_EQ(::stat(QFile::encodeName(options.logFilePath).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "a new log too";
}

TEST_F(UpdateRunnerTest, ServerDatabaseWithoutAdministratorPasswordIsRefused)
{
    // A host and port before the path mean a database on a server, for which the runner asks for
    // the administrator's credentials.
    EXPECT_FALSE(run({update, QStringLiteral("127.0.0.1/1:") + databasePath(), {}, {}}));
    // Asked once: after a refusal the run ends and does not repeat the question.
    EXPECT_EQ(ui.credentialQuestions, 1);
    EXPECT_EQ(runner->lastError(), QStringLiteral("Неправильная база для подключения"));
}

} // namespace
