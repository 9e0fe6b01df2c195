#pragma once

#include <QString>

#include <array>

// The outside cash-register driver, loaded at start-up when its library lies
// beside the program. Its entry points are only looked up and kept; nothing in
// the program calls them, and an absent library or entry point changes nothing.
namespace sys {

inline constexpr const char *kCashRegDrvLibrary = "drv_32_3.so";

// The names in the order they are looked up.
inline constexpr std::array<const char *, 13> kCashRegDrvEntries = {
    "RegWithClose", "Reg",      "CloseCheck",  "Ret",           "Total",  "NumCheck",    "PS",
    "NumZaw",       "ToScreen", "PrintString", "PrintString23", "ZCount", "AboutProgram"};

struct CashRegDrv
{
    bool loaded = false;
    std::array<void *, kCashRegDrvEntries.size()> entries{}; // null where the library lacks one

    // The address kept under an entry point's name; null when unbound.
    [[nodiscard]] void *entry(const char *name) const;
};

// The driver's state, empty until InitCashRegDrv runs.
[[nodiscard]] const CashRegDrv &cashRegDrv();

// Loads the library from `folder` (by default the program's own folder) and
// binds the entry points. Silent: a missing library leaves everything empty.
// A second call after a successful load changes nothing.
void InitCashRegDrv(const QString &folder = QString());

} // namespace sys
