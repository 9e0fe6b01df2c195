#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <thread>

namespace data {
class Connection;
class Transaction;
} // namespace data
namespace shell {
class tDBIniFile;
}

namespace soak {

// When the soak script killed the server: the file it writes holds the
// milliseconds since the epoch of the kill and, once the server listens
// again, of the restart. A connection lost to the kill is expected, any
// other failure is not.
struct KillWindow
{
    std::int64_t start = 0; // 0: not killed yet
    std::int64_t end = 0;   // 0: not restarted yet
    static KillWindow read(const QString &path);
};

struct SessionOptions
{
    int session = 0;
    QString database;
    QString login;
    QString password;
    std::int64_t until = 0; // milliseconds since the epoch
    QString killFile;
    QString outputFolder;
    // The tables KEY_GENERATORS registers, which no group login may read.
    QStringList tables;
};

// One client session of the soak run: logs in as a demo user through the
// client's own login, then until its deadline inserts clients with keys from
// NEXT_KEY, writes its own and shared settings, reads them back, updates its
// rows with commit and rollback, saves, changes and deletes invoices with
// lines over goods every session shares, for the firms its user may work
// for, draws keys of every registered table and calls the server libraries
// with hostile arguments. It records what it committed and checks it all
// after the run.
class SoakSession
{
public:
    explicit SoakSession(SessionOptions options);
    ~SoakSession();
    SoakSession(const SoakSession &) = delete;
    SoakSession &operator=(const SoakSession &) = delete;

    // The run and the check afterwards; the summary goes to the output
    // folder. Returns the process's exit code.
    int run();

private:
    // What an item may hold after the run: one value after a commit, the old
    // and the new after a commit whose answer the kill cut off.
    using Acceptable = std::set<QString>;
    enum class Outcome { Committed, RolledBack, Unknown };

    void login();
    void loginUntilDeadline(std::int64_t deadline);
    void dropConnection();
    // Commits, or one time in five rolls back; a commit whose answer the
    // connection lost leaves the outcome open.
    Outcome finish(data::Transaction &tr);
    void step();
    void insertClient();
    void updateClient();
    void writeOwnSetting();
    void writeSharedSetting();
    void readBack();
    void saveInvoice();
    void changeInvoice();
    void deleteInvoice();
    // One of the session's committed invoices, or end() when it has none.
    std::map<qint64, std::vector<qint64>>::iterator randomInvoice();
    void loadStockScope();
    void drawKey();
    void callServerLibrary();
    // The whole login again, as a machine starting: the tickets' sweep of
    // many logins at once must never fail one.
    void relogin();
    // A payroll calculation of the shared firm: with several sessions at it,
    // a second one is told the firm is busy, never the engine's deadlock.
    void calculatePayroll();
    // The outcome of a failure: true when the session must reconnect.
    bool handleFailure(const std::exception &e, const QString &operation);
    [[nodiscard]] bool killExplains(bool duringLogin) const;
    void recordUnexpected(const QString &operation, const QString &text);
    void recordKey(const QString &table, qint64 key, const char *how);
    void verify();
    void writeSummary() const;
    // Keeps the session inside its time whatever the server does: a
    // statement still running past the deadline (or past the check's time)
    // is cancelled, and a session still stuck at its last moment writes its
    // summary with the hang and ends, so the check counts it and the run
    // ends with its result.
    void watch();
    void stopWatch();
    [[nodiscard]] QString clientValue(qint64 key) const;
    [[nodiscard]] int invoiceLines(qint64 key) const;
    [[nodiscard]] QString ownSetting(const QString &key) const;
    [[nodiscard]] static QString absent();

    SessionOptions m_options;
    std::unique_ptr<data::Connection> m_db;
    std::unique_ptr<shell::tDBIniFile> m_settings;
    std::mt19937 m_random;
    int m_userKey = 0;
    std::int64_t m_connectedAt = 0;
    int m_sequence = 0;
    std::map<qint64, Acceptable> m_clients;
    std::map<QString, Acceptable> m_ownSettings;
    // Invoices this session committed, with their line keys; one whose
    // commit the kill cut off leaves the map (its state is unknown).
    std::map<qint64, std::vector<qint64>> m_invoices;
    // The goods every session's invoices share, and the firms this
    // session's user may write for.
    std::vector<int> m_goods;
    std::vector<int> m_firms;
    // Shared settings this session committed: key and value, one a line.
    QStringList m_sharedCommitted;
    QStringList m_keys;
    QStringList m_problems;
    int m_ops = 0;
    int m_conflicts = 0;
    int m_stockBusy = 0;
    int m_payrollRuns = 0;
    int m_payrollBusy = 0;
    int m_killLosses = 0;
    // Connects the server refused while up (a loaded machine); retried.
    int m_refusedConnects = 0;
    int m_unexpected = 0;
    int m_lost = 0;
    // 0 working, 1 checking its writes, 2 done; the watch thread reads it.
    std::atomic<int> m_phase{0};
    std::atomic<bool> m_stopWatch{false};
    std::thread m_watch;
};

} // namespace soak
