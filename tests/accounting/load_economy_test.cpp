// The cost-posting load on the demo database: the check procedure, the test
// run, the load in one transaction and its protocol beside the file.
#include "accounting/economy_docum.h"
#include "accounting/economy_docum_form.h"
#include "accounting/load_economy_form.h"
#include "controls/kiv_query.h"
#include "platform/rtl/format_settings.h"
#include "shell/helpers/code_page_text.h"
#include "tests/accounting/accounting_fixture.h"
#include "tests/accounting/cost_posting_rows.h"
#include "views/entry_points.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using accounting::TLoadEconomyF;

using accountingtest::costRow;

// Each test writes a small cost file, opens it on one demo document and compares the number of
// that document's operations with the number counted before. The form's handlers are called
// directly, so the result of a click can be checked as a return value.
class LoadEconomyTest : public accountingtest::AccountingTest
{
protected:
    void SetUp() override
    {
        AccountingTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        // min over no rows gives null, which reads as 0, so the check below stops every test when
        // the demo data has no such document for firm 1010.
        m_docum = selectOne(QStringLiteral("select min(cdDocum) from DocumRef where cdSignDocum = 1 and "
                                           "cdClientSelf = 1010"))
                      .toInt();
        ASSERT_GT(m_docum, 0);
        // The document may already have operations, so the tests compare against this count and
        // never against a fixed number. It must follow m_docum, which the query uses.
        m_before = operations();
    }

    void TearDown() override
    {
        // The format settings are shared by the whole process. A separator changed by a test and
        // left so would change how later tests read and print numbers.
        rtl::formatSettings().decimalSeparator = m_separator;
        AccountingTest::TearDown();
    }

    int operations()
    {
        return count(QStringLiteral("select 1 as X from EconomyDocum where cdDocum = %1").arg(m_docum));
    }

    // Writes the lines in Windows-1251 with CR LF, the last line included. The default name is the
    // same on each call, so a second call in one test overwrites the first file. The QFile closes
    // on return, so the bytes are on disk before a form opens the path.
    QString write(const QStringList &lines, const QString &name = QStringLiteral("costs.2026.txt"))
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(shell::toWin1251(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
        return path;
    }

    // EXPECT is used because ASSERT needs a void function. A file that fails to open is reported,
    // and the test still goes on with the form.
    std::unique_ptr<TLoadEconomyF> form(const QString &path)
    {
        auto f = std::make_unique<TLoadEconomyF>(m_docum, 1010, QDate::currentDate());
        EXPECT_TRUE(f->OpenFile(path));
        return f;
    }

    // The three sums are written with a comma, with a point and without a fraction, and a line of
    // blanks sits between them. The packs 11, 12 and 13 differ so that the tests can find the
    // operation of each line in the database.
    const QStringList kThree = {costRow("01", "4101", "6001", "11", "1500,00"), QStringLiteral("      "),
                                costRow("02", "1001", "6001", "12", "250.50"),
                                costRow("03", "1001", "71", "13", "100")};

    QTemporaryDir m_dir;
    int m_docum = 0;
    int m_before = 0;
    // Read when the fixture is constructed, before SetUp and the test body, so it holds the value
    // from before any change the test makes.
    QChar m_separator = rtl::formatSettings().decimalSeparator;
};

TEST_F(LoadEconomyTest, TestThenLoadInsertsOneOperationALineWithItsProtocolBesideTheFile)
{
    auto f = form(write(kThree));
    // Four lines went into the file and three are shown, so the indexes of the results below
    // follow the shown lines and not those of the file.
    EXPECT_EQ(f->SourceMemo->toPlainText().split(QLatin1Char('\n')).size(), 3) << "the blank line is kept out";
    EXPECT_TRUE(f->TestMI->isEnabled());
    EXPECT_FALSE(f->LoadMI->isEnabled());
    ASSERT_TRUE(f->TestMIClick());
    const QStringList results = f->ResultMemo->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(results.size(), 3);
    // A result is the source line itself, then " : ", then the name of the operation template
    // found for its pair of accounts.
    EXPECT_EQ(results.at(0), kThree.at(0) + QStringLiteral(" : Поступление товаров от поставщика"));
    EXPECT_TRUE(f->LoadMI->isEnabled());
    EXPECT_EQ(operations(), m_before) << "the test run writes nothing";

    // The answer is queued before the click because the load asks its question inside LoadMIClick,
    // and no user is there to answer it.
    answerer.answer(ui::Button::Yes);
    ASSERT_TRUE(f->LoadMIClick());
    EXPECT_EQ(operations(), m_before + 3);
    // Pack 11 belongs to the first line alone, so its operation can be checked column by column:
    // template 1, the sum 1500 read from "1500,00", and the line's code 01 as the comment.
    const int first = selectOne(QStringLiteral("select min(cdEconomyDocum) from EconomyDocum where cdDocum = %1 and "
                                               "Pack = '11'")
                                    .arg(m_docum))
                          .toInt();
    EXPECT_EQ(selectOne(QStringLiteral("select cdEconomy from EconomyDocum where cdEconomyDocum = %1").arg(first)), 1);
    EXPECT_DOUBLE_EQ(
        selectOne(QStringLiteral("select Summa from EconomyDocum where cdEconomyDocum = %1").arg(first)).toDouble(),
        1500);
    EXPECT_EQ(selectOne(QStringLiteral("select Comment from EconomyDocum where cdEconomyDocum = %1").arg(first)),
              QStringLiteral("01"));
    EXPECT_EQ(selectOne(QStringLiteral("select cdClientUse from EconomyDocum where cdEconomyDocum = %1").arg(first)),
              1010);
    // The third line, 1001 against the two-digit account 71, must get a template of its own, 17,
    // and not the one of the first line.
    EXPECT_EQ(
        selectOne(QStringLiteral("select cdEconomy from EconomyDocum where cdDocum = %1 and Pack = '13'").arg(m_docum)),
        17);
    EXPECT_FALSE(f->LoadMI->isEnabled());
    EXPECT_FALSE(f->TestMI->isEnabled()) << "another run opens the file again";

    // The log stands in the folder of the source file. Its name keeps only what precedes the first
    // point: costs.2026.txt gives costs_.log.
    EXPECT_EQ(f->LogFileName(), m_dir.filePath(QStringLiteral("costs_.log")));
    QFile log(f->LogFileName());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList protocol = shell::fromWin1251(log.readAll()).split(QStringLiteral("\r\n"));
    // The test run and the load share one log: a heading and three lines for the test at 0 to 3,
    // then a heading and three lines for the load at 4 to 7. That makes eight, and the final line
    // break may add an empty ninth, so the size is only bounded from below.
    ASSERT_GE(protocol.size(), 8);
    EXPECT_TRUE(protocol.at(0).startsWith(QStringLiteral("*** - Тест - маска: [_________] -  ")))
        << protocol.at(0).toStdString();
    EXPECT_TRUE(protocol.at(0).endsWith(QStringLiteral(" - ***")));
    EXPECT_TRUE(protocol.at(4).startsWith(QStringLiteral("*** - Загрузка - маска: ["))) << protocol.at(4).toStdString();
    // In the load's part of the log the operation name follows the line after a blank, without the
    // colon that the result window shows.
    EXPECT_EQ(protocol.at(5), kThree.at(0) + QStringLiteral(" Поступление товаров от поставщика"));
}

// Template 10's VAT line comes to nothing for a loaded sum without VAT: no pair of 0,00 is written;
// the document's operations window, open meanwhile, shows what the load added.
TEST_F(LoadEconomyTest, ALoadWritesNoZeroPostingsAndTheOpenOperationsWindowShowsIt)
{
    // The window is opened before the load, so the row it shows at the end can only come from a
    // refresh made because of the load.
    accounting::ShowEconomyDocum(m_docum);
    accounting::TEconomyDocumNewForm *window = nullptr;
    // Other windows may be open too, so the one wanted is picked by its type and by the document
    // it shows.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *form = qobject_cast<accounting::TEconomyDocumNewForm *>(w); form && form->cdDocum() == m_docum)
            window = form;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->ListQ->RecordCount(), m_before);
    auto f = form(write({costRow("02", "1001", "6001", "12", "250.50")}));
    ASSERT_TRUE(f->TestMIClick());
    answerer.answer(ui::Button::Yes);
    ASSERT_TRUE(f->LoadMIClick());
    // Keys of new operations are taken to grow, so the greatest one with pack 12 is the one just
    // loaded, even if the document had such a pack before.
    const int op = selectOne(QStringLiteral("select max(cdEconomyDocum) from EconomyDocum where cdDocum = %1 and "
                                            "Pack = '12'")
                                 .arg(m_docum))
                       .toInt();
    ASSERT_EQ(selectOne(QStringLiteral("select cdEconomy from EconomyDocum where cdEconomyDocum = %1").arg(op)), 10);
    // Exactly two postings remain, the debit and the credit of 250,50. The VAT account 19.03 gets
    // no row at all, not even one of zero.
    EXPECT_EQ(count(QStringLiteral("select 1 as X from EconomyPost where cdEconomyDocum = %1").arg(op)), 2);
    EXPECT_EQ(
        count(QStringLiteral("select 1 as X from EconomyPost where cdEconomyDocum = %1 and BlnAcc = '19.03'").arg(op)),
        0);
    EXPECT_NEAR(
        selectOne(
            QStringLiteral("select Summa from EconomyPost where cdEconomyDocum = %1 and BlnAcc = '10.01'").arg(op))
            .toDouble(),
        250.5, 0.001);
    // The refresh of the window may wait in the event queue, so the events are run before its rows
    // are counted again.
    viewstest::processEvents();
    EXPECT_EQ(window->ListQ->RecordCount(), m_before + 1);
    window->close();
}

TEST_F(LoadEconomyTest, MaskSixtyKeepsLinesWhoseDebitStartsSoAndANewMaskNeedsANewTest)
{
    // The mask is compared with the start of the debit account only. 6001 and 60 pass for mask 60,
    // while 1001 is dropped although its credit is 6001.
    auto f = form(write({costRow("01", "6001", "5101", "", "1"), costRow("02", "1001", "6001", "", "2"),
                         costRow("03", "60", "51", "", "3")}));
    f->MaskEdit->setText(QStringLiteral("60"));
    // Setting the text does not move the focus, so the handler that applies the mask on leaving
    // the field is called by hand.
    f->MaskEditExit();
    EXPECT_EQ(f->file().lines().size(), 2);
    EXPECT_EQ(f->file().lines().at(1).code, QStringLiteral("03"));

    auto g = form(write(kThree));
    ASSERT_TRUE(g->TestMIClick());
    EXPECT_TRUE(g->LoadMI->isEnabled());
    // The earlier test run covered all three lines, and mask 41 leaves another set. Its result no
    // longer counts, and the load is switched off until the test is run again.
    g->MaskEdit->setText(QStringLiteral("41"));
    g->MaskEditExit();
    EXPECT_FALSE(g->LoadMI->isEnabled());
    // The handler refuses by itself as well, not only through the disabled menu item. No answer is
    // queued, and nothing is written.
    EXPECT_FALSE(g->LoadMIClick());
    EXPECT_EQ(operations(), m_before);
}

TEST_F(LoadEconomyTest, CommaAndPointReadAlikeUnderEitherSeparator)
{
    // Both passes load into the same document, two lines each. All four sums must be stored as
    // 1234.5, which the count of 4 at the end proves.
    for (const QChar separator : {QLatin1Char('.'), QLatin1Char(',')}) {
        rtl::formatSettings().decimalSeparator = separator;
        auto f = form(
            write({costRow("01", "4101", "6001", "21", "1234,50"), costRow("02", "4101", "6001", "22", "1234.50")}));
        ASSERT_TRUE(f->TestMIClick());
        answerer.answer(ui::Button::Yes);
        ASSERT_TRUE(f->LoadMIClick());
    }
    EXPECT_EQ(
        count(QStringLiteral("select 1 as X from EconomyDocum where cdDocum = %1 and Summa = 1234.5").arg(m_docum)), 4);
}

TEST_F(LoadEconomyTest, AnUnknownAccountOrABadSumFailsTheTestAndKeepsTheLoadOff)
{
    // Only the first line is good. The others have an unknown debit, a sum that is no number and
    // an unknown credit; each gets its own message, so one bad line does not stop the check of
    // those after it.
    auto f = form(write({costRow("01", "4101", "6001", "", "10"), costRow("02", "9901", "6001", "", "10"),
                         costRow("03", "4101", "6001", "", "12a4"), costRow("04", "4101", "9902", "", "1")}));
    EXPECT_FALSE(f->TestMIClick());
    const QStringList results = f->ResultMemo->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(results.size(), 4);
    // Accounts come without a point in the file and are reported with one after the second digit:
    // 9901 becomes 99.01.
    EXPECT_TRUE(results.at(1).endsWith(QStringLiteral(" : Нет счета 99.01"))) << results.at(1).toStdString();
    EXPECT_TRUE(results.at(2).endsWith(QStringLiteral(" : Строка 3, позиции 20-35 (сумма): «12a4» — не число")));
    EXPECT_TRUE(results.at(3).endsWith(QStringLiteral(" : Нет счета 99.02")));
    EXPECT_FALSE(f->LoadMI->isEnabled());
}

TEST_F(LoadEconomyTest, AFailureAtLineTwoRollsTheWholeLoadBack)
{
    // The loading function is called without the form, whose test run would have kept this file
    // from being loaded. The first line is good, so whatever was written for it must be gone after
    // the second fails.
    accounting::CostPostingFile file;
    file.setText(QStringList{costRow("01", "4101", "6001", "", "10"), costRow("02", "4101", "6001", "", "x")}.join(
        QLatin1Char('\n')));
    try {
        (void)accounting::LoadCostPostingLines(db(), file.lines(), m_docum, 1010, QDate::currentDate());
        FAIL() << "the load went through";
    } catch (const std::runtime_error &e) {
        EXPECT_TRUE(QString::fromStdString(e.what()).startsWith(
            QStringLiteral("Загрузка прервана, ничего не записано: строка 2 «")))
            << e.what();
    }
    EXPECT_EQ(operations(), m_before);
    // The count alone would not reveal a transaction left open on the connection, so that is
    // checked separately.
    EXPECT_FALSE(db().InTransaction());
}

// A posting named on many lines is answered alike on each, and the
// document's balance, recounted once after the inserts, is the one its
// postings make.
TEST_F(LoadEconomyTest, RepeatedPostingsAreAnsweredAlikeAndTheBalanceFollowsTheLoad)
{
    QStringList rows;
    // Even rows debit 4101 and odd rows 1001, so two account pairs repeat three times each, with
    // sums from 10 to 15.
    for (int i = 0; i < 6; ++i)
        rows << costRow("01", i % 2 ? "1001" : "4101", "6001", "", QString::number(10 + i).toLatin1().constData());
    rows << costRow("02", "5599", "6001", "", "5");
    accounting::CostPostingFile file;
    file.setText(rows.join(QLatin1Char('\n')));
    const accounting::CostPostingRun test =
        accounting::TestCostPostings(db(), file.lines(), 1010, QDate::currentDate(), false);
    ASSERT_EQ(test.results.size(), 7);
    // i % 2 is the first row with the same accounts. Only the part after " : " is compared,
    // because the rows themselves differ in their sums.
    for (int i = 2; i < 6; ++i)
        EXPECT_EQ(test.results.at(i).section(QStringLiteral(" : "), 1),
                  test.results.at(i % 2).section(QStringLiteral(" : "), 1));
    EXPECT_TRUE(test.errors) << "5599 is no account of the chart";
    EXPECT_TRUE(test.results.last().endsWith(QStringLiteral("Нет счета 55.99"))) << test.results.last().toStdString();

    const accounting::CostPostingRun load =
        accounting::LoadCostPostingLines(db(), file.lines(), m_docum, 1010, QDate::currentDate());
    // Six of seven lines go in: a line with an unknown account is left out and the rest are
    // loaded, whereas a sum that is no number aborts the whole load.
    EXPECT_EQ(load.inserted, 6);
    EXPECT_EQ(operations(), m_before + 6);
    // The stored balance must equal the one summed from the postings, where sign 1 adds and any
    // other sign subtracts. coalesce turns the null of an empty sum into 0, and the tolerance is
    // half of a hundredth.
    const QString saldo = QStringLiteral(
        "select coalesce(sum(Debet - Credit), 0) from EconomyDocumSaldo where cdDocum = %1 and BlnAcc = '60.01'");
    const QString posted = QStringLiteral("select coalesce(sum(iif(cdPostSign = 1, Summa, -Summa)), 0) from "
                                          "EconomyPost where cdDocum = %1 and cdDocumSelf = 0 and BlnAcc = '60.01'");
    EXPECT_NEAR(selectOne(saldo.arg(m_docum)).toDouble(), selectOne(posted.arg(m_docum)).toDouble(), 0.005);
}

TEST_F(LoadEconomyTest, TheTestRunCreatesMissingAccountsAndATemplateWhenAsked)
{
    const int templates = count(QStringLiteral("select 1 as X from EconomyRef"));
    // Neither account nor the analytic 07 is expected in the chart, so without the check box this
    // line would fail the test run.
    auto f = form(write({costRow("01", "2601", "9903", "", "10", "07")}));
    f->CreateCB->setChecked(true);
    ASSERT_TRUE(f->TestMIClick()) << f->ResultMemo->toPlainText().toStdString();
    EXPECT_EQ(count(QStringLiteral("select 1 as X from EconomyRef")), templates + 1);
    EXPECT_EQ(count(QStringLiteral(
                  "select 1 as X from BlnAccRef where cdClientSelf = 1010 and BlnAcc in ('26.01', '99.03')")),
              2);
    EXPECT_EQ(count(QStringLiteral("select 1 as X from AnlAccRef where cdClientSelf = 1010 and Anl = '26.01.07'")), 1);
    // Made once: the next run finds them.
    f->CreateCB->setChecked(false);
    // With the box cleared the run can pass only if the accounts and the template made before were
    // really stored, and the count shows that no second template was added.
    ASSERT_TRUE(f->TestMIClick());
    EXPECT_EQ(count(QStringLiteral("select 1 as X from EconomyRef")), templates + 1);
    answerer.answer(ui::Button::Yes);
    ASSERT_TRUE(f->LoadMIClick());
    // For a line with an analytic the comment is the code followed by the analytic's name; a line
    // without one gets the code alone.
    EXPECT_EQ(
        selectOne(QStringLiteral("select Comment from EconomyDocum where cdDocum = %1 and Summa = 10").arg(m_docum)),
        QStringLiteral("01 Аналитика 26.01.07"));
}

TEST_F(LoadEconomyTest, ABadDateOpensNothingAndTheEntryIsRegistered)
{
    // February has no 31st day, so the entry returns 0 and gives a single message that quotes the
    // date as it was passed.
    EXPECT_EQ(accounting::ShowLoadEconomy(m_docum, 1010, QStringLiteral("31.02.2026")), 0);
    EXPECT_EQ(answerer.messageTexts(), QStringList{QStringLiteral("Неверная дата: «31.02.2026»")});
    EXPECT_TRUE(views::TEntryPoints::instance().HasCall(QStringLiteral("ShowLoadEconomy")));
}

} // namespace
