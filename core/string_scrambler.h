#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// The reversible coding of passwords between the clients and the database's
// user table: pairs of bytes swapped and XOR-ed with a 16-bit key, written as
// symbols of a 16-letter alphabet, optionally spread among filler characters.
// Texts are Windows-1251 bytes. The key and both alphabets are installation
// settings (installation_settings.h), because every program writing the same
// database must share them.
namespace core {

class InstallationSettings;

class ScramblerError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::size_t kMaxScrambledLength = 10000;

struct ScramblerKey
{
    std::uint16_t key = 0;
    std::string symbols; // 16 distinct bytes; symbol i stands for the half-byte i
    std::string filler;  // bytes the decoder skips; none of them a symbol

    // The project's own values, used when the installation sets none.
    [[nodiscard]] static ScramblerKey defaults();
    // Section [Scrambler], keys Key (decimal or 0x hexadecimal), Symbols and
    // Filler (UTF-8 text, taken as Windows-1251); a key left out keeps its
    // default. Empty, with *error set, when the result is unusable.
    [[nodiscard]] static std::optional<ScramblerKey> fromSettings(const InstallationSettings &settings,
                                                                  std::string *error = nullptr);
    [[nodiscard]] bool isValid(std::string *error = nullptr) const;
};

class StringScrambler
{
public:
    // throws ScramblerError when the key is not valid
    explicit StringScrambler(const ScramblerKey &key = ScramblerKey::defaults());

    // throws ScramblerError for a text over kMaxScrambledLength bytes
    [[nodiscard]] std::string encode(std::string_view text, int minLength = 0) const;
    // throws ScramblerError on a symbol outside the alphabets, an incomplete
    // pair, or a result over kMaxScrambledLength bytes
    [[nodiscard]] std::string decode(std::string_view coded) const;

private:
    ScramblerKey m_key;
    signed char m_value[256];
    bool m_filler[256];
};

// The process-wide coding, set once at start-up from the installation's
// settings (before any other thread runs); the defaults until then.
void setScramblerKey(const ScramblerKey &key);
[[nodiscard]] const StringScrambler &scrambler();

[[nodiscard]] std::string EncodeString(std::string_view text, int minLength = 0);
[[nodiscard]] std::string DecodeString(std::string_view coded);

} // namespace core
