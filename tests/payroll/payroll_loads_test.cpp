// The payroll text loads, the accumulation loads and the cost-price file on
// the demo database, with their files made as code page 866 bytes.
#include "controls/kiv_date_panel.h"
#include "controls/reference_chooser.h"
#include "payroll/load_nu_list_form.h"
#include "payroll/load_pay_roll_form.h"
#include "payroll/load_registration.h"
#include "payroll/prime_cost_txt_form.h"
#include "platform/data/connection.h"
#include "platform/data/error.h"
#include "platform/data/transaction.h"
#include "platform/report/report.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/format_settings.h"
#include "shell/helpers/code_page_text.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/store_vars.h"
#include "tests/payroll/payroll_fixture.h"
#include "tests/support/scripted_answerer.h"
#include "tests/support/test_environment.h"
#include "views/entry_points.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>

// Runs the payroll loads from file to database. A test builds a file in the load's layout, queues
// the month, the confirmations and the file name, and calls the load; afterwards it compares the
// rows written and the log. The log window is not shown modally: a hook copies its text into
// logText. PayrollLoadsTest holds this machinery, AccumulationTest adds a reader for the PAYROLL
// table, and PrimeCostTest turns the direction round and reads the file that an unload wrote.
// Answers must be queued before the call, since the load asks while it runs.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
// PrintTo has to stand in the namespace of QString, because gtest finds it by argument-dependent
// lookup. Failed comparisons then print the text itself.
QT_END_NAMESPACE

namespace {

using ui::Button;

const QByteArray kBar("\xB3");

// Егоров (0100) and Ларина (0102) work in ООО «Ромашка» since 2015 and 2017.
const QString kEgorov = QStringLiteral("Егоров Евгений Маркович");
const QString kLarina = QStringLiteral("Ларина Людмила Андреевна");
// The CDCLIENT keys of the two employees. Some queries below spell them out as 7701 and 7703.
constexpr int kEgorovKey = 7701;
constexpr int kLarinaKey = 7703;

// Columns 1-19 of a list-load row; the rest stay empty.
QByteArray nuRow(const std::map<int, QString> &columns)
{
    // The row opens with a bar and each column closes with one, so column c stands between bars c
    // and c + 1. The numbers are those the refusal messages quote, as in column 7 for the advance.
    QByteArray row = kBar;
    for (int c = 1; c <= 19; ++c) {
        const auto it = columns.find(c);
        row += shell::toDos866(it == columns.end() ? QStringLiteral(" ") : it->second) + kBar;
    }
    return row;
}

QByteArray barRow(const QStringList &columns, char bar = '|')
{
    // Unlike in nuRow, the columns go by position and gaps are not filled in: a column left empty
    // must be passed as an empty text, which puts two bars side by side.
    QByteArray row(1, bar);
    for (const QString &c : columns)
        row += shell::toDos866(c) + bar;
    return row;
}

// Answers the chooser's period question with a key, or cancels it.
class PeriodChooser : public controls::ReferenceChooser
{
public:
    void GetValue(const QString &, int, QString &, bool &, controls::TobContext *) override {}
    void InputValue(const QString &name, const QString &, int &code, QString &text, bool &accept,
                    controls::TobContext *) override
    {
        // The question is noted before it is answered, so a cancelled one is recorded too. On
        // entry, code still holds the key on which the list would open.
        asked << name;
        opensOn << code;
        // Cancelling means leaving code, text and accept just as the caller set them.
        if (period == 0)
            return;
        code = period;
        text = periodText;
        accept = true;
    }
    void ZeroValue(const QString &, int &, QString &, bool &, controls::TobContext *) override {}
    void ReleaseInstance(const QString &) override {}
    // Zero, the starting value, cancels the question; a test that wants a period must set it.
    int period = 0;
    QString periodText;
    QStringList asked;
    // The key each choice opened on.
    QList<int> opensOn;
};

class PayrollLoadsTest : public payrolltest::PayrollTest
{
protected:
    void SetUp() override
    {
        PayrollTest::SetUp();
        // The views' fixture installs an answerer of its own: this one answers.
        ui::DialogService::instance().setAnswerer(&answerer);
        // The month question asks for any month, not only the working ones.
        shell::DateLimitHook = nullptr;
        // The directory goes away with the fixture, and the files made in it go too.
        ASSERT_TRUE(m_dir.isValid());
        // Stands in for the modal display, so a load returns without waiting for a user. onShown
        // runs while the dialog still exists, which is the moment when a test can press its
        // buttons.
        payroll::TLoadLogForm::SetModalShower([this](QDialog &d) {
            shown << d.objectName();
            if (auto *memo = d.findChild<QPlainTextEdit *>(QStringLiteral("LogMemo")))
                logText = memo->toPlainText();
            if (onShown)
                onShown(d);
        });
        // The loads are aimed at the current month, so its first day is worked out here, not
        // fixed. The period key found for it is what linesOf expects in each line.
        month = QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1);
        period =
            selectOne(
                QStringLiteral("select CDPERIOD from PERIODREF where FROMDATE = '%1'").arg(month.toString(Qt::ISODate)))
                .toInt();
        // The default chooser is global and would outlive this fixture's member, so the previous
        // one is kept for TearDown to restore.
        m_previousChooser = controls::ReferenceChooser::defaultChooser();
        controls::ReferenceChooser::setDefaultChooser(&chooser);
    }

    void TearDown() override
    {
        // The chooser and the modal hook point into this fixture, so they are withdrawn before it
        // goes away.
        controls::ReferenceChooser::setDefaultChooser(m_previousChooser);
        payroll::TLoadLogForm::SetModalShower(nullptr);
        payroll::TPrimeCostTxtForm::SetPreviewer(nullptr);
        payroll::UnregisterPayrollLoads();
        // Tests change the decimal separator and the date format, which are global; the Russian
        // settings return for the next test.
        rtl::formatSettings() = rtl::FormatSettings::russian();
        PayrollTest::TearDown();
    }

    QString file(const QString &name, const QByteArray &bytes)
    {
        // The name counts, since the log and the refusals quote it. A second call with the same
        // name replaces the contents. The local QFile closes on return, so the bytes are on disk
        // before a load opens the path.
        const QString path = m_dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // The next month question is answered with the day (OK), or cancelled.
    void chooseMonth(const std::optional<QDate> &day)
    {
        // The month dialog blocks in its own event loop, so its answer is a timer that fires
        // inside that loop. Hence chooseMonth is called before the load. The day is captured by
        // value, because this function has long returned when the timer fires.
        QTimer::singleShot(0, [day] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            if (!day) {
                dialog->findChild<QPushButton *>(QStringLiteral("CancelBtn"))->click();
                return;
            }
            dialog->findChild<controls::TKivDatePanel *>(QStringLiteral("FirstPanel"))->SetDate(rtl::toDate(*day));
            dialog->findChild<QPushButton *>(QStringLiteral("OkBtn"))->click();
        });
    }

    // The month confirmed, the file chosen.
    void monthAndFile(const QString &path, const QDate &day = QDate())
    {
        // An invalid day, the default, stands for the current month. The Yes is queued here for
        // the confirmation of the month, so answers to later questions must be added after this
        // call.
        chooseMonth(day.isValid() ? day : month);
        answerer.answer(Button::Yes);
        answerer.answerFile(path);
    }

    void answerQuestions(std::initializer_list<bool> answers)
    {
        for (bool a : answers)
            answerer.answer(a ? Button::Yes : Button::No);
    }

    int lines(const QString &where = QString())
    {
        // Counts the lines in the documents of firm 1010 for the current period. Comparing the
        // count before and after a load shows whether it left anything behind.
        return count(QStringLiteral("select L.CDCLIENTDOC from CLIENTDOCLIST L join DOCUMREF D on D.CDDOCUM = "
                                    "L.CDDOCUM where D.CDCLIENTSELF = 1010 and D.CDPERIOD = %1 %2")
                         .arg(period)
                         .arg(where.isEmpty() ? QString() : QStringLiteral(" and ") + where));
    }

    // "sign:kind:valtype:value" of an employee's lines written since the key, in order.
    QStringList linesOf(int employee, int sinceKey)
    {
        // Takes the lines with a key above sinceKey, in the order of their keys, which is how the
        // expected lists are written. The document's own type is read along with each line to
        // compare the two.
        data::Query q(db());
        q.setSQL(
            QStringLiteral("select L.CDSIGNDOCUM, L.CDKINDOFPAY, L.CDVALTYPE, L.VALUEDP, L.CDPERIOD, L.CDCLIENTSELF, "
                           "L.FROMDATE, L.TODATE, L.RECIEVER, L.ADDRESS, L.DOCUMENT_NUMBER, D.CDSIGNDOCUM "
                           "from CLIENTDOCLIST L join DOCUMREF D on D.CDDOCUM = L.CDDOCUM "
                           "where L.CDCLIENT = %1 and L.CDCLIENTDOC > %2 order by L.CDCLIENTDOC")
                .arg(employee)
                .arg(sinceKey));
        q.Open();
        QStringList out;
        for (; !q.Eof(); q.Next()) {
            // Period, firm and document type are checked here for each line, so the texts need not
            // carry them all. It also limits this reader to loads into the current month.
            EXPECT_EQ(q.Fields(4)->AsInteger(), period);
            EXPECT_EQ(q.Fields(5)->AsInteger(), 1010);
            EXPECT_EQ(q.Fields(0)->AsInteger(), q.Fields(11)->AsInteger());
            QString l = QStringLiteral("%1:%2:%3:%4")
                            .arg(q.Fields(0)->AsInteger())
                            .arg(q.Fields(1)->AsInteger())
                            .arg(q.Fields(2)->AsInteger())
                            .arg(q.Fields(3)->AsFloat());
            // A null field is left out without a gap, so the length of the text varies. An alimony
            // line with an end date and no start date shows that single date right after its
            // value.
            for (int i = 6; i <= 10; ++i)
                if (!q.Fields(i)->IsNull())
                    l += QLatin1Char(':')
                         + (i <= 7 ? rtl::dateOf(q.Fields(i)->AsDateTime()).toString(Qt::ISODate)
                                   : q.Fields(i)->AsString());
            out << l;
        }
        return out;
    }

    int lastLineKey()
    {
        // Taken before a load as the mark from which its new lines are counted; an empty table
        // gives 0.
        return selectOne(QStringLiteral("select coalesce(max(CDCLIENTDOC), 0) from CLIENTDOCLIST")).toInt();
    }

    ui::ScriptedAnswerer answerer;
    PeriodChooser chooser;
    // Object names of the windows shown, in order. An empty list proves that a load stopped before
    // it had anything to report.
    QStringList shown;
    // Text of the last log window; it keeps its old value when no further window is shown.
    QString logText;
    std::function<void(QDialog &)> onShown;
    QDate month;
    int period = 0;

private:
    QTemporaryDir m_dir;
    controls::ReferenceChooser *m_previousChooser = nullptr;
};

TEST_F(PayrollLoadsTest, TheLoadsAndTheCostPriceFileAreRegisteredAndTheWritsLoadIsNot)
{
    for (const char *name :
         {"LoadNUListFromFile", "LoadAlloChildFromFile", "LoadLendFromFile", "LoadAlimFromFile", "LoadESNFromFile",
          "LoadPayRollNalogFromFile", "LoadPayRollFromFile", "LoadPayRollPrem40FromFile", "PrimeCostToFile"})
        EXPECT_TRUE(views::TEntryPoints::instance().HasCall(QLatin1String(name))) << name;
    EXPECT_FALSE(views::TEntryPoints::instance().HasCall(QStringLiteral("LoadWritFromFile")));
    // TearDown unregisters once more, so doing it twice has to be harmless.
    payroll::UnregisterPayrollLoads();
    EXPECT_FALSE(views::TEntryPoints::instance().HasCall(QStringLiteral("PrimeCostToFile")));
}

TEST_F(PayrollLoadsTest, TheListLoadWithEveryPartWritesItsLinesAndTheAppointment)
{
    const int since = lastLineKey();
    // The first line is a heading without bars. The first row fills the columns of every part, the
    // second leaves out base pay, and the third names an employee who does not exist.
    const QString path =
        file(QStringLiteral("nu.txt"),
             "Список\r\n"
                 + nuRow({{1, "0100"},
                          {2, kEgorov},
                          {4, "1"},
                          {6, "5"},
                          {7, "1000"},
                          {8, "20011234"},
                          {9, "10"},
                          {10, "15"},
                          {11, "12"},
                          {12, "4"},
                          {13, "1"},
                          {14, "30000"},
                          {15, "200"},
                          {16, "300"},
                          {17, "3"},
                          {18, "*"},
                          {19, "40817810"}})
                 + "\r\n" + nuRow({{1, "0102"}, {2, kLarina}, {3, "нет"}, {6, "7"}, {12, "2"}, {13, "6"}}) + "\r\n"
                 + nuRow({{1, "0999"}, {2, QStringLiteral("Нет Такого")}, {12, "1"}}) + "\r\n");
    monthAndFile(path);
    // Eleven answers, one for each part of the load. Message 0 is the confirmation of the month,
    // so the parts' questions are messages 1 to 11.
    answerQuestions({true, true, true, true, true, true, true, true, true, true, true});
    payroll::LoadNUListFromFile(1010);

    // The lines follow the order of the parts, not of the columns. Column 14 gives 30000, column 7
    // the advance of 1000, and column 10 turns 15 percent into 0.15. Code 5 in column 6 becomes
    // 3000 of kind 380, and the 1 in column 4 a single line of kind 378.
    EXPECT_EQ(linesOf(kEgorovKey, since),
              (QStringList{"1000:111:1:30000", "1000:286:1:200", "1000:287:1:300", "1016:208:1:1000", "1017:228:0:1",
                           "1002:169:0:10", "1001:165:0:12", "1005:382:1:0.15", "1020:380:1:3000", "1020:378:1:1"}));
    EXPECT_EQ(selectOne(QStringLiteral(
                            "select ACCMAESTRO || '/' || FL_ACCBANK_PAYMENT from EMPLOYEEREF where CDCLIENT = 7701"))
                  .toString(),
              QStringLiteral("40817810/1"));
    // Column 17 sets the pay form 3, and the eight digits 20011234 of column 8 are cut into 20, 01
    // and 1234.
    EXPECT_EQ(
        selectOne(QStringLiteral(
                      "select CDPAYFORM || '/' || DEBET || '/' || DEBET_ANL from EMPLOYEEMOVE "
                      "where CDEMPLOYEEMOVE = (select CDEMPLOYEEMOVE from STAFF_EMPLOYEE_LIST where CDCLIENT = 7701)"))
            .toString(),
        QStringLiteral("3/20/01/1234"));
    // Ларина: a union mark, so no fee; code 7 dates her deduction from the
    // start of the load month's year; no base pay columns.
    EXPECT_EQ(linesOf(kLarinaKey, since), QStringList());
    EXPECT_EQ(
        rtl::dateOf(selectOne(QStringLiteral("select TAXLGOTDATE from EMPLOYEEREF where CDCLIENT = 7703")).toDouble()),
        QDate(month.year(), 1, 1));
    // An unknown employee is a remark and no refusal: the rows before it are still written.
    EXPECT_TRUE(logText.contains(QStringLiteral("Сотрудник не найден 0999 Нет Такого (cdPayForm = )")));
    EXPECT_EQ(shown, QStringList{QStringLiteral("LoadNUListForm")});
    EXPECT_EQ(answerer.messages().at(1).caption, QStringLiteral("Запрос"));
    EXPECT_EQ(answerer.messages().at(1).text, QStringLiteral("Грузим оклады и тарифные ставки?"));
    EXPECT_EQ(answerer.messages().at(11).text, QStringLiteral("Счета сбербанка"));
}

TEST_F(PayrollLoadsTest, TheListLoadAnsweredNoEverywhereWritesNothing)
{
    const QString kPayFormSql = QStringLiteral(
        "select M.CDPAYFORM from EMPLOYEEMOVE M join STAFF_EMPLOYEE_LIST S on S.CDEMPLOYEEMOVE = M.CDEMPLOYEEMOVE "
        "where S.CDCLIENT = 7701");
    const int payForm = selectOne(kPayFormSql).toInt();
    const int before = lines();
    // The row holds values that would be written after a Yes, so unchanged data shows that the
    // answers, not empty columns, held them back.
    const QString path =
        file(QStringLiteral("nu.txt"),
             nuRow({{1, "0100"}, {2, kEgorov}, {12, "4"}, {13, "1"}, {14, "30000"}, {17, "3"}, {19, "1"}}));
    monthAndFile(path);
    // A No skips its own part and the next question still comes, so eleven answers are needed here
    // as well.
    answerQuestions({false, false, false, false, false, false, false, false, false, false, false});
    payroll::LoadNUListFromFile(1010);
    EXPECT_EQ(lines(), before);
    EXPECT_EQ(selectOne(kPayFormSql).toInt(), payForm);
}

TEST_F(PayrollLoadsTest, TheListLoadRefusesABadColumnAndWritesNothing)
{
    struct Case
    {
        // Columns laid over the good second row of the file, so each case has a single mistake.
        std::map<int, QString> bad;
        const char *refusal;
    };
    // The first case has a letter among its digits. The column with eight digits is checked piece
    // by piece, so AB alone is quoted. The category must be whole: 4,5 is refused there, although
    // a premium percentage may have a decimal comma.
    const Case cases[] = {
        {{{7, "1О00"}}, "строка 2, столбец 7 (Аванс): «1О00» не число"},
        {{{8, "20AB1234"}}, "строка 2, столбец 8 (ШПЗ): «AB» не целое число"},
        {{{4, "два"}}, "строка 2, столбец 4 (Вычеты 1): «два» не целое число"},
        {{{12, "4,5"}}, "строка 2, столбец 12 (Категория): «4,5» не целое число"},
    };
    for (const Case &c : cases) {
        const int before = lines();
        std::map<int, QString> row{{1, "0102"}, {2, kLarina}, {12, "4"}, {13, "1"}, {7, "5"}};
        for (const auto &[k, v] : c.bad)
            row[k] = v;
        const QString path =
            file(QStringLiteral("bad.txt"),
                 nuRow({{1, "0100"}, {2, kEgorov}, {12, "4"}, {13, "1"}, {7, "500"}}) + "\r\n" + nuRow(row) + "\r\n");
        monthAndFile(path);
        answerQuestions({true, true, true, true, true, true, true, true, true, true, true});
        payroll::LoadNUListFromFile(1010);
        // The first row is good and has an advance of 500, yet its line must be missing too: one
        // bad column refuses the whole file. The refusal is then the entire log, without a closing
        // line.
        EXPECT_EQ(lines(), before) << c.refusal;
        EXPECT_EQ(logText, QStringLiteral("Файл \"bad.txt\", ") + QString::fromUtf8(c.refusal));
    }
}

TEST_F(PayrollLoadsTest, PremiumsAndTaxCodesFollowTheirRules)
{
    const int since = lastLineKey();
    const QString path = file(
        QStringLiteral("p.txt"),
        nuRow({{1, "0100"}, {2, kEgorov}, {10, "12,345"}, {12, "4"}, {13, "1"}, {6, "3"}}) + "\n"
            + nuRow(
                {{1, "0102"}, {2, kLarina}, {10, "15"}, {12, "5"}, {13, "2"}, {6, "5"}, {4, "2"}, {5, "1"}, {3, "x"}}));
    monthAndFile(path);
    // The sixth, seventh and tenth questions get a Yes: the two premiums and the tax deductions.
    answerQuestions({false, false, false, false, false, true, true, false, false, true, false});
    payroll::LoadNUListFromFile(1010);
    // Premiums are stored as a share with two decimals: 12,345 percent is 0.12345 and becomes
    // 0.12. The values in columns 12 and 13 lead the first employee's premium to document type
    // 1005 and the second one's to 1006.
    EXPECT_EQ(linesOf(kEgorovKey, since), (QStringList{"1005:382:1:0.12", "1020:380:1:500"}));
    // Columns 4 and 5 hold counts and not values. The 2 in column 4 gives two lines with value 1,
    // and the 1 in column 5 gives one line with value 2.
    EXPECT_EQ(linesOf(kLarinaKey, since),
              (QStringList{"1006:382:1:0.15", "1020:380:1:3000", "1020:378:1:1", "1020:378:1:1", "1020:378:1:2"}));
}

TEST_F(PayrollLoadsTest, EveryRemarkOfTheListLoadReachesTheLog)
{
    // A month without documents, an employee without a move in it.
    asOwner(QStringLiteral("insert into CLIENTREF (CDCLIENT, CLIENT, CDSIGNCLIENT, CDCLIENTPARENT) values (98301, "
                           "'Новиков Нил Нилович', 1, 1010)"));
    asOwner(QStringLiteral("update EMPLOYEEREF set TABNOM = '0777' where CDCLIENT = 98301"));
    // Two moves at different places give the employee several entries in STAFF_EMPLOYEE_LIST. The
    // load cannot tell which one to change, so pay form and cost code become remarks asking for
    // entry by hand.
    asOwner(
        QStringLiteral("insert into EMPLOYEEMOVE (CDEMPLOYEEMOVE, CDCLIENT, CDCLIENTSELF, CDEMPLOYEEMOVETYPE, "
                       "DATESTART, CDCLIENTWHERE, TABNOM) values (98301, 98301, 1010, 1, '2021-03-01', 1020, '0777')"));
    asOwner(
        QStringLiteral("insert into EMPLOYEEMOVE (CDEMPLOYEEMOVE, CDCLIENT, CDCLIENTSELF, CDEMPLOYEEMOVETYPE, "
                       "DATESTART, CDCLIENTWHERE, TABNOM) values (98302, 98301, 1010, 4, '2021-03-01', 1021, '0777')"));
    // The first row lacks its pay system. The second has a value for each part that needs a
    // document, so that each absent document earns its remark.
    const QString path = file(QStringLiteral("r.txt"), nuRow({{1, "0102"}, {2, kLarina}, {12, "4"}, {13, ""}}) + "\n"
                                                           + nuRow({{1, "0777"},
                                                                    {2, QStringLiteral("Новиков Нил Нилович")},
                                                                    {12, "5"},
                                                                    {13, "2"},
                                                                    {14, "1"},
                                                                    {16, "3"},
                                                                    {7, "1"},
                                                                    {9, "1"},
                                                                    {11, "1"},
                                                                    {10, "1"},
                                                                    {6, "3"},
                                                                    {17, "4"},
                                                                    {8, "20011234"}})
                                                           + "\n");
    // Any day will do: the 10th stands for the whole of March 2021.
    monthAndFile(path, QDate(2021, 3, 10));
    answerQuestions({true, true, true, true, true, true, true, true, true, true, true});
    payroll::LoadNUListFromFile(1010);
    const QStringList log = logText.split(QLatin1Char('\n'));
    // The whole log is compared, so the order counts: the remarks come part by part. The closing
    // count is of rows in the file, 2 here, although no document took a line.
    EXPECT_EQ(log, (QStringList{"!!! У сотрудника не определена система оплаты труда ! 0102 " + kLarina,
                                "Документ по окладам, надбавкам и ставкам не найден", "Документ по авансу не найден",
                                "Документ по профвзносам не найден", "Документ на доплату за профмастерство не найден",
                                "Документ на доплату на вредность не найден", "Документ % премии сдельщикам не найден",
                                "!!! Проставте cdPayForm = 4 вручную !!! Несколько записей в STAFF_EMPLOYEE_LIST на "
                                "Сотрудника 0777 Новиков Нил Нилович",
                                "!!! Проставте ШПЗ = 20011234 вручную !!! Несколько записей в STAFF_EMPLOYEE_LIST на "
                                "Сотрудника 0777 Новиков Нил Нилович",
                                "Документ по налоговым льготам не найден",
                                "Загрузка завершена: строк для загрузки в файле \"r.txt\": 2"}));
}

TEST_F(PayrollLoadsTest, TheListLoadFindsItsDocumentsWhateverTheSessionsDateFormat)
{
    // The documents are found by date, so the lookup must not depend on how the session writes
    // dates. The question shown to the user does follow the session's format, as the last check
    // expects.
    rtl::formatSettings().shortDateFormat = QStringLiteral("yyyy-mm-dd");
    rtl::formatSettings().dateSeparator = QLatin1Char('-');
    const int since = lastLineKey();
    monthAndFile(file(QStringLiteral("f.txt"), nuRow({{1, "0100"}, {2, kEgorov}, {7, "700"}, {12, "4"}, {13, "1"}})));
    // Only the second question, the advance, gets a Yes, so column 7 alone produces a line.
    answerQuestions({false, true, false, false, false, false, false, false, false, false, false});
    payroll::LoadNUListFromFile(1010);
    EXPECT_EQ(linesOf(kEgorovKey, since), QStringList{"1016:208:1:700"});
    EXPECT_TRUE(answerer.messages().front().text.startsWith(QStringLiteral("Загружаем в документ от ")
                                                            + month.toString(QStringLiteral("yyyy-MM-dd"))));
}

TEST_F(PayrollLoadsTest, ADatabaseErrorAtRowFortyLeavesNothing)
{
    QByteArray bytes;
    // There is no heading, so row i is also line i of the file. Row 40 carries an account of 31
    // digits, which the database refuses; the other rows are good.
    for (int i = 1; i <= 45; ++i)
        bytes += nuRow({{1, "0100"},
                        {2, kEgorov},
                        {7, "1"},
                        {12, "4"},
                        {13, "1"},
                        {19, i == 40 ? QString(31, QLatin1Char('9')) : QStringLiteral("123")}})
                 + "\r\n";
    const int before = lines();
    const QString account =
        selectOne(QStringLiteral("select ACCMAESTRO from EMPLOYEEREF where CDCLIENT = 7701")).toString();
    monthAndFile(file(QStringLiteral("e.txt"), bytes));
    // Advances and accounts are both switched on, so the 39 rows before the error have touched two
    // tables. Both must come back unchanged, which takes one transaction around the whole file.
    answerQuestions({false, true, false, false, false, false, false, false, false, false, true});
    payroll::LoadNUListFromFile(1010);
    EXPECT_EQ(lines(), before);
    EXPECT_EQ(selectOne(QStringLiteral("select ACCMAESTRO from EMPLOYEEREF where CDCLIENT = 7701")).toString(),
              account);
    const QStringList log = logText.split(QLatin1Char('\n'));
    EXPECT_TRUE(log.last().startsWith(QStringLiteral("Загрузка прервана, ничего не записано: ")))
        << log.last().toStdString();
    EXPECT_TRUE(log.last().endsWith(QStringLiteral("(файл \"e.txt\", строка 40)"))) << log.last().toStdString();
}

TEST_F(PayrollLoadsTest, AllowancesLoansAndAlimonyWriteTheirLines)
{
    const int since = lastLineKey();
    struct Case
    {
        void (*load)(int);
        QByteArray file;
        QStringList lines;
        QString log;
    };
    // Builds the closing line of the log. It counts rows read, including those skipped with a
    // remark: the allowance file reports 5 rows for its two lines.
    const auto done = [](int file, int rows) {
        return QStringLiteral("Загрузка завершена: строк для загрузки в файле \"s%1.txt\": %2").arg(file).arg(rows);
    };
    // Allowance codes 150 and 151 become kinds 8250 and 8251; a row without an amount is passed
    // over in silence. One loan row gives two lines, 100 and 20, with the same pair of dates. For
    // alimony, direction 03 leads to kind 324 and an empty one to 217; the unknown 02 is remarked,
    // but its line is still written as 217.
    const Case cases[] = {
        {payroll::LoadAlloChildFromFile,
         barRow({"0100", kEgorov, "150", "1500,50", "01/03/2025"}) + "\n" + barRow({"0100", kEgorov, "151", "", ""})
             + "\n" + barRow({"0100", kEgorov, "999", "5", ""}) + "\n" + barRow({"0100", kEgorov, "151", "700", ""})
             + "\n" + barRow({"0555", "X", "151", "1", ""}),
         {"1003:8250:1:1500.5:2025-03-01", "1003:8251:1:700"},
         "Не нашли в справочнике вид оплаты 999\nСотрудник не найден 0555 X\n" + done(1, 5)},
        {payroll::LoadLendFromFile,
         barRow({"0100", kEgorov, "01.01.2025", "100", "", "20", "", "31.12.2025"}) + "\n"
             + barRow({"0555", "X", "", "1", "", "", "", ""}),
         {"1010:282:1:100:2025-01-01:2025-12-31", "1010:279:1:20:2025-01-01:2025-12-31"},
         "Сотрудник не найден 0555 \n" + done(2, 2)},
        {payroll::LoadAlimFromFile,
         barRow({"0100", kEgorov, "ВС 1", "25", "", "31.12.2030", "", "Егорова А.", "Москва"}) + "\n"
             + barRow({"0100", kEgorov, "ВС 2", "100", "03", "", "", "Б", "Тверь"}) + "\n"
             + barRow({"0100", kEgorov, "ВС 3", "10", "02", "", "", "", ""}),
         {"1011:217:1:25:2030-12-31:Егорова А.:Москва:ВС 1", "1011:324:0:100:Б:Тверь:ВС 2", "1011:217:1:10:ВС 3"},
         "Не определено направление 02 Сотрудник не найден 0100 \n" + done(3, 3)},
    };
    int n = 0;
    for (const Case &c : cases) {
        // The mark moves on for each case, because all three loads write to the same employee.
        const int from = lastLineKey();
        monthAndFile(file(QStringLiteral("s%1.txt").arg(++n), c.file));
        c.load(1010);
        EXPECT_EQ(linesOf(kEgorovKey, from), c.lines) << n;
        EXPECT_EQ(logText, c.log) << n;
    }
    EXPECT_GT(lastLineKey(), since);
}

TEST_F(PayrollLoadsTest, WithoutItsDocumentALoadReadsNoRow)
{
    const int before = lines();
    // The bad row would be refused if it were read.
    monthAndFile(file(QStringLiteral("d.txt"), barRow({"0100", kEgorov, "150", "плохо", ""})), QDate(2021, 2, 3));
    payroll::LoadAlloChildFromFile(1010);
    // The missing document is the whole log. Had the amount been read, there would be a refusal
    // naming its row and column.
    EXPECT_EQ(logText, QStringLiteral("Документ не найден"));
    EXPECT_EQ(lines(), before);
}

TEST_F(PayrollLoadsTest, TheMonthQuestionNamesTheWholeMonthAndNoOrCancelWritesNothing)
{
    payroll::TLoadNUListForm form;
    // The 17th is widened to the month from the 1st to the last second of the 31st, and the
    // document's date is the 1st.
    chooseMonth(QDate(2025, 12, 17));
    answerer.answer(Button::Yes);
    EXPECT_TRUE(form.AskLoadMonth());
    EXPECT_EQ(
        answerer.messages().back().text,
        QStringLiteral("Загружаем в документ от 01.12.2025\nрасчетный период с 01.12.2025 по 31.12.2025 23:59:59 ?"));

    const int before = lines();
    const QString path = file(QStringLiteral("n.txt"), barRow({"0100", kEgorov, "150", "1", ""}));
    // Three ways out follow: No to the month's confirmation, Cancel in the month dialog, and no
    // file chosen. After the Cancel nothing more is queued, since nothing more is asked.
    chooseMonth(month);
    answerer.answer(Button::No);
    payroll::LoadAlloChildFromFile(1010);
    chooseMonth(std::nullopt);
    payroll::LoadLendFromFile(1010);
    chooseMonth(month);
    answerer.answer(Button::Yes);
    answerer.answerFile(std::nullopt);
    payroll::LoadAlimFromFile(1010);
    EXPECT_EQ(lines(), before);
    EXPECT_TRUE(shown.isEmpty());
    // The file was asked for once, by the third load; the first two ended before that question.
    EXPECT_EQ(answerer.files().size(), 1u);
    (void)path;
}

class AccumulationTest : public PayrollLoadsTest
{
protected:
    // Gives each row as kind:amount:month, in the order of writing. The name does not clash with
    // the namespace, because functions are ignored when a name before :: is looked up.
    QStringList payroll(int employee)
    {
        data::Query q(db());
        q.setSQL(
            QStringLiteral("select P.CDKINDOFPAY, P.SUMMAPAY, R.FROMDATE from PAYROLL P join PERIODREF R on "
                           "R.CDPERIOD = P.CDPERIOD where P.CDCLIENT = %1 and P.HANDLE = 2 and P.CDCLIENTSELF = 1010 "
                           "order by P.CDPAYROLL")
                .arg(employee));
        q.Open();
        QStringList out;
        for (; !q.Eof(); q.Next())
            out << QStringLiteral("%1:%2:%3")
                       .arg(q.Fields(0)->AsInteger())
                       .arg(q.Fields(1)->AsFloat())
                       .arg(rtl::dateOf(q.Fields(2)->AsDateTime()).toString(QStringLiteral("yyyy-MM")));
        return out;
    }
};

TEST_F(AccumulationTest, EachLayoutReadsItsRowsAndKindsAndAReloadChangesNothing)
{
    // The files name March 2008 as year 08, month 3. The period is added first, since a row whose
    // period is absent is remarked and not recorded.
    asOwner(QStringLiteral("insert into PERIODREF (CDPERIOD, FROMDATE, TODATE, NAME) values (98308, '2008-03-01', "
                           "'2008-03-31', 'Март 2008')"));
    // Four heading lines, then rows whose third and fourth columns are year and month. The last
    // two columns give kinds 351 and 360. The 0 in the second row writes nothing, which leaves 5,5
    // as its one amount.
    const QByteArray esn = "ЕСН\nшапка\nшапка\nшапка\n0100;" + shell::toDos866(kEgorov) + ";08;3;;;;;;;;10;20\n0100;"
                           + shell::toDos866(kEgorov) + ";25;3;;;;;;;;0;5,5\n";
    // This layout has three heading lines and ten amounts, 1 to 10, so each value in the result
    // shows from which column its kind was read. The second row has no amounts and leaves no
    // trace.
    const QByteArray nalog = "шапка\nшапка\nшапка\n0102;" + shell::toDos866(kLarina)
                             + ";25;3;1;2;3;4;5;6;7;8;9;10\n0102;" + shell::toDos866(kLarina) + ";25;4;;;;;;;;;; \n";
    const QString esnPath = file(QStringLiteral("esn.txt"), esn);
    payroll::LoadESNFromFile(1010, esnPath);
    EXPECT_EQ(payroll(kEgorovKey), (QStringList{"360:20:2008-03", "351:10:2008-03", "360:5.5:2025-03"}));
    // Loading the same file again must replace its rows: added a second time, the sums of the
    // month would double.
    payroll::LoadESNFromFile(1010, esnPath);
    EXPECT_EQ(payroll(kEgorovKey), (QStringList{"360:20:2008-03", "351:10:2008-03", "360:5.5:2025-03"}));

    payroll::LoadPayRollNalogFromFile(1010, file(QStringLiteral("nalog.txt"), nalog));
    EXPECT_EQ(payroll(kLarinaKey),
              (QStringList{"347:1:2025-03", "215:3:2025-03", "179:2:2025-03", "472:8:2025-03", "469:7:2025-03",
                           "348:6:2025-03", "753:9:2025-03", "766:4:2025-03", "758:5:2025-03", "770:10:2025-03"}));

    const int rows = count(QStringLiteral("select CDPAYROLL from PAYROLL where CDCLIENT = 7703"));
    payroll::LoadPayRollFromFile(
        1010, file(QStringLiteral("acc.txt"), barRow({"0102", kLarina, "25", "4", "", "", "", "", ""}) + "\n"
                                                  + barRow({"0102", kLarina, "08", "3", "1", "2", "3", "4", "5"})));
    // The first ten rows come from the tax file and must outlast this load. Here empty amounts are
    // recorded as zeros, unlike in the two layouts above, so each of the two rows yields five
    // entries.
    EXPECT_EQ(payroll(kLarinaKey).mid(10),
              (QStringList{"295:0:2025-04", "294:0:2025-04", "297:0:2025-04", "298:0:2025-04", "299:0:2025-04",
                           "295:1:2008-03", "294:2:2008-03", "297:3:2008-03", "298:4:2008-03", "299:5:2008-03"}));
    EXPECT_EQ(count(QStringLiteral("select CDPAYROLL from PAYROLL where CDCLIENT = 7703")), rows + 10);
}

TEST_F(AccumulationTest, AMissingPeriodOrEmployeeIsRemarkedAndABadAmountRefusesTheFile)
{
    answerer.answerFile(
        file(QStringLiteral("acc.txt"), barRow({"0102", kLarina, "19", "3", "1", "", "", "", ""}) + "\n"
                                            + barRow({"0555", "Никто", "25", "3", "1", "", "", "", ""})));
    // An empty path makes the load ask for its file, while a given path is opened without a
    // question.
    payroll::LoadPayRollFromFile(1010, QString());
    EXPECT_EQ(logText, QStringLiteral("Период не определен 19 г 3 м \nСотрудник не найден 0555 Никто\n"
                                      "Загрузка завершена: строк для загрузки в файле \"acc.txt\": 2"));
    EXPECT_EQ(shown, QStringList{QStringLiteral("LoadPayRollForm")});

    const QString bad = file(QStringLiteral("bad.txt"), barRow({"0102", kLarina, "25", "3", "1", "два"}));
    // With the path given, the refusal reaches the caller as an exception. The 1 in column 5 was
    // good, but the row check at the end shows that it was not recorded either.
    try {
        payroll::LoadPayRollFromFile(1010, bad);
        ADD_FAILURE() << "refused";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("Файл \"bad.txt\", строка 1, столбец 6 (Вид оплаты 294): «два» не число"));
    }
    EXPECT_EQ(payroll(kLarinaKey), QStringList());
}

TEST_F(AccumulationTest, TheItrPremiumOfAMonthIsRecordedInTheMonthBefore)
{
    asOwner(QStringLiteral("insert into CLIENTREF (CDCLIENT, CLIENT, CDSIGNCLIENT, CDCLIENTPARENT) values (98310, "
                           "'Поздний Петр', 1, 1010)"));
    asOwner(QStringLiteral("update EMPLOYEEREF set TABNOM = '0778' where CDCLIENT = 98310"));
    // This employee starts on 1 May 2026, after both months that the load looks at, so no place of
    // work is found for the premium.
    asOwner(
        QStringLiteral("insert into EMPLOYEEMOVE (CDEMPLOYEEMOVE, CDCLIENT, CDCLIENTSELF, CDEMPLOYEEMOVETYPE, "
                       "DATESTART, CDCLIENTWHERE, TABNOM) values (98310, 98310, 1010, 1, '2026-05-01', 1020, '0778')"));
    answerer.answerFile(file(QStringLiteral("prem.txt"), barRow({"0100", kEgorov, "1500"}) + "\n"
                                                             + barRow({"0778", QStringLiteral("Поздний Петр"), "10"})));
    // April is chosen and the premium is recorded in March 2026; the remark spans both months,
    // from 01.03 to 30.04.
    chooseMonth(QDate(2026, 4, 20));
    payroll::LoadPayRollPrem40FromFile(1010);
    EXPECT_EQ(payroll(kEgorovKey), QStringList{"372:1500:2026-03"});
    EXPECT_EQ(logText,
              QStringLiteral("!!! Не найдено исполнение для сотрудника ! 0778 Поздний Петр с 01.03.2026 по 30.04.2026\n"
                             "Загрузка завершена: строк для загрузки в файле \"prem.txt\": 2"));

    answerer.answerFile(file(QStringLiteral("prem2.txt"), barRow({"0100", kEgorov, "1"})));
    // January 2020 would need December 2019, a period the database does not have, so the load ends
    // with a message.
    chooseMonth(QDate(2020, 1, 20));
    payroll::LoadPayRollPrem40FromFile(1010);
    EXPECT_EQ(answerer.messageTexts().last(), QStringLiteral("Предыдущий период не найден!"));
}

// The demo's accumulation files, as a user would pick them from the menu:
// each is read as its layout says, its column titles are no data row, and
// its amounts land in the month the file names.
TEST_F(AccumulationTest, TheDemoAccumulationFilesLoadAsTheirLayoutsRead)
{
    const QDir loads(support::sourceDir() + QStringLiteral("/db/demo/loads"));
    const struct
    {
        const char *file;
        void (*load)(int, const QString &);
        int employee;
        // One row expected among the employee's rows, as kind:amount:month; the rest of the file
        // is not compared.
        const char *first;
    } cases[] = {
        {"payroll.txt", payroll::LoadPayRollFromFile, kEgorovKey, "295:35000:2026-12"},
        {"nalog.txt", payroll::LoadPayRollNalogFromFile, kEgorovKey, "347:35000:2026-12"},
        {"esn.txt", payroll::LoadESNFromFile, kLarinaKey, "360:60000:2026-12"},
    };
    for (const auto &c : cases) {
        const QString path = loads.filePath(QLatin1String(c.file));
        ASSERT_TRUE(QFile::exists(path)) << c.file;
        // Caught inside the loop so that a failing file is named and the remaining ones are still
        // tried.
        try {
            c.load(1010, path);
        } catch (const std::exception &e) {
            ADD_FAILURE() << c.file << ": " << e.what();
        }
        EXPECT_TRUE(payroll(c.employee).contains(QLatin1String(c.first)))
            << c.file << ": " << payroll(c.employee).join(QLatin1Char(' ')).toStdString();
    }
    // The premium chosen for December is recorded in November.
    answerer.answerFile(loads.filePath(QStringLiteral("prem40.txt")));
    chooseMonth(QDate(2026, 12, 1));
    payroll::LoadPayRollPrem40FromFile(1010);
    EXPECT_TRUE(payroll(kLarinaKey).contains(QStringLiteral("372:12000:2026-11")))
        << payroll(kLarinaKey).join(QLatin1Char(' ')).toStdString() << " / " << logText.toStdString();
}

// Turns to the cost-price unload: rows stored in PRIMECOST_DATA go out to a text file. The chooser
// answers with February 2024 unless a test changes it.
class PrimeCostTest : public PayrollLoadsTest
{
protected:
    void SetUp() override
    {
        PayrollLoadsTest::SetUp();
        costPeriod = selectOne(QStringLiteral("select CDPERIOD from PERIODREF where FROMDATE = '2024-02-01'")).toInt();
        chooser.period = costPeriod;
        chooser.periodText = QStringLiteral("Февраль 2024");
        // The process number keeps test processes that run side by side from sharing a file. A
        // leftover is removed at once, because several tests assert that no file exists.
        path = QDir::temp().filePath(QStringLiteral("pc_%1.txt").arg(QCoreApplication::applicationPid()));
        QFile::remove(path);
    }
    void TearDown() override
    {
        QFile::remove(path);
        PayrollLoadsTest::TearDown();
    }

    void store(const QString &values)
    {
        // The caller's values start at CREDIT; firm and period are filled in here, to match what
        // run asks for.
        asOwner(QStringLiteral("insert into PRIMECOST_DATA (CDCLIENTSELF, CDPERIOD, CREDIT, CLIENT, DEBET, DEBET_ANL, "
                               "SUMMA, CODEPAY, MAIN_OR_ADD) values (1010, %1, %2)")
                    .arg(costPeriod)
                    .arg(values));
    }

    // Yes to the unload, the file, the recalculation's answer.
    void run(Button recalc = Button::No)
    {
        // Queued in the order of the questions. With No at the end the stored rows are written as
        // they are; with Yes they are first calculated anew, so rows put in by store would not
        // count.
        answerer.answer(Button::Yes);
        answerer.answerFile(path);
        answerer.answer(recalc);
        payroll::PrimeCostToFile(1010, QStringLiteral("ООО «Ромашка»"));
    }

    QStringList fileLines()
    {
        QFile f(path);
        // A missing file reads as no lines, so a comparison fails with a readable difference.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return shell::fromWin1251(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    int costPeriod = 0;
    QString path;
};

TEST_F(PrimeCostTest, TheStoredRowsGoToTheFileAndTheRemarksToTheWindow)
{
    rtl::formatSettings().decimalSeparator = QLatin1Char('.');
    // NULL becomes an empty column, as in 60;Иванов;20;;10;01;1; with its two semicolons together.
    // In the file the row without DEBET comes before the one with 26, although it is stored after
    // it. It is written and also remarked.
    store(QStringLiteral("'60', 'Иванов', '20', NULL, 10, '01', 1"));
    store(QStringLiteral("'70', 'Склад', '26', '0001', 20.5, '02', 2"));
    store(QStringLiteral("'70', 'Склад', NULL, NULL, 0, '03', 1"));
    report::Report *printed = nullptr;
    QStringList printedVars;
    // Takes the place of the preview window. The variables are copied while the report is at hand;
    // afterwards its pointer is compared with null and not followed.
    payroll::TPrimeCostTxtForm::SetPreviewer([&](report::Report &r) {
        printed = &r;
        printedVars << r.variables().get(QStringLiteral("Caption")).toString()
                    << r.variables().get(QStringLiteral("SummaryCaption2")).toString();
        EXPECT_TRUE(r.prepare());
    });
    // The print button is pressed while the log window is up, since printing starts from there.
    onShown = [](QDialog &d) { d.findChild<QAbstractButton *>(QStringLiteral("PrintSBtn"))->click(); };
    run();
    EXPECT_EQ(fileLines(), (QStringList{"ООО «Ромашка»", "Февраль 2024", "60;Иванов;20;;10;01;1;", "70;Склад;;;0;03;1;",
                                        "70;Склад;26;0001;20.5;02;2;"}));
    const QStringList memo = logText.split(QLatin1Char('\n'));
    EXPECT_EQ(memo.first(), QStringLiteral("коментарии при создании файла себестоимости по з/п: "));
    EXPECT_EQ(memo.at(2), QStringLiteral("Не задан счет затрат: Склад, код 03, сумма 0.00"));
    // The total is 10 + 20.5 + 0 = 30.5 over three records; the zero row counts as a record.
    EXPECT_EQ(memo.last(), QStringLiteral(" выгружено 3 записей на сумму 30.5"));
    EXPECT_EQ(memo.at(memo.size() - 2), QStringLiteral("в файл ") + path);
    ASSERT_NE(printed, nullptr);
    EXPECT_EQ(printedVars, (QStringList{"ООО «Ромашка»", " выгружено 3 записей на сумму 30.5"}));
    // The lock ended with the run: a second run goes through.
    run();
    // Two heading lines and three rows, so the second run replaced the file and did not append to
    // it.
    EXPECT_EQ(fileLines().size(), 5);
}

TEST_F(PrimeCostTest, ASecondUnloadWhileOneRunsIsBusy)
{
    data::Connection other(QStringLiteral("PRIMECOST_OTHER"));
    support::openAsUser(other, databasePath(), QStringLiteral("ZIR_ADMIN"), QStringLiteral("администратор"));
    other.StartTransaction();
    // The update stays uncommitted, so the second connection holds the lock row while the unload
    // tries to take it. The rollback below lets it go.
    other.ExecSQL(QStringLiteral("update PRIMECOST_LOCK set LOCKED_AT = 'NOW' where ID = 1"));
    run();
    EXPECT_EQ(
        answerer.messageTexts().last(),
        QStringLiteral("Сейчас процедура занята другим пользовалелем, подождите немного и повторите попытку снова"));
    EXPECT_FALSE(QFile::exists(path));
    other.Rollback();
    other.Close();
}

TEST_F(PrimeCostTest, AFailingProcedureLeavesNoFileAndNoLock)
{
    // No such period exists, so the database procedure fails and the error passes through the
    // unload to the caller.
    chooser.period = 99999999;
    EXPECT_THROW(run(), data::Error);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(answerer.waits().empty());
    // The last wait text is empty, which means that the wait was ended on the way out, in spite of
    // the error.
    EXPECT_EQ(answerer.waits().back(), QString());
    chooser.period = costPeriod;
    // This run could not start if the failed one had kept its lock.
    run(Button::Yes);
    // Recalculated from February 2024's accruals: none, so the two headings.
    EXPECT_EQ(fileLines(), (QStringList{"ООО «Ромашка»", "Февраль 2024"}));
    EXPECT_EQ(answerer.messageTexts().last(), QStringLiteral("Данные не найдены или возникла ошибка запроса !"));
}

// The period list opens on the working period, not on its first row.
TEST_F(PrimeCostTest, ThePeriodListOpensOnTheWorkingPeriod)
{
    // The two dates span February 2024, so the list has to open on that period's key. Cancelling
    // with 0 ends the unload right after the question under test.
    shell::StoreVars->SetStartDate(QStringLiteral("01.02.2024"));
    shell::StoreVars->SetStopDate(QStringLiteral("29.02.2024"));
    chooser.period = 0;
    payroll::PrimeCostToFile(1010, QStringLiteral("ООО «Ромашка»"));
    EXPECT_EQ(chooser.opensOn, QList<int>{costPeriod});
}

TEST_F(PrimeCostTest, EachCancelWritesNoFile)
{
    // The unload is stopped at each of its questions in turn: the period, the confirmation and the
    // file. The first stop comes before the confirmation, so that text appears twice and not three
    // times.
    chooser.period = 0;
    payroll::PrimeCostToFile(1010, QStringLiteral("ООО «Ромашка»"));
    chooser.period = costPeriod;
    answerer.answer(Button::No);
    payroll::PrimeCostToFile(1010, QStringLiteral("ООО «Ромашка»"));
    answerer.answer(Button::Yes);
    answerer.answerFile(std::nullopt);
    payroll::PrimeCostToFile(1010, QStringLiteral("ООО «Ромашка»"));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(answerer.messageTexts(), (QStringList{"Создать файл для себестоимости за период:Февраль 2024",
                                                    "Создать файл для себестоимости за период:Февраль 2024"}));
    EXPECT_EQ(answerer.files().at(0).fileName, QStringLiteral("CostPrice.txt"));
}

} // namespace
