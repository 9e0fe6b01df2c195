#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace shell {

// The editing format a template setting gives its value or key column in the
// settings editor: a reference ("REFERENCE_[VALISCD_]name"), an edit mask
// ("SIMPLE_mask"), a pick list ("PICKLIST_" and one item a line) or none.
struct OptFormat
{
    enum class Kind { Plain, Reference, Simple, PickList };

    Kind kind = Kind::Plain;
    QString reference;         // the reference's name (Reference)
    bool refValIsCdVal = true; // the column holds the reference's code (Reference)
    QString inputMask;         // already converted to the line edit's mask (Simple)
    QStringList pickList;      // (PickList)
};

// An empty or unknown text, and a "SIMPLE_" mask that cannot be converted
// (logged), give the plain column.
[[nodiscard]] OptFormat parseOptFormat(const QString &text);

// Converts an edit mask of the settings' own notation ("mask;save;blank",
// 0 a digit, 9 an optional digit, L/l letters, A/a letters or digits, C/c any
// character, > < <> case, \ a literal, _ a space) into a QLineEdit input
// mask. Empty when the mask cannot be expressed.
[[nodiscard]] std::optional<QString> convertEditMask(const QString &mask);

} // namespace shell
