/*
 * Writes small dBase III files in memory with DbfWriter, reads them back with DbfTable and
 * compares values, or damages single bytes and compares the refusal text. The sample has two
 * records, one filled and one blank. The damaging tests rely on fixed byte positions that follow
 * from the field list, so the two must change together.
 */
#include "platform/system/dbf_table.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

using sys::DbfField;
using sys::DbfTable;
using sys::DbfWriter;

// Each record starts with a flag byte, so NAME lies at 1 to 20, SUMMA at 21 to 30, QTY at 31 to
// 36, DOCDATE at 37 to 44 and ACTIVE at 45. A record is 46 bytes long.
const QList<DbfField> clientFields{
    {QStringLiteral("NAME"), 'C', 20, 0},   {QStringLiteral("SUMMA"), 'N', 10, 2}, {QStringLiteral("QTY"), 'N', 6, 0},
    {QStringLiteral("DOCDATE"), 'D', 8, 0}, {QStringLiteral("ACTIVE"), 'L', 1, 0},
};

QByteArray sample(int codePage = 866)
{
    const QList<QList<QVariant>> rows{
        {QStringLiteral("ООО Ёлка и ещё №5"), 12.5, 3, QDate(2024, 2, 29), true},
        {QStringLiteral("Пусто"), QVariant(), QVariant(), QVariant(), QVariant()},
    };
    QString error;
    const QByteArray bytes = DbfWriter::Write(
        clientFields, int(rows.size()), [&](int r, QList<QVariant> &v) { v = rows.at(r); }, codePage, &error);
    EXPECT_FALSE(bytes.isEmpty()) << error.toStdString();
    return bytes;
}

// The offset of record r's field at byte position pos of the record.
qsizetype at(const QByteArray &bytes, int record, int pos)
{
    // Header length and record length are stored low byte first. The casts to quint8 keep bytes
    // above 127 from turning negative before they are combined.
    const int header = quint8(bytes[8]) | quint8(bytes[9]) << 8;
    const int length = quint8(bytes[10]) | quint8(bytes[11]) << 8;
    return header + record * length + pos;
}

TEST(DbfTableTest, CyrillicRoundTripsInBothCodePagesWithTypedValuesAndBlanks)
{
    for (const int codePage : {866, 1251}) {
        DbfTable t;
        QString error;
        // The header's language byte wins over the caller's code page.
        ASSERT_TRUE(t.Read(sample(codePage), QStringLiteral("clients.dbf"), codePage == 866 ? 1251 : 866, &error))
            << error.toStdString();
        EXPECT_EQ(t.codePage(), codePage);
        ASSERT_EQ(t.recordCount(), 2);
        EXPECT_EQ(t.value(0, 0).toString(), QStringLiteral("ООО Ёлка и ещё №5"));
        EXPECT_DOUBLE_EQ(t.value(0, 1).toDouble(), 12.5);
        EXPECT_EQ(t.value(0, 2).toLongLong(), 3);
        EXPECT_EQ(t.value(0, 3).toDate(), QDate(2024, 2, 29));
        EXPECT_TRUE(t.value(0, 4).toBool());
        // Values written as an invalid QVariant come back invalid, not as 0, false or an empty
        // date.
        for (int f = 1; f < 5; ++f)
            EXPECT_FALSE(t.value(1, f).isValid()) << f;
        EXPECT_EQ(t.fieldIndex(QStringLiteral("summa")), 1);
    }
}

TEST(DbfTableTest, ZeroPaddingIsCutBeforeDecodingAndDeletedRecordsAreSkipped)
{
    // The name takes five bytes, one for each letter, at positions 1 to 5 of the second record.
    // The loop therefore overwrites just the padding up to 20.
    QByteArray bytes = sample();
    // "Пусто" padded with zero bytes, which the 866 table would make "я".
    for (int i = 6; i <= 20; ++i)
        bytes[at(bytes, 1, i)] = '\0';
    DbfTable t;
    QString error;
    ASSERT_TRUE(t.Read(bytes, QStringLiteral("t.dbf"), 866, &error)) << error.toStdString();
    EXPECT_EQ(t.value(1, 0).toString(), QStringLiteral("Пусто"));
    // Position 0 is the record's flag, and an asterisk marks it deleted. The reader leaves it out
    // of the count, so the former second record is now record 0.
    bytes[at(bytes, 0, 0)] = '*';
    ASSERT_TRUE(t.Read(bytes, QStringLiteral("t.dbf"), 866, &error)) << error.toStdString();
    ASSERT_EQ(t.recordCount(), 1);
    EXPECT_EQ(t.value(0, 0).toString(), QStringLiteral("Пусто"));
}

TEST(DbfTableTest, RefusesAHostileFileNamingFileRecordAndField)
{
    const QByteArray good = sample();
    // Each case damages its own copy of a good file, so the one change is what the reader must
    // report.
    const auto changed = [&](const std::function<void(QByteArray &)> &change) {
        QByteArray b = good;
        change(b);
        return b;
    };
    // Bytes are overwritten in place and the file keeps its length, otherwise the length check
    // would answer first.
    const auto putText = [](QByteArray &b, qsizetype pos, const QByteArray &text) {
        for (qsizetype i = 0; i < text.size(); ++i)
            b[pos + i] = text[i];
    };
    struct Case
    {
        const char *what;
        QByteArray bytes;
        const char *text;
    };
    // The end mark of the field list lies at 32 + 5 * 32 = 192, after the file header and five
    // descriptors. Record numbers in the messages count from 1, so at(b, 1, 0) is reported as
    // record 2. Setting byte 7 makes the record count 0x7F000002, about 98 billion bytes at 46
    // each, which must end in the length message and not in an overflow.
    const Case cases[] = {
        {"version", changed([](QByteArray &b) { b[0] = 0x30; }), "Файл «c.dbf»: версия 0x30 не dBase III"},
        {"record length", changed([](QByteArray &b) { b[10] = char(b[10] + 1); }), "Файл «c.dbf»: длина записи"},
        {"no 0x0D", changed([](QByteArray &b) { b[32 + 5 * 32] = 0x20; }),
         "Файл «c.dbf»: описания полей не кончаются байтом 0x0D"},
        {"a name twice", changed([&](QByteArray &b) { putText(b, 32 + 32, QByteArray("NAME\0\0\0", 7)); }),
         "Файл «c.dbf»: поле «NAME» описано дважды"},
        {"a bad name", changed([&](QByteArray &b) { putText(b, 32, "N-ME"); }),
         "Файл «c.dbf»: поле № 1: недопустимое имя «N-ME»"},
        {"cut", good.left(good.size() - 5), "Файл «c.dbf»: длина файла"},
        {"too long", good + "xx", "Файл «c.dbf»: длина файла"},
        {"flag X", changed([&](QByteArray &b) { b[at(b, 1, 0)] = 'X'; }),
         "Файл «c.dbf»: запись 2: неверный признак записи «X»"},
        {"12,5x", changed([&](QByteArray &b) { putText(b, at(b, 0, 21), "     12,5x"); }),
         "Файл «c.dbf»: запись 1, поле «SUMMA»: «12,5x» не число"},
        {"20240231", changed([&](QByteArray &b) { putText(b, at(b, 0, 37), "20240231"); }),
         "Файл «c.dbf»: запись 1, поле «DOCDATE»: «20240231» не дата"},
        {"Q", changed([&](QByteArray &b) { b[at(b, 0, 45)] = 'Q'; }),
         "Файл «c.dbf»: запись 1, поле «ACTIVE»: «Q» не логическое значение"},
        {"short", QByteArray("\x03\x01\x02"), "Файл «c.dbf»: короче заголовка"},
        {"huge count", changed([](QByteArray &b) { b[7] = char(0x7F); }), "Файл «c.dbf»: длина файла"},
    };
    for (const Case &c : cases) {
        DbfTable t;
        QString error;
        EXPECT_FALSE(t.Read(c.bytes, QStringLiteral("c.dbf"), 866, &error)) << c.what;
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.text))) << c.what << ": " << error.toStdString();
        // A refused file leaves no records behind, even where the damage lies in the second one.
        EXPECT_EQ(t.recordCount(), 0) << c.what;
    }
}

TEST(DbfTableTest, TheWriterRefusesWhatDoesNotFitInsteadOfCuttingIt)
{
    struct Case
    {
        QList<DbfField> fields;
        QVariant value;
        const char *text;
    };
    // The first row is blank and fits, the second holds the case's value, hence row 2 in the
    // messages. The last case fails on the field name, which is too long for the ten characters
    // dBase allows, so its message names no row.
    const Case cases[] = {
        {{{QStringLiteral("NAME"), 'C', 3, 0}},
         QStringLiteral("Длинно"),
         "Строка 2, поле «NAME»: значение длиннее 3 знаков"},
        {{{QStringLiteral("QTY"), 'N', 3, 0}}, 12345, "Строка 2, поле «QTY»: число 12345 не помещается в 3 знаков"},
        {{{QStringLiteral("NAME"), 'C', 10, 0}},
         QStringLiteral("日本"),
         "Строка 2, поле «NAME»: в тексте «日本» есть знаки"},
        {{{QStringLiteral("TOOLONGNAME1"), 'C', 10, 0}}, QVariant(), "недопустимое имя поля «TOOLONGNAME1»"},
    };
    for (const Case &c : cases) {
        QString error;
        const QByteArray bytes = DbfWriter::Write(
            c.fields, 2, [&](int r, QList<QVariant> &v) { v = {r == 0 ? QVariant() : c.value}; }, 866, &error);
        // A refusal returns no bytes at all, not the rows written so far.
        EXPECT_TRUE(bytes.isEmpty()) << c.text;
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.text))) << c.text << ": " << error.toStdString();
    }
}

} // namespace
