/*
 * Turns the bytes of a bank-client statement into payment orders in one pass over its lines,
 * keeping track of whether it is outside a section, in a payment order or in a section of another
 * kind. Each line is checked as raw bytes, decoded from Windows-1251 and then matched against the
 * section marks and two key tables. An order joins the result when its closing line arrives, and a
 * refusal empties the list, so the caller gets the whole set or nothing. After the end mark a
 * second loop accepts only blanks.
 */
#include "accounting/bank_exchange/bank_statement_parser.h"

#include "shell/helpers/code_page_text.h"

#include <QRegularExpression>
#include <QSet>

namespace accounting {

namespace {

// The format's first line, and the last one: a file without it was cut
// short on its way (a copy, a mail, a download) and would import in part.
const QString kStmtHeader = QStringLiteral("1CClientBankExchange");
const QString kStmtFileEnd = QStringLiteral("КонецФайла");
const QString kStmtOrderSection = QStringLiteral("СекцияДокумент=Платежное поручение");
const QString kStmtSectionPrefix = QStringLiteral("СекцияДокумент=");
const QString kStmtEnd = QStringLiteral("КонецДокумента");
// This word and kStmtReceiver both have ten letters, and parse() relies on that when it cuts
// either prefix by the size of this one.
const QString kStmtPayer = QStringLiteral("Плательщик");
const QString kStmtReceiver = QStringLiteral("Получатель");

// How a value beyond its length is taken: cut (texts) or refused (the
// numbers a bank identifies a party by, which a cut would turn into another).
enum class StmtLimit { Cut, Refuse };

// One party key without its side prefix. The member pointer lets the same table fill the payer or
// the receiver.
struct StmtKey
{
    const char16_t *key;
    int limit;
    StmtLimit over;
    QString BankStatementParty::*field;
};

// The order of rows does not matter, because stmtValueOf wants "=" right after the key: "Банк1="
// cannot be taken for "1=".
const StmtKey kStmtPartyKeys[] = {
    {u"Банк1", 255, StmtLimit::Cut, &BankStatementParty::bank},
    {u"Банк2", 100, StmtLimit::Cut, &BankStatementParty::city},
    {u"БИК", 40, StmtLimit::Refuse, &BankStatementParty::bik},
    {u"Счет", 40, StmtLimit::Refuse, &BankStatementParty::account},
    {u"Корсчет", 40, StmtLimit::Refuse, &BankStatementParty::corAccount},
    {u"1", 100, StmtLimit::Cut, &BankStatementParty::client},
    {u"ИНН", 30, StmtLimit::Refuse, &BankStatementParty::inn},
    {u"КПП", 30, StmtLimit::Refuse, &BankStatementParty::kpp},
};

enum class StmtDocField { Comment, Number, Income, Expense, RealDate, Summa };

// A document key carries an enum instead of a member pointer, since dates and the sum need
// converting and two of the keys also set the document's sign.
struct StmtDocKey
{
    const char16_t *key;
    StmtDocField field;
};

const StmtDocKey kStmtDocKeys[] = {
    {u"НазначениеПлатежа", StmtDocField::Comment},
    {u"Номер", StmtDocField::Number},
    {u"ДатаПоступило", StmtDocField::Income},
    {u"ДатаСписано", StmtDocField::Expense},
    {u"Дата", StmtDocField::RealDate},
    {u"Сумма", StmtDocField::Summa},
};

// The value when line is key + "=" + a non-empty value.
std::optional<QString> stmtValueOf(QStringView line, QStringView key)
{
    // An empty value counts as a key not given: "Сумма=" has 6 characters, 6 <= 5 + 1, so nothing
    // is returned. The size test also has to come first to keep line[key.size()] in range.
    if (line.size() <= key.size() + 1 || !line.startsWith(key) || line[key.size()] != QLatin1Char('='))
        return std::nullopt;
    return line.mid(key.size() + 1).toString();
}

// dd.mm.yyyy, whatever the workstation's date format.
std::optional<QDate> stmtDate(const QString &text)
{
    static const QRegularExpression shape(QStringLiteral("^(\\d{2})\\.(\\d{2})\\.(\\d{4})$"));
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // The pattern checks only the shape: 31.02.2024 passes it and is turned down here by
    // isValid().
    const QDate date(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// Digits with "," or "." before at most two decimals, more than 0.
std::optional<double> stmtSum(const QString &text)
{
    // Signs, spaces and thousands separators do not match, so "1 000,00" and "-5" are refused;
    // "0,00" matches but fails the test for more than 0 below.
    static const QRegularExpression shape(QStringLiteral("^\\d{1,14}([.,]\\d{1,2})?$"));
    if (!shape.match(text).hasMatch())
        return std::nullopt;
    QString plain = text;
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    const double sum = plain.toDouble();
    return sum > 0 ? std::optional<double>(sum) : std::nullopt;
}

} // namespace

bool BankStatementParser::parse(QByteArrayView bytes)
{
    // The results of an earlier call are dropped, so one parser can be used again. After a refusal
    // orders() is empty, while skipped() keeps what was logged up to that point.
    m_orders.clear();
    m_skipped.clear();
    m_error.clear();
    int lineNo = 1;
    // Captures lineNo by reference, so the message names the line being read at the moment of the
    // call. Returns false so that a caller can return its result directly.
    const auto refuse = [&](const QString &why) {
        m_error = QStringLiteral("Строка %1: %2").arg(lineNo).arg(why);
        m_orders.clear();
        return false;
    };
    if (bytes.size() > kMaxBytes) {
        m_error = QStringLiteral("Файл больше 32 МБ: это не выписка банк-клиента");
        return false;
    }
    // Checked before the header, which would otherwise fail on the mark's bytes and give a less
    // useful message.
    if (bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return refuse(QStringLiteral("метка порядка байтов: файл не в кодировке Windows-1251"));

    // The section being read: none, a payment order, or another kind skipped.
    enum class Section { None, Order, Other };
    Section section = Section::None;
    int sectionLine = 0;
    BankStatementOrder order;
    // Keys are held with their side prefix, so the payer's and the receiver's "ИНН" do not count
    // as a repeat.
    QSet<QString> seen;        // keys given in this section
    QHash<QString, int> where; // their lines

    bool ended = false;
    int fileEndLine = 0;
    qsizetype pos = 0;
    // The increment also runs after the end mark sets ended, so pos and lineNo then stand at the
    // following line, where the second loop takes over.
    for (; pos < bytes.size() && !ended; ++lineNo) {
        qsizetype end = bytes.indexOf('\n', pos);
        if (end < 0)
            end = bytes.size();
        QByteArrayView raw = bytes.sliced(pos, end - pos);
        // When the last line has no line feed this goes one past the size, which the loop
        // condition takes as the end.
        pos = end + 1;
        if (raw.endsWith('\r'))
            raw.chop(1);
        // Measured in bytes after the "\r" is dropped; in Windows-1251 a byte is one character, so
        // the message may speak of characters.
        if (raw.size() > kMaxLine)
            return refuse(QStringLiteral("строка длиннее %1 символов").arg(kMaxLine));
        if (raw.contains('\0'))
            return refuse(QStringLiteral("нулевой байт: файл не текстовый"));
        const QString line = shell::fromWin1251(raw);

        if (lineNo == 1 && line.trimmed() != kStmtHeader)
            return refuse(QStringLiteral("нет строки заголовка «%1»: это не выписка банк-клиента").arg(kStmtHeader));
        if (line.trimmed() == kStmtFileEnd) {
            if (section != Section::None) {
                // The message should point to the document left open, not to the end mark, so the
                // line number goes back to where the section began.
                lineNo = sectionLine;
                return refuse(QStringLiteral("файл кончился внутри документа: нет «%1»").arg(kStmtEnd));
            }
            ended = true;
            fileEndLine = lineNo;
            continue;
        }

        if (line.startsWith(kStmtSectionPrefix)) {
            if (section != Section::None)
                return refuse(QStringLiteral("новая секция «%1» внутри секции строки %2, не закрытой «%3»")
                                  .arg(line, QString::number(sectionLine), kStmtEnd));
            sectionLine = lineNo;
            // Repeats are forbidden within one document only; the next one gives the same keys
            // again.
            seen.clear();
            where.clear();
            // The whole line is compared, so a kind whose name merely begins with these words is
            // logged as skipped.
            if (line == kStmtOrderSection) {
                section = Section::Order;
                order = BankStatementOrder();
                order.line = lineNo;
            } else {
                section = Section::Other;
                m_skipped << QStringLiteral("Строка %1: пропущен документ «%2»")
                                 .arg(lineNo)
                                 .arg(line.mid(kStmtSectionPrefix.size()));
            }
            continue;
        }
        if (line == kStmtEnd) {
            if (section == Section::None)
                return refuse(QStringLiteral("«%1» без «%2»").arg(kStmtEnd, kStmtSectionPrefix));
            if (section == Section::Order) {
                // The sum is the one key a payment order must have; the others may be absent and
                // leave the defaults of BankStatementOrder. An empty "Сумма=" was never recorded
                // in seen, so it is refused here too.
                if (!seen.contains(QStringLiteral("Сумма")))
                    return refuse(
                        QStringLiteral("в платежном поручении строки %1 нет суммы («Сумма»)").arg(sectionLine));
                m_orders << order;
            }
            section = Section::None;
            continue;
        }
        // Passes over the lines between the header and the first section, those between sections
        // and the contents of other kinds of documents. They have still gone through the length
        // and zero byte checks.
        if (section != Section::Order)
            continue;

        QString key;
        QString value;
        // Sets key before looking for a repeat, because twice() and the later refusals name it. On
        // a repeat where is left alone and still holds the first line.
        const auto take = [&](const QString &k, const QString &v) {
            key = k;
            value = v;
            if (seen.contains(key))
                return false;
            seen.insert(key);
            where.insert(key, lineNo);
            return true;
        };
        const auto twice = [&]() {
            return refuse(
                QStringLiteral("«%1» второй раз в документе (первый раз в строке %2)").arg(key).arg(where.value(key)));
        };
        const bool payer = line.startsWith(kStmtPayer);
        if (payer || line.startsWith(kStmtReceiver)) {
            // For "ПолучательБИК=..." rest is "БИК=...", which is matched against the table.
            const QStringView rest = QStringView(line).mid(kStmtPayer.size());
            BankStatementParty &party = payer ? order.payer : order.receiver;
            for (const StmtKey &k : kStmtPartyKeys) {
                const QString name = QString::fromUtf16(k.key);
                const std::optional<QString> v = stmtValueOf(rest, name);
                if (!v)
                    continue;
                if (!take(line.left(kStmtPayer.size()) + name, *v))
                    return twice();
                // A bank name of 300 characters keeps its first 255, but a "БИК" of 41 characters
                // refuses the file.
                if (v->size() > k.limit) {
                    if (k.over == StmtLimit::Refuse)
                        return refuse(QStringLiteral("«%1» длиннее %2 символов: «%3»").arg(key).arg(k.limit).arg(*v));
                    party.*k.field = v->left(k.limit);
                } else {
                    party.*k.field = *v;
                }
                break;
            }
            // A party line with an unknown suffix is ignored, and no party line goes on to the
            // document keys.
            continue;
        }
        for (const StmtDocKey &k : kStmtDocKeys) {
            const QString name = QString::fromUtf16(k.key);
            const std::optional<QString> v = stmtValueOf(line, name);
            if (!v)
                continue;
            if (!take(name, *v))
                return twice();
            switch (k.field) {
            case StmtDocField::Comment:
                order.comment = v->left(100);
                break;
            case StmtDocField::Number:
                order.docNumber = v->left(20);
                break;
            case StmtDocField::Income:
            case StmtDocField::Expense:
            case StmtDocField::RealDate: {
                const std::optional<QDate> date = stmtDate(*v);
                if (!date)
                    return refuse(QStringLiteral("неверная дата в «%1»: «%2»").arg(key, *v));
                if (k.field == StmtDocField::RealDate) {
                    order.realDate = date;
                } else {
                    order.docDate = date;
                    // A file may write both keys and leave one empty. The empty one never gets
                    // here, so the date and the sign come from the filled one.
                    order.defaultSignDocum = k.field == StmtDocField::Income ? 24 : 25;
                }
                break;
            }
            case StmtDocField::Summa: {
                const std::optional<double> sum = stmtSum(*v);
                if (!sum)
                    return refuse(QStringLiteral("неверная сумма в «%1»: «%2»").arg(key, *v));
                order.summa = *sum;
                break;
            }
            }
            break;
        }
    }
    // With no bytes the loop above never ran and the header was not checked, so this has to come
    // before the test for the end mark.
    if (bytes.isEmpty())
        return refuse(QStringLiteral("файл пуст: это не выписка банк-клиента"));
    if (!ended) {
        m_orders.clear();
        // The same statement saved as UTF-8 keeps an ASCII header but no
        // Russian line matches: say so rather than call it cut.
        if (QByteArrayView(bytes).contains(kStmtFileEnd.toUtf8()))
            m_error = QStringLiteral("Файл выписки не в кодировке Windows-1251 (похоже, UTF-8): сохраните его "
                                     "из банк-клиента заново");
        else
            m_error = QStringLiteral("Файл выписки обрезан: нет строки «%1»").arg(kStmtFileEnd);
        return false;
    }
    // A second statement joined after the first one's end would be dropped
    // without a word: the file is refused, to be loaded one statement at a
    // time. Blank lines and an end-of-file mark may follow.
    for (; pos < bytes.size(); ++lineNo) {
        // Works on bytes without decoding, since only blanks and the end-of-file mark are
        // acceptable here. lineNo goes on counting, so a refusal names the line where the extra
        // text stands.
        qsizetype end = bytes.indexOf('\n', pos);
        if (end < 0)
            end = bytes.size();
        const QByteArrayView raw = bytes.sliced(pos, end - pos);
        pos = end + 1;
        for (const char c : raw) {
            if (c != ' ' && c != '\t' && c != '\r' && c != '\x1a')
                return refuse(QStringLiteral("после «%1» в строке %2 файл продолжается: в одном файле несколько "
                                             "выписок или лишние строки; загрузите каждую выписку отдельным файлом")
                                  .arg(kStmtFileEnd)
                                  .arg(fileEndLine));
        }
    }
    // A complete statement with only other kinds of documents ends here; skipped() still lists
    // them for the log.
    if (m_orders.isEmpty()) {
        m_error = QStringLiteral("В выписке нет платёжных документов");
        return false;
    }
    return true;
}

} // namespace accounting
