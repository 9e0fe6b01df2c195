/*
 * Writes a group of data sets to the database as one unit, and runs a stored procedure in the same
 * manner. The public save functions go through saveAll, which takes the connection of the first
 * data set, visits the sets in list order and opens a transaction at the first write. They differ
 * in what they report: anything saved, cached updates applied, or plain success. A failure leaves
 * by exception, so a normal return means that the work went through.
 */
#include "controls/save_data_sets.h"

#include "controls/kiv_query.h"
#include "platform/data/connection.h"
#include "platform/data/error.h"
#include "platform/data/stored_proc.h"
#include "shell/services/wait_window.h"

namespace controls {

namespace {

struct SaveResult
{
    bool saved = false;
    bool applied = false;
};

// The wait window for the duration of a save, hidden however it ends.
class WaitShown
{
public:
    explicit WaitShown(const QString &text) { shell::ShowWait(text); }
    ~WaitShown() { shell::HideWait(); }
    WaitShown(const WaitShown &) = delete;
    WaitShown &operator=(const WaitShown &) = delete;
};

SaveResult saveAll(const std::vector<data::DataSet *> &dataSets, bool &success)
{
    success = true;
    SaveResult result;
    if (dataSets.empty() || !dataSets.front())
        return result;
    data::Connection *db = dataSets.front()->connection();
    if (!db)
        throw data::Error(QStringLiteral("Набор данных не связан с базой данных"));
    const WaitShown wait(QStringLiteral("Идёт сохранение"));
    bool started = false;
    const auto start = [&] {
        // the whole card goes into one transaction, opened only when needed
        if (!started && !db->InTransaction()) {
            db->StartTransaction();
            started = true;
        }
    };
    try {
        for (data::DataSet *ds : dataSets) {
            if (!ds || !ds->Active())
                continue;
            if (ds->isEditing()) {
                // With cached updates Post only puts the edit into the cache, where UpdatesPending
                // finds it below; without them Post writes to the database, so the transaction has
                // to be open first.
                if (!ds->CachedUpdates()) {
                    start();
                    result.saved = true;
                }
                ds->Post();
            }
            if (ds->CachedUpdates() && ds->UpdatesPending()) {
                start();
                ds->ApplyUpdates();
                result.saved = result.applied = true;
            }
            auto *q = qobject_cast<TKivQuery *>(ds);
            if (q && q->AddFields() && q->AddFields()->Modified()) {
                start(); // the values go with the rows, or not at all
                q->AddFields()->Save();
                q->AddFields()->setModified(false);
                result.saved = true;
            }
        }
        // A transaction the caller had already opened leaves started false; then neither commit
        // nor rollback happens here, and both stay with the caller.
        if (started)
            db->Commit();
    } catch (...) {
        if (started)
            db->Rollback();
        success = false;
        throw;
    }
    for (data::DataSet *ds : dataSets)
        if (ds && ds->Active() && ds->CachedUpdates())
            ds->CommitUpdates();
    return result;
}

} // namespace

bool SaveDataSets(const std::vector<data::DataSet *> &dataSets, bool &success)
{
    return saveAll(dataSets, success).saved;
}

bool SaveDataSets(const std::vector<data::DataSet *> &dataSets)
{
    bool success = true;
    return SaveDataSets(dataSets, success);
}

bool SaveAndReopenDataSets(const std::vector<data::DataSet *> &dataSets)
{
    const bool saved = SaveDataSets(dataSets);
    if (saved)
        for (data::DataSet *ds : dataSets) {
            ds->Close();
            ds->Open();
        }
    return saved;
}

bool SaveMasterDetail(TKivQuery &master, TKivQuery &detail)
{
    bool success = true;
    (void)saveAll({&master, &detail}, success);
    return success;
}

bool SaveDataSetList(const QList<TKivQuery *> &queries, bool &success)
{
    success = true;
    if (queries.isEmpty())
        return false;
    // An edit posted straight to the database sets saved but not applied, so this can give False
    // while success is True.
    return saveAll(std::vector<data::DataSet *>(queries.begin(), queries.end()), success).applied;
}

void ExecProcInTransaction(data::StoredProc &proc)
{
    data::Connection *db = proc.connection();
    if (!db)
        throw data::Error(QStringLiteral("Процедура не связана с базой данных"));
    const WaitShown wait(QStringLiteral("Идёт выполнение процедуры"));
    db->StartTransaction();
    try {
        proc.ExecProc();
        db->Commit();
    } catch (...) {
        // The transaction may already be over when the exception arrives, so the rollback is tried
        // only while one is still open.
        if (db->InTransaction())
            db->Rollback();
        throw;
    }
}

} // namespace controls
