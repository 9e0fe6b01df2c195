/*
 * Encodes texts into a 16-symbol alphabet under a 16-bit key, and back. encode interleaves the
 * characters, runs swapAndXor, writes each byte as two symbols and may scatter these among filler;
 * decode undoes the steps in reverse order. Both depend on a ScramblerKey that isValid accepts,
 * which the StringScrambler constructor turns into two lookup tables indexed by byte value.
 * EncodeString and DecodeString go through one process-wide instance, which setScramblerKey
 * replaces.
 */
#include "core/string_scrambler.h"

#include "core/code_page.h"
#include "core/installation_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace core {

namespace {

constexpr char kTooLong[] = "Превышение длины строки. Максимально допустимая длина 10000.";
constexpr char kBadLength[] = "StrToB не верная длинна.";
constexpr char kBadSymbol[] = "EnCodeDecode не верный символ.";

// Seeded once per thread; the filler only hides the coded text's length.
std::mt19937 &randomGenerator()
{
    thread_local std::mt19937 generator{std::random_device{}()};
    return generator;
}

// Encoding swaps and then XORs; decoding passes xorFirst to undo the two in reverse order. With
// key 0x0102 the pair 10 20 (hex) becomes 20 10, then 22 11; decoding gives 20 10, then 10 20. A
// last byte without a partner stays unchanged.
void swapAndXor(std::string &bytes, std::uint16_t key, bool xorFirst)
{
    const auto low = static_cast<unsigned char>(key & 0xFF);
    const auto high = static_cast<unsigned char>(key >> 8);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        if (!xorFirst)
            std::swap(bytes[i], bytes[i + 1]);
        // The pair read as a little-endian word: its first byte is the low one.
        bytes[i] = static_cast<char>(static_cast<unsigned char>(bytes[i]) ^ low);
        bytes[i + 1] = static_cast<char>(static_cast<unsigned char>(bytes[i + 1]) ^ high);
        if (xorFirst)
            std::swap(bytes[i], bytes[i + 1]);
    }
}

bool isBlankOrControl(char c)
{
    // The cast keeps Windows-1251 letters, which are negative where char is signed, from counting
    // as blanks.
    return static_cast<unsigned char>(c) <= ' ';
}

std::unique_ptr<StringScrambler> &processScrambler()
{
    static std::unique_ptr<StringScrambler> instance = std::make_unique<StringScrambler>();
    return instance;
}

} // namespace

ScramblerKey ScramblerKey::defaults()
{
    ScramblerKey k;
    k.key = 0x6B2D;
    k.symbols = "KLMNPRSTVXZBDFGH";
    k.filler = utf8ToWin1251("aeiouyjqwcAEIOUYJQWC0123456789.,;:!?-+*()"
                             "абвгдежзиклмнопрстуфхцчшщэюяАБВГДЕЖЗИКЛМНОПРСТУФХЦЧШЩЭЮЯ");
    return k;
}

// Leaves *error untouched on success. Filler bytes may repeat among themselves but not match a
// symbol, since decode drops filler bytes before it reads symbols.
bool ScramblerKey::isValid(std::string *error) const
{
    auto fail = [error](const char *text) {
        if (error)
            *error = text;
        return false;
    };
    if (symbols.size() != 16)
        return fail("Алфавит кодирования должен состоять из 16 символов.");
    bool seen[256] = {};
    for (const char c : symbols) {
        const auto b = static_cast<unsigned char>(c);
        if (seen[b])
            return fail("Символы алфавита кодирования должны быть различны.");
        seen[b] = true;
    }
    for (const char c : filler)
        if (seen[static_cast<unsigned char>(c)])
            return fail("Символы-заполнители не должны совпадать с символами алфавита кодирования.");
    return true;
}

std::optional<ScramblerKey> ScramblerKey::fromSettings(const InstallationSettings &settings, std::string *error)
{
    ScramblerKey k = defaults();
    if (const auto text = settings.value("Scrambler", "Key")) {
        char *end = nullptr;
        const unsigned long value = std::strtoul(text->c_str(), &end, 0);
        // strtoul accepts a minus sign and negates in the unsigned type, so the sign is refused
        // separately; *end catches trailing text, as in "12x".
        if (text->empty() || *end != '\0' || value > 0xFFFF || text->front() == '-') {
            if (error)
                *error = "Ключ кодирования должен быть числом от 0 до 65535.";
            return std::nullopt;
        }
        k.key = static_cast<std::uint16_t>(value);
    }
    if (const auto text = settings.value("Scrambler", "Symbols"))
        k.symbols = utf8ToWin1251(*text);
    if (const auto text = settings.value("Scrambler", "Filler"))
        k.filler = utf8ToWin1251(*text);
    // Checked after merging, because a new Symbols value can clash with the default filler when
    // Filler is left out.
    if (!k.isValid(error))
        return std::nullopt;
    return k;
}

StringScrambler::StringScrambler(const ScramblerKey &key)
    : m_key(key)
{
    std::string error;
    if (!m_key.isValid(&error))
        throw ScramblerError(error);
    for (int i = 0; i < 256; ++i) {
        m_value[i] = -1;
        m_filler[i] = false;
    }
    for (int i = 0; i < 16; ++i)
        m_value[static_cast<unsigned char>(m_key.symbols[static_cast<std::size_t>(i)])] = static_cast<signed char>(i);
    for (const char c : m_key.filler)
        m_filler[static_cast<unsigned char>(c)] = true;
}

std::string StringScrambler::encode(std::string_view text, int minLength) const
{
    if (text.size() > kMaxScrambledLength)
        throw ScramblerError(kTooLong);
    std::string plain(text);
    if (plain.size() % 2 != 0)
        plain += ' ';
    // The second, fourth and later even characters come first, then the odd ones: "abc" is padded
    // to "abc " and becomes "b ac". The padding also gives swapAndXor whole pairs.
    std::string bytes;
    bytes.reserve(plain.size());
    for (std::size_t i = 1; i < plain.size(); i += 2)
        bytes += plain[i];
    for (std::size_t i = 0; i < plain.size(); i += 2)
        bytes += plain[i];
    swapAndXor(bytes, m_key.key, false);

    std::string coded;
    coded.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        coded += m_key.symbols[b >> 4];
        coded += m_key.symbols[b & 0x0F];
    }
    if (minLength <= 0 || coded.size() >= static_cast<std::size_t>(minLength))
        return coded;

    const std::size_t total = static_cast<std::size_t>(minLength);
    std::vector<bool> taken(total, false);
    std::string spread(total, '\0');
    if (!coded.empty()) {
        // Symbols keep their order while being spread, which decode relies on. With 4 symbols and
        // a total of 6 the step is 1.5, and they land on 1-based positions 2, 3, 4 and 6.
        const double step = static_cast<double>(total) / static_cast<double>(coded.size());
        for (std::size_t i = 1; i <= coded.size(); ++i) {
            // 1-based position, rounded as the platform rounds (halves to even)
            auto pos = static_cast<std::size_t>(std::nearbyint(static_cast<double>(i) * step));
            pos = std::clamp<std::size_t>(pos, 1, total) - 1;
            while (taken[pos]) // cannot happen for step > 1; keeps every symbol
                pos = (pos + 1) % total;
            taken[pos] = true;
            spread[pos] = coded[i - 1];
        }
    }
    std::uniform_int_distribution<std::size_t> pick(0, m_key.filler.empty() ? 0 : m_key.filler.size() - 1);
    for (std::size_t i = 0; i < total; ++i)
        if (!taken[i])
            spread[i] = m_key.filler.empty() ? ' ' : m_key.filler[pick(randomGenerator())];
    return spread;
}

std::string StringScrambler::decode(std::string_view coded) const
{
    std::string symbols;
    symbols.reserve(coded.size());
    // Filler is recognised by byte value, not by position, so decode needs no minLength. A byte
    // that is neither filler nor symbol stays in and is refused below.
    for (const char c : coded)
        if (!m_filler[static_cast<unsigned char>(c)])
            symbols += c;
    if (symbols.size() % 2 != 0)
        throw ScramblerError(kBadLength);
    // Two symbols make one byte, so the limit applies to the decoded size and filler does not
    // count.
    if (symbols.size() / 2 > kMaxScrambledLength)
        throw ScramblerError(kTooLong);
    std::string bytes;
    bytes.reserve(symbols.size() / 2);
    for (std::size_t i = 0; i < symbols.size(); i += 2) {
        const int high = m_value[static_cast<unsigned char>(symbols[i])];
        const int low = m_value[static_cast<unsigned char>(symbols[i + 1])];
        if (high < 0 || low < 0)
            throw ScramblerError(kBadSymbol);
        bytes += static_cast<char>((high << 4) | low);
    }
    swapAndXor(bytes, m_key.key, true);

    // The first half went to the even positions (second, fourth, ...).
    const std::size_t n = bytes.size();
    std::string plain(n, ' ');
    const std::size_t half = n / 2;
    for (std::size_t k = 0; k < half; ++k)
        plain[2 * k + 1] = bytes[k];
    for (std::size_t k = half; k < n; ++k)
        plain[2 * (k - half)] = bytes[k];

    // Drops the space encode may have added, along with blanks or control characters the text
    // itself had at either end, so those do not survive a round trip.
    std::size_t first = 0;
    std::size_t last = plain.size();
    while (first < last && isBlankOrControl(plain[first]))
        ++first;
    while (last > first && isBlankOrControl(plain[last - 1]))
        --last;
    return plain.substr(first, last - first);
}

void setScramblerKey(const ScramblerKey &key)
{
    // The new instance is built before the old one is freed, so an invalid key throws and leaves
    // the current coding in place. References taken from scrambler() earlier dangle after a
    // successful call.
    processScrambler() = std::make_unique<StringScrambler>(key);
}

const StringScrambler &scrambler()
{
    return *processScrambler();
}

std::string EncodeString(std::string_view text, int minLength)
{
    return scrambler().encode(text, minLength);
}

std::string DecodeString(std::string_view coded)
{
    return scrambler().decode(coded);
}

} // namespace core
