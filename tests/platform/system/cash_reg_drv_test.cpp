/*
 * Checks loading a driver library from a named folder and binding its entry points by name.
 * InitCashRegDrv fills the shared object that cashRegDrv returns, so each test calls it before
 * looking at the result.
 */
#include "platform/system/cash_reg_drv.h"

#include "platform/system/outside_library.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kStandIn = QStringLiteral(ERP_DRV_STAND_IN);

TEST(OutsideLibraryTest, LoadsOnlyFromTheFolderNamed)
{
    QTemporaryDir empty;
    sys::OutsideLibrary library;
    // The file lies elsewhere (and the working folder is not searched).
    const QString previous = QDir::currentPath();
    // The working folder is moved to where the driver lies, so a search there would be noticed. It
    // is put back before the further checks.
    QDir::setCurrent(QFileInfo(kStandIn).absolutePath());
    EXPECT_FALSE(library.load(empty.path(), QStringLiteral("drv_32_3.so")));
    QDir::setCurrent(previous);
    EXPECT_FALSE(library.isLoaded());
    EXPECT_EQ(library.symbol("Reg"), nullptr);
    // A name with folders in it is refused, not followed.
    for (const char *name : {"../drv/drv_32_3.so", "/tmp/drv_32_3.so", "", ".."})
        EXPECT_FALSE(library.load(empty.path(), QString::fromLatin1(name))) << name;
}

TEST(CashRegDrvTest, WithoutTheLibraryNothingIsBound)
{
    QTemporaryDir empty;
    sys::InitCashRegDrv(empty.path());
    EXPECT_FALSE(sys::cashRegDrv().loaded);
    for (const char *name : sys::kCashRegDrvEntries)
        EXPECT_EQ(sys::cashRegDrv().entry(name), nullptr) << name;
}

TEST(CashRegDrvTest, BindsTheEntryPointsTheLibraryHasAndLeavesTheRestEmpty)
{
    QTemporaryDir folder;
    // The built driver is copied in under the file name the loader looks for.
    ASSERT_TRUE(QFile::copy(kStandIn, folder.filePath(QStringLiteral("drv_32_3.so"))));
    sys::InitCashRegDrv(folder.path());
    const sys::CashRegDrv &drv = sys::cashRegDrv();
    ASSERT_TRUE(drv.loaded);
    for (const char *name : sys::kCashRegDrvEntries) {
        const bool present = QByteArray(name) == "Reg" || QByteArray(name) == "Total";
        EXPECT_EQ(drv.entry(name) != nullptr, present) << name;
    }
    using Entry = int (*)();
    // Reg returns 1 and Total returns 2, so calling the pointer also shows that the name was bound
    // to the right function.
    EXPECT_EQ(reinterpret_cast<Entry>(drv.entry("Total"))(), 2);
    EXPECT_EQ(drv.entry("NoSuchEntry"), nullptr);
}

} // namespace
