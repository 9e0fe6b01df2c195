#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace sys {

// One column of a dBase III table: its name (1-10 letters, digits or "_"),
// type (C, N, F, D, L; M listed but not read), width and decimals.
struct DbfField
{
    QString name;
    char type = 'C';
    int length = 0;
    int decimals = 0;
};

// A dBase III table (the original platform's dBase driver, read side), read
// whole from outside bytes and checked before anything uses it: lengths
// agree with the fields, descriptors end with 0x0D, names are valid and
// appear once, the record count fits the file (a final 0x1A allowed), record
// flags are " " or "*", and every N, F, D and L value is what its type says
// or blank. A refusal names the file, and the record and field where one is
// at fault. Texts are decoded by the code page the header's language byte
// names (0x26, 0x65: 866; 0xC9: 1251), else the caller's; trailing blanks
// and zero bytes are padding. Deleted records are skipped.
class DbfTable
{
public:
    // Values: QString for C, double for N and F (qlonglong for N without
    // decimals), QDate for D, bool for L; an invalid QVariant for a blank
    // (and for every M). False with the Russian reason in error.
    bool Read(const QByteArray &Bytes, const QString &FileName, int DefaultCodePage, QString *Error);

    [[nodiscard]] const QList<DbfField> &fields() const { return m_fields; }
    [[nodiscard]] int fieldIndex(const QString &Name) const; // any letter case; -1 when none
    [[nodiscard]] int recordCount() const { return int(m_rows.size()); }
    [[nodiscard]] const QVariant &value(int Record, int Field) const { return m_rows[size_t(Record)][size_t(Field)]; }
    [[nodiscard]] int codePage() const { return m_codePage; }
    [[nodiscard]] bool hasMemoFile() const { return m_version == 0x83; }

private:
    QList<DbfField> m_fields;
    std::vector<std::vector<QVariant>> m_rows;
    int m_codePage = 866;
    int m_version = 3;
};

// The writer of such tables: a row's values come from Row(index, values),
// one QVariant per field in order (invalid for a blank). A value that does
// not fit its field refuses the whole table, naming row (from 1) and field;
// nothing is ever cut. In 866 the quotes, dashes and no-break space 866
// lacks are written as their plain forms. The code page is stamped into the
// header.
class DbfWriter
{
public:
    // Empty with the reason in error.
    [[nodiscard]] static QByteArray Write(const QList<DbfField> &Fields, int RowCount,
                                          const std::function<void(int, QList<QVariant> &)> &Row, int CodePage,
                                          QString *Error);
    // The reason a field list cannot be written, empty when it can.
    [[nodiscard]] static QString CheckFields(const QList<DbfField> &Fields);
};

} // namespace sys
