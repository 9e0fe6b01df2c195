#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace payroll {

// What a column of a load holds; a non-empty text of another kind is refused
// before anything is written (empty is the load's to read: 0, none, skipped).
enum class TextColumnKind { Text, Number, Integer, Date };

// Which rows of a table carry data; the others (headings, ruling, totals)
// are passed over without a remark.
//   SeparatorRow     longer than 9 characters, starting with the separator,
//                    column 1 a whole number (the DOS list tables)
//   AnyRow           at least 3 characters
//   SeparatorStart   at least 3 characters, starting with the separator
//   DigitStart       at least 3 characters, starting with a digit
//   NumberOfFive     at least 7 characters, a digit fifth and the separator
//                    sixth (a right-aligned personnel number of five)
//   Tagged           column 0 is one of the layout's tags (record files)
enum class TextRowQualification { SeparatorRow, AnyRow, SeparatorStart, DigitStart, NumberOfFive, Tagged };

struct TextTableColumn
{
    int index = 0;
    TextColumnKind kind = TextColumnKind::Text;
    QString name; // Russian, as the refusals name it
    // A record file's column is its record's: checked only on rows whose
    // column 0 is this tag (empty: on every row).
    QString tag;
};

// A load's table: the separator byte (before decoding: 0xB3 is the DOS
// vertical line), the first line read (1-based), the rows that qualify and
// the columns a run reads, each checked on every qualifying row.
struct TextTableLayout
{
    QString name;
    char separator = '|';
    int firstLine = 1;
    TextRowQualification qualification = TextRowQualification::SeparatorStart;
    std::vector<TextTableColumn> columns;
    // The records of a Tagged table.
    QStringList tags;
};

// One qualifying row: its line in the file and its trimmed columns, numbered
// from 0. The typed readers expect columns the layout checked.
struct TextTableRow
{
    int line = 0;
    QStringList columns;

    [[nodiscard]] QString text(int index) const;
    [[nodiscard]] bool isEmpty(int index) const { return text(index).isEmpty(); }
    // Empty: 0.
    [[nodiscard]] double number(int index) const;
    [[nodiscard]] int integer(int index) const;
    // Empty: none.
    [[nodiscard]] std::optional<QDate> date(int index) const;
};

// The one reader of the payroll text loads (Qt Core only): the whole DOS
// file (code page 866), lines cut to 255 bytes and split on the separator
// byte before decoding, columns trimmed. Every qualifying row's columns are
// checked against the layout before the caller writes anything, so a file
// is loaded whole or not at all.
class TextTableReader
{
public:
    static constexpr qint64 kMaxBytes = 32 * 1024 * 1024;
    static constexpr int kLineBytes = 255;

    // False with errorString() when the file cannot be read, is too large, or
    // a row fails its layout.
    bool readFile(const QString &path, const TextTableLayout &layout);
    // The same over bytes already read; fileName is what refusals name.
    bool read(QByteArrayView bytes, const QString &fileName, const TextTableLayout &layout);

    [[nodiscard]] const std::vector<TextTableRow> &rows() const { return m_rows; }
    [[nodiscard]] const QString &errorString() const { return m_error; }

    // «Файл "<name>", строка <N>, столбец <M> (<column>): <reason>».
    [[nodiscard]] static QString refusalText(const QString &fileName, int line, int column, const QString &columnName,
                                             const QString &reason);

    // A column text the loads take as a number: digits with "." or "," as
    // the decimal separator, an optional sign.
    [[nodiscard]] static std::optional<double> parseNumber(const QString &text);
    [[nodiscard]] static std::optional<int> parseInteger(const QString &text);
    // "dd.mm.yyyy", "." or "/" between.
    [[nodiscard]] static std::optional<QDate> parseDate(const QString &text);
    // The decoded, trimmed columns of one line's bytes (the last separator's
    // empty tail is no column).
    [[nodiscard]] static QStringList splitLine(QByteArrayView line, char separator);

private:
    std::vector<TextTableRow> m_rows;
    QString m_error;
};

} // namespace payroll
