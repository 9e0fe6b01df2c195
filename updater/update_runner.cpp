/*
 * Carries out one update of an installation from an update folder and logs what happened. Run
 * connects to the database, hands over to RunUpdate, then writes the log and drops the connection.
 * RunUpdate checks the folder first and then goes through the sections in a fixed order; the file
 * sections share copyFiles, while the database section passes numbered scripts to an executor
 * library loaded at run time. A section reports its result as a returned log line and its failure
 * as an exception, which stops the later sections. Script errors come back through a C callback
 * instead, and m_error and m_scriptError carry them to the code that throws.
 */
#include "updater/update_runner.h"

#include "updater/executor/connection_text.h"
#include "updater/executor/fb_attachment.h"
#include "updater/executor/script_splitter.h"
#include "updater/file_copier.h"
#include "updater/scrambled_text.h"
#include "updater/script_library.h"
#include "updater/script_name.h"
#include "updater/trusted_source.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

namespace updater {
namespace {

const QString SectionDone = QStringLiteral("Обновление успешно");

// The runner whose script the executor is running: its callback has no context argument.
UpdateRunner *s_activeRunner = nullptr;

// The text travels as UTF-8, because the catch blocks further up decode what() with fromStdString.
// FbError texts are in Windows-1251, so they go through fromWin1251 before they are raised again
// here.
[[noreturn]] void raise(const QString &text)
{
    throw std::runtime_error(text.toStdString());
}

QString withoutTrailingDelimiter(QString path)
{
    // The size check keeps the root folder: "/" stays "/", while "/upd//" becomes "/upd".
    while (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))))
        path.chop(1);
    return path;
}

// A database path names a local file or alias unless it says host:path.
bool isLocalDatabase(const QString &path)
{
    // The leading slash is tested first so that a local path with a colon in it, such as
    // "/data/a:b.fdb", is not taken for host:path. "srv:/data/b.fdb" is remote, and a bare alias
    // "base" is local.
    if (path.startsWith(QLatin1Char('/')))
        return true;
    return !path.contains(QLatin1Char(':'));
}

// True for text of spaces and control characters alone, and for empty text; UpdateDatabase does
// not hand such a script to the executor.
bool isBlank(const std::string &text)
{
    for (const char c : text) {
        // Without the cast, bytes above 0x7F would be negative where char is signed and would pass
        // for blanks: 0xC0 is 192 here but would compare as -64.
        if (static_cast<unsigned char>(c) > ' ')
            return false;
    }
    return true;
}

// Run by clearRoutineSources as an unnumbered script. It empties just the stored source text of
// triggers and procedures; the engine executes their compiled form, which stays. Each update has
// its own commit.
const char *const ClearRoutineSources =
    "update RDB$TRIGGERS RT set RT.Rdb$Trigger_Source = null where RT.Rdb$Trigger_Source is not null; commit; "
    "update RDB$PROCEDURES RT set RT.Rdb$Procedure_Source = null where RT.Rdb$Procedure_Source is not null; commit; ";

// Databases built before the table came get it at their first update; the same table as db/schema defines.
const char *const ProgressTable = "create table AUTO_VERSION_PROGRESS ("
                                  "NUMBER integer not null, "
                                  "EXCLUSIVE_SIGN varchar(64) default '' not null, "
                                  "STATEMENTS integer not null, "
                                  "FINGERPRINT varchar(16) not null, "
                                  "constraint AUTO_VERSION_PROGRESS_PK primary key (NUMBER, EXCLUSIVE_SIGN))";

// A script is recorded as applied and its progress row goes in one transaction.
const char *const RecordScript = "execute block (N integer = ?, S varchar(64) = ?) as begin "
                                 "insert into AUTO_VERSION (NUMBER, EXCLUSIVE_SIGN) values (:N, :S); "
                                 "delete from AUTO_VERSION_PROGRESS where NUMBER = :N and EXCLUSIVE_SIGN = :S; "
                                 "end";

// What the box says of a script that stopped: which statements are in the
// database and which are not, by the lines of its file.
QString appliedPart(const std::vector<ScriptStatement> &statements, int doneBefore, int done, bool sameText)
{
    // done counts statements from the start of the file, so statement number k sits at index k -
    // 1, and index done is the first one not applied. With 5 statements and done = 2, the applied
    // part ends at the last line of statements[1] and the rest begins at the line of
    // statements[2].
    const int count = static_cast<int>(statements.size());
    if (done == 0)
        return QStringLiteral("Из файла ничего не применено: его изменения отменены, следующий запуск выполнит его "
                              "с начала.");
    // When the file has changed since the progress was stored, its line numbers say nothing about
    // what was applied, so just the count is given.
    if (!sameText)
        return QStringLiteral("Прошлый запуск применил и сохранил первые %1 операторов прежнего текста файла; из "
                              "нынешнего текста ничего не применено.")
            .arg(done);
    const auto lastLineOf = [&](int k) { return lastLine(statements[static_cast<size_t>(k - 1)]); };
    QString text = QStringLiteral("Применены и сохранены операторы строк 1–%1 (%2 из %3)")
                       .arg(lastLineOf(done))
                       .arg(done)
                       .arg(count);
    if (doneBefore > 0)
        text += QStringLiteral(", из них строк 1–%1 прошлым запуском").arg(lastLineOf(doneBefore));
    // Everything was applied, so statements[done] would lie past the end; this return has to come
    // before the text that reads it.
    if (done >= count)
        return text + QLatin1Char('.');
    return text
           + QStringLiteral(". Не применены операторы со строки %1 до конца файла: их изменения отменены, следующий "
                            "запуск продолжит с этой строки и не выполнит применённое второй раз.")
                 .arg(statements[static_cast<size_t>(done)].line);
}

// Shared by the print and the exchange templates. The order matters: the backup failure text comes
// first, the copy failure text second.
CopyTexts templateTexts()
{
    return {QStringLiteral("Не удалось создать резервную копию шаблона "),
            QStringLiteral("Не удалось скопировать шаблон ")};
}

} // namespace

// What copyFiles does when the target folder is absent: go on without a word, end the section with
// a log line, or create the folder with its parents and fail if that is impossible.
enum class MissingTarget { UseAsIs, SkipSection, Create };

// The points in which the file sections differ; copyFiles does the same work for each of them.
struct UpdateRunner::CopySection
{
    QString caption;
    QStringList patterns; // empty: every file
    QString targetFolder; // with a trailing delimiter
    MissingTarget missing;
    CopyTexts texts;
};

// The window is kept by reference, so it must outlive the runner.
UpdateRunner::UpdateRunner(UpdateUi &ui, UpdateOptions options)
    : m_ui(ui)
    , m_options(std::move(options))
{}

// Defined here and not in the header because unique_ptr needs the complete FbAttachment to delete
// it, and the header only declares that class.
UpdateRunner::~UpdateRunner() = default;

// Exceptions derived from std::exception end here and become m_lastError and a false result. With
// an empty source path no section runs and no log is written, yet a given database path is still
// connected to, so a bad one fails the run.
bool UpdateRunner::Run(const UpdatePaths &paths)
{
    m_paths = {paths.source.trimmed(), paths.base.trimmed(), paths.fireBird.trimmed(), paths.instDir.trimmed()};
    // Results of an earlier run are cleared, so the log and the error flag describe this run
    // alone.
    m_log.clear();
    m_error = false;
    m_lastError.clear();
    try {
        // Connecting comes before the sections, so a wrong path or password ends the run before a
        // file is copied.
        if (!m_paths.base.isEmpty())
            connectDatabase();
        RunUpdate();
    } catch (const std::exception &e) {
        m_error = true;
        m_lastError = QString::fromStdString(e.what());
    }
    // The log is written after a failed run too: the failing statement and the error are what it is kept for.
    if (!m_paths.source.isEmpty()) {
        QString why;
        // A log that cannot be written fails the run even when the sections succeeded. Its text is
        // put after an earlier error, not in place of it, so the cause of the failure stays first.
        if (!writeScrambledLog(m_options.logFilePath, m_log, m_options.clock(), &why)) {
            m_error = true;
            const QString text = QStringLiteral("Не удалось записать журнал обновления \"%1\": %2")
                                     .arg(QDir::toNativeSeparators(m_options.logFilePath), why);
            m_lastError = m_lastError.isEmpty() ? text : m_lastError + QLatin1Char('\n') + text;
        }
    }
    m_db.reset();
    // The text contains the password, so it is not kept longer than the run.
    m_connectionText.clear();
    return !m_error;
}

// Opens m_db and prepares m_connectionText, with which the executor makes its own connection
// later. The steps depend on each other: the dialect is known only once m_db is open, and the text
// is built from the finished parameters.
void UpdateRunner::connectDatabase()
{
    ConnectParams params;
    params.database = m_paths.base.toStdString();
    params.user = "SYSDBA";
    // The embedded engine opening a local file asks no password; a server does.
    if (!isLocalDatabase(m_paths.base)) {
        // Copies, since the prompt may change both; the stored options stay as they were given.
        QString user = m_options.adminUser;
        QString password = m_options.adminPassword;
        if (m_options.passwordIgnored)
            m_log << QStringLiteral("Пароль администратора из файла настроек не использован: файл могут читать "
                                    "другие пользователи\r\n");
        // The prompt appears only when the options hold no password. A refusal clears whatever was
        // typed, so it ends in the same error as an empty answer.
        if (password.isEmpty() && !m_ui.askAdminCredentials(user, password))
            password.clear();
        if (password.isEmpty())
            raise(QStringLiteral("Неправильная база для подключения"));
        params.user = user.toStdString();
        params.password = password.toStdString();
    }
    try {
        m_db = std::make_unique<FbAttachment>(params);
    } catch (const FbError &e) {
        raise(fromWin1251(e.what()));
    }
    params.dialect = m_db->dialect(); // the scripts run in the database's own dialect
    m_connectionText = buildConnectionText(params);
}

// Sections run one after another, and the first to throw ends the run; what earlier sections did
// stays in place. The program files come last, so they are not replaced when an earlier section
// has failed.
void UpdateRunner::RunUpdate()
{
    if (m_paths.source.isEmpty())
        return;
    // The subfolder names are appended with their own slash, so the trailing one is taken off
    // here.
    const QString source = withoutTrailingDelimiter(m_paths.source);
    const QString inst = m_paths.instDir;

    // Each section says what it did, and one that did nothing says so: "done" for a section that never ran
    // would hide a wrong path.
    const auto section = [this](bool enabled, const QString &header, const QString &unset,
                                const std::function<QString()> &body) {
        // A section without its path is logged as not run and is no error: a run with just a
        // database path set updates just the database.
        if (!enabled) {
            m_log << unset + QStringLiteral("\r\n");
            return;
        }
        // The header is logged before the body runs, so a failure text stands under the name of
        // its section.
        m_log << header;
        try {
            m_log << body() + QStringLiteral("\r\n");
        } catch (const std::exception &e) {
            m_log << QString::fromStdString(e.what()) + QStringLiteral("\r\n");
            // Thrown on after logging: this keeps the later sections from starting and gives Run
            // its error text.
            throw;
        }
    };

    // Nothing of a run is applied while anything in the update folder is refused.
    try {
        requireTrustedUpdate(source, {QStringLiteral("UDF"), QStringLiteral("Scripts"), QStringLiteral("Reports"),
                                      QStringLiteral("ExtDocs"), QStringLiteral("Import-Export")});
    } catch (const std::exception &e) {
        // This check runs outside the section helper, so it has to log its own failure.
        m_log << QString::fromStdString(e.what()) + QStringLiteral("\r\n");
        throw;
    }

    const QString noInstallation = QStringLiteral(": папка установки не задана, раздел не выполнялся");
    section(!m_paths.fireBird.isEmpty(), QStringLiteral("----------------- СУБД -----------------\r\n"),
            QStringLiteral("СУБД: папка сервера не задана, раздел не выполнялся"),
            [&] { return UpdateServerLibraries(source + QStringLiteral("/UDF")); });
    section(!m_paths.base.isEmpty(), QStringLiteral("----------------- База Данных -----------------\r\n"),
            QStringLiteral("База данных: путь к базе не задан, раздел не выполнялся"),
            [&] { return UpdateDatabase(source + QStringLiteral("/Scripts")); });
    section(!inst.isEmpty(), QStringLiteral("----------------- Отчеты -----------------\r\n"),
            QStringLiteral("Отчеты") + noInstallation,
            [&] { return UpdateReports(source + QStringLiteral("/Reports")); });
    section(!inst.isEmpty(), QStringLiteral("------------- Шаблоны печати в Word-----------\r\n"),
            QStringLiteral("Шаблоны печати") + noInstallation,
            [&] { return UpdateWordTemplates(source + QStringLiteral("/ExtDocs")); });
    section(!inst.isEmpty(), QStringLiteral("------------- Шаблоны импорта/экспорта -----------\r\n"),
            QStringLiteral("Шаблоны импорта/экспорта") + noInstallation,
            [&] { return UpdateExchangeTemplates(source + QStringLiteral("/Import-Export")); });
    section(!inst.isEmpty(), QStringLiteral("----------------- Исполняемые модули -----------------\r\n"),
            QStringLiteral("Исполняемые модули") + noInstallation, [&] { return UpdateExecutables(source); });
    // Reached only when no section has thrown; a failed run leaves the progress where it stopped.
    m_ui.setProgress(0, 0);
}

// Copies the matching files of one folder and returns the section's log line. The target is looked
// at before the source, so a section with Create makes its folder even when the update brings
// nothing for it. A missing source folder is a normal result, not an error.
QString UpdateRunner::copyFiles(const CopySection &s, const QString &sourceFolder)
{
    m_ui.setCaption(s.caption);
    const QString target = QDir::toNativeSeparators(s.targetFolder);
    if (!QFileInfo(s.targetFolder).isDir()) {
        if (s.missing == MissingTarget::SkipSection)
            return QStringLiteral("Нет папки \"%1\": раздел не выполнялся").arg(target);
        if (s.missing == MissingTarget::Create && !QDir().mkpath(s.targetFolder))
            raise(QStringLiteral("Не удалось создать папку \"%1\"").arg(target));
    }
    if (!QFileInfo(sourceFolder).isDir())
        return QStringLiteral("В обновлении нет папки \"%1\": ничего не обновлено")
            .arg(QDir::toNativeSeparators(sourceFolder));
    QDir dir(sourceFolder);
    // Hidden and system files are listed too, since QDir would otherwise leave them out without
    // notice. Subfolders are not listed, so nothing below the first level is copied.
    dir.setFilter(QDir::Files | QDir::Hidden | QDir::System);
    dir.setSorting(QDir::Name);
    if (!s.patterns.isEmpty())
        dir.setNameFilters(s.patterns); // without regard to letter case, as the original patterns matched
    const QStringList names = dir.entryList();
    int copied = 0;
    for (int i = 0; i < names.size(); ++i) {
        // The maximum is the last index, so that the last file reaches it: 5 files go from 0 to 4
        // of 4.
        m_ui.setProgress(names.size() - 1, i);
        const QString path = dir.filePath(names[i]);
        const QString why =
            distrustReason(path, withoutTrailingDelimiter(m_paths.source)); // changed since the run began
        // Files copied before the refused one stay copied; the refusal stops the rest of the run.
        if (!why.isEmpty())
            raise(why + QStringLiteral(": обновление не выполняется"));
        // Counts only files for which updateFile returned true, so the log tells an update that
        // changed something from one that found nothing new.
        if (updateFile(path, s.targetFolder, m_options.clock(), s.texts))
            ++copied;
    }
    if (copied == 0)
        return QStringLiteral("Новых файлов нет: в папке \"%1\" ничего не изменено").arg(target);
    return SectionDone + QStringLiteral(": обновлено файлов: %1").arg(copied);
}

// With UseAsIs a missing UDF folder is neither created nor reported by copyFiles itself.
QString UpdateRunner::UpdateServerLibraries(const QString &sourceFolder)
{
    return copyFiles(
        {QStringLiteral("Обновление СУБД. Ждите..."),
         {QStringLiteral("*.so")},
         m_paths.fireBird + QStringLiteral("/UDF/"),
         MissingTarget::UseAsIs,
         {QStringLiteral("Не удалось создать резервную копию UDF "), QStringLiteral("Не удалось скопировать UDF ")}},
        sourceFolder);
}

// An installation without a Reports folder does not get one: the section is logged as not run. The
// template sections create theirs.
QString UpdateRunner::UpdateReports(const QString &sourceFolder)
{
    return copyFiles({QStringLiteral("Обновление отчетов. Ждите..."),
                      {QStringLiteral("*.dfm")},
                      m_paths.instDir + QStringLiteral("/Reports/"),
                      MissingTarget::SkipSection,
                      {QStringLiteral("Не удалось создать резервную копию отчета "),
                       QStringLiteral("Не удалось скопировать отчет ")}},
                     sourceFolder);
}

// Templates are written as .odt and .docx here; old .doc templates are still delivered so that
// the printing code can refuse them with its message rather than find nothing.
QString UpdateRunner::UpdateWordTemplates(const QString &sourceFolder)
{
    return copyFiles({QStringLiteral("Обновление шаблонов печати в Word. Ждите..."),
                      {QStringLiteral("*.odt"), QStringLiteral("*.docx"), QStringLiteral("*.doc")},
                      m_paths.instDir + QStringLiteral("/ExtDocs/"),
                      MissingTarget::Create,
                      templateTexts()},
                     sourceFolder);
}

QString UpdateRunner::UpdateExchangeTemplates(const QString &sourceFolder)
{
    return copyFiles({QStringLiteral("Обновление шаблонов импорта/экспорта в Dbf. Ждите..."),
                      {QStringLiteral("*.qim")},
                      m_paths.instDir + QStringLiteral("/Import-Export/"),
                      MissingTarget::Create,
                      templateTexts()},
                     sourceFolder);
}

// Every file directly in the update folder: programs on Linux carry no extension.
QString UpdateRunner::UpdateExecutables(const QString &sourceFolder)
{
    // The empty pattern list means no name filter. Since copyFiles takes no subfolders, UDF,
    // Scripts and the other section folders are left out here.
    return copyFiles(
        {QStringLiteral("Обновление исполняемых модулей. Ждите..."),
         {},
         m_paths.instDir + QStringLiteral("/"),
         MissingTarget::UseAsIs,
         {QStringLiteral("Не удалось создать резервную копию файла "), QStringLiteral("Не удалось скопировать файл ")}},
        sourceFolder);
}

// The version is the highest number recorded in AUTO_VERSION. An empty table gives 0, so the first
// script expected is number 1.
int UpdateRunner::CurrentVersion()
{
    try {
        const auto value = m_db->selectValue("select first 1 Number from Auto_Version order by Number desc");
        return value ? std::stoi(*value) : 0;
    } catch (const FbError &e) {
        raise(fromWin1251(e.what()));
    }
}

// True when the script's sign occurs in the customer's id and AUTO_VERSION has no row for this
// number and sign. The match is a case-sensitive substring: id "AB-7" accepts sign "AB". A script
// already recorded gives false, is then judged as an ordinary one, and is passed over because its
// number is not current + 1.
bool UpdateRunner::exclusiveApplies(int number, const QString &sign)
{
    if (sign.isEmpty() || m_options.customerId.isEmpty() || !m_options.customerId.contains(sign))
        return false;
    try {
        return !m_db->selectValue("select first 1 1 from Auto_Version where Number = ? and Exclusive_Sign = ?",
                                  {std::to_string(number), toWin1251(sign)});
    } catch (const FbError &e) {
        raise(fromWin1251(e.what()));
    }
}

// Applies the numbered scripts in order, starting after the recorded version, and stops at the
// first that fails. A failed script is not recorded, so the next run comes back to it; its
// progress row tells how much of it is already committed.
QString UpdateRunner::UpdateDatabase(const QString &scriptsFolder)
{
    m_ui.setCaption(QStringLiteral("Обновление базы данных. Ждите..."));
    {
        // A missing executor would turn every script into nothing: refuse the section instead.
        ScriptLibrary probe;
        // The probe is released at the end of this block; ExecuteScript loads the library anew for
        // each script.
        if (!probe.load(m_options.executorPath))
            raise(probe.errorString());
    }
    int current = CurrentVersion();
    // Must come before the loop: scriptProgress and RecordScript both use this table.
    ensureProgressTable();
    m_log << QString::number(current);
    // ExecuteScript records a script only while this flag is clear, and the check after it takes
    // the flag as the failure of that script.
    m_error = false;
    int applied = 0;
    m_scriptError.clear();
    try {
        QDir dir(scriptsFolder);
        const QStringList names = dir.entryList({QStringLiteral("*.upd")}, QDir::Files | QDir::Hidden, QDir::Name);
        const std::vector<ScriptName> scripts = orderScripts(names);
        m_log << QString::number(scripts.size());
        const int count = static_cast<int>(scripts.size());
        for (int i = 0; i < count; ++i) {
            const ScriptName &script = scripts[static_cast<size_t>(i)];
            m_ui.setProgress(count - 1, i);
            m_currentScript = script.number;
            const bool exclusive = exclusiveApplies(script.number, script.sign);
            // An exclusive script belongs to the version already reached, an ordinary one raises
            // it. At version 12, ordinary 13 runs and makes it 13; then exclusive 13 runs because
            // its number equals the current version, which stays 13.
            const bool apply = exclusive ? script.number == current : script.number == current + 1;
            if (!apply) {
                // A gap stops the section, since later scripts may rely on the absent one. At
                // version 12 with 15 as the next file, 13 < 15 and the error names "13.upd". Lower
                // numbers fall through to the continue.
                if (current + 1 < script.number)
                    raise(QStringLiteral("Пропущен файл обновления \"%1.upd\"").arg(current + 1));
                continue; // applied already, or for another customer
            }
            const QString path = dir.filePath(script.fileName);
            std::optional<std::string> text;
            try {
                text = readScrambledTextFile(path);
            } catch (const std::exception &e) {
                raise(QStringLiteral("Файл обновления \"%1\" не прочитан: %2")
                          .arg(script.fileName, QString::fromStdString(e.what())));
            }
            if (!text) {
                // A file that is gone is reported to the user and treated as empty text, while one
                // that exists but cannot be read ends the section above.
                m_ui.showMessage(QStringLiteral("Нет файла по пути \"%1\"").arg(QDir::toNativeSeparators(path)));
                text.emplace();
            }
            m_log << QString::number(script.number);
            const std::vector<ScriptStatement> statements = splitScript(*text);
            const std::vector<std::string> fingerprints = statementFingerprints(statements);
            // Entry k of the fingerprints stands for the first k statements, so progress matches
            // when its fingerprint equals entry p.done. The bound is tested first: a file that now
            // has fewer statements than were applied would otherwise read past the end.
            const auto sameText = [&](const Progress &p) {
                return p.done <= static_cast<int>(statements.size())
                       && p.fingerprint == fingerprints[static_cast<size_t>(p.done)];
            };
            // Read before the script runs, because RecordScript deletes the row once the script
            // succeeds.
            const Progress before = scriptProgress(script.number, script.sign);
            if (!isBlank(*text))
                ExecuteScript(*text, QString::number(script.number), script.sign);
            // The executor reports errors through the callback, not by throwing, so the flag is
            // turned into an exception here. Progress is read again to learn what this run has
            // committed.
            if (m_error) {
                // The engine's own words tell the administrator what to mend, then what is in the database.
                const Progress after = scriptProgress(script.number, script.sign);
                QString text = QStringLiteral("Ошибка выполнения файла обновления \"%1\": обновление базы данных "
                                              "остановлено")
                                   .arg(script.fileName);
                if (!m_scriptError.isEmpty())
                    text += QLatin1Char('\n') + m_scriptError;
                text += QLatin1Char('\n')
                        + appliedPart(statements, sameText(before) ? before.done : 0, after.done, sameText(after));
                raise(text);
            }
            // Logged after success, and only if the earlier progress belongs to this same text.
            // With 4 of 6 statements done before, the line is that of statements[4]; with all 6
            // done there is no such statement, so the line after the last one is named.
            if (before.done > 0 && sameText(before))
                m_log << QStringLiteral("Файл обновления \"%1\" продолжен со строки %2: операторы до неё применил "
                                        "прошлый запуск\r\n")
                             .arg(script.fileName)
                             .arg(before.done < static_cast<int>(statements.size())
                                      ? statements[static_cast<size_t>(before.done)].line
                                      : lastLine(statements.back()) + 1);
            if (!exclusive)
                ++current;
            ++applied;
        }
    } catch (...) {
        // Source texts are cleared after a failure too, as the scripts before it may have added
        // routines. The call handles std::exception itself, so the error being thrown on is not
        // replaced.
        clearRoutineSources();
        throw;
    }
    clearRoutineSources();
    if (applied == 0)
        return QStringLiteral("Новых файлов обновления нет: база данных не изменялась (версия %1)").arg(current);
    return SectionDone
           + QStringLiteral(": выполнено файлов обновления: %1, версия базы данных %2").arg(applied).arg(current);
}

void UpdateRunner::ensureProgressTable()
{
    try {
        // The name is in capitals because Firebird stores unquoted identifiers that way, and the
        // comparison is exact.
        if (!m_db->selectValue("select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'AUTO_VERSION_PROGRESS'"))
            m_db->execute(ProgressTable);
    } catch (const FbError &e) {
        raise(fromWin1251(e.what()));
    }
}

UpdateRunner::Progress UpdateRunner::scriptProgress(int number, const QString &sign)
{
    try {
        // Both columns are joined into one value because selectValue returns a single one:
        // "7:ab12" is 7 statements with fingerprint "ab12". The number contains no colon, so the
        // first colon is the separator.
        const auto row = m_db->selectValue("select STATEMENTS || ':' || FINGERPRINT from AUTO_VERSION_PROGRESS "
                                           "where NUMBER = ? and EXCLUSIVE_SIGN = ?",
                                           {std::to_string(number), toWin1251(sign)});
        if (!row)
            return {};
        const std::size_t colon = row->find(':');
        return {std::stoi(row->substr(0, colon)), row->substr(colon + 1)};
    } catch (const FbError &e) {
        raise(fromWin1251(e.what()));
    }
}

// Logs a failure and sets m_error instead of throwing, because UpdateDatabase calls it while
// handling another exception. Run then returns false even if the scripts themselves succeeded.
void UpdateRunner::clearRoutineSources()
{
    try {
        // The empty version marks the text as unnumbered, so nothing is recorded in AUTO_VERSION
        // for it.
        ExecuteScript(ClearRoutineSources, QString(), QString());
    } catch (const std::exception &e) {
        m_error = true;
        m_log << QString::fromStdString(e.what()) + QStringLiteral("\r\n");
    }
}

// Runs one script through the executor library on a connection of its own, apart from m_db. A
// nonblank version makes it a numbered script, recorded as applied when m_error is still clear
// afterwards. Statement errors are left in m_error for the caller; exceptions come from loading
// the library and from recording.
void UpdateRunner::ExecuteScript(const std::string &script, const QString &version, const QString &sign)
{
    m_log << version;
    ScriptLibrary library;
    if (!library.load(m_options.executorPath))
        raise(library.errorString());
    // Sets the callback's target for the length of this call and clears it on every way out,
    // exceptions included. There is one such pointer for the whole process, so two runners must
    // not execute scripts at the same time.
    struct Active
    {
        explicit Active(UpdateRunner *runner) { s_activeRunner = runner; }
        ~Active() { s_activeRunner = nullptr; }
    } active(this);
    const bool numbered = !version.trimmed().isEmpty();
    if (library.Connect(m_connectionText.c_str(), &UpdateRunner::ScriptErrorCallback) != 0)
        m_error = true; // the callback has logged why
    else if (numbered)
        library.ExecUpdateScript(script.c_str(), &UpdateRunner::ScriptErrorCallback, version.toInt(),
                                 toWin1251(sign).c_str());
    else
        library.ExecScriptText(script.c_str(), &UpdateRunner::ScriptErrorCallback, 0, 0);
    library.Disconnect(); // the executor's connection must not outlive the library
    // After an error the script stays unrecorded and its progress row is kept, which lets the next
    // run continue it.
    if (!numbered || m_error)
        return;
    try {
        // The parameters are positional: number first, then sign. An ordinary script has an empty
        // sign, which is part of the progress table's key just like a real one.
        m_db->execute(RecordScript, {version.toStdString(), toWin1251(sign)});
    } catch (const FbError &e) {
        raise(fromWin1251(e.what()));
    }
}

// Static because the executor takes a plain function pointer. It passes the error to the active
// runner and does nothing when there is none.
int UpdateRunner::ScriptErrorCallback(const char *statement, const char *errorText) noexcept
{
    try {
        if (s_activeRunner)
            s_activeRunner->onScriptError(statement, errorText);
    } catch (...) {
        // nothing may unwind into the executor
    }
    return 0;
}

// Keeps the first error for the message shown to the administrator and logs each one with its
// statement. Null pointers from the executor are taken as empty text.
void UpdateRunner::onScriptError(const char *statement, const char *errorText)
{
    // Must be tested before the flag is set below, or the first error would never be kept. Later
    // errors, including those from clearing the sources after a failed script, leave the kept text
    // alone.
    if (!m_error)
        m_scriptError = fromWin1251(errorText ? errorText : "").trimmed();
    m_error = true;
    m_log << QStringLiteral("------- STATEMENT --------") << QStringLiteral("------- %1 --------").arg(m_currentScript)
          << fromWin1251(statement ? statement : "") << QStringLiteral("-------   ERROR   --------")
          << fromWin1251(errorText ? errorText : "");
}

} // namespace updater
