/*
 * Reads the text that describes a payment export: a first line with the output path and code page,
 * then the query, a separator line and one line per output field. parse() goes through these parts
 * in order and stops at the first fault with a message naming the file and line. A description is
 * returned only when all of it has passed.
 */
#include "accounting/bank_exchange/plat_export_description.h"

#include "shell/helpers/code_page_text.h"
#include "shell/helpers/text_utils.h"

#include <QStringList>

namespace accounting {

namespace {

// The next token of line (see NextToken) with a refusal of an apostrophe
// that is never closed; false at the end of the line.
bool platDescToken(QString &line, QString &token, QString &error)
{
    // Leading spaces go first, so that a line of spaces counts as ended and the apostrophe test
    // sees the token's first character.
    qsizetype start = 0;
    while (start < line.size() && line[start] == QLatin1Char(' '))
        ++start;
    line.remove(0, start);
    if (line.isEmpty())
        return false;
    // False with error set means a fault, false with error empty means the end of the line;
    // callers tell the two apart by that text.
    if (line[0] == QLatin1Char('\'') && line.indexOf(QLatin1Char('\''), 1) < 0) {
        error = QStringLiteral("не закрыт апостроф");
        return false;
    }
    return shell::NextToken(line, token);
}

// A path this system cannot open: a drive letter or a backslash.
bool platDescIsWindowsPath(const QString &path)
{
    if (path.contains(QLatin1Char('\\')))
        return true;
    return path.size() >= 2 && path[1] == QLatin1Char(':') && path[0].isLetter();
}

} // namespace

bool PlatExportDescription::toDos() const
{
    // Anything but "WIN" in any letter case means DOS, including an empty code page.
    return codePage.toUpper() != QLatin1String("WIN");
}

std::optional<PlatExportDescription> PlatExportDescription::parse(QByteArrayView bytes, const QString &fileName,
                                                                  QString &error)
{
    error.clear();
    int lineNo = 0;
    const auto refuse = [&](const QString &why) {
        error = QStringLiteral("Описание выгрузки %1, строка %2: %3").arg(fileName).arg(lineNo).arg(why);
        return std::nullopt;
    };
    if (bytes.size() > kMaxBytes) {
        lineNo = 1;
        return refuse(QStringLiteral("файл больше 1 МБ"));
    }
    if (bytes.contains('\0')) {
        lineNo = 1 + static_cast<int>(bytes.first(bytes.indexOf('\0')).count('\n'));
        return refuse(QStringLiteral("нулевой байт"));
    }
    QStringList lines = shell::fromWin1251(bytes).split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    // A final line break ends the last line, it does not begin an empty one;
    // trailing empty lines are the editor's, not field lines.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();

    PlatExportDescription d;
    lineNo = 1;
    if (lines.isEmpty())
        return refuse(QStringLiteral("нет пути файла выгрузки"));
    QString head = lines[0];
    QString why;
    if (!platDescToken(head, d.outputPath, why) || d.outputPath.isEmpty())
        return refuse(why.isEmpty() ? QStringLiteral("нет пути файла выгрузки") : why);
    if (platDescIsWindowsPath(d.outputPath))
        return refuse(QStringLiteral("путь «%1» записан для Windows; укажите путь этой системы (например, "
                                     "zobran.txt в папке обмена с банком)")
                          .arg(d.outputPath));
    // The code page is optional: at the end of the line codePage keeps its initial value, and only
    // an unclosed apostrophe is refused.
    if (!platDescToken(head, d.codePage, why) && !why.isEmpty())
        return refuse(why);

    qsizetype i = 1;
    QStringList sql;
    for (; i < lines.size(); ++i) {
        const QString &line = lines[i];
        // The first empty line or line starting with "*" ends the query and is itself dropped, so
        // the query cannot contain either. Without such a line everything is query and there are
        // no fields.
        if (line.isEmpty() || line.startsWith(QLatin1Char('*'))) {
            ++i;
            break;
        }
        sql << line;
    }
    d.sql = sql.join(QLatin1Char('\n'));
    if (d.sql.trimmed().isEmpty()) {
        lineNo = 2;
        return refuse(QStringLiteral("нет запроса выгрузки"));
    }

    for (; i < lines.size(); ++i) {
        // Indexes start at 0 and messages count from 1.
        lineNo = static_cast<int>(i) + 1;
        QString rest = lines[i];
        ExportFieldLine field;
        if (!platDescToken(rest, field.name, why))
            return refuse(why.isEmpty() ? QStringLiteral("пустая строка среди полей") : why);
        if (field.name.size() > kMaxText)
            return refuse(QStringLiteral("имя поля длиннее %1 символов").arg(kMaxText));
        QString width;
        if (!platDescToken(rest, width, why))
            return refuse(why.isEmpty() ? QStringLiteral("у поля «%1» нет ширины").arg(field.name) : why);
        // Nine digits at most, so the largest value, 999999999, fits an int and toInt() cannot
        // overflow before the kMaxWidth check.
        bool digits = !width.isEmpty() && width.size() <= 9;
        for (const QChar c : width)
            digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!digits)
            return refuse(QStringLiteral("ширина поля «%1» не число: «%2»").arg(field.name, width));
        field.width = width.toInt();
        if (field.width > kMaxWidth)
            return refuse(QStringLiteral("ширина поля «%1» больше %2: %3").arg(field.name).arg(kMaxWidth).arg(width));
        if (rest.size() > kMaxText)
            return refuse(QStringLiteral("параметры поля «%1» длиннее %2 символов").arg(field.name).arg(kMaxText));
        // Whatever follows the name and the width is kept as one text, without being split or
        // checked beyond its length.
        field.options = rest;
        // Tested before adding, so exactly kMaxFields fields are accepted and the next one is
        // refused.
        if (d.fields.size() == kMaxFields)
            return refuse(QStringLiteral("полей больше %1").arg(kMaxFields));
        d.fields << field;
    }
    return d;
}

} // namespace accounting
