#pragma once

#include <QString>
#include <QStringList>

namespace data {

// SQL text with named parameters turned into the engine's positional form.
struct ParsedSql
{
    QString sql;           // every :NAME replaced by '?'
    QStringList positions; // the parameter name at each '?', upper case, repeats kept
    QStringList names;     // distinct names in order of first appearance, as first written
};

// Finds the parameters of a statement (the original platform's parameter
// parsing): a colon starts a name of letters, digits, '_' and '$', or a name
// in double quotes right after the colon. Nothing inside apostrophes, double
// quotes, -- line comments or /* */ comments counts; "::" stands for one colon.
// Names are matched without regard to case; one name may appear many times.
[[nodiscard]] ParsedSql parseSqlParameters(const QString &sql);

} // namespace data
