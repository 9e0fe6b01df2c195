#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace report {

class Evaluator;

// What a data band walks: the engine's own small view of a data set (first,
// next, end, fields by name). Queries of a module, user data sets, in-memory
// rows and the adapter over the data layer's data sets implement it.
class BandSource
{
public:
    virtual ~BandSource();
    // Called before a band walks the records (each time: a detail band calls
    // it for every master record). Sources whose parameters are expressions
    // (a module's queries) evaluate them with context and reopen.
    virtual void open(const Evaluator &context);
    virtual void first() = 0;
    virtual void next() = 0;
    [[nodiscard]] virtual bool eof() const = 0;
    [[nodiscard]] virtual QStringList fieldNames() const = 0;
    // False when the source has no field of that name (compared without
    // regard to case); a null field gives report::nullValue().
    virtual bool fieldValue(const QString &name, QVariant &value) const = 0;
};

} // namespace report
