// The card loader on the demo database: a file's cards written into the
// chosen department in one transaction, a refused file writing nothing, and
// the window's own checks (the service user, the department).
#include "assetdesk/load_os_form.h"
#include "controls/kiv_ref_edit.h"
#include "core/code_page.h"
#include "platform/data/field.h"
#include "platform/data/param.h"
#include "platform/data/query.h"
#include "platform/data/transaction.h"
#include "platform/rtl/date_time.h"
#include "platform/ui/guarded.h"
#include "shell/services/store_vars.h"
#include "tests/support/error_box_hook.h"
#include "tests/views/documents_fixture.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

// The bytes are copied with an explicit length, so the array stays valid after the local string is
// gone and its size does not rest on a terminating zero.
QByteArray win1251(const QString &text)
{
    const std::string bytes = core::utf8ToWin1251(text.toStdString());
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

class LoadOSFormTest : public viewstest::DocumentsTest
{
protected:
    // Gives the first column of the first row, or an invalid QVariant when the query finds
    // nothing; toInt turns that into 0. The value is taken before Close, while the row is still
    // there to read.
    QVariant value(const QString &sql)
    {
        data::Query q(db());
        q.setSQL(sql);
        q.Open();
        const QVariant v = q.IsEmpty() ? QVariant() : q.Fields(0)->Value();
        q.Close();
        return v;
    }
    int cards() { return value(QStringLiteral("select count(*) from EquipRef")).toInt(); }
    ui::ErrorBoxHook errorHook;
};

// Follows one card from bytes to tables: parse, then resolve against the demo database, then
// write, then a read back by SQL. The two DATEINTRO fields 3 and 2005 end as 1 March 2005, group
// 99 as 10 and flag 1 as Y.
TEST_F(LoadOSFormTest, ThePartsExampleLoadsIntoTheChosenDepartment)
{
    assetdesk::OsCardFile file;
    ASSERT_TRUE(file.parse(win1251(QStringLiteral("OBOZN;NAMED;DATEINTRO;DATEINTRO;COSTBALANS;CDEQUIPGROUP;FLAGCONS\r\n"
                                                  "Станок;0001;3;2005;12345,50;99;1\r\n"))));
    {
        // The look-ups run in a transaction of their own, and the inner block ends it before
        // WriteOsCards is called.
        data::Transaction check(db());
        ASSERT_TRUE(file.resolve(assetdesk::DatabaseLookups(db()))) << file.errorString().toStdString();
    }
    EXPECT_EQ(assetdesk::WriteOsCards(db(), file, 1021), 1);
    data::Query q(db());
    // The card is found by its inventory number, because the test does not know the key it was
    // given.
    q.setSQL(QStringLiteral("select M.Obozn, M.cdSign, E.CDSIGNINV, E.CDCLIENT, E.DATEINTRO, E.COSTBALANS, "
                            "E.CDEQUIPGROUP, E.FLAGCONS from MainRef M join EquipRef E on E.cdMain = M.cdMain "
                            "where M.Named = '0001'"));
    q.Open();
    ASSERT_FALSE(q.IsEmpty());
    EXPECT_EQ(q.Fields(0)->AsString(), QStringLiteral("Станок"));
    // Neither 245 nor the 0 below has a column in the file: both are values a card gets without
    // the file naming them.
    EXPECT_EQ(q.Fields(1)->AsInteger(), 245);
    EXPECT_EQ(q.Fields(2)->AsInteger(), 0);
    EXPECT_EQ(q.Fields(3)->AsInteger(), 1021);
    EXPECT_EQ(rtl::dateOf(q.Fields(4)->AsDateTime()), QDate(2005, 3, 1));
    EXPECT_DOUBLE_EQ(q.Fields(5)->AsFloat(), 12345.5);
    EXPECT_EQ(q.Fields(6)->AsInteger(), 10);
    EXPECT_EQ(q.Fields(7)->AsString(), QStringLiteral("Y"));
}

// Three clicks on one form: a file with a repeated number, a good file without a department, then
// the same good file with one. Just the last may change the card count and accept the dialog.
TEST_F(LoadOSFormTest, ARefusedFileWritesNothingAndKeepsTheWindowOpen)
{
    shell::cdClientUserGlb = 60381; // the installation's service user
    const int before = cards();
    QString text = QStringLiteral("OBOZN;NAMED;COSTBALANS\r\n");
    for (int i = 1; i <= 10; ++i)
        text += QStringLiteral("Станок %1;ЗД-%2;100\r\n").arg(i).arg(i == 9 ? 2 : i);
    assetdesk::TLoadOSForm form;
    form.LoadFile(QStringLiteral("cards.csv"), win1251(text));
    EXPECT_EQ(form.FileNameE->text(), QStringLiteral("cards.csv"));
    EXPECT_TRUE(form.HeaderM->toPlainText().startsWith(QStringLiteral("|OBOZN\n|NAMED")));
    form.FirmE->SetKey(1021);
    form.show();
    ui::guarded([&] { form.LoadAllClick(); }, &form);
    EXPECT_TRUE(answerer.messageTexts().contains(
        QStringLiteral("Строка 10, поле NAMED: «ЗД-2» — инвентарный номер уже есть в строке 3")));
    // The eight cards before the repeated one are well formed, so an equal count shows that a
    // refusal discards the whole file and not just its bad line.
    EXPECT_EQ(cards(), before);
    EXPECT_EQ(form.result(), 0) << "the window stays";

    // Key 0 means that no department is chosen. The new file has no fault of its own, so the
    // department is what stops this click.
    form.FirmE->SetKey(0);
    form.LoadFile(QStringLiteral("cards.csv"), win1251(QStringLiteral("OBOZN;NAMED\r\nСтанок;ЗД-77\r\n")));
    ui::guarded([&] { form.LoadAllClick(); }, &form);
    EXPECT_TRUE(answerer.messageTexts().contains(QStringLiteral("Выберите подразделение")));
    EXPECT_EQ(cards(), before);

    // The file is not loaded again: the form must still hold it after the failed attempt.
    form.FirmE->SetKey(1021);
    ui::guarded([&] { form.LoadAllClick(); }, &form);
    EXPECT_EQ(cards(), before + 1);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // The user is a global that outlives the form, so it is put back for the tests that follow.
    shell::cdClientUserGlb = 0;
}

// The file and the department are both good here, so the user is the one reason left for a
// refusal.
TEST_F(LoadOSFormTest, OnlyTheServiceUserLoads)
{
    shell::cdClientUserGlb = 1102;
    const int before = cards();
    assetdesk::TLoadOSForm form;
    form.LoadFile(QStringLiteral("cards.csv"), win1251(QStringLiteral("OBOZN;NAMED\r\nСтанок;ЗД-78\r\n")));
    form.FirmE->SetKey(1021);
    ui::guarded([&] { form.LoadAllClick(); }, &form);
    EXPECT_EQ(cards(), before);
    // The messages are joined because contains on a list compares whole entries, and this looks
    // for a fragment.
    EXPECT_TRUE(answerer.messageTexts().join(QLatin1Char('\n')).contains(QStringLiteral("служебному пользователю")));
    shell::cdClientUserGlb = 0;
}

TEST_F(LoadOSFormTest, TheDemoSampleFileLoads)
{
    QFile sample(QStringLiteral(ERP_SOURCE_DIR "/db/demo/os_cards_sample.csv"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    assetdesk::OsCardFile file;
    ASSERT_TRUE(file.parse(sample.readAll())) << file.errorString().toStdString();
    // Held to the end of the test, since resolve reads the references through this database.
    // Nothing is written: the test stops at the resolved rows.
    data::Transaction check(db());
    EXPECT_TRUE(file.resolve(assetdesk::DatabaseLookups(db()))) << file.errorString().toStdString();
    EXPECT_EQ(file.rows().size(), 5u);
}

} // namespace
