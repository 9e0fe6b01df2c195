/*
 * Runs the "2 НДФЛ" click of the staff list from end to end: pay rows in the test database, the
 * form's questions, then an .xlsx file that is loaded again and compared cell by cell. The fixture
 * points the program-wide spreadsheet folder and opener at itself, so the file lands in a
 * temporary folder and its path is caught in m_opened. Both tests go through run(), which queues
 * the answers, clicks and returns the path. The runs of one test share a form, so a path left by a
 * run that succeeded must be cleared before one expected to fail.
 */
#include "controls/kiv_query.h"
#include "payroll/empl_list.h"
#include "payroll/ndfl2.h"
#include "platform/system/excel.h"
#include "platform/system/xlsx_template.h"
#include "tests/payroll/payroll_fixture.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using payrolltest::PayrollTest;

// "2 НДФЛ" from the staff list for last year, into a folder of the test's
// own, opened by a stand-in that remembers the file.
class Ndfl2StatementTest : public PayrollTest
{
protected:
    void SetUp() override
    {
        PayrollTest::SetUp();
        sys::setSpreadsheetFolder(m_folder.path());
        sys::setSpreadsheetOpener([this](const QString &path) {
            m_opened = path;
            return true;
        });
        m_view = views::TView::make<payroll::TEmplList>(QString());
        // A fatal failure here makes gtest skip the test body, so no test clicks on a form that
        // was not created; TearDown runs all the same.
        ASSERT_TRUE(m_view->CreateForm(false));
        m_form = dynamic_cast<payroll::TEmplListForm *>(m_view->Form());
    }

    void TearDown() override
    {
        // The view goes while the base fixture is still set up, the reverse of the order in SetUp.
        m_view.reset();
        // The opener holds this fixture's address and outlives it as a program-wide setting, so it
        // has to be unset before the fixture is destroyed.
        sys::setSpreadsheetOpener(nullptr);
        sys::setSpreadsheetFolder(QString());
        PayrollTest::TearDown();
    }

    // The statement of an employee for last year up to a month.
    QString run(int cdClient, const QString &month)
    {
        // The click is not told whose statement to make, so the list must stand on the employee
        // first.
        EXPECT_TRUE(m_form->ListQ->Locate(QStringLiteral("CDCLIENT"), cdClient));
        // All answers are queued before the click, because the questions come up inside it. They
        // are used in order: year, month, then the buttons.
        answerer.answerInput(QString::number(QDate::currentDate().year() - 1));
        answerer.answerInput(month);
        answerer.answer(ui::Button::Yes);
        answerer.answer(ui::Button::Ok); // a message, when one comes
        m_form->NDFL_2Click();
        return m_form->LastNdfl2File;
    }

    int paidEmployee()
    {
        // With no tax row (kind 215) the result converts to 0, which the first test rejects before
        // going on.
        return selectOne(QStringLiteral("select first 1 P.cdClient from PayRoll P join ClientRef C on C.cdClient = "
                                        "P.cdClient where P.cdKindOfPay = 215 order by C.Client"))
            .toInt();
    }

    QTemporaryDir m_folder;
    QString m_opened;
    views::ViewPtr<payroll::TEmplList> m_view;
    // Taken from m_view and not deleted here; it is of no use once TearDown has reset the view.
    payroll::TEmplListForm *m_form = nullptr;
};

TEST_F(Ndfl2StatementTest, TheFilledFormReadsBackFromTheWrittenFile)
{
    const int who = paidEmployee();
    ASSERT_NE(who, 0);
    const QString path = run(who, QStringLiteral("12"));
    ASSERT_FALSE(path.isEmpty()) << answerer.messageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(m_opened, path);
    EXPECT_TRUE(path.startsWith(m_folder.path()));
    // The mask keeps only the bits that must be off: a file with mode 0600 gives an empty set and
    // passes, while 0640 or 0604 fails.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup),
              QFileDevice::Permissions());
    EXPECT_EQ(QFileInfo(QFileInfo(path).absolutePath()).permissions()
                  & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeGroup | QFile::ExeOther),
              QFileDevice::Permissions());

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    sys::TXlsxTemplate sheet;
    QString error;
    ASSERT_TRUE(sheet.Load(file.readAll(), &error)) << error.toStdString();
    // One month's income stands for all twelve: the total in row 49 is expected to be this sum
    // times 12, so the employee's pay has to be the same every month.
    const double tarif =
        selectOne(
            QStringLiteral("select first 1 SummaPay from PayRoll where cdClient = %1 and cdTaxCode = 2000").arg(who))
            .toDouble();
    const QString name =
        selectOne(QStringLiteral("select Client from ClientRef where cdClient = %1").arg(who)).toString();
    const struct
    {
        int row, column;
        QString text;
        // Tells sums from codes: "2000" as an income code must be stored as text, while a sum must
        // be a real number in the sheet.
        bool number;
    } cells[] = {{8, 2, QStringLiteral("ООО «Ромашка»"), false},
                 {5, 33, QStringLiteral("7701000026"), false},
                 {9, 11, QStringLiteral("45286575000"), false},
                 {11, 33, name, false},
                 {13, 53, QStringLiteral("643"), false},
                 {21, 20, QStringLiteral("13"), false},
                 {23, 2, QStringLiteral("1"), false},
                 {23, 5, QStringLiteral("2000"), false},
                 {23, 9, QString::number(tarif, 'g', 15), true},
                 {34, 2, QStringLiteral("12"), false},
                 {43, 2, QStringLiteral("103"), false},
                 {43, 7, QStringLiteral("4800"), true},
                 {49, 44, QString::number(tarif * 12, 'g', 15), true},
                 {1, 2, QStringLiteral("СПРАВКА О ДОХОДАХ ФИЗИЧЕСКОГО ЛИЦА (форма 2-НДФЛ)"), false}};
    for (const auto &c : cells) {
        EXPECT_EQ(sheet.CellText(c.row, c.column), c.text) << c.row << "," << c.column;
        EXPECT_EQ(sheet.CellIsNumber(c.row, c.column), c.number) << c.row << "," << c.column;
    }
    // The demo withholds the tax it computes: no warning.
    EXPECT_FALSE(answerer.messageTexts().contains(payroll::kNdfl2TaxWarning));
}

TEST_F(Ndfl2StatementTest, AWrongMonthAnOldTemplateAndAWithholdingThatDiffersAreTold)
{
    const int who = paidEmployee();
    EXPECT_TRUE(run(who, QStringLiteral("13")).isEmpty());
    EXPECT_TRUE(answerer.messageTexts().contains(payroll::kNdfl2MonthError));
    EXPECT_TRUE(m_opened.isEmpty());

    // Raises every tax row of the employee by 10 roubles while the incomes stay, so the tax
    // withheld no longer matches the tax computed.
    asOwner(QStringLiteral("update PayRoll set SummaPay = SummaPay + 10 where cdKindOfPay = 215 and cdClient = %1")
                .arg(who));
    // The warning does not stop the statement: a file is still written.
    EXPECT_FALSE(run(who, QStringLiteral("3")).isEmpty());
    EXPECT_TRUE(answerer.messageTexts().contains(payroll::kNdfl2TaxWarning));

    m_opened.clear();
    // The run before succeeded and left its path here; without clearing it, the check for an empty
    // path could see the old one.
    m_form->LastNdfl2File.clear();
    // Done last, since the run before still needs a template that can be read.
    asOwner(QStringLiteral(
        "update OutFormRef set OutFormTemplate = x'D0CF11E0A1B11AE10000000000000000' where cdOutForm = 6"));
    EXPECT_TRUE(run(who, QStringLiteral("3")).isEmpty());
    EXPECT_TRUE(answerer.messageTexts().contains(
        QStringLiteral("Шаблон формы 2 НДФЛ хранится в формате, который эта версия не читает (нужен .xlsx)")));
    EXPECT_TRUE(m_opened.isEmpty());
}

} // namespace
