#pragma once

#include <QString>

namespace data {

// The one way a value becomes part of SQL text, for the few places that
// compose SQL with a value instead of binding a parameter: the value between
// apostrophes with every apostrophe doubled. A null QString gives the word null.
[[nodiscard]] QString quoted(const QString &value);

// True for a plain identifier: a letter, then letters, digits, '_' or '$',
// at most 63 characters (no quotes, blanks or anything SQL could read as more).
[[nodiscard]] bool isPlainIdentifier(const QString &name);

// The name unchanged when it is a plain identifier; throws data::Error
// otherwise. For identifiers that come from outside (settings, stored texts).
QString checkedIdentifier(const QString &name);

} // namespace data
