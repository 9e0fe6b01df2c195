/*
 * Reads a dBase III table from a byte array into fields and rows, and writes such a table from a
 * field list and a row callback. Read checks the header, the field descriptors and the exact file
 * length before it decodes a record, and a failure leaves no fields or rows behind. Write has
 * CheckFields approve the fields first, since its layout relies on those limits, and returns
 * either the complete file or an empty array. Text is stored in code page 866 or 1251, with 1251
 * as the step between 866 and Unicode in both directions.
 */
#include "platform/system/dbf_table.h"

#include "core/code_page.h"

#include <QDate>

#include <array>
#include <cmath>
#include <cstring>
#include <string>

namespace sys {

namespace {

// Layout that both sides follow: this header, one descriptor for each field, the byte 0x0D, then
// the records.
constexpr int HeaderSize = 32;
constexpr int DescriptorSize = 32;
constexpr int MaxFields = 255;

// Assembled byte by byte, so neither the alignment of p nor the byte order of the machine matters.
quint32 le32(const unsigned char *p)
{
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 le16(const unsigned char *p)
{
    return quint16(p[0] | p[1] << 8);
}

void put16(QByteArray &b, int at, int v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}

void put32(QByteArray &b, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// The header's language byte decides; fallback counts only for a value not listed. A fallback
// other than 1251 becomes 866, so the rest of the code meets just these two pages.
int codePageOfLanguage(unsigned char language, int fallback)
{
    switch (language) {
    case 0x26:
    case 0x65:
        return 866;
    case 0xC9:
        return 1251;
    default:
        return fallback == 1251 ? 1251 : 866;
    }
}

// Padding cut first: the tables turn a zero byte into a letter ("я").
QByteArray trimPadding(const char *p, int length)
{
    // Only the right end is cut; leading spaces are kept as part of the text.
    while (length > 0 && (p[length - 1] == ' ' || p[length - 1] == '\0'))
        --length;
    return QByteArray(p, length);
}

QString decode(const QByteArray &bytes, int codePage)
{
    const std::string_view raw(bytes.constData(), size_t(bytes.size()));
    // The conversion to UTF-8 starts from 1251, so 866 bytes are taken there first.
    const std::string win = codePage == 866 ? core::dosToWin(raw) : std::string(raw);
    return QString::fromStdString(core::win1251ToUtf8(win));
}

// What a 1251 byte becomes in 866: the letters through the tables, the
// quotes, dashes and no-break space 866 lacks as their plain forms (as the
// DOS exchange files have them); -1 for a byte 866 has nothing for, which
// the tables would bring back as another letter.
const std::array<int, 256> &dosBytes()
{
    // Worked out on the first call and then reused for each character written in 866.
    static const std::array<int, 256> table = [] {
        std::array<int, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const std::string win(1, char(b));
            const std::string plain = core::winToDosPlain(win);
            // The byte survives the way to 866 and back, so no other letter took its place.
            const bool exact = core::dosToWin(plain) == win;
            // A quote or dash turned into its plain form fails the round trip. That the plain
            // result differs from the bare table's shows the change was intended, so it is
            // accepted.
            const bool replaced = plain != core::winToDos(win);
            t[size_t(b)] = plain.size() == 1 && (exact || replaced) ? int(quint8(plain[0])) : -1;
        }
        return t;
    }();
    return table;
}

// The bytes of a text in the code page; false when a character has no byte
// there, so that nothing is silently replaced by another letter.
bool encode(const QString &text, int codePage, QByteArray &out)
{
    out.clear();
    out.reserve(text.size());
    // Walks whole code points, so a character outside the basic plane is looked up, and refused,
    // as one character instead of two surrogates.
    for (const char32_t c : text.toUcs4()) {
        int b = core::win1251ByteOf(c);
        if (b >= 0 && codePage == 866)
            b = dosBytes()[size_t(b)];
        // Covers both a character missing from 1251 and a byte missing from 866. out then holds
        // only the text before it and must not be used.
        if (b < 0)
            return false;
        out.append(char(b));
    }
    return true;
}

// Ten characters at most, because the 11-byte name slot of a descriptor also holds the closing
// zero.
bool validName(const QByteArray &name)
{
    if (name.isEmpty() || name.size() > 10)
        return false;
    for (const char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

bool isNumberText(const QByteArray &t)
{
    int i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+'))
        ++i;
    int digits = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        if (t[i] >= '0' && t[i] <= '9')
            ++digits;
        else if (t[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    // "5." and ".5" pass; a lone sign or point has no digit and fails.
    return digits > 0;
}

QString hex(int v)
{
    return QStringLiteral("0x%1").arg(v, 2, 16, QLatin1Char('0'));
}

} // namespace

// Read also calls this while it is still filling m_fields, to find a name described twice whatever
// its letter case.
int DbfTable::fieldIndex(const QString &Name) const
{
    for (qsizetype i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).name.compare(Name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

bool DbfTable::Read(const QByteArray &Bytes, const QString &FileName, int DefaultCodePage, QString *Error)
{
    m_fields.clear();
    m_rows.clear();
    const QString file = QStringLiteral("Файл «%1»").arg(FileName);
    // Clears what has been read so far, so the caller does not meet half a table. Error may be
    // null.
    const auto fail = [&](const QString &why) {
        if (Error)
            *Error = file + QStringLiteral(": ") + why;
        m_fields.clear();
        m_rows.clear();
        return false;
    };
    const auto *data = reinterpret_cast<const unsigned char *>(Bytes.constData());
    const qint64 size = Bytes.size();
    // Room for the header and at least the 0x0D byte; the fixed offsets read below rely on it.
    if (size < HeaderSize + 1)
        return fail(QStringLiteral("короче заголовка таблицы dBase"));
    m_version = data[0];
    if (m_version != 0x03 && m_version != 0x83)
        return fail(QStringLiteral("версия %1 не dBase III").arg(hex(m_version)));
    // Held in 64 bits: a 32-bit count times a 16-bit record length stays far below the limit, so
    // the length check below cannot overflow.
    const qint64 count = le32(data + 4);
    const int headerLength = le16(data + 8);
    const int recordLength = le16(data + 10);
    m_codePage = codePageOfLanguage(data[29], DefaultCodePage);

    int offset = HeaderSize;
    int fieldsLength = 1; // the record's deletion flag
    while (offset < size && data[offset] != 0x0D) {
        if (m_fields.size() == MaxFields)
            return fail(QStringLiteral("больше %1 полей").arg(MaxFields));
        // The descriptor must lie inside the file and also leave a header byte after it for the
        // 0x0D: with one field the header needs at least 32 + 32 + 1 = 65 bytes.
        if (offset + DescriptorSize > size || offset + DescriptorSize >= headerLength)
            return fail(QStringLiteral("описания полей не кончаются байтом 0x0D"));
        const unsigned char *d = data + offset;
        const QByteArray rawName = QByteArray(reinterpret_cast<const char *>(d), 11);
        // The name ends at the first zero byte; what follows it in the slot is ignored.
        const QByteArray name = rawName.left(qsizetype(qstrnlen(rawName.constData(), 11)));
        DbfField f;
        f.name = QString::fromLatin1(name);
        f.type = char(d[11]);
        f.length = d[16];
        f.decimals = d[17];
        const QString what = QStringLiteral("поле № %1").arg(m_fields.size() + 1);
        if (!validName(name))
            return fail(QStringLiteral("%1: недопустимое имя «%2»").arg(what, QString::fromLatin1(name)));
        if (fieldIndex(f.name) >= 0)
            return fail(QStringLiteral("поле «%1» описано дважды").arg(f.name));
        bool sizeOk = f.length > 0;
        switch (f.type) {
        case 'C':
            sizeOk = sizeOk && f.decimals == 0;
            break;
        case 'N':
        case 'F':
            // The point and one digit before it must fit too: length 5 allows up to 3 decimals, as
            // in "1.234".
            sizeOk = sizeOk && f.length <= 20 && (f.decimals == 0 || f.decimals < f.length - 1);
            break;
        case 'D':
            sizeOk = f.length == 8;
            break;
        case 'L':
            sizeOk = f.length == 1;
            break;
        case 'M':
            sizeOk = f.length == 10;
            break;
        default:
            return fail(QStringLiteral("поле «%1»: тип «%2» не поддерживается")
                            .arg(f.name, QString::fromLatin1(QByteArray(1, f.type))));
        }
        if (!sizeOk)
            return fail(QStringLiteral("поле «%1»: неверная длина %2.%3").arg(f.name).arg(f.length).arg(f.decimals));
        fieldsLength += f.length;
        m_fields.append(f);
        offset += DescriptorSize;
    }
    // The loop also stops at the end of the data, so the offset is tested before the byte is read.
    if (offset >= size || data[offset] != 0x0D)
        return fail(QStringLiteral("описания полей не кончаются байтом 0x0D"));
    if (m_fields.isEmpty())
        return fail(QStringLiteral("в таблице нет полей"));
    // A longer header is accepted: records are located by headerLength, so extra bytes after the
    // 0x0D are skipped.
    if (headerLength < offset + 1)
        return fail(QStringLiteral("длина заголовка %1 меньше описаний полей").arg(headerLength));
    // A text of 10 and a number of 5 need 1 + 10 + 5 = 16 bytes. Equality here keeps the cell
    // positions below inside their record.
    if (recordLength != fieldsLength)
        return fail(QStringLiteral("длина записи %1 не равна сумме длин полей %2").arg(recordLength).arg(fieldsLength));
    const qint64 body = qint64(headerLength) + count * recordLength;
    // The closing 0x1A is optional. It is read only when the file is exactly one byte longer than
    // the records, so the index is valid.
    const bool exact = size == body || (size == body + 1 && data[body] == 0x1A);
    if (!exact)
        return fail(
            QStringLiteral("длина файла %1 не отвечает %2 записям по %3 байт").arg(size).arg(count).arg(recordLength));

    // Must follow the length check: by now the count is known to match the bytes present, so a
    // wrong header cannot ask for a huge reservation.
    m_rows.reserve(size_t(count));
    for (qint64 r = 0; r < count; ++r) {
        const char *rec = Bytes.constData() + headerLength + r * recordLength;
        const QString where = QStringLiteral("запись %1").arg(r + 1);
        // A deleted record is skipped without checking its cells, but it still counts in the
        // record numbers of the messages.
        if (rec[0] == '*')
            continue;
        if (rec[0] != ' ')
            return fail(QStringLiteral("%1: неверный признак записи «%2»")
                            .arg(where, decode(QByteArray(1, rec[0]), m_codePage)));
        // Cells start as invalid QVariants, and blank numbers, dates and logical values stay that
        // way.
        std::vector<QVariant> row(size_t(m_fields.size()));
        int at = 1;
        for (qsizetype i = 0; i < m_fields.size(); ++i) {
            const DbfField &f = m_fields.at(i);
            const char *p = rec + at;
            // Moved on before the switch, so a blank cell that breaks out early still leaves the
            // next field at its right place.
            at += f.length;
            const auto bad = [&](const QByteArray &text, const QString &kind) {
                return fail(
                    QStringLiteral("%1, поле «%2»: «%3» %4").arg(where, f.name, decode(text, m_codePage), kind));
            };
            switch (f.type) {
            case 'C': {
                const QByteArray t = trimPadding(p, f.length);
                // A blank text becomes an empty string, not an invalid QVariant as with the other
                // types.
                row[size_t(i)] = decode(t, m_codePage);
                break;
            }
            case 'N':
            case 'F': {
                const QByteArray t = trimPadding(p, f.length).trimmed();
                if (t.isEmpty())
                    break;
                if (!isNumberText(t))
                    return bad(t, QStringLiteral("не число"));
                // Eighteen characters always fit a qint64, whose largest value has 19 digits.
                // Longer numbers, and those with a point or decimals, become doubles.
                if (f.type == 'N' && f.decimals == 0 && !t.contains('.') && t.size() <= 18)
                    row[size_t(i)] = t.toLongLong();
                else
                    row[size_t(i)] = t.toDouble();
                break;
            }
            case 'D': {
                const QByteArray t = trimPadding(p, f.length).trimmed();
                if (t.isEmpty())
                    break;
                const QDate date =
                    t.size() == 8 ? QDate::fromString(QString::fromLatin1(t), QStringLiteral("yyyyMMdd")) : QDate();
                if (!date.isValid())
                    return bad(t, QStringLiteral("не дата"));
                row[size_t(i)] = date;
                break;
            }
            case 'L': {
                const char c = *p;
                // The zero byte has to be sorted out here, because strchr below would find it as
                // the end of its own list.
                if (c == ' ' || c == '?' || c == '\0')
                    break;
                if (!std::strchr("TtFfYyNn", c))
                    return bad(QByteArray(1, c), QStringLiteral("не логическое значение"));
                row[size_t(i)] = c == 'T' || c == 't' || c == 'Y' || c == 'y';
                break;
            }
            default: // M: the memo file is not read
                break;
            }
        }
        m_rows.push_back(std::move(row));
    }
    return true;
}

// An empty result means the fields can be written; otherwise it is the reason they cannot.
QString DbfWriter::CheckFields(const QList<DbfField> &Fields)
{
    if (Fields.isEmpty())
        return QStringLiteral("нет полей");
    if (Fields.size() > MaxFields)
        return QStringLiteral("больше %1 полей").arg(MaxFields);
    int total = 1;
    for (qsizetype i = 0; i < Fields.size(); ++i) {
        const DbfField &f = Fields.at(i);
        if (!validName(f.name.toLatin1()) || f.name.toLatin1() != f.name.toUtf8())
            return QStringLiteral("недопустимое имя поля «%1»").arg(f.name);
        // Letter case is ignored because Write puts names in capitals: "Sum" and "SUM" would end
        // up as the same field.
        for (qsizetype j = 0; j < i; ++j)
            if (Fields.at(j).name.compare(f.name, Qt::CaseInsensitive) == 0)
                return QStringLiteral("поле «%1» описано дважды").arg(f.name);
        // Narrower than Read: memo fields are refused, and a text field may have 254 bytes at
        // most.
        const bool ok = (f.type == 'C' && f.length >= 1 && f.length <= 254 && f.decimals == 0)
                        || ((f.type == 'N' || f.type == 'F') && f.length >= 1 && f.length <= 20
                            && (f.decimals == 0 || f.decimals < f.length - 1))
                        || (f.type == 'D' && f.length == 8) || (f.type == 'L' && f.length == 1);
        if (!ok)
            return QStringLiteral("поле «%1»: неверный тип или длина").arg(f.name);
        total += f.length;
    }
    if (total > 65535)
        return QStringLiteral("запись длиннее 65535 байт");
    return {};
}

QByteArray DbfWriter::Write(const QList<DbfField> &Fields, int RowCount,
                            const std::function<void(int, QList<QVariant> &)> &Row, int CodePage, QString *Error)
{
    // The empty array is a clear sign of failure, since a written table holds at least its header.
    const auto fail = [&](const QString &why) {
        if (Error)
            *Error = why;
        return QByteArray();
    };
    if (const QString why = CheckFields(Fields); !why.isEmpty())
        return fail(why);
    // A code page other than 1251 is written as 866.
    const int codePage = CodePage == 1251 ? 1251 : 866;
    int recordLength = 1;
    for (const DbfField &f : Fields)
        recordLength += f.length;
    const int headerLength = HeaderSize + DescriptorSize * int(Fields.size()) + 1;
    // Filled with zeros, so the ends of the names and the bytes not set below need no further
    // step.
    QByteArray out(headerLength, '\0');
    out.reserve(headerLength + qsizetype(RowCount) * recordLength + 1);
    const QDate today = QDate::currentDate();
    out[0] = 0x03;
    // The year is kept in one byte as years since 1900: 2026 is stored as 126.
    out[1] = char(today.year() - 1900);
    out[2] = char(today.month());
    out[3] = char(today.day());
    put32(out, 4, quint32(RowCount));
    put16(out, 8, headerLength);
    put16(out, 10, recordLength);
    // Both values are known to codePageOfLanguage, so Read picks the right page whatever default
    // it is given.
    out[29] = char(codePage == 866 ? 0x65 : 0xC9);
    for (qsizetype i = 0; i < Fields.size(); ++i) {
        const DbfField &f = Fields.at(i);
        const int at = HeaderSize + DescriptorSize * int(i);
        const QByteArray name = f.name.toUpper().toLatin1();
        // CheckFields has limited the name to ten ASCII characters, so the copy stays inside its
        // slot and the zero behind it ends the name.
        std::memcpy(out.data() + at, name.constData(), size_t(name.size()));
        out[at + 11] = f.type;
        out[at + 16] = char(f.length);
        out[at + 17] = char(f.decimals);
    }
    out[headerLength - 1] = 0x0D;

    QList<QVariant> values;
    for (int r = 0; r < RowCount; ++r) {
        // Emptied for each row, so that a callback which only appends does not leave cells of the
        // previous row in front.
        values.clear();
        Row(r, values);
        out.append(' ');
        for (qsizetype i = 0; i < Fields.size(); ++i) {
            const DbfField &f = Fields.at(i);
            // A list shorter than the fields yields invalid values here, which are written as
            // blanks; values past the last field are ignored.
            const QVariant v = values.value(i);
            const auto tooLong = [&](const QString &what) {
                return fail(QStringLiteral("Строка %1, поле «%2»: %3").arg(r + 1).arg(f.name, what));
            };
            QByteArray cell;
            if (v.isValid() && !v.isNull()) {
                switch (f.type) {
                case 'C':
                    if (!encode(v.toString(), codePage, cell))
                        return tooLong(QStringLiteral("в тексте «%1» есть знаки, которых нет в кодировке %2")
                                           .arg(v.toString())
                                           .arg(codePage));
                    // encode gives one byte for each character, so this compares characters with
                    // the field length. A longer text stops the whole write instead of being cut.
                    if (cell.size() > f.length)
                        return tooLong(QStringLiteral("значение длиннее %1 знаков").arg(f.length));
                    cell = cell.leftJustified(f.length, ' ');
                    break;
                case 'N':
                case 'F': {
                    bool ok = false;
                    double d = v.toDouble(&ok);
                    if (!ok || !std::isfinite(d))
                        return tooLong(QStringLiteral("«%1» не число").arg(v.toString()));
                    // No "-0.00" for what rounds to zero.
                    if (QByteArray::number(d, 'f', f.decimals).toDouble() == 0)
                        d = 0;
                    cell = QByteArray::number(d, 'f', f.decimals);
                    // Digits are not dropped to make a number fit: 12345.6 with two decimals is
                    // "12345.60", 8 characters, and fails in a field of 6.
                    if (cell.size() > f.length)
                        return tooLong(QStringLiteral("число %1 не помещается в %2 знаков")
                                           .arg(QString::fromLatin1(cell))
                                           .arg(f.length));
                    cell = cell.rightJustified(f.length, ' ');
                    break;
                }
                case 'D': {
                    const QDate date = v.toDate();
                    // These years have four digits in "yyyyMMdd", so the cell is exactly the 8
                    // bytes of the field.
                    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
                        return tooLong(QStringLiteral("«%1» не дата").arg(v.toString()));
                    cell = date.toString(QStringLiteral("yyyyMMdd")).toLatin1();
                    break;
                }
                case 'L':
                    cell = v.toBool() ? "T" : "F";
                    break;
                default:
                    break;
                }
            } else {
                // Blanks stand for a missing value; Read gives them back as an invalid QVariant,
                // or as an empty string for a text field.
                cell = QByteArray(f.length, ' ');
            }
            // Each cell has exactly the field's length here, which keeps the record at the
            // recordLength announced in the header.
            out.append(cell);
        }
    }
    // The one byte after the records that Read allows for; the reservation above counts it too.
    out.append(char(0x1A));
    return out;
}

} // namespace sys
