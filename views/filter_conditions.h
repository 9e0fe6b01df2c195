#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace shell {
class TBigArr;
}

namespace views {

// A text of at most N characters kept inside a fixed-size row, so that a
// condition row can live in the paged array as plain bytes.
template <int N>
struct FixedText
{
    std::uint16_t length = 0;
    char16_t chars[N] = {};

    void set(const QString &text)
    {
        length = static_cast<std::uint16_t>(qMin<qsizetype>(text.size(), N));
        for (int i = 0; i < length; ++i)
            chars[i] = text.at(i).unicode();
    }
    [[nodiscard]] QString text() const { return QString(reinterpret_cast<const QChar *>(chars), length); }
    [[nodiscard]] static constexpr int capacity() { return N; }
};

// One row of the list filter dialog: the field it searches (with the tables
// and the join condition the field needs) and what the user chose in the
// grid. Field texts are as long as FilterCond's columns, so that no stored
// expression is cut; the values hold what the value cells accept.
struct TFilterCondRec
{
    static constexpr int kValueLength = 100;
    static constexpr int kOperWordLength = 15;

    FixedText<255> FieldName;
    FixedText<255> CondTables;
    FixedText<255> AddAnd;
    bool StrField = false;
    FixedText<3> OperBefore;
    FixedText<3> OperAfter;
    FixedText<3> OperBetween;
    FixedText<20> Oper1;
    FixedText<kValueLength> Value1;
    FixedText<20> Oper2;
    FixedText<kValueLength> Value2;
    std::uint8_t FieldType = 0;
};

// Rows grow ten at a time in the dialog's paged array.
constexpr std::uint16_t kFilterCondDelta = 10;

struct FilterBuildResult
{
    QStringList where;
    // The tables the conditions need, "," between them; empty when none.
    QString tables;
};

// The WHERE lines of the dialog's rows, in row order: per row up to two
// comparisons of its field, the word before it, its join condition (only the
// first time it occurs) and one connector to the previous condition (the
// row's word before, else the previous row's connector after). String values
// become literals through data::quoted; other values must be a number, a
// list of numbers or an interval of two numbers. throws rtl::Error
// "{*Недопустимое значение в условии по полю «caption»: value*}" for a value
// it refuses and "{*Недопустимое слово «word» в условии по полю «caption»*}"
// for an operator or connector word that is not one of the menus', building
// nothing; captions are the rows' captions in order (the field name when
// missing).
[[nodiscard]] FilterBuildResult BuildFilter(const shell::TBigArr &records, bool ignoreCase,
                                            const QStringList &captions = {});

} // namespace views
