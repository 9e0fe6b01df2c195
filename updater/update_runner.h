#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

namespace updater {

class FbAttachment;

// What a run shows and asks while it works; the window gives it, tests record it.
class UpdateUi
{
public:
    virtual ~UpdateUi() = default;
    virtual void setCaption(const QString &caption) = 0;
    virtual void setProgress(int maximum, int value) = 0;
    virtual void showMessage(const QString &text) = 0;
    // The administrator's login for a database reached through a server;
    // false when the user gave none.
    virtual bool askAdminCredentials(QString &user, QString &password) = 0;
};

// The four paths of a run.
struct UpdatePaths
{
    QString source;   // the update folder
    QString base;     // the database
    QString fireBird; // the database server's folder
    QString instDir;  // the installation
};

struct UpdateOptions
{
    QString executorPath; // the script executor library
    QString logFilePath;  // the scrambled run log
    QString customerId;   // for exclusive scripts; empty: every script is ordinary
    QString adminUser = QStringLiteral("SYSDBA");
    QString adminPassword; // for a database behind a server
    bool passwordIgnored = false;
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
};

// One update run of an installation (the run logic of the update window):
// the server libraries, the numbered database scripts, the reports, the
// print and exchange templates and the program files, each replaced file kept
// in a backup folder, and the scrambled run log.
class UpdateRunner
{
public:
    UpdateRunner(UpdateUi &ui, UpdateOptions options);
    ~UpdateRunner();
    UpdateRunner(const UpdateRunner &) = delete;
    UpdateRunner &operator=(const UpdateRunner &) = delete;

    // A whole run: the paths trimmed, the database connected when its path is
    // set, the sections, the log file, the connection closed. true when
    // nothing failed; lastError() holds the error that ended a failed run.
    bool Run(const UpdatePaths &paths);

    [[nodiscard]] const QStringList &log() const { return m_log; }
    [[nodiscard]] bool errorFlag() const { return m_error; }
    [[nodiscard]] QString lastError() const { return m_lastError; }

    // The sections; each returns the log's line of what it did (or that it
    // did nothing) and throws std::runtime_error with its Russian message.
    void RunUpdate();
    QString UpdateServerLibraries(const QString &sourceFolder);
    QString UpdateDatabase(const QString &scriptsFolder);
    QString UpdateReports(const QString &sourceFolder);
    QString UpdateWordTemplates(const QString &sourceFolder);
    QString UpdateExchangeTemplates(const QString &sourceFolder);
    QString UpdateExecutables(const QString &sourceFolder);

    [[nodiscard]] int CurrentVersion();
    void ExecuteScript(const std::string &script, const QString &version, const QString &sign);

    // Handed to the executor: logs a failing statement and sets the error flag.
    static int ScriptErrorCallback(const char *statement, const char *errorText) noexcept;

private:
    struct CopySection;
    void connectDatabase();
    QString copyFiles(const CopySection &section, const QString &sourceFolder);
    void clearRoutineSources();
    // How far an earlier run came with a numbered script: its committed
    // statements and their fingerprint (none: 0).
    struct Progress
    {
        int done = 0;
        std::string fingerprint;
    };
    void ensureProgressTable();
    [[nodiscard]] Progress scriptProgress(int number, const QString &sign);
    [[nodiscard]] bool exclusiveApplies(int number, const QString &sign);
    void onScriptError(const char *statement, const char *errorText);

    UpdateUi &m_ui;
    UpdateOptions m_options;
    UpdatePaths m_paths;
    QStringList m_log;
    bool m_error = false;
    QString m_lastError;
    QString m_scriptError; // the first failing statement's error of the current script
    int m_currentScript = 0;
    std::unique_ptr<FbAttachment> m_db;
    std::string m_connectionText; // holds the password: never logged or stored
};

} // namespace updater
