/*
 * Converts between QString and Cyrillic code page bytes with 1251 as the hub: 866 bytes are made
 * from 1251 bytes and read back through them. A character outside 1251 is therefore already "?"
 * before the DOS table is applied.
 */
#include "shell/helpers/code_page_text.h"

#include "core/code_page.h"

#include <QList>

#include <string>

namespace shell {

QByteArray toWin1251(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    // UCS-4 joins a surrogate pair into one code point, so such a character gives one "?" and not
    // two.
    const QList<uint> ucs4 = text.toUcs4();
    for (const uint c : ucs4) {
        const int b = core::win1251ByteOf(c);
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

QString fromWin1251(QByteArrayView bytes)
{
    const std::string utf8 = core::win1251ToUtf8(std::string_view(bytes.data(), static_cast<size_t>(bytes.size())));
    return QString::fromStdString(utf8);
}

QByteArray toDos866(const QString &text)
{
    const QByteArray bytes = toWin1251(text);
    const std::string dos = core::winToDos(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    return QByteArray(dos.data(), static_cast<qsizetype>(dos.size()));
}

QString fromDos866(QByteArrayView bytes)
{
    const std::string win = core::dosToWin(std::string_view(bytes.data(), static_cast<size_t>(bytes.size())));
    return fromWin1251(QByteArrayView(win.data(), static_cast<qsizetype>(win.size())));
}

} // namespace shell
