/*
 * Runs one prepared statement through the Firebird API and converts between the engine's message
 * buffers and QVariants or buffered rows. prepare() describes parameters and columns and reshapes
 * the output message; execute() or openCursor() then builds the input message from the bound
 * values, and fetch() turns one row a call into row codec bytes. Cursor rows and the single row of
 * execute() share m_outBuffer, and blobs are read in m_cursorTransaction. The statement is listed
 * with its connection; after connectionClosing() it holds no handles and db() throws.
 */
#include "platform/data/statement_p.h"

#include "platform/data/row_codec_p.h"
#include "platform/data/value_convert_p.h"

#include <ibase.h>

#include <cmath>
#include <cstring>

namespace data {
namespace {

using namespace Firebird;

// The engine counts dates from 17.11.1858; the platform's date-time from 30.12.1899.
constexpr int EngineToPlatformDays = 15018;
constexpr double TimeUnitsPerDay = 86400.0 * 10000.0; // ISC_TIME is in 1/10000 s

constexpr unsigned CharsetNone = 0;
constexpr unsigned CharsetOctets = 1;
constexpr unsigned CharsetUnicodeFss = 3;
constexpr unsigned CharsetUtf8 = 4;
constexpr unsigned MaxVarchar = 32765;

// The engine's range of dates, 01.01.0001 to 31.12.9999, in the platform's days.
constexpr double FirstEngineDay = -693593;
constexpr double LastEngineDay = 2958466; // the start of 01.01.10000: times of the last day are inside

// The time of day counts away from zero, so before day 0 it is subtracted: engine day 15017 at
// 06:00 is day -1 with fraction 0.25 and gives -1.25, not -0.75.
double platformDateTime(ISC_DATE date, ISC_TIME time)
{
    const double days = static_cast<double>(date) - EngineToPlatformDays;
    const double fraction = static_cast<double>(time) / TimeUnitsPerDay;
    return days < 0 ? days - fraction : days + fraction;
}

// Truncates towards zero, the inverse of platformDateTime(): -1.25 gives day -1 and 0.25 of a day,
// 216000000 units. The range is not checked here; callers pass values that went through
// checkedEngineDateTime().
void engineDateTime(double value, ISC_DATE &date, ISC_TIME &time)
{
    const double whole = std::trunc(value);
    auto units = static_cast<long long>(std::llround(std::fabs(value - whole) * TimeUnitsPerDay));
    long long days = static_cast<long long>(whole);
    // Rounding can reach a full day: the fraction of 1.99999999999 becomes 864000000 units, one
    // more than a time may hold, so the result is midnight of day 2. Days before zero also carry
    // by +1, since time runs forward within each day.
    if (units >= static_cast<long long>(TimeUnitsPerDay)) {
        units -= static_cast<long long>(TimeUnitsPerDay);
        days += 1;
    }
    date = static_cast<ISC_DATE>(days + EngineToPlatformDays);
    time = static_cast<ISC_TIME>(units);
}

// A negative scale marks a decimal number kept as a scaled integer. It is Float here because
// columnValue() returns it as a double, and the type chosen here also selects the storage in the
// row, so the two have to agree.
FieldType fieldTypeOf(unsigned sqlType, int subType, int scale)
{
    switch (sqlType) {
    case SQL_TEXT:
    case SQL_VARYING:
        return FieldType::String;
    case SQL_SHORT:
        return scale < 0 ? FieldType::Float : FieldType::SmallInt;
    case SQL_LONG:
        return scale < 0 ? FieldType::Float : FieldType::Integer;
    case SQL_INT64:
        return scale < 0 ? FieldType::Float : FieldType::BigInt;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return FieldType::Float;
    case SQL_TIMESTAMP:
        return FieldType::DateTime;
    case SQL_TYPE_DATE:
        return FieldType::Date;
    case SQL_TYPE_TIME:
        return FieldType::Time;
    case SQL_BOOLEAN:
        return FieldType::Boolean;
    case SQL_BLOB:
        return subType == 1 ? FieldType::Memo : FieldType::Blob;
    default:
        return FieldType::String;
    }
}

// The most bytes one character takes, by the engine's character set number. describeColumns()
// divides by it: a UTF-8 column of 80 bytes has 20 characters.
unsigned bytesPerChar(unsigned charSet)
{
    switch (charSet) {
    case CharsetUtf8:
        return 4;
    case CharsetUnicodeFss:
        return 3;
    case 5:
    case 6:
    case 8:
    case 44:
    case 56:
    case 57:
    case 64:
    case 67:
    case 68:
        return 2; // the CJK sets
    default:
        return 1;
    }
}

// Bytes of a fixed-size message type (the builder keeps the old length otherwise).
unsigned fixedSize(unsigned sqlType)
{
    switch (sqlType) {
    case SQL_INT64:
    case SQL_DOUBLE:
    case SQL_TIMESTAMP:
    case SQL_BLOB:
        return 8;
    case SQL_LONG:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
        return 4;
    case SQL_BOOLEAN:
        return 1;
    // 0 tells buildInput() to leave the length alone here; for a VARYING it sets the length from
    // the text.
    default:
        return 0;
    }
}

// The engine's scale is a negative power of ten: 12345 with scale -2 is divided by 100 and gives
// 123.45.
double scaled(long long value, int scale)
{
    return static_cast<double>(value) / std::pow(10.0, -scale);
}

// Reads by copying, because a cast pointer into the byte buffer would break the aliasing rules and
// could be misaligned for T.
template <class T>
T readAt(const unsigned char *p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class T>
void writeAt(unsigned char *p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

std::vector<ColumnDesc> describeColumns(ThrowStatusWrapper &st, IMessageMetadata *meta)
{
    std::vector<ColumnDesc> columns;
    const unsigned count = meta->getCount(&st);
    for (unsigned i = 0; i < count; ++i) {
        ColumnDesc c;
        c.alias = QString::fromUtf8(meta->getAlias(&st, i));
        c.field = QString::fromUtf8(meta->getField(&st, i));
        c.relation = QString::fromUtf8(meta->getRelation(&st, i));
        // The lowest bit of the engine's type code is its nullable flag; it is cut off so that the
        // code can be compared with the SQL_ constants.
        c.sqlType = meta->getType(&st, i) & ~1u;
        c.subType = meta->getSubType(&st, i);
        c.length = meta->getLength(&st, i);
        c.scale = meta->getScale(&st, i);
        c.charSet = meta->getCharSet(&st, i);
        c.nullable = meta->isNullable(&st, i);
        c.type = fieldTypeOf(c.sqlType, c.subType, c.scale);
        // Length is in bytes, size in characters. checkTextFits() and the UTF-8 lengths in
        // prepare() both build on this size.
        if (c.type == FieldType::String)
            c.size = static_cast<int>(c.length / bytesPerChar(c.charSet));
        columns.push_back(c);
    }
    return columns;
}

QString parameterName(const BoundValue &v, unsigned index)
{
    return v.name.isEmpty() ? QStringLiteral("параметр %1").arg(index + 1)
                            : QStringLiteral("параметр «%1»").arg(v.name);
}

// Text of a value sent as VARYING. Its length travels in 16 bits and the
// engine takes at most MaxVarchar bytes, so a longer text would arrive
// wrapped or cut: it is refused, naming the parameter, as is a text longer
// than the parameter's own column (the engine would only say "string right
// truncation"). Trailing blanks beyond the column are the engine's to drop.
void checkTextFits(const ColumnDesc &c, const QString &value, const QByteArray &encoded, const QString &what)
{
    const bool isTextColumn = c.sqlType == SQL_TEXT || c.sqlType == SQL_VARYING;
    // NONE and OCTETS have no characters to count, so their limit is the column's length in bytes;
    // for other sets it is c.size in characters.
    const bool countsBytes = c.charSet == CharsetOctets || c.charSet == CharsetNone;
    // Only blanks at the end are left out: "abc  " counts as 3 and fits a column of 3, "abcd" does
    // not.
    qsizetype significant = value.size();
    while (significant > 0 && value.at(significant - 1) == QLatin1Char(' '))
        --significant;
    qsizetype significantBytes = encoded.size();
    while (significantBytes > 0 && encoded.at(significantBytes - 1) == ' ')
        --significantBytes;
    if (isTextColumn && !countsBytes && c.size > 0 && significant > c.size)
        throw Error(QStringLiteral("Слишком длинный текст (%1 симв., допустимо не более %2): %3")
                        .arg(value.size())
                        .arg(c.size)
                        .arg(what));
    if (isTextColumn && countsBytes && significantBytes > static_cast<qsizetype>(c.length))
        throw Error(QStringLiteral("Слишком длинный текст (%1 байт, допустимо не более %2): %3")
                        .arg(encoded.size())
                        .arg(c.length)
                        .arg(what));
    // Holds for every column type and counts the blanks too, because here the limit is the
    // message's, not the column's.
    if (encoded.size() > static_cast<qsizetype>(MaxVarchar))
        throw Error(QStringLiteral("Слишком длинный текст (%1 байт, допустимо не более %2): %3")
                        .arg(encoded.size())
                        .arg(MaxVarchar)
                        .arg(what));
}

// A date-time outside the engine's range would wrap into another date.
double checkedEngineDateTime(double value, const QString &what)
{
    // The upper bound is exclusive, so that times on the last day pass. NaN would slip through
    // both comparisons, hence the separate test for finite values.
    if (!std::isfinite(value) || value < FirstEngineDay || value >= LastEngineDay)
        throw Error(QStringLiteral("Дата вне допустимого диапазона (01.01.0001 - 31.12.9999): %1").arg(what));
    return value;
}

} // namespace

Statement::Statement(Connection::Private &db)
    : m_db(&db)
{
    // The entry lets the connection reach this statement while it closes. The destructor takes it
    // out again, otherwise the list would keep a dangling pointer.
    db.statements.push_back(this);
}

Statement::~Statement()
{
    // Comes first because closing the cursor and the statement needs m_db. m_fetchStatus is not
    // touched by free(): it is kept from one prepare to the next and ends only here.
    free();
    if (m_db)
        std::erase(m_db->statements, this);
    if (m_fetchStatus)
        m_fetchStatus->dispose();
}

Connection::Private &Statement::db() const
{
    if (!m_db)
        throw Error(QStringLiteral("Нельзя выполнить эту операцию на закрытой базе данных"));
    return *m_db;
}

void Statement::connectionClosing() noexcept
{
    // The handles go while the connection can still be called. With m_db null afterwards, a later
    // free() only forgets handles and the destructor leaves the connection's list alone.
    free();
    m_db = nullptr;
}

void Statement::free() noexcept
{
    if (!m_db) { // the connection is gone, and with it every handle
        m_cursor = nullptr;
        m_statement = nullptr;
        m_cursorTransaction = nullptr;
    }
    // The cursor was opened from the statement, so it is closed before the statement is freed.
    closeCursor();
    if (m_outMeta) {
        m_outMeta->release();
        m_outMeta = nullptr;
    }
    if (m_inMeta) {
        m_inMeta->release();
        m_inMeta = nullptr;
    }
    if (m_statement) {
        // A successful IStatement::free() also gives up the interface, so release() belongs to the
        // failure path only; calling both would drop the reference twice. No error leaves this
        // method, as destructors and closing paths use it.
        try {
            db().run([&](ThrowStatusWrapper &st) { m_statement->free(&st); });
        } catch (...) {
            m_statement->release(); // the connection is gone: just drop the handle
        }
        m_statement = nullptr;
    }
    m_inputs.clear();
    m_outputs.clear();
}

void Statement::prepare(const QString &sql, ITransaction *transaction)
{
    // Drops the cursor, statement and metadata of an earlier prepare, which the assignments below
    // would otherwise overwrite and leak.
    free();
    db().checkConnected();
    const QByteArray text = db().encode(sql);
    db().run([&](ThrowStatusWrapper &st) {
        m_statement =
            db().attachment->prepare(&st, transaction, static_cast<unsigned>(text.size()), text.constData(),
                                     static_cast<unsigned>(db().dialect), IStatement::PREPARE_PREFETCH_METADATA);
        m_type = m_statement->getType(&st);
        // Separates statements read row by row through a cursor from those whose single row comes
        // back with execute() itself.
        m_hasCursor = (m_statement->getFlags(&st) & IStatement::FLAG_HAS_CURSOR) != 0;

        IMessageMetadata *in = m_statement->getInputMetadata(&st);
        m_inputs = describeColumns(st, in);
        m_inMeta = in;

        IMessageMetadata *described = m_statement->getOutputMetadata(&st);
        m_outputs = describeColumns(st, described);
        // The builder starts from the described output, so columns not changed in the loop keep
        // the engine's type and length.
        IMetadataBuilder *builder = described->getBuilder(&st);
        described->release();
        for (unsigned i = 0; i < m_outputs.size(); ++i) {
            ColumnDesc &c = m_outputs[i];
            // UTF-8 needs up to four bytes a character: a column of 100 characters gets 400 bytes,
            // one of 10000 would need 40000 and is capped at 32765. The lowest bit set in the type
            // carries the column's nullability over.
            if ((c.sqlType == SQL_TEXT || c.sqlType == SQL_VARYING) && c.charSet != CharsetOctets
                && c.charSet != CharsetNone) {
                // every text arrives as UTF-8, whatever the connection's code page
                const unsigned length = std::min(MaxVarchar, static_cast<unsigned>(c.size) * 4u);
                builder->setType(&st, i, SQL_VARYING | (c.nullable ? 1u : 0u));
                builder->setCharSet(&st, i, CharsetUtf8);
                builder->setLength(&st, i, std::max(1u, length));
            } else if (c.sqlType == SQL_TEXT) {
                // CHAR in NONE or OCTETS keeps its bytes and character set but becomes VARYING
                // too, so columnValue() has one layout for texts: a 16-bit length, then the bytes.
                builder->setType(&st, i, SQL_VARYING | (c.nullable ? 1u : 0u));
            } else if (c.sqlType == SQL_NULL) {
                // SQL_NULL has no data of its own; a nullable VARYING of one byte gives the column
                // a readable place in the message.
                builder->setType(&st, i, SQL_VARYING | 1u);
                builder->setLength(&st, i, 1);
            }
        }
        m_outMeta = builder->getMetadata(&st);
        builder->release();
        // New types and lengths move the columns, so the offsets must be read again from the final
        // metadata. From here on c.sqlType is the type in the message, while c.type and c.size
        // still describe the column itself.
        for (unsigned i = 0; i < m_outputs.size(); ++i) {
            ColumnDesc &c = m_outputs[i];
            c.sqlType = m_outMeta->getType(&st, i) & ~1u;
            c.length = m_outMeta->getLength(&st, i);
            c.charSet = m_outMeta->getCharSet(&st, i);
            c.offset = m_outMeta->getOffset(&st, i);
            c.nullOffset = m_outMeta->getNullOffset(&st, i);
        }
        m_outBuffer.assign(m_outMeta->getMessageLength(&st), 0);
    });
}

void Statement::writeBlob(ThrowStatusWrapper &st, ITransaction *transaction, const QByteArray &bytes, ISC_QUAD &id)
{
    IBlob *blob = db().attachment->createBlob(&st, transaction, &id, 0, nullptr);
    try {
        // Long values go in pieces: 70000 bytes as 32768, 32768 and 4464. Empty bytes write no
        // segment and leave an empty blob, which is not the same as null.
        constexpr qsizetype Segment = 32768;
        for (qsizetype at = 0; at < bytes.size(); at += Segment) {
            const qsizetype n = std::min(Segment, bytes.size() - at);
            blob->putSegment(&st, static_cast<unsigned>(n), bytes.constData() + at);
        }
        blob->close(&st);
    } catch (...) {
        // A close or cancel that succeeds also gives up the interface, so release() is left for a
        // cancel that fails. The first error is the one passed on.
        try {
            blob->cancel(&st);
        } catch (...) {
            blob->release();
        }
        throw;
    }
}

QByteArray Statement::readBlob(ThrowStatusWrapper &st, const ISC_QUAD &id)
{
    ISC_QUAD blobId = id;
    // Opened in m_cursorTransaction, which openCursor() sets for a cursor and execute() for its
    // single row; it has to be set before a blob column is read.
    IBlob *blob = db().attachment->openBlob(&st, m_cursorTransaction, &blobId, 0, nullptr);
    QByteArray bytes;
    try {
        char buffer[32768];
        for (;;) {
            unsigned got = 0;
            const int result = blob->getSegment(&st, sizeof buffer, buffer, &got);
            // RESULT_SEGMENT means the buffer took only part of a segment and the next call brings
            // more, so its bytes count as well. Another result ends the loop.
            if (result == IStatus::RESULT_OK || result == IStatus::RESULT_SEGMENT)
                bytes.append(buffer, got);
            else
                break;
        }
        blob->close(&st);
    } catch (...) {
        blob->release();
        throw;
    }
    return bytes;
}

// Works in two passes. The first chooses each parameter's message type and encodes the texts,
// because their lengths shape the layout; the second writes the values at the offsets of the
// finished metadata. The choice starts from m_inputs, which keeps what the engine described at
// prepare, and not from the previous run. A parameter without a bound value goes as null.
void Statement::buildInput(ThrowStatusWrapper &st, ITransaction *transaction, const std::vector<BoundValue> &values)
{
    const unsigned count = static_cast<unsigned>(m_inputs.size());
    if (count == 0) {
        m_inBuffer.clear();
        return;
    }
    IMetadataBuilder *builder = m_inMeta->getBuilder(&st);
    // Gives the builder back on every way out, including the exception for a text that is too
    // long.
    struct Release
    {
        IMetadataBuilder *b;
        ~Release() { b->release(); }
    } release{builder};

    // The message type of each value: the parameter's own type where the
    // engine cannot convert to it (dates, blobs, Boolean), else the value's.
    std::vector<QByteArray> texts(count);
    for (unsigned i = 0; i < count; ++i) {
        const ColumnDesc &c = m_inputs[i];
        const BoundValue &v = i < values.size() ? values[i] : BoundValue{};
        const bool isNull = !v.value.isValid() || v.value.isNull();
        unsigned type = c.sqlType;
        if (!isNull) {
            // The order of the tests matters: the column decides first for blobs, dates and
            // Booleans, the value afterwards. A text is the exception for dates and Booleans: it
            // goes as VARYING and the engine converts it, as it does with "12" for an INTEGER.
            const bool isText = v.value.typeId() == QMetaType::QString;
            const bool isBytes = v.value.typeId() == QMetaType::QByteArray;
            if (c.sqlType == SQL_BLOB) {
                type = SQL_BLOB;
            } else if ((c.sqlType == SQL_TIMESTAMP || c.sqlType == SQL_TYPE_DATE || c.sqlType == SQL_TYPE_TIME)
                       && !isText) {
                type = c.sqlType;
            } else if (c.sqlType == SQL_BOOLEAN && !isText) {
                type = SQL_BOOLEAN;
            } else if (isText || isBytes || v.type == FieldType::String || v.type == FieldType::Memo) {
                type = SQL_VARYING;
                texts[i] = isBytes ? v.value.toByteArray() : db().encode(v.value.toString());
                // Bytes come with an empty QString, so their characters are not counted and only
                // the byte limits can refuse them.
                checkTextFits(c, isBytes ? QString() : v.value.toString(), texts[i], parameterName(v, i));
            } else if (isDateTimeType(v.type)) {
                // Reached when the column itself is not a date or time, for instance a text
                // column. A plain date travels as a timestamp too.
                type = v.type == FieldType::Time ? SQL_TYPE_TIME : SQL_TIMESTAMP;
            } else if (v.value.typeId() == QMetaType::Double || v.value.typeId() == QMetaType::Float) {
                type = SQL_DOUBLE;
            } else if (v.value.typeId() == QMetaType::Bool) {
                type = c.sqlType == SQL_BOOLEAN ? SQL_BOOLEAN : SQL_LONG;
            } else {
                type = SQL_INT64;
            }
        }
        // Declared nullable even where the column is not, so that the null flag written in the
        // second pass has a meaning for every parameter.
        builder->setType(&st, i, type | 1u);
        if (type != c.sqlType || type == SQL_VARYING) {
            builder->setScale(&st, i, 0);
            if (const unsigned size = fixedSize(type))
                builder->setLength(&st, i, size);
            if (type == SQL_VARYING) {
                // An empty text still gets one byte of room; its true length, 0, stands in the
                // message in front of the data.
                builder->setLength(&st, i, std::max<unsigned>(1, static_cast<unsigned>(texts[i].size())));
                const bool bytes = !isNull && v.value.typeId() == QMetaType::QByteArray;
                // Bytes are declared OCTETS, so that they are not taken for characters. A text for
                // a text column keeps the described character set; for a column of another type it
                // is declared UTF-8 when the connection has no codec.
                unsigned charSet = bytes ? CharsetOctets : c.charSet;
                if (!bytes && (c.sqlType != SQL_TEXT && c.sqlType != SQL_VARYING))
                    charSet = db().codec ? c.charSet : CharsetUtf8;
                builder->setCharSet(&st, i, charSet);
            }
        }
    }
    if (m_inMeta)
        m_inMeta->release();
    m_inMeta = builder->getMetadata(&st);
    // Must follow the new metadata, as the texts of this run decide the message's length.
    m_inBuffer.assign(m_inMeta->getMessageLength(&st), 0);

    for (unsigned i = 0; i < count; ++i) {
        const BoundValue &v = i < values.size() ? values[i] : BoundValue{};
        const bool isNull = !v.value.isValid() || v.value.isNull();
        unsigned char *data = m_inBuffer.data() + m_inMeta->getOffset(&st, i);
        // Each value has its own flag in the message, -1 for null and 0 for present. A null needs
        // nothing more, so its data stays zero.
        writeAt<short>(m_inBuffer.data() + m_inMeta->getNullOffset(&st, i), isNull ? -1 : 0);
        if (isNull)
            continue;
        const QString what = parameterName(v, i);
        switch (m_inMeta->getType(&st, i) & ~1u) {
        case SQL_VARYING: {
            const QByteArray &t = texts[i];
            // The size fits the 16-bit length because checkTextFits() refused anything above 32765
            // bytes in the first pass.
            writeAt<unsigned short>(data, static_cast<unsigned short>(t.size()));
            std::memcpy(data + 2, t.constData(), static_cast<size_t>(t.size()));
            break;
        }
        // The content is written now, in the transaction that will run the statement; the message
        // itself carries only the blob's id.
        case SQL_BLOB: {
            const QByteArray bytes =
                v.value.typeId() == QMetaType::QByteArray ? v.value.toByteArray() : db().encode(v.value.toString());
            ISC_QUAD id;
            writeBlob(st, transaction, bytes, id);
            writeAt<ISC_QUAD>(data, id);
            break;
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP ts;
            engineDateTime(checkedEngineDateTime(convert::toFloat(v.value, what), what), ts.timestamp_date,
                           ts.timestamp_time);
            writeAt<ISC_TIMESTAMP>(data, ts);
            break;
        }
        case SQL_TYPE_DATE: {
            ISC_DATE date;
            ISC_TIME time;
            // Cut to the whole day before converting, since engineDateTime() rounds:
            // 45000.99999999999 would otherwise come out as day 45001.
            engineDateTime(std::trunc(checkedEngineDateTime(convert::toFloat(v.value, what), what)), date, time);
            writeAt<ISC_DATE>(data, date);
            break;
        }
        case SQL_TYPE_TIME: {
            ISC_DATE date;
            ISC_TIME time;
            // Only the fraction counts, without its sign: 1.25 and -1.25 both give 06:00. A
            // fraction that rounds up to a full day gives 00:00, as the carried day is not used.
            const double value = checkedEngineDateTime(convert::toFloat(v.value, what), what);
            engineDateTime(std::fabs(value - std::trunc(value)), date, time);
            writeAt<ISC_TIME>(data, time);
            break;
        }
        case SQL_BOOLEAN:
            *data = convert::toBoolean(v.value, what) ? 1 : 0;
            break;
        case SQL_DOUBLE: {
            const double value = convert::toFloat(v.value, what);
            if (!std::isfinite(value)) // the engine has no infinity or NaN to store
                throw Error(QStringLiteral("Недопустимое число (бесконечность или не число): %1").arg(what));
            writeAt<double>(data, value);
            break;
        }
        // Only a Bool is sent in this type, nulls having been skipped above, so the narrowing cast
        // has just 0 or 1 to carry.
        case SQL_LONG:
            writeAt<ISC_LONG>(data, static_cast<ISC_LONG>(convert::toLargeInt(v.value, what)));
            break;
        default:
            writeAt<ISC_INT64>(data, convert::toLargeInt(v.value, what));
            break;
        }
    }
}

void Statement::execute(ITransaction *transaction, const std::vector<BoundValue> &values,
                        std::vector<QVariant> *outputs)
{
    db().run([&](ThrowStatusWrapper &st) {
        buildInput(st, transaction, values);
        // Without a cursor, a statement with outputs delivers one row straight into m_outBuffer.
        // The buffer is passed even when the caller wants no outputs, because the engine has a row
        // to hand over.
        const bool wantRow = !m_hasCursor && !m_outputs.empty();
        m_statement->execute(&st, transaction, m_inputs.empty() ? nullptr : m_inMeta,
                             m_inputs.empty() ? nullptr : m_inBuffer.data(), wantRow ? m_outMeta : nullptr,
                             wantRow ? m_outBuffer.data() : nullptr);
        if (outputs) {
            outputs->clear();
            if (wantRow) {
                ITransaction *saved = m_cursorTransaction;
                // columnValue() reads blobs in m_cursorTransaction, so for this row it has to
                // point to the transaction the statement ran in.
                m_cursorTransaction = transaction;
                for (const ColumnDesc &c : m_outputs)
                    outputs->push_back(columnValue(st, c));
                m_cursorTransaction = saved;
            }
        }
    });
}

qint64 Statement::rowsAffected()
{
    // Before a successful prepare there is no statement to ask, and the answer is 0.
    if (!m_statement)
        return 0;
    return db().run([&](ThrowStatusWrapper &st) { return static_cast<qint64>(m_statement->getAffectedRecords(&st)); });
}

QString Statement::plan()
{
    if (!m_statement)
        return QString();
    return db().run([&](ThrowStatusWrapper &st) {
        // The text belongs to the engine's statement object, so it is copied into a QString; no
        // plan gives a null string.
        const char *text = m_statement->getPlan(&st, false);
        return text ? QString::fromUtf8(text) : QString();
    });
}

void Statement::openCursor(ITransaction *transaction, const std::vector<BoundValue> &values)
{
    // A statement has one cursor at a time, and its rows share m_outBuffer, so the old one goes
    // first.
    closeCursor();
    db().run([&](ThrowStatusWrapper &st) {
        buildInput(st, transaction, values);
        m_cursor = m_statement->openCursor(&st, transaction, m_inputs.empty() ? nullptr : m_inMeta,
                                           m_inputs.empty() ? nullptr : m_inBuffer.data(), m_outMeta, 0);
        // Remembered for the blobs of the rows to come. The transaction is not owned here and has
        // to stay active as long as rows are fetched.
        m_cursorTransaction = transaction;
    });
}

// Reads from the current content of m_outBuffer, so it must run before the next fetch or execute
// overwrites the row. The switch goes by the type in the message, which prepare() may have changed
// from the column's own.
QVariant Statement::columnValue(ThrowStatusWrapper &st, const ColumnDesc &c)
{
    const unsigned char *base = m_outBuffer.data();
    if (readAt<short>(base + c.nullOffset) != 0)
        return QVariant();
    const unsigned char *p = base + c.offset;
    switch (c.sqlType) {
    case SQL_VARYING: {
        const auto length = readAt<unsigned short>(p);
        const char *text = reinterpret_cast<const char *>(p + 2);
        // Texts that prepare() turned into UTF-8 are read as such; those in NONE or OCTETS arrive
        // as stored and go through the connection's decoding.
        return c.charSet == CharsetUtf8 ? QString::fromUtf8(text, length) : db().decode(text, length);
    }
    case SQL_SHORT: {
        const auto v = readAt<short>(p);
        return c.scale < 0 ? QVariant(scaled(v, c.scale)) : QVariant(static_cast<int>(v));
    }
    case SQL_LONG: {
        const auto v = readAt<ISC_LONG>(p);
        return c.scale < 0 ? QVariant(scaled(v, c.scale)) : QVariant(static_cast<int>(v));
    }
    case SQL_INT64: {
        const auto v = readAt<ISC_INT64>(p);
        return c.scale < 0 ? QVariant(scaled(v, c.scale)) : QVariant(static_cast<qlonglong>(v));
    }
    case SQL_FLOAT:
        return QVariant(static_cast<double>(readAt<float>(p)));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return QVariant(readAt<double>(p));
    case SQL_TIMESTAMP: {
        const auto ts = readAt<ISC_TIMESTAMP>(p);
        return QVariant(platformDateTime(ts.timestamp_date, ts.timestamp_time));
    }
    case SQL_TYPE_DATE:
        return QVariant(platformDateTime(readAt<ISC_DATE>(p), 0));
    case SQL_TYPE_TIME:
        // A time alone is a fraction of a day: 216000000 units are 06:00 and give 0.25.
        return QVariant(static_cast<double>(readAt<ISC_TIME>(p)) / TimeUnitsPerDay);
    case SQL_BOOLEAN:
        return QVariant(*p != 0);
    case SQL_BLOB: {
        const QByteArray bytes = readBlob(st, readAt<ISC_QUAD>(p));
        // Subtype 1 is text and is decoded with the connection's code page; other subtypes stay
        // raw bytes.
        if (c.subType == 1)
            return db().decode(bytes.constData(), bytes.size());
        return bytes;
    }
    default:
        return QVariant();
    }
}

// Each shortcut must write the same bytes as rowcodec::appendValue() would for c.type, because the
// row is later decoded by that type alone. A column added here with another width would shift
// every value behind it.
void Statement::appendColumn(ThrowStatusWrapper &st, std::vector<char> &row, const ColumnDesc &c)
{
    const unsigned char *base = m_outBuffer.data();
    if (readAt<short>(base + c.nullOffset) != 0) {
        rowcodec::appendNull(row);
        return;
    }
    const unsigned char *p = base + c.offset;
    // The common types go straight from the message into the row, without a QVariant.
    switch (c.sqlType) {
    case SQL_VARYING:
        if (c.charSet == CharsetUtf8) {
            const auto length = readAt<unsigned short>(p);
            rowcodec::appendText(row, reinterpret_cast<const char *>(p + 2), length);
            return;
        }
        break;
    case SQL_LONG:
        // A scaled integer is a Float in the row, eight bytes and not four, so it takes the
        // general path, where columnValue() applies the scale.
        if (c.scale == 0) {
            rowcodec::appendPod<std::int32_t>(row, readAt<ISC_LONG>(p));
            return;
        }
        break;
    case SQL_DOUBLE:
        rowcodec::appendPod<double>(row, readAt<double>(p));
        return;
    case SQL_TIMESTAMP: {
        const auto ts = readAt<ISC_TIMESTAMP>(p);
        rowcodec::appendPod<double>(row, platformDateTime(ts.timestamp_date, ts.timestamp_time));
        return;
    }
    default:
        break;
    }
    rowcodec::appendValue(row, columnValue(st, c), c.type);
}

bool Statement::fetch(QByteArray &row)
{
    if (!m_cursor)
        return false;
    // Fetching keeps a status object of its own from row to row and does not go through
    // db().run(), so this method must clear it before each call and translate engine errors
    // itself.
    if (!m_fetchStatus)
        m_fetchStatus = db().master->getStatus();
    m_fetchStatus->init();
    ThrowStatusWrapper st(m_fetchStatus);
    try {
        // Anything but a row closes the cursor at once and leaves the caller's row as it was.
        // Further calls then return false without asking the engine.
        if (m_cursor->fetchNext(&st, m_outBuffer.data()) != IStatus::RESULT_OK) {
            closeCursor();
            return false;
        }
        // The row is laid out in a buffer kept from row to row and copied
        // once at its exact size: no growing, and no slack held per row.
        m_row.clear();
        for (const ColumnDesc &c : m_outputs)
            appendColumn(st, m_row, c);
        row = QByteArray(m_row.data(), static_cast<qsizetype>(m_row.size()));
        return true;
    } catch (const FbException &e) {
        // The cursor stays open after an error; closeCursor(), the next prepare() or the
        // destructor ends it.
        throw engineError(e.getStatus(), db().codec);
    }
}

void Statement::closeCursor() noexcept
{
    if (!m_cursor)
        return;
    // The members are cleared before the engine is called, so a close that fails leaves no stale
    // handle behind. As with the statement, release() is needed only when close() did not succeed.
    IResultSet *cursor = m_cursor;
    m_cursor = nullptr;
    m_cursorTransaction = nullptr;
    try {
        db().run([&](ThrowStatusWrapper &st) { cursor->close(&st); });
    } catch (...) {
        cursor->release();
    }
}

} // namespace data
