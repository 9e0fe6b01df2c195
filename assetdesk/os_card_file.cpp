/*
 * Turns the bytes of a ";" separated file into typed card rows and checks them, without touching a
 * database itself. parse() decodes the text, checks the header against a fixed column table and
 * converts each line, sorting its values into goods and equipment parts. resolve() must follow a
 * successful parse(): through the caller's lookups it replaces codes with keys and checks people
 * and inventory numbers. The first error stops either step, stores one message naming the line and
 * drops all rows, so a refused file leaves nothing to write.
 */
#include "assetdesk/os_card_file.h"

#include "core/code_page.h"

#include <array>
#include <limits>
#include <map>
#include <string>

namespace assetdesk {

namespace {

// How a field's text becomes the value bound to its column. parseRow converts all kinds but the
// last two, which need the database and wait for resolve().
enum class Kind {
    Text,
    Integer,
    Number,    // the first "," read as the decimal point
    Plain,     // a number as the file has it
    Date,      // month, then the year in the next column
    Client,    // "909" + the person's code
    Group,     // "99" is 10, another positive number n is n - 1
    Flag,      // "1" is "Y", anything else "N"
    Credit,    // "1" is 0, anything else 1
    EquipKind, // an old code of EQUIPKINDREF, else its key
    Amor,      // a code of AMORREF, else its key
};

// One loadable column. The length is read for text columns only and is 0 for the others.
struct Column
{
    const char *name;
    Kind kind;
    int length; // characters a text column holds
    bool main;  // MainRef's rather than EquipRef's
};

// The column widths are those of MainRef and EquipRef.
constexpr std::array<Column, 33> kColumns{{
    {"OBOZN", Kind::Text, 150, true},
    {"NAMED", Kind::Text, 200, true},
    {"SHOP_TMP", Kind::Text, 60, false},
    {"CDCLIENTMAF", Kind::Client, 0, false},
    {"CDBLNACC", Kind::Text, 40, false},
    {"CDEQUIPKIND", Kind::EquipKind, 0, false},
    {"CODEOKOF", Kind::Text, 30, false},
    {"CDEQUIPGROUP", Kind::Group, 0, false},
    {"FLAGCONS", Kind::Flag, 0, false},
    {"CONSGROUP", Kind::Text, 60, false},
    {"DATEINTRO", Kind::Date, 0, false},
    {"ISCAR", Kind::Text, 1, false},
    {"USEFULLTIMEINMONTHS", Kind::Integer, 0, false},
    {"CORPUS", Kind::Text, 60, false},
    {"MOBSIGN", Kind::Text, 30, false},
    {"MOBGROUP", Kind::Text, 30, false},
    {"SERIALNUM", Kind::Text, 100, false},
    {"MODEL", Kind::Text, 60, false},
    {"MADE_YEAR", Kind::Integer, 0, false},
    {"PLACE", Kind::Text, 60, false},
    {"KIND_CREDIT", Kind::Credit, 0, false},
    {"COSTBALANS", Kind::Number, 0, false},
    {"RESTSUM", Kind::Number, 0, false},
    {"COST_VIRGIN", Kind::Number, 0, false},
    {"WEARNUSTART", Kind::Number, 0, false},
    {"ADDINFO", Kind::Text, 255, false},
    {"F08_603", Kind::Number, 0, false},
    {"F08_60", Kind::Number, 0, false},
    {"F08_76", Kind::Number, 0, false},
    {"F08_51", Kind::Number, 0, false},
    {"TIMEFREE", Kind::Plain, 0, false},
    {"CDAMOR", Kind::Amor, 0, false},
    {"CDMAIN", Kind::Integer, 0, false},
}};

// An exact comparison, which works for any case in the file because parseHeader has put the names
// in upper case. Null means the column is not known.
const Column *columnOf(const QString &name)
{
    for (const Column &c : kColumns)
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

QString fromWin1251(const QByteArray &bytes)
{
    // The size is passed along, so a zero byte does not end the text early. Working on decoded
    // text also makes the length limits count characters.
    return QString::fromStdString(core::win1251ToUtf8(std::string_view(bytes.constData(), size_t(bytes.size()))));
}

// Fields at ";"; nothing after a trailing ";" counts.
QStringList splitFields(const QString &line)
{
    // Just one trailing empty field is dropped: "A;B;" gives A and B, while "A;B;;" gives A, B and
    // an empty field.
    QStringList fields = line.split(QLatin1Char(';'));
    if (fields.size() > 1 && line.endsWith(QLatin1Char(';')))
        fields.removeLast();
    return fields;
}

bool hasControl(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

// How many ASCII digits run from position from of text.
qsizetype osCardDigitRun(const QString &text, qsizetype from)
{
    // Compares with ASCII digits directly, so digits of other scripts do not count. A start at the
    // end of the text gives 0.
    qsizetype i = from;
    while (i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'))
        ++i;
    return i - from;
}

// Past an optional leading sign.
qsizetype osCardAfterSign(const QString &text)
{
    return !text.isEmpty() && (text.at(0) == QLatin1Char('+') || text.at(0) == QLatin1Char('-')) ? 1 : 0;
}

// Read by hand rather than by regular expressions: a file has ten thousand
// lines of a dozen fields each.
std::optional<int> toInt(const QString &text)
{
    // At most ten digits are let through, so the conversion to 64 bits cannot overflow and the
    // range check below decides: "2147483647" passes, "2147483648" does not. Empty text, inner
    // spaces and a lone sign are refused.
    const qsizetype from = osCardAfterSign(text);
    const qsizetype digits = osCardDigitRun(text, from);
    if (digits < 1 || digits > 10 || from + digits != text.size())
        return std::nullopt;
    const qlonglong value = text.toLongLong();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

// [+-]digits(1-15)[.digits(1-6)]
std::optional<double> toNumber(const QString &text)
{
    // "-12.50" passes; ".5", "5.", "1e3" and "1 234" are refused, since digits must stand on both
    // sides of a point and nothing may follow them.
    const qsizetype from = osCardAfterSign(text);
    const qsizetype whole = osCardDigitRun(text, from);
    if (whole < 1 || whole > 15)
        return std::nullopt;
    qsizetype end = from + whole;
    if (end < text.size() && text.at(end) == QLatin1Char('.')) {
        const qsizetype fraction = osCardDigitRun(text, end + 1);
        if (fraction < 1 || fraction > 6)
            return std::nullopt;
        end += 1 + fraction;
    }
    if (end != text.size())
        return std::nullopt;
    return text.toDouble();
}

} // namespace

// Looks in the goods part first. The pointer leads into the row's own vectors and is good only
// until they change.
const OsCardValue *OsCardRow::find(const QString &column) const
{
    for (const std::vector<OsCardValue> *part : {&main, &equip})
        for (const OsCardValue &v : *part)
            if (v.column == column)
                return &v;
    return nullptr;
}

QString OsCardFile::fieldError(int line, const QString &field, const QString &text, const QString &reason)
{
    // The three texts go in with one arg call, so a "%1" inside a field of the file is not taken
    // for a placeholder.
    return QStringLiteral("Строка %1, поле %2: «%3» — %4").arg(line).arg(field, text, reason);
}

// Returns false so that a check can end with "return fail(...)". The header is kept, which lets
// the form show it for a refused file.
bool OsCardFile::fail(const QString &error)
{
    m_error = error;
    m_rows.clear();
    return false;
}

bool OsCardFile::parse(const QByteArray &bytes)
{
    m_header.clear();
    m_rows.clear();
    m_error.clear();
    // A file that ends with a line break yields one empty last element: "A\r\nB\r\n" gives A, B
    // and an empty string. The test for a cut file below relies on that.
    QStringList lines = fromWin1251(bytes).split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    if (lines.isEmpty() || lines.first().trimmed().isEmpty())
        return fail(QStringLiteral("Строка 1: нет заголовка с именами столбцов"));
    if (!parseHeader(lines.first()))
        return false;
    // The index starts at 0 and messages count from 1, hence i + 1. Blank lines are skipped but
    // still counted, so the number matches what an editor shows. A header without any rows is
    // accepted.
    for (int i = 1; i < lines.size(); ++i) {
        if (lines.at(i).trimmed().isEmpty())
            continue;
        // A card whose line has no end was cut short: its last field may
        // hold only the first digits of a sum.
        if (i == lines.size() - 1)
            return fail(QStringLiteral("Строка %1: нет конца строки, файл обрезан").arg(i + 1));
        if (!parseRow(lines.at(i), i + 1))
            return false;
    }
    return true;
}

bool OsCardFile::parseHeader(const QString &line)
{
    const QStringList names = splitFields(line);
    if (names.size() > kMaxColumns)
        return fail(QStringLiteral("Строка 1: столбцов %1, больше %2").arg(names.size()).arg(kMaxColumns));
    // All names are stored before any is looked up, because the check of DATEINTRO needs the name
    // after it.
    for (const QString &raw : names) {
        const QString name = raw.trimmed().toUpper();
        if (hasControl(name))
            return fail(QStringLiteral("Строка 1: в имени столбца «%1» управляющий символ").arg(name));
        m_header << name;
    }
    for (int i = 0; i < m_header.size(); ++i) {
        const QString &name = m_header.at(i);
        // A column without a name is allowed; parseRow passes over its fields.
        if (name.isEmpty())
            continue;
        const Column *column = columnOf(name);
        if (!column)
            return fail(QStringLiteral("Строка 1: неизвестный столбец «%1»").arg(name));
        // The key is the loader's: a file's key would tie the card to
        // another goods row than the one written for it.
        if (name == QLatin1String("CDMAIN"))
            return fail(QStringLiteral("Строка 1: столбец «CDMAIN» не загружается, код карточки дает программа"));
        // "NAMED;DATEINTRO;;PLACE" is accepted, with the unnamed column holding the year.
        // "NAMED;DATEINTRO;" is refused, because its trailing ";" adds no column.
        if (column->kind == Kind::Date) {
            // The year's column follows, named for the date or not at all.
            if (i + 1 >= m_header.size()
                || (!m_header.at(i + 1).isEmpty() && m_header.at(i + 1) != QLatin1String("DATEINTRO")))
                return fail(QStringLiteral("Строка 1: за столбцом месяца DATEINTRO нет столбца года"));
            // Steps over the year's column, so that one named DATEINTRO is not reported as a
            // duplicate. The name still refers to the month's column, and a further DATEINTRO is
            // caught below.
            ++i;
        }
        if (m_header.indexOf(name, i + 1) > i)
            return fail(QStringLiteral("Строка 1: столбец «%1» указан дважды").arg(name));
    }
    return true;
}

bool OsCardFile::parseRow(const QString &line, int number)
{
    // May hold one field fewer than the header when the last one is empty. The count below
    // therefore goes by the separators: for three columns "A;B;" has three fields and passes,
    // "A;B" has two and is refused.
    const QStringList fields = splitFields(line);
    // Every field of the header's, empty or not: a shorter row was cut and
    // would load its missing values as the table's defaults.
    if (const qsizetype given = line.count(QLatin1Char(';')) + 1; given < m_header.size())
        return fail(QStringLiteral("Строка %1: полей %2, а столбцов в заголовке %3, строка обрезана")
                        .arg(number)
                        .arg(given)
                        .arg(m_header.size()));
    // Extra fields are tolerated as long as they are blank.
    if (fields.size() > m_header.size())
        for (int i = int(m_header.size()); i < fields.size(); ++i)
            if (!fields.at(i).trimmed().isEmpty())
                return fail(QStringLiteral("Строка %1: полей больше, чем столбцов в заголовке").arg(number));
    OsCardRow row;
    row.line = number;
    for (int i = 0; i < m_header.size(); ++i) {
        const QString &name = m_header.at(i);
        // Gives an empty string past the end of the list, which covers the trailing field
        // splitFields dropped.
        const QString raw = fields.value(i);
        const Column *column = name.isEmpty() ? nullptr : columnOf(name);
        if (!column)
            continue;
        const QString text = raw.trimmed();
        if (hasControl(raw.trimmed()))
            return fail(fieldError(number, name, text, QStringLiteral("управляющий символ")));
        // The typed value starts as the text itself, which is already final for text columns.
        OsCardValue value{name, text, text};
        if (column->kind == Kind::Date) {
            ++i; // the year's column is the date's
            const QString year = fields.value(i).trimmed();
            // Only when both parts are empty is the date left to the database's default; a month
            // without a year, or the reverse, is an error.
            if (text.isEmpty() && year.isEmpty())
                continue;
            value.text = QStringLiteral("01.") + text + QLatin1Char('.') + year;
            const std::optional<int> month = toInt(text);
            if (!month || *month < 1 || *month > 12)
                return fail(fieldError(number, name, text, QStringLiteral("месяц не от 1 до 12")));
            // The size and the digit run together rule out signs and longer text, and years before
            // 1900 are refused too.
            if (year.size() != 4 || osCardDigitRun(year, 0) != 4 || year.toInt() < 1900)
                return fail(fieldError(number, name, year, QStringLiteral("год не из четырех цифр")));
            // The file gives no day, so the first of the month is used: "3" and "2015" become 1
            // March 2015.
            value.typed = QDate(year.toInt(), *month, 1);
            // Stored here because the continue skips the common push at the end of the loop;
            // DATEINTRO is a column of EquipRef.
            row.equip.push_back(value);
            continue;
        }
        // An empty field leaves the column to the database's default.
        if (text.isEmpty())
            continue;
        switch (column->kind) {
        case Kind::Text:
            if (text.size() > column->length)
                return fail(fieldError(number, name, text, QStringLiteral("длиннее %1 символов").arg(column->length)));
            break;
        case Kind::Integer: {
            const std::optional<int> n = toInt(text);
            if (!n)
                return fail(fieldError(number, name, text, QStringLiteral("не целое число")));
            value.typed = *n;
            break;
        }
        case Kind::Number:
        case Kind::Plain: {
            // Only the first comma is replaced, so "1234,5" becomes 1234.5, while "1,234,5"
            // becomes "1.234,5" and is refused. A Plain column keeps its comma and is refused for
            // it.
            QString decimal = text;
            if (column->kind == Kind::Number)
                if (const qsizetype comma = decimal.indexOf(QLatin1Char(',')); comma >= 0)
                    decimal[comma] = QLatin1Char('.');
            const std::optional<double> n = toNumber(decimal);
            if (!n)
                return fail(fieldError(number, name, text, QStringLiteral("не число")));
            value.text = decimal;
            value.typed = *n;
            break;
        }
        case Kind::Client: {
            // A sign has to be refused before the prefix goes on, as it would end up in the middle
            // of the number.
            if (!toInt(text) || text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+')))
                return fail(fieldError(number, name, text, QStringLiteral("не код человека")));
            value.text = QStringLiteral("909") + text;
            // The prefixed code must still fit an int: "123456" gives 909123456, but a seventh
            // digit makes it too large and the field is refused.
            const std::optional<int> n = toInt(value.text);
            if (!n)
                return fail(fieldError(number, name, text, QStringLiteral("не код человека")));
            value.typed = *n;
            break;
        }
        case Kind::Group: {
            // "99" is tested first and gives 10; otherwise "1" gives 0 and "5" gives 4. Zero,
            // negative numbers and text are refused.
            const std::optional<int> n = toInt(text);
            if (text == QLatin1String("99"))
                value.typed = 10;
            else if (n && *n > 0)
                value.typed = *n - 1;
            else
                return fail(fieldError(number, name, text, QStringLiteral("не 99 и не положительное число")));
            value.text = QString::number(value.typed.toInt());
            break;
        }
        // An empty field never gets this far, so it takes the column's default and not "N".
        case Kind::Flag:
            value.text = text == QLatin1String("1") ? QStringLiteral("Y") : QStringLiteral("N");
            value.typed = value.text;
            break;
        case Kind::Credit:
            // The sense is turned round: "1" is stored as 0 and any other text as 1.
            value.typed = text == QLatin1String("1") ? 0 : 1;
            value.text = QString::number(value.typed.toInt());
            break;
        case Kind::EquipKind:
        case Kind::Amor:
            // Translated by resolve(), which knows the references.
            break;
        case Kind::Date:
            break;
        }
        (column->main ? row.main : row.equip).push_back(value);
    }
    m_rows.push_back(std::move(row));
    return true;
}

// Meant to run once over parsed rows, since it replaces their codes in place.
bool OsCardFile::resolve(const OsCardLookups &lookups)
{
    std::map<QString, int> numbers; // inventory number -> its first line
    for (OsCardRow &row : m_rows) {
        for (OsCardValue &value : row.equip) {
            if (value.column == QLatin1String("CDEQUIPKIND") || value.column == QLatin1String("CDAMOR")) {
                const bool kind = value.column == QLatin1String("CDEQUIPKIND");
                // The code is tried before the key, so a text that is both a code of one entry and
                // the key of another means the code's entry.
                const std::optional<int> byCode =
                    kind ? lookups.equipKindByCode(value.text) : lookups.amorByCode(value.text);
                std::optional<int> key = byCode;
                if (!key) {
                    // Text that is not a whole number cannot be a key and is refused without a
                    // second question to the lookups.
                    key = toInt(value.text);
                    if (key && !(kind ? lookups.equipKindExists(*key) : lookups.amorExists(*key)))
                        key.reset();
                }
                if (!key)
                    return fail(fieldError(row.line, value.column, value.text,
                                           kind ? QStringLiteral("нет такого вида ОС")
                                                : QStringLiteral("нет такой нормы амортизации")));
                // From here on the value is an int key, which is what gets bound on writing; the
                // file's own code is gone.
                value.typed = *key;
                value.text = QString::number(*key);
            } else if (value.column == QLatin1String("CDCLIENTMAF")) {
                // The typed value carries the "909" prefix. The message quotes the field without
                // its first three characters, as it stood in the file, and names the full code in
                // the reason.
                if (!lookups.clientExists(value.typed.toInt()))
                    return fail(fieldError(row.line, value.column, value.text.mid(3),
                                           QStringLiteral("нет человека с кодом %1").arg(value.text)));
            }
        }
        // A row without an inventory number passes with neither check.
        if (const OsCardValue *named = row.find(QStringLiteral("NAMED"))) {
            // Repeats within the file are looked for here because the register cannot know rows
            // not yet written. The texts are compared exactly, so "007" and "7" are different
            // numbers.
            if (const auto seen = numbers.find(named->text); seen != numbers.end())
                return fail(fieldError(row.line, named->column, named->text,
                                       QStringLiteral("инвентарный номер уже есть в строке %1").arg(seen->second)));
            if (lookups.inventoryNumberTaken(named->text))
                return fail(fieldError(row.line, named->column, named->text,
                                       QStringLiteral("инвентарный номер уже есть в реестре")));
            numbers.emplace(named->text, row.line);
        }
    }
    return true;
}

} // namespace assetdesk
