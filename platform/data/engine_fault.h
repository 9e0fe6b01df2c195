#pragma once

#include "platform/data/error.h"

#include <QString>
#include <QStringList>

namespace data {

// What an engine error says went wrong with a column, for the faults a user
// can mend (a required value left empty, a text too long, a value missing
// from a reference or still referenced, a value already used, a value a
// check of the table refuses), with
// the table and columns the engine names. Read from the engine's English
// message lines, which name them the same way on every server version this
// system runs on.
struct EngineFault
{
    enum class Kind { None, NotNull, TooLong, MissingReference, Referenced, Duplicate, Check };
    Kind kind = Kind::None;
    QString table;          // as the engine names it, else empty
    QStringList columns;    // in the engine's order (a key's columns), possibly empty
    int expectedLength = 0; // TooLong: the column's length in characters, 0 when not said
};

[[nodiscard]] EngineFault engineFaultOf(const QString &message);

// The engine's error of a record a data set wrote, with the captions of the
// fields its fault concerns, in the engine's order, as the data set names
// them (an empty caption: that field has none), so that a message can name
// what the user sees rather than the column. Thrown in place of the plain
// error; its text stays the engine's.
class FieldFaultError : public Error
{
public:
    FieldFaultError(const Error &error, const QStringList &captions)
        : Error(error)
        , m_captions(captions)
    {}
    [[nodiscard]] const QStringList &fieldCaptions() const { return m_captions; }

private:
    QStringList m_captions;
};

class DataSet;
// The captions of the fields of the data set's current record that the
// error's engine fault concerns; empty when it is no such fault or no field
// has a caption.
[[nodiscard]] QStringList faultFieldCaptions(const DataSet &dataSet, const Error &error);

} // namespace data
