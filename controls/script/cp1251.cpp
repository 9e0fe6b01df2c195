#include "controls/script/cp1251.h"

#include "core/code_page.h"

#include <QChar>
#include <QList>
#include <QStringView>

#include <array>

namespace script::cp1251 {

namespace {

// The table is core's: these are its Qt adaptors.
char16_t unicodeOf(unsigned char c)
{
    return static_cast<char16_t>(core::unicodeOfWin1251(c)); // every 1251 character is in the BMP
}

struct UpperTable
{
    std::array<unsigned char, 256> map{};
    UpperTable()
    {
        for (int c = 0; c < 256; ++c) {
            map[c] = static_cast<unsigned char>(c);
            const QChar up = QChar(unicodeOf(static_cast<unsigned char>(c))).toUpper();
            const int b = core::win1251ByteOf(up.unicode());
            if (b >= 0)
                map[c] = static_cast<unsigned char>(b);
        }
    }
};

const UpperTable &upperTable()
{
    static const UpperTable table;
    return table;
}

} // namespace

QString toUnicode(std::string_view bytes)
{
    QString out;
    out.resize(static_cast<qsizetype>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i)
        out[static_cast<qsizetype>(i)] = QChar(unicodeOf(static_cast<unsigned char>(bytes[i])));
    return out;
}

std::string fromUnicode(const QString &text)
{
    // One "?" for a character 1251 lacks, whether one UTF-16 unit or a
    // surrogate pair: the engine's strings count bytes.
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    for (const char32_t c : QStringView(text).toUcs4()) {
        const int b = core::win1251ByteOf(c);
        out.push_back(b < 0 ? '?' : static_cast<char>(b));
    }
    return out;
}

unsigned char upper(unsigned char c)
{
    return upperTable().map[c];
}

std::string upper(std::string_view s)
{
    const auto &map = upperTable().map;
    std::string out(s);
    for (char &c : out)
        c = static_cast<char>(map[static_cast<unsigned char>(c)]);
    return out;
}

} // namespace script::cp1251
