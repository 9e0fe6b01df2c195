/*
 * Turns the bytes of a DOS text table into checked rows of decoded columns. The bytes are split
 * into lines, each line is cut to the length limit and split into columns, rows that do not
 * qualify are skipped, and the rest are checked against the layout. The first failed check
 * discards the rows gathered so far and leaves a message, so a caller reads rows() after true and
 * errorString() after false. The parse functions serve both the check and the typed readers of a
 * row, so a text that passed is read by the same rules.
 */
#include "payroll/text_table_reader.h"

#include "shell/helpers/code_page_text.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

namespace payroll {

namespace {

// The DOS end-of-file mark: nothing after it belongs to the table.
constexpr char kTtrEndOfFile = '\x1A';

void ttrLines(QByteArrayView bytes, std::vector<QByteArrayView> &out)
{
    const qsizetype eof = bytes.indexOf(kTtrEndOfFile);
    if (eof >= 0)
        bytes = bytes.first(eof);
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n')
            continue;
        out.push_back(bytes.sliced(start, i - start));
        // CR LF counts as one break, while a CR or LF alone also ends a line.
        if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // A break at the very end adds no empty line.
    if (start < n)
        out.push_back(bytes.sliced(start));
}

bool ttrQualifies(const TextTableLayout &layout, QByteArrayView cut, const QStringList &columns)
{
    // Lengths count the decoded characters, one a byte in code page 866.
    switch (layout.qualification) {
    case TextRowQualification::SeparatorRow:
        // "|15|ABCDEF" passes: 10 characters, and column 1 is 15 because the leading separator
        // makes an empty column 0. The length test comes first since front() needs a non-empty
        // line.
        return cut.size() > 9 && cut.front() == layout.separator && columns.size() > 1
               && TextTableReader::parseInteger(columns.at(1)).has_value();
    case TextRowQualification::AnyRow:
        return cut.size() >= 3;
    case TextRowQualification::SeparatorStart:
        return cut.size() >= 3 && cut.front() == layout.separator;
    case TextRowQualification::DigitStart:
        return cut.size() >= 3 && cut.front() >= '0' && cut.front() <= '9';
    case TextRowQualification::NumberOfFive:
        // "  123|5" passes: 7 characters, "3" at index 4 and the separator at index 5. The length
        // test guards both indexes.
        return cut.size() >= 7 && cut[4] >= '0' && cut[4] <= '9' && cut[5] == layout.separator;
    case TextRowQualification::Tagged:
        return !columns.isEmpty() && layout.tags.contains(columns.front());
    }
    return false;
}

// Answers an empty string for a good column, otherwise the reason for refusal.
QString ttrCheck(const TextTableColumn &column, const QStringList &cut, const QStringList &whole)
{
    // Comparing with the uncut line comes before the type check, because a cut value may still
    // look right: 12345 shortened to 123 is a valid number. A column absent from the whole line
    // too is reported as missing.
    if (column.index >= cut.size() || cut.at(column.index) != whole.value(column.index)) {
        if (column.index < whole.size())
            return QStringLiteral("обрезан на 255-м символе");
        return QStringLiteral("нет столбца");
    }
    const QString &text = cut.at(column.index);
    if (text.isEmpty())
        return {};
    switch (column.kind) {
    case TextColumnKind::Text:
        return {};
    case TextColumnKind::Number:
        return TextTableReader::parseNumber(text) ? QString() : QStringLiteral("«%1» не число").arg(text);
    case TextColumnKind::Integer:
        return TextTableReader::parseInteger(text) ? QString() : QStringLiteral("«%1» не целое число").arg(text);
    case TextColumnKind::Date:
        return TextTableReader::parseDate(text) ? QString() : QStringLiteral("«%1» не дата").arg(text);
    }
    return {};
}

} // namespace

// An index past the end gives an empty text, so the typed readers below answer 0 or no date for
// it.
QString TextTableRow::text(int index) const
{
    return columns.value(index);
}

double TextTableRow::number(int index) const
{
    return TextTableReader::parseNumber(text(index)).value_or(0);
}

int TextTableRow::integer(int index) const
{
    return TextTableReader::parseInteger(text(index)).value_or(0);
}

std::optional<QDate> TextTableRow::date(int index) const
{
    return TextTableReader::parseDate(text(index));
}

QString TextTableReader::refusalText(const QString &fileName, int line, int column, const QString &columnName,
                                     const QString &reason)
{
    // The last two texts are put in by one call, so a "%5" inside the column name is not taken for
    // the reason's place.
    return QStringLiteral("Файл \"%1\", строка %2, столбец %3 (%4): %5")
        .arg(fileName)
        .arg(line)
        .arg(column)
        .arg(columnName, reason);
}

// The text is not trimmed here. A comma is a decimal mark, not a thousands mark, so "1,000" is 1;
// "1 000" and "1e5" are refused by the pattern. The C locale keeps the result independent of the
// system's settings.
std::optional<double> TextTableReader::parseNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+([.,][0-9]*)?|[.,][0-9]+)$"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    QString c = text;
    c.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(c, &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

std::optional<int> TextTableReader::parseInteger(const QString &text)
{
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    if (!integer.match(text.trimmed()).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // Digits alone are not enough: "3000000000" fits the pattern but overflows int and gives none.
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<QDate> TextTableReader::parseDate(const QString &text)
{
    static const QRegularExpression date(QStringLiteral("^([0-9]{1,2})[./]([0-9]{1,2})[./]([0-9]{4})$"));
    const QRegularExpressionMatch m = date.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // The text is day first, QDate takes the year first. "31.02.2024" fits the pattern and is
    // turned down by isValid.
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

// A leading separator yields an empty column 0, and so do two in a row between them: "|15||x"
// gives "", "15", "" and "x".
QStringList TextTableReader::splitLine(QByteArrayView line, char separator)
{
    QStringList columns;
    qsizetype start = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] != separator)
            continue;
        columns << shell::fromDos866(line.sliced(start, i - start)).trimmed();
        start = i + 1;
    }
    // Text after the last separator is a column only when there is some.
    if (start < line.size())
        columns << shell::fromDos866(line.sliced(start)).trimmed();
    return columns;
}

bool TextTableReader::readFile(const QString &path, const TextTableLayout &layout)
{
    m_rows.clear();
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (QFileInfo(path).size() > kMaxBytes) {
        m_error = QStringLiteral("Файл \"%1\" больше 32 МБ: это не таблица для загрузки").arg(name);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("Не удалось прочитать файл \"%1\": %2").arg(name, file.errorString());
        return false;
    }
    // Asks for one byte over the limit, so a file that grew after the size test is still caught.
    const QByteArray bytes = file.read(kMaxBytes + 1);
    if (bytes.size() > kMaxBytes) {
        m_error = QStringLiteral("Файл \"%1\" больше 32 МБ: это не таблица для загрузки").arg(name);
        return false;
    }
    return read(bytes, name, layout);
}

bool TextTableReader::read(QByteArrayView bytes, const QString &fileName, const TextTableLayout &layout)
{
    m_rows.clear();
    m_error.clear();
    if (bytes.size() > kMaxBytes) {
        m_error = QStringLiteral("Файл \"%1\" больше 32 МБ: это не таблица для загрузки").arg(fileName);
        return false;
    }
    std::vector<QByteArrayView> lines;
    ttrLines(bytes, lines);
    // A firstLine below 1 counts as 1; with 3 the loop starts at index 2 and the row is numbered
    // 3.
    for (std::size_t i = std::max(layout.firstLine, 1) - 1; i < lines.size(); ++i) {
        const QByteArrayView whole = lines[i];
        const QByteArrayView cut = whole.first(std::min<qsizetype>(whole.size(), kLineBytes));
        TextTableRow row;
        row.line = int(i) + 1;
        row.columns = splitLine(cut, layout.separator);
        if (!ttrQualifies(layout, cut, row.columns))
            continue;
        // The whole line is split again only when it was cut; otherwise both lists are the same
        // and the comparison in ttrCheck finds no loss.
        const QStringList full = cut.size() == whole.size() ? row.columns : splitLine(whole, layout.separator);
        for (const TextTableColumn &column : layout.columns) {
            if (!column.tag.isEmpty() && row.columns.value(0) != column.tag)
                continue;
            const QString reason = ttrCheck(column, row.columns, full);
            if (reason.isEmpty())
                continue;
            m_rows.clear();
            m_error = refusalText(fileName, row.line, column.index, column.name, reason);
            return false;
        }
        m_rows.push_back(std::move(row));
    }
    // A table where no row qualified is a failure too, so true means at least one row.
    if (m_rows.empty()) {
        m_error = QStringLiteral("В файле \"%1\" нет строк для загрузки").arg(fileName);
        return false;
    }
    return true;
}

} // namespace payroll
