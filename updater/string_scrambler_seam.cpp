#include "updater/string_scrambler_seam.h"

#include <cmath>
#include <random>
#include <stdexcept>

// A stand-in of the system's scrambler until the shared one lands in core/:
// the same algorithm with a key and alphabets of its own.
namespace updater {
namespace {

constexpr unsigned short Key = 0x5A3C;
constexpr std::string_view Alphabet = "QWERTYUIOPASDFGH";
constexpr std::string_view Filler = "jklmnoprstuvxyz0123456789!#%&()*+,-./:<=>?@[]^_{|}~";
constexpr std::size_t MaxLength = 10000;

void xorPairs(std::string &bytes)
{
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        bytes[i] = static_cast<char>(static_cast<unsigned char>(bytes[i]) ^ (Key & 0xFF));
        bytes[i + 1] = static_cast<char>(static_cast<unsigned char>(bytes[i + 1]) ^ (Key >> 8));
    }
}

void swapPairs(std::string &bytes)
{
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        std::swap(bytes[i], bytes[i + 1]);
}

bool isTrimmed(unsigned char c)
{
    return c <= ' ';
}

} // namespace

std::string EncodeString(std::string_view text, int minLength)
{
    if (text.size() > MaxLength)
        throw std::runtime_error("Превышение длины строки. Максимально допустимая длина 10000.");
    std::string plain(text);
    if (plain.size() % 2)
        plain += ' ';
    std::string reordered;
    reordered.reserve(plain.size());
    for (std::size_t i = 1; i < plain.size(); i += 2)
        reordered += plain[i];
    for (std::size_t i = 0; i < plain.size(); i += 2)
        reordered += plain[i];
    swapPairs(reordered);
    xorPairs(reordered);
    std::string coded;
    coded.reserve(reordered.size() * 2);
    for (const char c : reordered) {
        const auto b = static_cast<unsigned char>(c);
        coded += Alphabet[b >> 4];
        coded += Alphabet[b & 0x0F];
    }
    if (minLength <= 0 || coded.size() >= static_cast<std::size_t>(minLength))
        return coded;
    static std::mt19937 random{std::random_device{}()};
    std::string padded(static_cast<std::size_t>(minLength), '\0');
    const double step = static_cast<double>(minLength) / static_cast<double>(coded.size());
    for (std::size_t i = 0; i < coded.size(); ++i) {
        auto at = static_cast<std::size_t>(std::lround(static_cast<double>(i + 1) * step));
        at = std::min<std::size_t>(std::max<std::size_t>(at, 1), padded.size());
        padded[at - 1] = coded[i];
    }
    std::uniform_int_distribution<std::size_t> pick(0, Filler.size() - 1);
    for (char &c : padded) {
        if (c == '\0')
            c = Filler[pick(random)];
    }
    return padded;
}

std::string DecodeString(std::string_view coded)
{
    std::string symbols;
    symbols.reserve(coded.size());
    for (const char c : coded) {
        if (Filler.find(c) == std::string_view::npos)
            symbols += c;
    }
    if (symbols.size() % 2)
        throw std::runtime_error("StrToB не верная длинна.");
    std::string bytes;
    bytes.reserve(symbols.size() / 2);
    for (std::size_t i = 0; i < symbols.size(); i += 2) {
        const auto high = Alphabet.find(symbols[i]);
        const auto low = Alphabet.find(symbols[i + 1]);
        if (high == std::string_view::npos || low == std::string_view::npos)
            throw std::runtime_error("EnCodeDecode не верный символ.");
        bytes += static_cast<char>((high << 4) | low);
    }
    xorPairs(bytes);
    swapPairs(bytes);
    const std::size_t n = bytes.size();
    std::string plain(n, ' ');
    std::size_t k = 0;
    for (std::size_t i = 1; i < n && k < n / 2; i += 2)
        plain[i] = bytes[k++];
    for (std::size_t i = 0; i < n && k < n; i += 2)
        plain[i] = bytes[k++];
    std::size_t first = 0, last = plain.size();
    while (first < last && isTrimmed(static_cast<unsigned char>(plain[first])))
        ++first;
    while (last > first && isTrimmed(static_cast<unsigned char>(plain[last - 1])))
        --last;
    return plain.substr(first, last - first);
}

} // namespace updater
