/*
 * Feeds byte arrays to BankStatementParser and checks either the orders it yields or the exact
 * Russian error it gives. Each input is made in memory, mostly by putting document lines after a
 * shared header and encoding them in Windows-1251. The parser is all or nothing: when parse()
 * returns true, orders() holds the payment orders and skipped() names documents of other kinds,
 * and when it returns false, errorString() tells the reason and orders() is empty. Errors and
 * order records carry lines counted from 1, so adding or moving an input line changes the expected
 * texts.
 */
#include "accounting/bank_exchange/bank_statement_parser.h"

#include "shell/helpers/code_page_text.h"

#include <gtest/gtest.h>

namespace {

using accounting::BankStatementParser;

// Turns a list of lines into the bytes of a statement file, with CRLF after each line, the last
// one included. Since whole ends in CRLF, a further "\r\n" appended to it makes a blank line.
QByteArray stmtFile(const QStringList &lines)
{
    return shell::toWin1251(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

const QStringList kStmtHeader = {QStringLiteral("1CClientBankExchange"), QStringLiteral("ВерсияФормата=1.02"),
                                 QStringLiteral("Кодировка=Windows")};

// One pass over three documents: a full payment order, a bank order to be skipped, and a payment
// order with hardly any keys. The sparse one comes last so that a value carried over from either
// earlier document would show up in it.
TEST(BankStatementParserTest, ReadsEachPaymentOrderFreshAndSkipsOtherKinds)
{
    BankStatementParser p;
    const QStringList lines = kStmtHeader
                              + QStringList{QStringLiteral("СекцияДокумент=Платежное поручение"),
                                            QStringLiteral("Номер=15"),
                                            QStringLiteral("Дата=01.03.2024"),
                                            QStringLiteral("Сумма=1500,50"),
                                            QStringLiteral("ДатаСписано=02.03.2024"),
                                            QStringLiteral("ПлательщикСчет=40702810000000000001"),
                                            QStringLiteral("ПлательщикРасчСчет=99999"),
                                            QStringLiteral("Плательщик1=") + QString(120, QChar(u'Я')),
                                            QStringLiteral("ПлательщикИНН=7701234567"),
                                            QStringLiteral("ПолучательИНН="),
                                            QStringLiteral("ПолучательБИК=044525225"),
                                            QStringLiteral("НазначениеПлатежа=За товар"),
                                            QStringLiteral("КонецДокумента"),
                                            QStringLiteral("СекцияДокумент=Банковский ордер"),
                                            QStringLiteral("Номер=99"),
                                            QStringLiteral("Сумма=7"),
                                            QStringLiteral("КонецДокумента"),
                                            QStringLiteral("СекцияДокумент=Платежное поручение"),
                                            QStringLiteral("Сумма=20.5"),
                                            QStringLiteral("ДатаПоступило=05.03.2024"),
                                            QStringLiteral("КонецДокумента"),
                                            QStringLiteral("КонецФайла")};
    ASSERT_TRUE(p.parse(stmtFile(lines))) << p.errorString().toStdString();
    ASSERT_EQ(p.orders().size(), 2);
    const auto &a = p.orders()[0];
    // An order remembers the line of its «СекцияДокумент=», here the first after the three header
    // lines.
    EXPECT_EQ(a.line, 4);
    EXPECT_EQ(a.docNumber, QStringLiteral("15"));
    // «Дата» fills realDate, while docDate comes from «ДатаСписано» or «ДатаПоступило». The second
    // order has no «Дата», so its realDate stays unset although its docDate is known.
    EXPECT_EQ(a.realDate, QDate(2024, 3, 1));
    EXPECT_EQ(a.docDate, QDate(2024, 3, 2));
    // The sign follows the date key that is present: «ДатаСписано» gives 25 here, «ДатаПоступило»
    // gives 24 in the second order.
    EXPECT_EQ(a.defaultSignDocum, 25);
    // Both decimal marks are read: "1500,50" gives 1500.5 here and "20.5" gives 20.5 below.
    EXPECT_DOUBLE_EQ(a.summa, 1500.5);
    // «ПлательщикРасчСчет=99999» comes later in the document and must not replace the value of
    // «ПлательщикСчет».
    EXPECT_EQ(a.payer.account, QStringLiteral("40702810000000000001"));
    // A name that is too long is cut, not refused: 120 letters go in and 100 come out. Account and
    // КПП values over their limits fail the whole file instead, as a later test shows.
    EXPECT_EQ(a.payer.client, QString(100, QChar(u'Я')));
    EXPECT_EQ(a.payer.inn, QStringLiteral("7701234567"));
    EXPECT_EQ(a.receiver.inn, QStringLiteral("Не определен")); // an empty value sets nothing
    EXPECT_EQ(a.receiver.bik, QStringLiteral("044525225"));
    EXPECT_EQ(a.comment, QStringLiteral("За товар"));
    const auto &b = p.orders()[1];
    EXPECT_TRUE(b.docNumber.isEmpty()); // nothing left from the skipped order
    EXPECT_FALSE(b.realDate);
    EXPECT_EQ(b.docDate, QDate(2024, 3, 5));
    EXPECT_EQ(b.defaultSignDocum, 24);
    EXPECT_DOUBLE_EQ(b.summa, 20.5);
    EXPECT_EQ(b.payer.inn, QStringLiteral("Не определен"));
    EXPECT_EQ(p.skipped(), QStringList{QStringLiteral("Строка 17: пропущен документ «Банковский ордер»")});
}

// A statement cut on its way, empty, or saved in another encoding is
// refused as a whole: an import in part would commit what it read.
TEST(BankStatementParserTest, RefusesAFileCutShortOrWithoutOrders)
{
    const QString open = QStringLiteral("СекцияДокумент=Платежное поручение");
    const QString end = QStringLiteral("КонецДокумента");
    const QString fileEnd = QStringLiteral("КонецФайла");
    const QStringList one = {open, QStringLiteral("Сумма=10"), end};
    // Names no line, unlike most of the other errors, because what is wrong is the absence of a
    // closing line.
    const QString cut = QStringLiteral("Файл выписки обрезан: нет строки «КонецФайла»");
    const QString none = QStringLiteral("В выписке нет платёжных документов");
    const QString noHeader = QStringLiteral("Строка 1: нет строки заголовка «1CClientBankExchange»: это не выписка "
                                            "банк-клиента");
    const QByteArray whole = stmtFile(kStmtHeader + one + one + one + QStringList{fileEnd});
    // Each case pairs bytes with the one error that must win when several could apply. A document
    // left open with no «КонецФайла» counts as a cut file, but with «КонецФайла» present the error
    // names the line that opened the document. A tenth of whole is 25 of its 259 bytes, enough to
    // keep the first header line, so it is reported as cut and not as lacking a header. With bare
    // CR there is no line break at all, so the first line does not match the header.
    const struct
    {
        const char *what;
        QByteArray bytes;
        QString error;
    } cases[] = {
        {"cut after the first document", stmtFile(kStmtHeader + one + QStringList{open, QStringLiteral("Сумма=1")}),
         cut},
        {"cut between documents", stmtFile(kStmtHeader + one + one), cut},
        {"its first tenth", whole.left(whole.size() / 10), cut},
        {"empty", QByteArray(), QStringLiteral("Строка 1: файл пуст: это не выписка банк-клиента")},
        {"no header", stmtFile(one + QStringList{fileEnd}), noHeader},
        {"header and end only", stmtFile(kStmtHeader + QStringList{fileEnd}), none},
        {"only other kinds",
         stmtFile(
             kStmtHeader
             + QStringList{QStringLiteral("СекцияДокумент=Банковский ордер"), QStringLiteral("Сумма=7"), end, fileEnd}),
         none},
        {"UTF-8 with a Windows header",
         (kStmtHeader + one + QStringList{fileEnd}).join(QStringLiteral("\r\n")).toUtf8(),
         QStringLiteral("Файл выписки не в кодировке Windows-1251 (похоже, UTF-8): сохраните его из банк-клиента "
                        "заново")},
        {"CR-only line ends", shell::toWin1251((kStmtHeader + one + QStringList{fileEnd}).join(QLatin1Char('\r'))),
         noHeader},
        {"end of file inside a document", stmtFile(kStmtHeader + QStringList{open, QStringLiteral("Сумма=1"), fileEnd}),
         QStringLiteral("Строка 4: файл кончился внутри документа: нет «КонецДокумента»")},
    };
    // A new parser for each case keeps an earlier result from hiding a failure; what labels the
    // case in the test output.
    for (const auto &c : cases) {
        BankStatementParser p;
        EXPECT_FALSE(p.parse(c.bytes)) << c.what;
        EXPECT_EQ(p.errorString(), c.error) << c.what;
        EXPECT_TRUE(p.orders().isEmpty()) << c.what;
    }
    BankStatementParser p;
    ASSERT_TRUE(p.parse(whole)) << p.errorString().toStdString();
    EXPECT_EQ(p.orders().size(), 3);
    // Blank lines and an end-of-file mark may follow the end; anything else
    // (a second day's statement joined on) refuses the file, which would
    // otherwise load the first day alone.
    ASSERT_TRUE(p.parse(whole + QByteArray("\r\n  \r\n\x1a")));
    EXPECT_EQ(p.orders().size(), 3);
    const QString joined = QStringLiteral("Строка 15: после «КонецФайла» в строке 13 файл продолжается: в одном файле "
                                          "несколько выписок или лишние строки; загрузите каждую выписку отдельным "
                                          "файлом");
    // The tail may be a full statement, a document without header or end mark, or a single letter:
    // the error is the same. The parser is reused after two good parses, so the empty orders()
    // also shows that a failed parse drops the earlier result.
    for (const QByteArray &after :
         {whole, stmtFile(QStringList{open, QStringLiteral("Сумма=1"), end}), QByteArray("x")}) {
        EXPECT_FALSE(p.parse(whole + QByteArray("\r\n") + after));
        EXPECT_EQ(p.errorString(), joined);
        EXPECT_TRUE(p.orders().isEmpty());
    }
}

TEST(BankStatementParserTest, RefusesAMalformedFileNamingLineAndKey)
{
    const QString open = QStringLiteral("СекцияДокумент=Платежное поручение");
    const QString end = QStringLiteral("КонецДокумента");
    const QString sum = QStringLiteral("Сумма=10");
    const struct
    {
        QStringList lines;
        QString error;
    } cases[] = {
        {{open, sum, open},
         QStringLiteral("Строка 6: новая секция «СекцияДокумент=Платежное поручение» внутри "
                        "секции строки 4, не закрытой «КонецДокумента»")},
        {{sum, end}, QStringLiteral("Строка 5: «КонецДокумента» без «СекцияДокумент=»")},
        {{QStringLiteral("x"), open, sum},
         QStringLiteral("Строка 5: файл кончился внутри документа: нет «КонецДокумента»")},
        {{open, QStringLiteral("Номер=1"), end},
         QStringLiteral("Строка 6: в платежном поручении строки 4 нет суммы («Сумма»)")},
        {{open, QStringLiteral("Сумма=0.00"), end}, QStringLiteral("Строка 5: неверная сумма в «Сумма»: «0.00»")},
        {{open, QStringLiteral("Сумма=1 000"), end}, QStringLiteral("Строка 5: неверная сумма в «Сумма»: «1 000»")},
        {{open, QStringLiteral("Сумма=-5"), end}, QStringLiteral("Строка 5: неверная сумма в «Сумма»: «-5»")},
        {{open, sum, QStringLiteral("ДатаСписано=31.02.2024"), end},
         QStringLiteral("Строка 6: неверная дата в «ДатаСписано»: «31.02.2024»")},
        {{open, sum, QStringLiteral("Дата=2024-03-01"), end},
         QStringLiteral("Строка 6: неверная дата в «Дата»: «2024-03-01»")},
        {{open, sum, QStringLiteral("Номер=1"), QStringLiteral("Номер=2"), end},
         QStringLiteral("Строка 7: «Номер» второй раз в документе (первый раз в строке 6)")},
        {{open, sum, QStringLiteral("ПолучательСчет=1"), QStringLiteral("ПолучательСчет=2"), end},
         QStringLiteral("Строка 7: «ПолучательСчет» второй раз в документе (первый раз в строке 6)")},
        {{open, sum, QStringLiteral("ПлательщикСчет=") + QString(41, QLatin1Char('4')), end},
         QStringLiteral("Строка 6: «ПлательщикСчет» длиннее 40 символов: «") + QString(41, QLatin1Char('4'))
             + QStringLiteral("»")},
        {{open, sum, QStringLiteral("ПолучательКПП=") + QString(31, QLatin1Char('1')), end},
         QStringLiteral("Строка 6: «ПолучательКПП» длиннее 30 символов: «") + QString(31, QLatin1Char('1'))
             + QStringLiteral("»")},
        {{open, sum, QStringLiteral("Назначение=") + QString(5000, QLatin1Char('a')), end},
         QStringLiteral("Строка 6: строка длиннее 4096 символов")},
    };
    for (const auto &c : cases) {
        BankStatementParser p;
        // left(200) keeps the case with 5000 letters from flooding the failure message.
        EXPECT_FALSE(p.parse(stmtFile(kStmtHeader + c.lines + QStringList{QStringLiteral("КонецФайла")})))
            << c.lines.join(u'|').left(200).toStdString();
        EXPECT_EQ(p.errorString(), c.error);
        EXPECT_TRUE(p.orders().isEmpty());
    }
}

TEST(BankStatementParserTest, RefusesBytesNoStatementHas)
{
    BankStatementParser p;
    // The literal is split after the byte order mark because a hex escape takes in all hex digits
    // that follow: "\xBF1C" would be read as one oversized escape.
    EXPECT_FALSE(p.parse(QByteArray("\xEF\xBB\xBF"
                                    "1CClientBankExchange\r\n")));
    EXPECT_EQ(p.errorString(), QStringLiteral("Строка 1: метка порядка байтов: файл не в кодировке Windows-1251"));
    // The length is passed because the one-argument constructor would stop at the zero byte. It
    // counts 20 + 2 for the header line and 3 + 2 for the second: 27.
    EXPECT_FALSE(p.parse(QByteArray("1CClientBankExchange\r\nb\0c\r\n", 27)));
    EXPECT_EQ(p.errorString(), QStringLiteral("Строка 2: нулевой байт: файл не текстовый"));
    // One byte over the limit. The file has no header either, so the expected text also shows that
    // size is reported first.
    EXPECT_FALSE(p.parse(QByteArray(BankStatementParser::kMaxBytes + 1, '\n')));
    EXPECT_EQ(p.errorString(), QStringLiteral("Файл больше 32 МБ: это не выписка банк-клиента"));
}

TEST(BankStatementParserTest, LinesEndInLfOrCrLf)
{
    BankStatementParser p;
    // LF and CRLF are mixed in one file and the last line has no line end at all. The header is
    // its first line alone: the format and encoding lines are not required.
    ASSERT_TRUE(p.parse(shell::toWin1251(QStringLiteral("1CClientBankExchange\nСекцияДокумент=Платежное поручение\n"
                                                        "Сумма=1\r\nКонецДокумента\nКонецФайла"))));
    ASSERT_EQ(p.orders().size(), 1);
    EXPECT_DOUBLE_EQ(p.orders()[0].summa, 1);
}

} // namespace
