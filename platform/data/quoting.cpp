/*
 * Builds the two pieces of SQL text that are not bound as parameters: a value is wrapped with its
 * apostrophes doubled, a name passes unchanged or throws.
 */
#include "platform/data/quoting.h"

#include "platform/data/error.h"

#include <QRegularExpression>

namespace data {

QString quoted(const QString &value)
{
    // Null and empty stay apart: an empty string gives '' and it's gives 'it''s'.
    if (value.isNull())
        return QStringLiteral("null");
    QString result;
    result.reserve(value.size() + 2);
    result += QLatin1Char('\'');
    for (const QChar c : value) {
        result += c;
        if (c == QLatin1Char('\''))
            result += c;
    }
    result += QLatin1Char('\'');
    return result;
}

bool isPlainIdentifier(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,62}$"));
    return pattern.match(name).hasMatch();
}

QString checkedIdentifier(const QString &name)
{
    if (!isPlainIdentifier(name))
        throw Error(QStringLiteral("Недопустимое имя объекта базы данных: \"%1\"").arg(name.left(80)));
    return name;
}

} // namespace data
