/*
 * Checks how a failure's message becomes what the user reads, and how the exception hook divides
 * it among window, log and message box. Two tests call shell::userErrorText directly with tables
 * of raw messages; the others run with the hook installed over a form whose modal run only counts
 * showings. Messages enter through ui::guarded or straight into the hook, and the results are read
 * from the form's two memos, the log file and the scripted answers. The hook and the log path
 * belong to the whole process, so the fixture sets both before a test and clears them after it.
 */
#include "desk/exception_hook.h"
#include "desk/exceptions_form.h"
#include "platform/data/engine_fault.h"
#include "platform/data/error.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/log_file.h"
#include "tests/support/scripted_answerer.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(ExtractUserErrorTextTest, ChoosesTheUsersPartOfAMessage)
{
    struct Case
    {
        const char *message;
        const char *shown;
    };
    // Text between the marks wins over what stands around it: "Ошибка: {*Нельзя удалить документ*}
    // подробности" gives "Нельзя удалить документ". A start mark with no end mark after it leaves
    // the message whole. After "exception" and its number the text that follows is taken, and two
    // constraints, known by name, get a text of their own. An unknown constraint and an empty
    // message come back unchanged.
    const Case cases[] = {
        {"Ошибка: {*Нельзя удалить документ*} подробности", "Нельзя удалить документ"},
        {"{* без конца", "{* без конца"},
        {"*} before {* not closed", "*} before {* not closed"},
        {"General SQL error. exception 17 Документ закрыт", "Документ закрыт"},
        {"General SQL error. exception 12", "2"},
        {"Key violation.\nviolation of FOREIGN KEY constraint \"FK_ECONOMYSINGLELIST_CREDIT\" on table",
         "Попытка задать для проводки КРЕДИТ, отсутствующий в справочнике счетов"},
        {"constraint \"INTEG_310\"",
         "Попытка задать для проводки ДЕБЕТ. АНАЛИТ., отсутствующий в справочнике  аналитических счетов"},
        {"violation of FOREIGN KEY constraint \"FK_OTHER\" on table",
         "violation of FOREIGN KEY constraint \"FK_OTHER\" on table"},
        {"", ""},
    };
    // The raw message is streamed into the failure, since the row is otherwise not named; a failed
    // row does not stop the later ones.
    for (const Case &c : cases)
        EXPECT_EQ(shell::userErrorText(QString::fromUtf8(c.message)), QString::fromUtf8(c.shown)) << c.message;
}

TEST(ExtractUserErrorTextTest, EngineFaultsAUserCanMendNameTheFieldsCaptions)
{
    struct Case
    {
        const char *message;
        // What the user calls the fields at fault, in the order the sentence lists them. Empty
        // when no field is known, which selects a wording without a field name.
        QStringList captions;
        const char *shown;
    };
    const QString valuta = QStringLiteral("Валюта");
    // The length text takes its number from "expected length", not "actual", and the Russian noun
    // agrees with it: 255 gives "знаков", 21 gives "знака". For a foreign key the second line
    // decides: a missing target speaks of the field, present references speak of the record and
    // leave the caption out. A duplicate key turns plural with the captions, from "значением поля
    // «Код»" to "значениями полей «Валюта», «Дата»".
    const Case cases[] = {
        {"General SQL error.\nvalidation error for column \"MONEYRATE\".\"CDMONEY\", value \"*** null ***\"",
         {valuta},
         "Не заполнено поле «Валюта»"},
        {"General SQL error.\nvalidation error for column CDMONEY, value \"*** null ***\"",
         {},
         "Не заполнено обязательное поле"},
        {"General SQL error.\narithmetic exception, numeric overflow, or string truncation\nstring right "
         "truncation\nexpected length 255, actual 770",
         {QStringLiteral("Комментарий")},
         "Поле «Комментарий» длиннее 255 знаков"},
        {"General SQL error.\narithmetic exception, numeric overflow, or string truncation\nstring right "
         "truncation\nexpected length 21, actual 30",
         {},
         "Текст длиннее 21 знака"},
        {"General SQL error.\nviolation of FOREIGN KEY constraint \"FK_MONEYRATE\" on table \"MONEYRATE\"\n"
         "Foreign key reference target does not exist\nProblematic key value is (\"CDMONEY\" = 99)",
         {valuta},
         "Значения поля «Валюта» нет в справочнике"},
        {"General SQL error.\nviolation of FOREIGN KEY constraint \"FK_MONEYRATE\" on table \"MONEYRATE\"\n"
         "Foreign key references are present for the record\nProblematic key value is (\"CDMONEY\" = 2)",
         {valuta},
         "Запись нельзя удалить или изменить: на неё ссылаются другие данные"},
        {"Key violation.\nviolation of PRIMARY or UNIQUE KEY constraint \"UQ_MONEYRATE_MONEY_DATE\" on table "
         "\"MONEYRATE\"\nProblematic key value is (\"CDMONEY\" = 2, \"DATEMONEYRATE\" = '1-DEC-2026')",
         {valuta, QStringLiteral("Дата")},
         "Запись с такими значениями полей «Валюта», «Дата» уже есть"},
        {"Key violation.\nviolation of PRIMARY or UNIQUE KEY constraint \"PK_X\" on table \"X\"\n"
         "Problematic key value is (\"CODE\" = 1)",
         {QStringLiteral("Код")},
         "Запись с таким значением поля «Код» уже есть"},
        {"General SQL error.\nOperation violates CHECK constraint CK_MONEYRATE_RATE on view or table MONEYRATE",
         {QStringLiteral("Курс")},
         "Недопустимое значение поля «Курс»"},
        {"General SQL error.\nOperation violates CHECK constraint \"CK_ECONOMYPOST_SIGN\" on view or table "
         "\"ECONOMYPOST\"",
         {},
         "Недопустимое значение: запись не прошла проверку базы данных"},
        // The known constraints and the program's own texts keep their rule.
        {"General SQL error.\nviolation of FOREIGN KEY constraint \"FK_ECONOMYSINGLELIST_DEBET\" on table "
         "\"ECONOMYSINGLELIST\"\nForeign key reference target does not exist",
         {valuta},
         "Попытка задать для проводки ДЕБЕТ, отсутствующий в справочнике счетов"},
        {"{*Укажите валюту*} validation error for column \"MONEYRATE\".\"CDMONEY\", value \"*** null ***\"",
         {valuta},
         "Укажите валюту"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shell::userErrorText(QString::fromUtf8(c.message), c.captions), QString::fromUtf8(c.shown))
            << c.message;
}

class ExceptionWindowTest : public ::testing::Test
{
protected:
    // The log path points into the test's own folder before the hook goes in, so nothing these
    // tests cause is written to a real log.
    void SetUp() override
    {
        m_log = m_dir.filePath(QStringLiteral("erpdesk.log"));
        shell::setLogFilePath(m_log);
        // The runner replaces the modal loop: without it a test would wait for somebody to close
        // the window. The counter tells a message that was shown from one that was only logged.
        m_form.setModalRunner([this](shell::TExceptionsForm &) { ++m_shown; });
        shell::InstallExceptionHook(&m_form);
    }
    // The hook was given the address of m_form, which dies with the fixture, so it is taken out
    // while the form still exists.
    void TearDown() override
    {
        shell::InstallExceptionHook(nullptr);
        shell::setLogFilePath(QString());
    }
    // Reads the file anew at each call, so a test can compare the log before and after a step. A
    // log that was never written reads as empty text.
    QString log() const
    {
        QFile file(m_log);
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    }

    QTemporaryDir m_dir;
    QString m_log;
    shell::TExceptionsForm m_form;
    ui::ScriptedAnswerer m_answers;
    int m_shown = 0;
};

TEST_F(ExceptionWindowTest, AGuardedSlotsExceptionIsShownAndItsSenderOnlyLogged)
{
    QObject sender;
    sender.setObjectName(QStringLiteral("SaveBtn"));
    // The message begins with spaces and ends with a line break: the details must come out trimmed
    // but otherwise whole, marks included, while Memo1 gets just the text between the marks.
    ui::guarded([] { throw std::runtime_error("  E-17 Не сохранено: {*Заполните дату*}\r\n"); }, &sender);
    EXPECT_EQ(m_shown, 1);
    EXPECT_EQ(m_form.Memo1->toPlainText(), QStringLiteral("Заполните дату"));
    EXPECT_EQ(m_form.Memo2->toPlainText(), QStringLiteral("E-17 Не сохранено: {*Заполните дату*}"))
        << "the user never reads the program's own object names";
    // The log is Windows-1251: its Latin part is enough to find the entry.
    EXPECT_TRUE(log().contains(QStringLiteral("E-17 ")));
    EXPECT_TRUE(log().contains(QStringLiteral("SaveBtn")));
    EXPECT_FALSE(m_form.Memo2->isVisible());
    EXPECT_TRUE(m_answers.messages().empty());
}

TEST_F(ExceptionWindowTest, ABeforeEventsAbortIsNeitherShownNorLogged)
{
    // A refused delete: the data set's before-event aborts, the grid's
    // guarded call carries it here.
    QObject grid;
    grid.setObjectName(QStringLiteral("ListKivGrid"));
    // A false result tells the caller that the call did not finish. The next line gives the hook
    // an Abort directly, so the silence is checked on both ways in.
    EXPECT_FALSE(ui::guarded([] { data::abortSilently(); }, &grid));
    shell::ExceptionHook::instance().handle(data::Abort(), &grid);
    EXPECT_EQ(m_shown, 0);
    EXPECT_FALSE(log().contains(QStringLiteral("ListKivGrid")));
    EXPECT_TRUE(m_answers.messages().empty());
}

TEST_F(ExceptionWindowTest, AnEngineFaultIsShownInRussianWithTheEnginesTextUnderTheDetails)
{
    // Built by hand as a server's fault would arrive: the engine's line names the column, and the
    // FieldFaultError around it adds the caption that the shown sentence needs.
    data::Error::EngineInfo info;
    info.engineCodes = {335544347L};
    info.lines = {QStringLiteral("validation error for column \"MONEYRATE\".\"CDMONEY\", value \"*** null ***\"")};
    ui::guarded([&] { throw data::FieldFaultError(data::Error(info), {QStringLiteral("Валюта")}); });
    EXPECT_EQ(m_shown, 1);
    EXPECT_EQ(m_form.Memo1->toPlainText(), QStringLiteral("Не заполнено поле «Валюта»"));
    EXPECT_TRUE(m_form.Memo2->toPlainText().contains(QStringLiteral("validation error for column")));
    EXPECT_TRUE(m_form.Memo2->toPlainText().startsWith(QStringLiteral("Не заполнено поле «Валюта»\nТекст сервера: ")))
        << m_form.Memo2->toPlainText().toStdString();
    m_form.SpeedButton1Click();
    // Asks isHidden and not isVisible, because the form itself is never shown here and a child of
    // an unshown window is not visible whatever its own state.
    EXPECT_FALSE(m_form.Memo2->isHidden()) << "Подробнее shows the engine's words";
    m_form.SpeedButton1Click();
}

TEST_F(ExceptionWindowTest, AnAccessViolationIsOnlyLoggedAndTheFilterOnlyShown)
{
    shell::ExceptionHook::instance().OnException(QStringLiteral("Access violation at address 0041"));
    EXPECT_EQ(m_shown, 0);
    EXPECT_TRUE(log().contains(QStringLiteral("Access violation at address 0041")));

    // The first half has already written to the log, so the second compares with this copy instead
    // of expecting an empty file.
    const QString before = log();
    shell::ExceptionHook::instance().OnException(
        QStringLiteral("Key violation.\nviolation of PRIMARY or UNIQUE KEY constraint \"PK_PRICECATORDERLIST\""));
    EXPECT_EQ(m_shown, 0);
    EXPECT_EQ(log(), before);
    // This duplicate key goes to a message box and leaves window and log alone. The assertion
    // stops the test before at(0) could read an empty list.
    ASSERT_EQ(m_answers.messageTexts().size(), 1);
    EXPECT_EQ(m_answers.messageTexts().at(0),
              QStringLiteral("Нельзя заводить в одном и том же приказе две записи с одинаковыми товаром и типом цены"));
}

TEST_F(ExceptionWindowTest, AFailingLogStillShowsTheWindow)
{
    // The folders in this path are never created, so the log cannot be opened; the failure must
    // not keep the message from the user.
    shell::setLogFilePath(m_dir.filePath(QStringLiteral("no/such/folder/erpdesk.log")));
    shell::ExceptionHook::instance().OnException(QStringLiteral("General SQL error. exception 3 Нет остатка"));
    // An empty message counts as a showing too, and it replaces the text of the one before.
    shell::ExceptionHook::instance().OnException(QString());
    EXPECT_EQ(m_shown, 2);
    EXPECT_EQ(m_form.Memo1->toPlainText(), QString());
}

TEST_F(ExceptionWindowTest, TheDetailsButtonShowsAndHidesTheWholeMessage)
{
    // The form is really shown here, since isVisible on the memo can be true only inside a visible
    // window.
    m_form.show();
    EXPECT_EQ(m_form.SpeedButton1->text(), QStringLiteral("Подробнее >>"));
    m_form.SpeedButton1Click();
    EXPECT_TRUE(m_form.Memo2->isVisible());
    EXPECT_EQ(m_form.SpeedButton1->text(), QStringLiteral("Скрыть <<"));
    m_form.SpeedButton1Click();
    EXPECT_FALSE(m_form.Memo2->isVisible());
    EXPECT_EQ(m_form.SpeedButton1->text(), QStringLiteral("Подробнее >>"));
    EXPECT_EQ(m_form.windowTitle(), QStringLiteral("Неверное действие или ошибка"));
}

// A refusal of the database shows in Russian, and its details say the
// engine's words are the server's.
TEST_F(ExceptionWindowTest, ARefusalsDetailsNameTheServersText)
{
    ui::guarded([] {
        throw std::runtime_error("General SQL error. exception 19 Расчетная ведомость не удалена: в ней есть "
                                 "зафиксированная зарплата");
    });
    EXPECT_EQ(m_form.Memo1->toPlainText(), QStringLiteral("Расчетная ведомость не удалена: в ней есть "
                                                          "зафиксированная зарплата"));
    // The details repeat the shown sentence, then give the raw text after "Текст сервера: ". A
    // message with the program's own marks, such as the E-17 one above, gets no such heading.
    EXPECT_EQ(m_form.Memo2->toPlainText(),
              QStringLiteral("Расчетная ведомость не удалена: в ней есть зафиксированная зарплата\nТекст сервера: "
                             "General SQL error. exception 19 Расчетная ведомость не удалена: в ней есть "
                             "зафиксированная зарплата"));
}

} // namespace
