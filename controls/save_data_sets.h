#pragma once

#include <QList>

#include <vector>

namespace data {
class DataSet;
class StoredProc;
} // namespace data

namespace controls {

class TKivQuery;

// Writes the edited data sets of a card or list in one transaction of the
// first data set's database: posts, cached updates and modified additional
// fields; commits, and only then clears the applied caches. On failure it
// rolls back, sets success False and rethrows; cached changes stay pending.
// True when anything was saved.
bool SaveDataSets(const std::vector<data::DataSet *> &dataSets, bool &success);
bool SaveDataSets(const std::vector<data::DataSet *> &dataSets);
// SaveDataSets, then reopens each data set when anything was saved.
bool SaveAndReopenDataSets(const std::vector<data::DataSet *> &dataSets);
// Header and lines in one transaction (the header is posted first); the
// success flag.
bool SaveMasterDetail(TKivQuery &master, TKivQuery &detail);
// True only when cached updates were applied; an empty list saves nothing.
bool SaveDataSetList(const QList<TKivQuery *> &queries, bool &success);
// Runs the procedure in a transaction of its own, rolled back on failure.
void ExecProcInTransaction(data::StoredProc &proc);

} // namespace controls
