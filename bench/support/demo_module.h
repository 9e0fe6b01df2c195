#pragma once

#include "platform/data/connection.h"
#include "shell/services/drug_data_module.h"

#include <QString>

// For the benchmarks that run windows over the demo database: the shell's
// data module, made the program's own and open on a copy of the database.
// Header-only, so that bench_support itself needs no shell library.
namespace bench {

inline data::Connection &OpenDemoModule(shell::TDrugDataModule &module, const QString &databasePath)
{
    shell::DrugDataModule = &module;
    data::Connection &db = module.MainBase();
    data::ConnectionParams params;
    params.database = databasePath;
    db.setParams(params);
    db.Open();
    return db;
}

} // namespace bench
