#pragma once

#include "platform/rtl/variant.h"

#include <QChar>
#include <QString>
#include <QStringList>

// Small string and variant helpers of the shell: cutting text at a delimiter,
// splitting it into a list, apostrophes for SQL literals, masks, short names,
// variant fallbacks. Pure functions.
namespace shell {

// V as a whole number; 0 when the conversion fails (Null, text that is not a
// number) or V is Empty. Never throws.
[[nodiscard]] int VarToIntSafe(const rtl::Variant &v) noexcept;

// The part of text before the first delimiter; all of it when the delimiter
// does not occur or is empty.
[[nodiscard]] QString StrBefore(const QString &text, const QString &delimiter);
// Removes everything up to and including the first delimiter; the text
// becomes empty when the delimiter does not occur or is empty.
void DeleteThrough(QString &text, const QString &delimiter);

// Appends the pieces between delimiters to list (not cleared first): a leading
// delimiter gives an empty first item, a trailing one no empty last item, an
// empty text one empty item. throws rtl::Error when list is null
void FillSListFromStr(const QString &text, const QString &delimiter, QStringList *list);

// The larger of the two (b when they are equal).
[[nodiscard]] constexpr int MaxOf(int a, int b) noexcept
{
    return a > b ? a : b;
}

// Doubles every apostrophe, so that s can stand between apostrophes in an SQL
// literal whatever it holds.
void QuoteApostrophes(QString &s);

// def when v is Null; v otherwise (Empty included).
[[nodiscard]] rtl::Variant IfNull(const rtl::Variant &v, const rtl::Variant &def);

// Text and mask non-empty and of one length, and at every position the mask
// holds the wildcard or the text's character (case-sensitive).
[[nodiscard]] bool MatchMask(const QString &text, const QString &mask, QChar wildcard);

// "Иванов Иван Петрович" gives "Иванов И. П."; only blanks separate words,
// words after the third are ignored.
[[nodiscard]] QString ShortFIO(const QString &fullName);

} // namespace shell
