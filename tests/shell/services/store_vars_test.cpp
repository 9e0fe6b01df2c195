// The working context, the folders and the keypad's decimal key.
#include "platform/rtl/format_settings.h"
#include "shell/services/store_vars.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A fresh object already holds an empty date and client 0, so writing those values again must
// leave the mark clear. This pins the setters to comparing before they mark.
TEST(StoreVarsTest, SettersMarkChangedOnlyForDifferentValues)
{
    shell::TStoreVars vars;
    vars.SetStartDate(QStringLiteral("01.02.2026"));
    EXPECT_TRUE(vars.Changed());

    shell::TStoreVars same;
    same.SetStartDate(QString());
    same.SetcdClientSelf(0);
    EXPECT_FALSE(same.Changed()) << "storing the value already held changes nothing";
    same.SetStartDate(QStringLiteral("01.02.26")); // the same day written otherwise is another text
    EXPECT_TRUE(same.Changed());
}

TEST(StoreVarsTest, SameContextIgnoresTheDepartmentsFirmAndAssignCopiesIt)
{
    shell::TStoreVars a;
    shell::TStoreVars b;
    // Both contexts get the same four values, so the department's firm set on b alone is the only
    // difference until the group changes.
    for (shell::TStoreVars *v : {&a, &b}) {
        v->SetStartDate(QStringLiteral("01.01.2026"));
        v->SetStopDate(QStringLiteral("31.01.2026"));
        v->SetcdClientSelf(1010);
        v->SetcdClientGroup(2);
    }
    b.SetcdClientFirm(1011);
    EXPECT_TRUE(a.SameContext(b));
    b.SetcdClientGroup(1);
    EXPECT_FALSE(a.SameContext(b));

    shell::TStoreVars copy;
    copy.Assign(b);
    EXPECT_TRUE(copy.Changed());
    EXPECT_TRUE(copy.SameContext(b));
    EXPECT_EQ(copy.cdClientFirm(), 1011);
}

TEST(StoreVarsTest, ForceFoldersMakesEveryMissingLevel)
{
    QTemporaryDir dir;
    // Neither a, b nor c exists yet, and the trailing slash must not stop the last level from
    // being made.
    const QString deep = dir.path() + QStringLiteral("/a/b/c/");
    shell::ForceFolders(deep);
    EXPECT_TRUE(shell::FolderExists(dir.path() + QStringLiteral("/a/b/c")));
    EXPECT_FALSE(shell::FolderExists(dir.path() + QStringLiteral("/missing")));
}

TEST(StoreVarsTest, InitializeMakesTheTempFolderAndTheVersions)
{
    QTemporaryDir dir;
    shell::InitializeGlobals(dir.path());
    EXPECT_EQ(shell::AppPath, dir.path());
    EXPECT_TRUE(shell::FolderExists(shell::TempPath));
    EXPECT_EQ(shell::ExtDocsPath, dir.path() + QStringLiteral("/ExtDocs"));
    // ASSERT ends the test here on a null pointer, before the lines below dereference it.
    ASSERT_NE(shell::StoreVars, nullptr);
    EXPECT_EQ(shell::StoreVars->Versions.Count(), 6);
    rtl::Variant v;
    EXPECT_TRUE(shell::StoreVars->Versions.Find(QStringLiteral("zir"), v));
    EXPECT_TRUE(shell::StoreVars->Versions.Find(QStringLiteral("OS"), v));
    shell::FinalizeGlobals();
    EXPECT_EQ(shell::StoreVars, nullptr);
}

// Each pass sends two key presses that differ only in the keypad modifier. With a comma in force
// the edit must read ",.", with a point "..".
TEST(StoreVarsTest, KeypadDecimalKeyTypesTheSeparatorInForce)
{
    QTemporaryDir dir;
    shell::InitializeGlobals(dir.path());
    // formatSettings() is shared by the whole process, so the old separator is put back at the end
    // for the tests that follow.
    const QChar saved = rtl::formatSettings().decimalSeparator;
    for (const QChar sep : {QLatin1Char(','), QLatin1Char('.')}) {
        rtl::formatSettings().decimalSeparator = sep;
        QLineEdit edit;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Period, Qt::KeypadModifier, QStringLiteral("."));
        // sendEvent passes the press through the application's event filters, which a direct call
        // on the widget would skip.
        QApplication::sendEvent(&edit, &press);
        QKeyEvent plain(QEvent::KeyPress, Qt::Key_Period, Qt::NoModifier, QStringLiteral("."));
        QApplication::sendEvent(&edit, &plain);
        EXPECT_EQ(edit.text(), QString(sep) + QStringLiteral(".")) << "the main keyboard's point stays a point";
    }
    rtl::formatSettings().decimalSeparator = saved;
    shell::FinalizeGlobals();
}

} // namespace
