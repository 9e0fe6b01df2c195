/*
 * Binds the outside library's entry points once and keeps their addresses in one process-wide
 * table. InitCashRegDrv fills the table; the readers find it empty until then.
 */
#include "platform/system/cash_reg_drv.h"

#include "platform/system/outside_library.h"

#include <QCoreApplication>

#include <cstring>

namespace sys {

namespace {

CashRegDrv &state()
{
    static CashRegDrv drv;
    return drv;
}

} // namespace

void *CashRegDrv::entry(const char *name) const
{
    // A name and its address share an index, so both arrays must keep the same order.
    for (std::size_t i = 0; i < kCashRegDrvEntries.size(); ++i)
        if (std::strcmp(kCashRegDrvEntries[i], name) == 0)
            return entries[i];
    return nullptr;
}

const CashRegDrv &cashRegDrv()
{
    return state();
}

void InitCashRegDrv(const QString &folder)
{
    CashRegDrv &drv = state();
    if (drv.loaded)
        return;
    // Kept for the life of the process: the addresses point into it.
    static OutsideLibrary library;
    const QString from = folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
    // loaded stays false after a failure, so a later call tries again.
    if (from.isEmpty() || !library.load(from, QString::fromLatin1(kCashRegDrvLibrary)))
        return;
    drv.loaded = true;
    for (std::size_t i = 0; i < kCashRegDrvEntries.size(); ++i)
        drv.entries[i] = library.symbol(kCashRegDrvEntries[i]);
}

} // namespace sys
