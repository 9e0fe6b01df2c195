#pragma once

#include <QString>
#include <QStringView>

#include <string>
#include <string_view>

// Qt text to and from the UTF-16 strings of the Qt-free core.
namespace rtl {

inline std::u16string_view utf16View(QStringView text)
{
    return {text.utf16(), static_cast<std::size_t>(text.size())};
}

inline QString toQString(std::u16string_view text)
{
    return QString(reinterpret_cast<const QChar *>(text.data()), static_cast<qsizetype>(text.size()));
}

} // namespace rtl
