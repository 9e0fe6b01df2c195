#pragma once

#include <QChar>
#include <QString>

#include <cstdint>

// Text routines the whole client and the script language share: hexadecimal,
// padding and centring in fixed widths, Russian upper case, tokens, character
// scans with 1-based positions, cutting text into lines. Widths are 8-bit as
// in the script language.
namespace shell {

[[nodiscard]] QString HexByte(std::uint8_t b);
[[nodiscard]] QString HexWord(std::uint16_t w);
// "HHHH:LLLL"
[[nodiscard]] QString HexLong(std::uint32_t l);

// Right-aligns s in w characters: blanks in front, or its last w characters.
void PadLeftInPlace(QString &s, std::uint8_t w);
// Left-aligns s in w characters: blanks behind, or its first w characters.
void PadRightInPlace(QString &s, std::uint8_t w);
[[nodiscard]] QString PadRight(const QString &s, std::uint8_t w);
[[nodiscard]] QString PadLeft(const QString &s, std::uint8_t w);
// Cut to w when longer; else (w - length) / 2 blanks in front, the rest behind.
[[nodiscard]] QString PadCenter(const QString &s, int w);
void FillCharStr(QString &s, QChar c, std::uint8_t n);
// n copies of c, n clipped to 0..255.
[[nodiscard]] QString RepeatChar(QChar c, int n);

// a-z and а-я upper-cased; everything else (ё among it) unchanged.
[[nodiscard]] QChar UpCaseRus(QChar c);
[[nodiscard]] QString UpperCaseRus(const QString &s);
void ReplaceChar(QString &s, QChar oldChar, QChar newChar);
// The text after the last ":", "\" or "/".
[[nodiscard]] QString FileNameOnly(const QString &path);

// Cuts the next token off s after its leading blanks: up to the next blank,
// or, when it starts with an apostrophe, up to the closing one. False when
// nothing but blanks was left.
bool NextToken(QString &s, QString &token);

// Scans with 1-based positions, as the script language counts.
// p := 1, then past every c; true when another character remains (at p).
bool SkipChars(const QString &s, QChar c, int &p);
// From p on to the next c; true when found (at p).
bool FindCharFrom(const QString &s, QChar c, int &p);
// p := the last c; true when there is one.
bool FindCharBack(const QString &s, QChar c, int &p);
// p := the last character other than c; true when there is one.
bool SkipCharsBack(const QString &s, QChar c, int &p);

// Cuts the next line of at most w characters off text: at a "~" (which is
// consumed), else at the last blank, else with a hyphen when asked; line is
// padded to w, centred when asked. spare has no effect. Every call consumes
// at least one character of a non-empty text.
void TakeLine(QString &text, std::uint8_t w, const QString &spare, QString &line, bool hyphenate, bool centre);

// The VAT line of payment texts: "В т.ч. НДС 20% 1500 руб. 00 коп.", the rate
// left out when 0, empty when both are 0.
[[nodiscard]] QString NDSTextOf(double percent, double amount);

// -1, 0 or 1, comparing the texts' Windows-1251 bytes.
[[nodiscard]] int CompareStrSign(const QString &a, const QString &b);

} // namespace shell
