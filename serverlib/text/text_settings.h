/*
 * Gathers the separators, date and time masks and names that the text libraries use as regional
 * settings. Everything is a static compile-time constant, so no object is created, no
 * initialisation order matters and threads can read the values without a lock.
 */
#pragma once

#include <string_view>

namespace textudf {

// The regional settings the text libraries format and read with, in
// Windows-1251: the server's Russian short date format (day before month),
// its month and day names, "." as decimal separator and, set at load, a
// 24-hour long time with seconds and no AM/PM designators.
struct TextSettings
{
    // The same character as dateSeparator, so the separator alone cannot tell a number from a
    // date.
    static constexpr char decimalSeparator = '.';
    // parseInt accepts blanks just at the start, so a number grouped with this separator, such as
    // "1 234", cannot be read back by it.
    static constexpr char thousandSeparator = ' ';
    static constexpr char dateSeparator = '.';
    static constexpr char timeSeparator = ':';
    static constexpr std::string_view shortDateFormat = "dd/mm/yyyy";
    // The bytes are written as escapes, so they do not depend on the encoding of the source file.
    // A hex escape takes in each hex digit that follows it; when editing these texts, split the
    // literal before a digit or a letter from a to f.
    static constexpr std::string_view longDateFormat = "d mmmm yyyy '\xE3.'";
    // Minutes are written nn, because mm stands for the month in the date masks.
    static constexpr std::string_view shortTimeFormat = "hh:nn";
    static constexpr std::string_view longTimeFormat = "hh:nn:ss";
    // Indexes run from 0 to 11, so a month number from 1 to 12 needs 1 subtracted.
    static constexpr std::string_view shortMonthNames[12] = {
        "\xFF\xED\xE2", "\xF4\xE5\xE2", "\xEC\xE0\xF0", "\xE0\xEF\xF0", "\xEC\xE0\xE9", "\xE8\xFE\xED",
        "\xE8\xFE\xEB", "\xE0\xE2\xE3", "\xF1\xE5\xED", "\xEE\xEA\xF2", "\xED\xEE\xFF", "\xE4\xE5\xEA"};
    static constexpr std::string_view longMonthNames[12] = {"\xDF\xED\xE2\xE0\xF0\xFC",
                                                            "\xD4\xE5\xE2\xF0\xE0\xEB\xFC",
                                                            "\xCC\xE0\xF0\xF2",
                                                            "\xC0\xEF\xF0\xE5\xEB\xFC",
                                                            "\xCC\xE0\xE9",
                                                            "\xC8\xFE\xED\xFC",
                                                            "\xC8\xFE\xEB\xFC",
                                                            "\xC0\xE2\xE3\xF3\xF1\xF2",
                                                            "\xD1\xE5\xED\xF2\xFF\xE1\xF0\xFC",
                                                            "\xCE\xEA\xF2\xFF\xE1\xF0\xFC",
                                                            "\xCD\xEE\xFF\xE1\xF0\xFC",
                                                            "\xC4\xE5\xEA\xE0\xE1\xF0\xFC"};
    // Sunday first.
    static constexpr std::string_view shortDayNames[7] = {"\xC2\xF1", "\xCF\xED", "\xC2\xF2", "\xD1\xF0",
                                                          "\xD7\xF2", "\xCF\xF2", "\xD1\xE1"};
    // Indexes run from 0 to 6, as in shortDayNames.
    static constexpr std::string_view longDayNames[7] = {"\xE2\xEE\xF1\xEA\xF0\xE5\xF1\xE5\xED\xFC\xE5",
                                                         "\xEF\xEE\xED\xE5\xE4\xE5\xEB\xFC\xED\xE8\xEA",
                                                         "\xE2\xF2\xEE\xF0\xED\xE8\xEA",
                                                         "\xF1\xF0\xE5\xE4\xE0",
                                                         "\xF7\xE5\xF2\xE2\xE5\xF0\xE3",
                                                         "\xEF\xFF\xF2\xED\xE8\xF6\xE0",
                                                         "\xF1\xF3\xE1\xE1\xEE\xF2\xE0"};
};

} // namespace textudf
