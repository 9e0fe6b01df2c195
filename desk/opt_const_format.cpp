#include "desk/opt_const_format.h"

#include <QtGlobal>

namespace shell {

namespace {

// Characters the line edit treats as mask characters: a literal one of these
// must be escaped.
bool isInputMaskMeta(QChar c)
{
    return QStringLiteral("AaNnXx90Dd#HhBb><![]{}\\;").contains(c);
}

void appendLiteral(QString &out, QChar c)
{
    if (isInputMaskMeta(c))
        out += QLatin1Char('\\');
    out += c;
}

} // namespace

std::optional<QString> convertEditMask(const QString &mask)
{
    QString out;
    int i = 0;
    // The mask part, up to the first separator that is not escaped.
    for (; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c == QLatin1Char(';'))
            break;
        switch (c.unicode()) {
        case '\\':
            if (++i >= mask.size())
                return std::nullopt; // a literal with nothing to escape
            appendLiteral(out, mask.at(i));
            break;
        case '0':
            out += QLatin1Char('9');
            break;
        case '9':
            out += QLatin1Char('0');
            break;
        case 'L':
            out += QLatin1Char('A');
            break;
        case 'l':
            out += QLatin1Char('a');
            break;
        case 'A':
            out += QLatin1Char('N');
            break;
        case 'a':
            out += QLatin1Char('n');
            break;
        case 'C':
            out += QLatin1Char('X');
            break;
        case 'c':
            out += QLatin1Char('x');
            break;
        case '#':
            out += QLatin1Char('#');
            break;
        case '>':
            out += QLatin1Char('>');
            break;
        case '<':
            // "<>" ends the case conversion.
            if (i + 1 < mask.size() && mask.at(i + 1) == QLatin1Char('>')) {
                out += QLatin1Char('!');
                ++i;
            } else {
                out += QLatin1Char('<');
            }
            break;
        case '!':
            break; // only how blanks are trimmed on display
        case '_':
            out += QLatin1Char(' ');
            break; // a space the edit inserts itself
        default:
            appendLiteral(out, c);
            break;
        }
    }
    if (out.isEmpty())
        return std::nullopt;
    // The fields after the mask: whether literals are saved (the line edit's
    // text always holds them) and the blank character.
    const QStringList fields = i < mask.size() ? mask.mid(i + 1).split(QLatin1Char(';')) : QStringList();
    if (fields.size() > 2)
        return std::nullopt;
    if (fields.size() == 2) {
        const QString &blank = fields.at(1);
        if (blank.size() > 1)
            return std::nullopt;
        if (blank.size() == 1)
            out += QLatin1Char(';') + blank;
    }
    return out;
}

OptFormat parseOptFormat(const QString &text)
{
    static const QString reference = QStringLiteral("REFERENCE_");
    static const QString notCode = QStringLiteral("VALISCD_");
    static const QString simple = QStringLiteral("SIMPLE_");
    static const QString pickList = QStringLiteral("PICKLIST_");

    OptFormat format;
    if (text.startsWith(reference)) {
        format.kind = OptFormat::Kind::Reference;
        format.reference = text.mid(reference.size());
        if (format.reference.startsWith(notCode)) {
            format.reference = format.reference.mid(notCode.size());
            format.refValIsCdVal = false;
        }
    } else if (text.startsWith(simple)) {
        const QString mask = text.mid(simple.size());
        if (const std::optional<QString> converted = convertEditMask(mask)) {
            format.kind = OptFormat::Kind::Simple;
            format.inputMask = *converted;
        } else {
            qWarning("Settings editor: edit mask \"%s\" cannot be converted; the plain editor is used",
                     qUtf8Printable(mask));
        }
    } else if (text.startsWith(pickList)) {
        format.kind = OptFormat::Kind::PickList;
        QString items = text.mid(pickList.size());
        items.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        format.pickList = items.split(QLatin1Char('\n'));
        // A closing line break adds no empty item.
        if (!format.pickList.isEmpty() && format.pickList.constLast().isEmpty())
            format.pickList.removeLast();
    }
    return format;
}

} // namespace shell
