// The piece-work order load and the piece-work, premium and road-sheet
// accrual loads on the demo database, with their files as code page 866.
#include "controls/kiv_date_panel.h"
#include "payroll/piece_loads.h"
#include "payroll/piece_order_card.h"
#include "platform/data/field.h"
#include "platform/rtl/date_time.h"
#include "shell/helpers/code_page_text.h"
#include "tests/payroll/payroll_fixture.h"
#include "tests/support/scripted_answerer.h"
#include "views/entry_points.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using payroll::TLoadBrigNarForm;
using payroll::TPieceAccrualForm;
using ui::Button;

// Every row, the last one included, ends in CR LF, and the whole text is turned into code page 866
// before it reaches a file. The Cyrillic names and order numbers of the tests therefore pass
// through the loads' own decoding.
QByteArray plRows(const QStringList &lines)
{
    return shell::toDos866(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// Fixture for the file loads. A test writes its rows into a temporary directory, queues the
// answers to the coming questions, and runs a form directly or through its menu entry. Afterwards
// it compares the database rows and the log with the expected ones. Answers have to be queued
// before the call that asks, since the call does not return in between.
class PieceLoadsTest : public payrolltest::PayrollTest
{
protected:
    void SetUp() override
    {
        PayrollTest::SetUp();
        ui::DialogService::instance().setAnswerer(&answerer);
        // The hook is a global of the shell, so one left set by earlier code would still apply
        // here.
        shell::DateLimitHook = nullptr;
        ASSERT_TRUE(m_dir.isValid());
        // The log window is handed to this lambda, which notes its object name and copies the
        // memo's text without running the dialog, so a test does not stop at a modal window. The
        // lambda holds this fixture, which is why TearDown has to take it away again.
        payroll::TLoadLogForm::SetModalShower([this](QDialog &d) {
            shown << d.objectName();
            if (auto *memo = d.findChild<QPlainTextEdit *>(QStringLiteral("LogMemo")))
                logText = memo->toPlainText();
        });
        // The tests work in the current month, so the demo database must hold a period that starts
        // on its first day. The ISO form of that date is what the query compares with FROMDATE.
        month = QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1);
        period =
            selectOne(
                QStringLiteral("select CDPERIOD from PERIODREF where FROMDATE = '%1'").arg(month.toString(Qt::ISODate)))
                .toInt();
    }

    void TearDown() override
    {
        // The shower still points into this fixture. Left in place, it would be called with a
        // destroyed object by the next log window.
        payroll::TLoadLogForm::SetModalShower(nullptr);
        payroll::UnregisterPieceLoads();
        payroll::UnregisterPieceOrders();
        PayrollTest::TearDown();
    }

    // Writes the bytes under the given name and returns the full path. A name used twice in a test
    // overwrites the first file. The QFile is closed, and so flushed, on leaving the function,
    // before a load opens the path.
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // Answers the next month dialog. Call it just before the step that opens the dialog: the timer
    // waits for an event loop to run, and the modal dialog's own loop is the one meant to fire it.
    // It serves one dialog, so a second menu call needs a second chooseMonth.
    void chooseMonth()
    {
        const QDate day = month;
        // The date is captured by value, so the callback does not depend on the fixture. The
        // ASSERT inside it leaves the callback alone, not the test that armed it.
        QTimer::singleShot(0, [day] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->findChild<controls::TKivDatePanel *>(QStringLiteral("FirstPanel"))->SetDate(rtl::toDate(day));
            dialog->findChild<QPushButton *>(QStringLiteral("OkBtn"))->click();
        });
    }

    // Key of a numbered accrual document of firm 1010 in the test's period. The number alone would
    // not do, as "1" is used below under types 1014 and 1027. The accrual documents hang on the
    // firm, whereas the piece-work orders carry the key of their workshop.
    int document(int type, const QString &number)
    {
        return selectOne(QStringLiteral("select CDDOCUM from DOCUMREF where CDSIGNDOCUM = %1 and CDPERIOD = %2 and "
                                        "CDCLIENTSELF = 1010 and DOCNUMBER = '%3'")
                             .arg(type)
                             .arg(period)
                             .arg(number))
            .toInt();
    }

    // "employee:kind:value:workshop:debet:analytic" of a document's lines in order.
    QStringList linesOf(int cdDocum)
    {
        data::Query q(db());
        // The two coalesce calls turn a missing account or analytic into empty text, so a line
        // without either ends in "::". Ordering by the line's key gives the order in which the
        // lines were written, which the tests compare with the order of the rows in the file.
        q.setSQL(QStringLiteral("select CDCLIENT, CDKINDOFPAY, VALUEDP, CDCLIENTSELF, coalesce(DEBET, ''), "
                                "coalesce(DEBET_ANL, ''), CDPERIOD, CDVALTYPE from CLIENTDOCLIST "
                                "where CDDOCUM = %1 order by CDCLIENTDOC")
                     .arg(cdDocum));
        q.Open();
        QStringList out;
        for (; !q.Eof(); q.Next()) {
            // Period and value type are the same for every accrual line, so they are checked here
            // on each row instead of lengthening the expected strings.
            EXPECT_EQ(q.Fields(6)->AsInteger(), period);
            EXPECT_EQ(q.Fields(7)->AsInteger(), 1);
            out << QStringLiteral("%1:%2:%3:%4:%5:%6")
                       .arg(q.Fields(0)->AsInteger())
                       .arg(q.Fields(1)->AsInteger())
                       .arg(q.Fields(2)->AsFloat(), 0, 'g', 12)
                       .arg(q.Fields(3)->AsInteger())
                       .arg(q.Fields(4)->AsString(), q.Fields(5)->AsString());
        }
        return out;
    }

    // One figure for everything an order load can write: headers of both order types, members and
    // operations. Members and operations are counted over the whole tables, so the figure has a
    // meaning only when compared with an earlier one from the same test.
    int orderRows()
    {
        return count(QStringLiteral("select CDDOCUM from DOCUMREF where CDSIGNDOCUM in (170, 171)"))
               + count(QStringLiteral("select CDBRIGLIST from BRIGLIST"))
               + count(QStringLiteral("select CDNARLIST from NARLIST"));
    }

    // Lines of the log window shown last, as caught by the shower. An empty text still splits into
    // one empty line, so a size of 1 means that the text has no line break.
    QStringList logLines() const { return logText.split(QLatin1Char('\n')); }

    ui::ScriptedAnswerer answerer;
    // Object names of the log windows in the order they came up; empty when a load ended before
    // its log.
    QStringList shown;
    // Text of the latest log window; a later one replaces it.
    QString logText;
    // First day of the current month. Month ends are derived from it by adding a month and taking
    // a day off, which holds for months of any length.
    QDate month;
    // Key of the period that begins on month; 0 until SetUp has looked it up.
    int period = 0;

private:
    // Each test has its own fixture object and so its own directory, which goes with its files
    // when the object is destroyed.
    QTemporaryDir m_dir;
};

// Rows marked "1)" open an order, "2)" add a member and "3)" an operation; the heading has no
// mark. In the first operation 120 x 0,5 gives the rate 60, 60 x 10 x 1,2 the sum 720, and 25 per
// cent of that the premium 180. The later orders each bring a case of their own: a missing debit
// with an unknown kind of pay 77, a brigade of two, an unknown workshop 99, an empty order number
// and an unknown employee.
const QStringList kOrders = {
    QStringLiteral("Наряды"),
    QStringLiteral("1);67И001;0"),
    QStringLiteral("2);0860;Тарасов Тимофей Ильич;168;1;150;1"),
    QStringLiteral("3);120;0,5;60;10;1,2;02;5;720;25;180;2001;"),
    QStringLiteral("1);31005;2"),
    QStringLiteral("2);0861;Фёдоров Фёдор Павлович;150;1;140;0"),
    QStringLiteral("3);140;1;140;50;1;02;50;7000;0;0;2000;"),
    QStringLiteral("3);140;1;140;10;1;77;10;1400;0;0;;"),
    QStringLiteral("1);31006;1"),
    QStringLiteral("2);0860;Тарасов Тимофей Ильич;100;1;150;1"),
    QStringLiteral("2);0861;Фёдоров Фёдор Павлович;100;1;140;0"),
    QStringLiteral("3);140;1;140;50;1;02;50;7000;0;0;2001;"),
    QStringLiteral("1);99007;1"),
    QStringLiteral("2);0860;Тарасов Тимофей Ильич;10;1;150;1"),
    QStringLiteral("3);150;1;150;1;1;02;1;150;0;0;2001;"),
    QStringLiteral("1);;1"),
    QStringLiteral("1);67И008;0"),
    QStringLiteral("2);0999;Неизвестный Иван Иванович;10;1;150;0"),
};

// Runs the whole order file for real and checks three things in turn: the headers, the members and
// operations under them, and the log. The third argument of LoadBrigNar is false for a run that
// writes and true for the preliminary test.
TEST_F(PieceLoadsTest, TheOrderLoadMakesIndividualAndBrigadeOrdersWithTheirRemarks)
{
    TLoadBrigNarForm form;
    form.setMonth(month);
    const QString path = file(QStringLiteral("orders.txt"), plRows(kOrders));
    ASSERT_TRUE(form.LoadBrigNar(1010, path, false)) << form.failure().toStdString();
    const QString last = form.LastDay().toString(Qt::ISODate);
    // 67 is workshop 467; the individual order is dated the month's end.
    data::Query q(db());
    q.setSQL(QStringLiteral("select D.CDDOCUM, D.CDSIGNDOCUM, D.CDCLIENTSELF, D.DOCDATE, D.CDCLIENT, D.CDCALC, "
                            "D.SUMMADOCUM from DOCUMREF D where D.DOCNUMBER = :N"));
    // Looks an order up by number and gives "type:workshop:date:employee:system", or an empty
    // string when there is no such order. The query stays open on the found row, so the caller can
    // still read the order's key from field 0 until the next look-up.
    const auto order = [&](const char *number) {
        q.Close();
        q.ParamByName(QStringLiteral("N")).setAsString(QString::fromUtf8(number));
        q.Open();
        if (q.IsEmpty())
            return QString();
        return QStringLiteral("%1:%2:%3:%4:%5")
            .arg(q.Fields(1)->AsInteger())
            .arg(q.Fields(2)->AsInteger())
            .arg(rtl::dateOf(q.Fields(3)->AsDateTime()).toString(Qt::ISODate))
            .arg(q.Fields(4)->AsInteger())
            .arg(q.Fields(5)->AsInteger());
    };
    EXPECT_EQ(order("67И001"), QStringLiteral("170:8860:%1:8863:0").arg(last));
    // Has to follow the look-up of 67И001 directly, because the key is read from the row that call
    // left open.
    const int individual = q.Fields(0)->AsInteger();
    EXPECT_EQ(
        selectOne(QStringLiteral("select CDEMPLOYEEMOVE from BRIGLIST where CDDOCUM = %1").arg(individual)).toInt(),
        8863);
    // The file's 2001 is stored as the account 20/01.
    EXPECT_EQ(selectOne(QStringLiteral("select DEBET from NARLIST where CDDOCUM = %1").arg(individual)).toString(),
              QStringLiteral("20/01"));
    EXPECT_DOUBLE_EQ(
        selectOne(QStringLiteral("select SUMMADOCUM from DOCUMREF where CDDOCUM = %1").arg(individual)).toDouble(),
        720);
    // 31 is 195: one member turns the brigade individual, two keep it.
    EXPECT_EQ(order("31005"), QStringLiteral("170:8861:%1:0:2").arg(last));
    EXPECT_EQ(order("31006"), QStringLiteral("171:8861:%1:8863:1").arg(last));
    // The workshop is not known, so the order is skipped together with its member and operation.
    EXPECT_EQ(order("99007"), QString());
    // The first operation of 31005 has 2000 in the debit column; a sub-account of 00 is dropped,
    // which leaves plain 20.
    EXPECT_EQ(selectOne(QStringLiteral("select DEBET from NARLIST N join DOCUMREF D on D.CDDOCUM = N.CDDOCUM "
                                       "where D.DOCNUMBER = '31005' order by N.CDNARLIST"))
                  .toString(),
              QStringLiteral("20"));
    const QStringList lines = form.logLines();
    const QString first = form.FirstDay().toString(QStringLiteral("dd.MM.yyyy"));
    const QString lastDay = form.LastDay().toString(QStringLiteral("dd.MM.yyyy"));
    // The closing line is left out of the comparison. The others follow the order of the file. One
    // operation of 31005 gives two remarks, for its empty debit and for kind 77, and the unknown
    // employee gives two as well, the second with the dates of the month searched for an
    // appointment.
    EXPECT_EQ(lines.mid(0, lines.size() - 1),
              (QStringList{
                  QStringLiteral("Не задан дебет наряд 31005"),
                  QStringLiteral("Не нашли в справочнике вид оплаты 77 (наряд 31005)"),
                  QStringLiteral("Цех 99 в данной фирме не найден !!!"),
                  QStringLiteral("нет номера наряда !"),
                  QStringLiteral("Сотрудник не найден 0999 Неизвестный Иван Иванович (наряд 67И008)"),
                  QStringLiteral("!!! Не найдено исполнение на основную раьоту для сотрудника ! 0999 Неизвестный Иван "
                                 "Иванович с %1 по %2 (наряд 67И008)")
                      .arg(first, lastDay),
              }));
}

// A preliminary run has to give the same remarks as a real one, or its log would be no guide to
// what the load will do. It goes first, so that both runs start from the same rows.
TEST_F(PieceLoadsTest, TheTestRunAsksAndLogsAsTheRealRunAndWritesNothing)
{
    const int before = orderRows();
    const QString path = file(QStringLiteral("orders.txt"), plRows(kOrders));
    TLoadBrigNarForm test;
    test.setMonth(month);
    ASSERT_TRUE(test.LoadBrigNar(1010, path, true));
    EXPECT_EQ(orderRows(), before);
    TLoadBrigNarForm real;
    real.setMonth(month);
    ASSERT_TRUE(real.LoadBrigNar(1010, path, false));
    EXPECT_GT(orderRows(), before);
    // The preliminary log has one line more than the real one, saying that nothing was written.
    // With that line taken off, the two logs must be equal to the end.
    QStringList testLines = test.logLines();
    EXPECT_EQ(testLines.takeLast(), QStringLiteral("Предварительный тест: в базу ничего не записано"));
    EXPECT_EQ(testLines, real.logLines());
}

// The file's short name "Тарасов Т." equals neither card's name, so the number 0860 alone leads to
// two candidates and a question about each. A Yes to both takes the second card. A Yes to the
// first alone picks card 8890, which has no appointment, so no member is written, just as with two
// answers of No.
TEST_F(PieceLoadsTest, AMemberKnownByNumberOnlyIsAskedForEachCardAndTheLastYesWins)
{
    // A second card under Тарасов's number, without an appointment.
    asOwner(QStringLiteral("insert into CLIENTREF (CDCLIENT, CLIENT, CDSIGNCLIENT, CDCLIENTPARENT) "
                           "values (8890, 'Тарасов Т. И. (второй)', 1, 1010)"));
    // Matching on CDCLIENT makes the statement work whether or not the new client already has an
    // employee row.
    asOwner(QStringLiteral("update or insert into EMPLOYEEREF (CDCLIENT, TABNOM) values (8890, '0860') "
                           "matching (CDCLIENT)"));
    const QString path = file(QStringLiteral("one.txt"),
                              plRows({QStringLiteral("1);67И010;0"), QStringLiteral("2);0860;Тарасов Т.;8;1;150;1")}));
    struct Case
    {
        Button first, second;
        int member; // 0: none written
    };
    for (const Case &c :
         {Case{Button::Yes, Button::Yes, 8863}, Case{Button::Yes, Button::No, 0}, Case{Button::No, Button::No, 0}}) {
        // The answers are used in the order they are queued, so the first belongs to card 8890 and
        // the second to 8863.
        answerer.answer(c.first);
        answerer.answer(c.second);
        TLoadBrigNarForm form;
        form.setMonth(month);
        ASSERT_TRUE(form.LoadBrigNar(1010, path, false));
        // The answerer keeps the texts of all loads so far; the last two belong to this case.
        const QStringList asked = answerer.messageTexts().mid(answerer.messageTexts().size() - 2);
        EXPECT_EQ(asked.value(0), QStringLiteral("TabN 0860 - Тарасов Т.\nТарасов Т. И. (второй)\nОдно и то же ?"));
        EXPECT_EQ(asked.value(1), QStringLiteral("TabN 0860 - Тарасов Т.\nТарасов Тимофей Ильич\nОдно и то же ?"));
        // Newest order first. Without a member row the join finds nothing and the result reads as
        // 0, the table's mark for none.
        const int written = selectOne(QStringLiteral("select first 1 B.CDCLIENT from BRIGLIST B join DOCUMREF D on "
                                                     "D.CDDOCUM = B.CDDOCUM where D.DOCNUMBER = '67И010' "
                                                     "order by D.CDDOCUM desc"))
                                .toInt();
        EXPECT_EQ(written, c.member);
        // The order must go before the next case. Otherwise the join would still find the member
        // written for Yes and Yes, and the second case would read 8863 where it expects 0.
        asOwner(QStringLiteral("delete from DOCUMREF where DOCNUMBER = '67И010'"));
    }
}

// The tariff ends in the letter о instead of a zero. The two rows before it are good, yet nothing
// of the order may be stored: the file is refused as a whole. The message counts rows from 1, and
// column 1 is the one after the row's mark.
TEST_F(PieceLoadsTest, ANumberThatIsNotOneRefusesTheOrderFileNamingItsPlace)
{
    const int before = orderRows();
    TLoadBrigNarForm form;
    form.setMonth(month);
    const QString path =
        file(QStringLiteral("bad.txt"),
             plRows({QStringLiteral("1);67И011;0"), QStringLiteral("2);0860;Тарасов Тимофей Ильич;8;1;150;1"),
                     QStringLiteral("3);12о;0,5;60;10;1;02;5;600;0;0;2001;")}));
    EXPECT_FALSE(form.LoadBrigNar(1010, path, false));
    EXPECT_EQ(form.failure(), QStringLiteral("Файл \"bad.txt\", строка 3, столбец 1 (Тариф 1 часа): «12о» не число"));
    EXPECT_EQ(orderRows(), before);
}

// Goes the user's way through the menu entry: the month dialog, the question that names the
// month's last day, the file, and at the end one log window. The timer answers the first, the
// scripted answerer the next two.
TEST_F(PieceLoadsTest, TheOrderLoadsMenuEntryAsksTheMonthThenTheFile)
{
    const QString path = file(QStringLiteral("orders.txt"), plRows(kOrders));
    chooseMonth();
    answerer.answer(Button::Yes);
    answerer.answerFile(path);
    views::TEntryPoints::instance().Invoke(QStringLiteral("LoadBrigNarFromFile"), {1010, true});
    EXPECT_EQ(shown, QStringList{QStringLiteral("LoadBrigNarForm")});
    // From 1 February of a leap year, adding a month gives 1 March, and a day less gives 29
    // February.
    const QDate last = month.addMonths(1).addDays(-1);
    EXPECT_TRUE(answerer.messageTexts().value(0).startsWith(QStringLiteral("Загружаем наряды от ")
                                                            + last.toString(QStringLiteral("dd.MM.yyyy"))));
    EXPECT_TRUE(logText.contains(QStringLiteral("Цех 99 в данной фирме не найден !!!")));
}

// The last column names the target document by its number, and the three that exist get their rows
// in file order. Of the debit column the last four characters are the analytic and the rest the
// account: 20011234 becomes 20/01 and 1234, while a bare 2000 leaves the account empty. Rows that
// cannot be placed are logged and the load goes on.
TEST_F(PieceLoadsTest, TheAccrualLoadWritesIntoTheThreeNumberedDocuments)
{
    TPieceAccrualForm form;
    const QString path =
        file(QStringLiteral("narad.txt"),
             plRows({QStringLiteral("Сдельные"), QStringLiteral("0860;Тарасов Тимофей Ильич;32;480;67;20011234;PREM32"),
                     QStringLiteral("0100;Егоров Евгений Маркович;02;100;67;2000;ITOGNARB"),
                     QStringLiteral("0861;Фёдоров Фёдор Павлович;03;500;31;20021234;APPEND"),
                     QStringLiteral("0860;Тарасов Тимофей Ильич;02;100;67;20011234;XYZ"),
                     QStringLiteral("0860;Тарасов Тимофей Ильич;02;100;55;20011234;ITOGNARB"),
                     QStringLiteral("0860;Тарасов Тимофей Ильич;99;100;67;20011234;ITOGNARB"),
                     QStringLiteral("0999;Никто Никто;02;100;67;20011234;ITOGNARB"),
                     QStringLiteral("0860;Тарасов Тимофей Ильич;02;7;67;20/1234567890123456789011234;ITOGNARB"),
                     QStringLiteral("0861;Фёдоров Фёдор Павлович;02;250;67;;ITOGNARB")}));
    ASSERT_TRUE(form.LoadNarad(1010, path, month)) << form.failure().toStdString();
    // Егоров works for the firm, not the workshop: the firm's appointment serves.
    EXPECT_EQ(linesOf(document(1013, QStringLiteral("PREM32"))),
              QStringList{QStringLiteral("8863:8862:480:8860:20/01:1234")});
    // The second figure is the kind of pay and the fourth the workshop; 8860 is a key in both,
    // kind 02 and workshop 67. Фёдоров's row stands after the one whose long account could not be
    // written, so his line shows that such a row does not stop the load.
    EXPECT_EQ(linesOf(document(1013, QStringLiteral("ITOGNARB"))),
              (QStringList{QStringLiteral("7701:8860:100:8860::2000"), QStringLiteral("8864:8860:250:8860::")}));
    EXPECT_EQ(linesOf(document(1013, QStringLiteral("APPEND"))),
              QStringList{QStringLiteral("8864:8861:500:8861:20/02:1234")});
    const QStringList lines = form.logLines();
    const QString from = month.toString(QStringLiteral("dd.MM.yyyy"));
    const QString to = month.addMonths(1).addDays(-1).toString(QStringLiteral("dd.MM.yyyy"));
    // One remark for each row left out, in file order, with the closing line not compared. In the
    // last remark the 24 characters before the final 1234 are the account that was not stored.
    EXPECT_EQ(lines.mid(0, lines.size() - 1),
              (QStringList{QStringLiteral("!!! не оговоренный тип документа: XYZ"),
                           QStringLiteral("В данном предприятии цех 55 не найден !"),
                           QStringLiteral("Вид оплаты отсутствует  99"),
                           QStringLiteral("Сотрудник не найден 0999 Никто Никто"),
                           QStringLiteral("!!! не записалось сумма:7; источник: ITOGNARB; цех: 467; вид оплаты: 02; "
                                          "Дебет: 20/123456789012345678901; аналитика: 1234; на Сотрудника 0860 "
                                          "Тарасов Тимофей Ильич")}));
    (void)from;
    (void)to;
}

// The row itself goes to ITOGNARB, which exists. It still must not be written while APPEND is
// missing, because the load looks for its documents before it takes a row.
TEST_F(PieceLoadsTest, AMissingNumberedDocumentEndsTheAccrualLoadBeforeAnyRow)
{
    asOwner(QStringLiteral("delete from DOCUMREF where DOCNUMBER = 'APPEND'"));
    TPieceAccrualForm form;
    const QString path = file(QStringLiteral("narad.txt"),
                              plRows({QStringLiteral("0860;Тарасов Тимофей Ильич;02;100;67;2001;ITOGNARB")}));
    EXPECT_FALSE(form.LoadNarad(1010, path, month));
    EXPECT_EQ(answerer.messageTexts(), QStringList{QStringLiteral("Документ c номером APPEND не найден!")});
    EXPECT_TRUE(linesOf(document(1013, QStringLiteral("ITOGNARB"))).isEmpty());
    // APPEND is still missing here, yet the second message is about the period: the period is
    // looked up before the documents.
    EXPECT_FALSE(form.LoadNarad(1010, path, month.addYears(-40)));
    EXPECT_EQ(answerer.messageTexts().value(1), QStringLiteral("Период не найден!"));
}

// Checks first how the four menu switches choose a document type, then two of the modes through
// the menu entry, each with its own column layout.
TEST_F(PieceLoadsTest, TheMiscModesFollowTheMenusSwitchesAndPremium32PassesOtherCodesOver)
{
    using M = TPieceAccrualForm::MiscMode;
    // The menu's order: piece-work, premium 32, brigadier, order premium.
    struct Case
    {
        bool pieceWork, premium32, brigadier, orderPremium;
        int type;
    };
    for (const Case &c : {Case{true, true, false, false, 1013}, Case{false, false, false, true, 1007},
                          Case{false, false, true, false, 1014}, Case{false, false, false, false, 122}}) {
        // The arguments are not in the order of the struct: MiscModeOf takes the order premium
        // before the brigadier, the menu the other way round. Swapped, the cases for 1007 and 1014
        // would change places.
        const M mode = TPieceAccrualForm::MiscModeOf(c.pieceWork, c.premium32, c.orderPremium, c.brigadier);
        EXPECT_EQ(TPieceAccrualForm::MiscTargetType(mode), c.type);
    }
    // This layout has the kind of pay in the sixth column and the sum in the seventh. Kind 33 is
    // not the premium's, so its row is passed over and no line appears for it.
    const QString path =
        file(QStringLiteral("p32.txt"), plRows({QStringLiteral("0860;Тарасов Тимофей Ильич;;;;;32;480"),
                                                QStringLiteral("0861;Фёдоров Фёдор Павлович;;;;;33;100")}));
    answerer.answerFile(path);
    chooseMonth();
    // The switches follow the menu's order: piece-work, premium 32, brigadier, order premium.
    views::TEntryPoints::instance().Invoke(QStringLiteral("LoadPayRollMiscFromFile"), {1010, true, true, false, false});
    EXPECT_EQ(linesOf(document(1013, QStringLiteral("PREM32"))), QStringList{QStringLiteral("8863:8862:480:1010::")});
    EXPECT_EQ(logLines().size(), 1);
    // The brigadier layout is shorter, with number, name, kind and sum. There is no workshop
    // column, so the written line carries the firm 1010 itself.
    const QString other = file(QStringLiteral("o.txt"), plRows({QStringLiteral("0861;Фёдоров Фёдор Павлович;33;700")}));
    answerer.answerFile(other);
    chooseMonth();
    views::TEntryPoints::instance().Invoke(QStringLiteral("LoadPayRollMiscFromFile"),
                                           {1010, false, false, true, false});
    EXPECT_EQ(linesOf(document(1014, QStringLiteral("1"))), QStringList{QStringLiteral("8864:8863:700:1010::")});
}

// Four rows make three runs of one employee each: 0862 twice, 0863, then 0862 again. Each run gets
// one extra line of kind 982 with value 0 right after its first row, which makes seven lines. The
// workshop comes from the argument, as the rows have no column for it.
TEST_F(PieceLoadsTest, RoadSheetsMarkEachRunOfAnEmployeeAndADatabaseErrorLeavesNothing)
{
    const QStringList sheets = {QStringLiteral(" 0862|40|1500|23011234|Николаев Никита Ильич|"),
                                QStringLiteral(" 0862|40|700|23011234|Николаев Никита Ильич|"),
                                QStringLiteral(" 0863|40|1200|23011234|Павлов Пётр Олегович|"),
                                QStringLiteral(" 0862|40|300|23011234|Николаев Никита Ильич|")};
    TPieceAccrualForm form;
    const std::optional<int> workshop = form.findTransportWorkshop(1010);
    // An ASSERT, because the loads below read the value out of the optional.
    ASSERT_EQ(workshop, 8862);
    ASSERT_TRUE(form.LoadATZ(1010, *workshop, file(QStringLiteral("atz.txt"), plRows(sheets)), month));
    const int target = document(1027, QStringLiteral("1"));
    EXPECT_EQ(linesOf(target),
              (QStringList{QStringLiteral("8865:8865:1500:8862:23/01:1234"), QStringLiteral("8865:982:0:8862::"),
                           QStringLiteral("8865:8865:700:8862:23/01:1234"),
                           QStringLiteral("8866:8865:1200:8862:23/01:1234"), QStringLiteral("8866:982:0:8862::"),
                           QStringLiteral("8865:8865:300:8862:23/01:1234"), QStringLiteral("8865:982:0:8862::")}));
    // A name longer than any the database holds fails its look-up: the whole
    // file is undone.
    asOwner(QStringLiteral("delete from CLIENTDOCLIST where CDDOCUM = %1").arg(target));
    TPieceAccrualForm again;
    QStringList failing = sheets;
    failing << QStringLiteral(" 0862|40|1|23011234|") + QString(200, QChar(u'Я')) + QLatin1Char('|');
    EXPECT_FALSE(again.LoadATZ(1010, *workshop, file(QStringLiteral("atz2.txt"), plRows(failing)), month));
    EXPECT_TRUE(linesOf(target).isEmpty());
}

// Option 16 names a workshop the firm does not have. Neither a month nor a file is prepared, as
// the entry is expected to end at its message; the empty lists confirm that no file was asked for
// and no log came up.
TEST_F(PieceLoadsTest, AnUnknownTransportWorkshopIsSaidBeforeTheFileIsAskedFor)
{
    setOption(1010, QStringLiteral("PayrollLoads"), QStringLiteral("TransportWorkshop"), QStringLiteral("16"));
    views::TEntryPoints::instance().Invoke(QStringLiteral("LoadPayATZFromFile"), {1010});
    EXPECT_EQ(answerer.messageTexts(), QStringList{QStringLiteral("В данном предприятии цех 16 не найден !")});
    EXPECT_TRUE(answerer.files().empty());
    EXPECT_TRUE(shown.isEmpty());
}

} // namespace
