#include "shell/helpers/string_utils.h"

#include "platform/rtl/errors.h"

namespace shell {

int VarToIntSafe(const rtl::Variant &v) noexcept
{
    try {
        return v.toInt();
    } catch (...) {
        return 0;
    }
}

QString StrBefore(const QString &text, const QString &delimiter)
{
    const qsizetype at = delimiter.isEmpty() ? -1 : text.indexOf(delimiter);
    return at < 0 ? text : text.left(at);
}

void DeleteThrough(QString &text, const QString &delimiter)
{
    const qsizetype at = delimiter.isEmpty() ? -1 : text.indexOf(delimiter);
    if (at < 0)
        text.clear();
    else
        text.remove(0, at + delimiter.size());
}

void FillSListFromStr(const QString &text, const QString &delimiter, QStringList *list)
{
    if (!list)
        throw rtl::Error(QStringLiteral("FillSListFromStr: TStringList должен быть создан"));
    QString rest = text;
    QString piece = StrBefore(rest, delimiter);
    DeleteThrough(rest, delimiter);
    while (!rest.isEmpty()) {
        list->append(piece);
        piece = StrBefore(rest, delimiter);
        DeleteThrough(rest, delimiter);
    }
    list->append(piece);
}

void QuoteApostrophes(QString &s)
{
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
}

rtl::Variant IfNull(const rtl::Variant &v, const rtl::Variant &def)
{
    return v.isNull() ? def : v;
}

bool MatchMask(const QString &text, const QString &mask, QChar wildcard)
{
    if (text.isEmpty() || mask.isEmpty() || text.size() != mask.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (mask[i] != wildcard && mask[i] != text[i])
            return false;
    return true;
}

QString ShortFIO(const QString &fullName)
{
    const QChar blank = QLatin1Char(' ');
    const qsizetype n = fullName.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && fullName[i] == blank)
            ++i;
    };
    auto skipWord = [&] {
        while (i < n && fullName[i] != blank)
            ++i;
    };
    skipBlanks();
    const qsizetype start = i;
    skipWord();
    QString result = fullName.mid(start, i - start);
    for (int initials = 0; initials < 2; ++initials) {
        skipBlanks();
        if (i >= n)
            break;
        result += QString(blank) + fullName[i] + QLatin1Char('.');
        skipWord();
    }
    return result;
}

} // namespace shell
