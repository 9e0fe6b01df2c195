#include "platform/data/win1251_codec.h"

#include "core/code_page.h"

#include <QList>
#include <QStringView>

namespace data {

Win1251Codec &Win1251Codec::instance()
{
    static Win1251Codec *codec = new Win1251Codec; // Qt deletes its codecs at exit
    return *codec;
}

QByteArray Win1251Codec::name() const
{
    // Not "windows-1251": the platform's own codec keeps that name.
    return QByteArrayLiteral("erp-windows-1251");
}

int Win1251Codec::mibEnum() const
{
    return -2251; // private: the platform's codec holds the registered 2251
}

QString Win1251Codec::convertToUnicode(const char *in, int length, ConverterState *) const
{
    QString out(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        out[i] = QChar(static_cast<char16_t>(core::unicodeOfWin1251(static_cast<unsigned char>(in[i]))));
    return out;
}

QByteArray Win1251Codec::convertFromUnicode(const QChar *in, int length, ConverterState *state) const
{
    QByteArray out;
    out.reserve(length);
    for (const char32_t c : QStringView(in, length).toUcs4()) {
        const int b = core::win1251ByteOf(c);
        if (b < 0) {
            out.append('?');
            if (state)
                ++state->invalidChars;
        } else {
            out.append(static_cast<char>(b));
        }
    }
    return out;
}

} // namespace data
