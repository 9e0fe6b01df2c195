/*
 * Describes, as plain data, the text files that the piece-work loads read: the separator, the rule
 * that picks out rows, and the position, kind and title of the columns. Nothing is parsed here. A
 * layout is handed to readTable, and the row handlers in piece_loads.cpp then ask for values by
 * the same column numbers, so a column moved here has to be moved there too.
 */
#include "payroll/piece_load_layouts.h"

namespace payroll {

namespace {

// The literals are UTF-8, hence fromUtf8. Tables without record marks leave the tag empty.
TextTableColumn pllColumn(int index, TextColumnKind kind, const char *name, const char *tag = "")
{
    return {index, kind, QString::fromUtf8(name), QString::fromUtf8(tag)};
}

TextTableLayout pllTable(const char *name, char separator, TextRowQualification qualification)
{
    TextTableLayout t;
    t.name = QString::fromUtf8(name);
    t.separator = separator;
    t.firstLine = 1;
    t.qualification = qualification;
    return t;
}

} // namespace

TextTableLayout BrigNarLayout()
{
    using K = TextColumnKind;
    TextTableLayout t = pllTable("Сдельные наряды", ';', TextRowQualification::Tagged);
    // The mark itself is column 0 of a row, so the columns below count from 1. The same number
    // means different things under different marks: column 3 is the hours in a "2)" row and the
    // price in a "3)" row.
    t.tags = {QStringLiteral("1)"), QStringLiteral("2)"), QStringLiteral("3)")};
    t.columns = {
        pllColumn(1, K::Text, "Номер наряда", "1)"),   pllColumn(2, K::Integer, "Система распределения", "1)"),
        pllColumn(1, K::Text, "Таб. номер", "2)"),     pllColumn(2, K::Text, "ФИО", "2)"),
        pllColumn(3, K::Number, "Часы", "2)"),         pllColumn(4, K::Number, "КТУ", "2)"),
        pllColumn(5, K::Number, "Ставка", "2)"),       pllColumn(6, K::Integer, "Бригадир", "2)"),
        pllColumn(1, K::Number, "Тариф 1 часа", "3)"), pllColumn(2, K::Number, "Норма времени", "3)"),
        pllColumn(3, K::Number, "Расценка", "3)"),     pllColumn(4, K::Number, "Кол-во годных", "3)"),
        pllColumn(5, K::Number, "Коэффициент", "3)"),  pllColumn(6, K::Text, "Код вида оплаты", "3)"),
        pllColumn(7, K::Number, "Нормо часы", "3)"),   pllColumn(8, K::Number, "Сумма", "3)"),
        pllColumn(9, K::Number, "% премии", "3)"),     pllColumn(10, K::Number, "Премия", "3)"),
        pllColumn(11, K::Text, "Дебет", "3)"),
    };
    return t;
}

TextTableLayout PayRollNaradLayout()
{
    using K = TextColumnKind;
    TextTableLayout t = pllTable("Начисления по сдельным нарядам", ';', TextRowQualification::DigitStart);
    t.columns = {
        pllColumn(0, K::Text, "Таб. номер"), pllColumn(1, K::Text, "ФИО"), pllColumn(2, K::Text, "Код вида оплаты"),
        pllColumn(3, K::Number, "Сумма"),    pllColumn(4, K::Text, "Цех"), pllColumn(5, K::Text, "ШПЗ"),
        pllColumn(6, K::Text, "Источник")};
    return t;
}

TextTableLayout PayRollMiscLayout(bool premium32)
{
    using K = TextColumnKind;
    TextTableLayout t =
        pllTable(premium32 ? "Премия 32" : "Премии и прочие начисления", ';', TextRowQualification::DigitStart);
    // The amount directly follows the code: 6 and 7 for premium 32, else 2 and 3. LoadMisc makes
    // the same choice in its codeColumn, so change both together.
    const int code = premium32 ? 6 : 2;
    t.columns = {pllColumn(0, K::Text, "Таб. номер"), pllColumn(1, K::Text, "ФИО"),
                 pllColumn(code, K::Text, "Код вида оплаты"), pllColumn(code + 1, K::Number, "Сумма")};
    return t;
}

TextTableLayout PayATZLayout()
{
    using K = TextColumnKind;
    // The one table here split by a vertical bar instead of a semicolon.
    TextTableLayout t = pllTable("Путевые листы АТЦ", '|', TextRowQualification::NumberOfFive);
    t.columns = {pllColumn(0, K::Text, "Таб. номер"), pllColumn(1, K::Text, "Код вида оплаты"),
                 pllColumn(2, K::Number, "Сумма"), pllColumn(3, K::Text, "ШПЗ"), pllColumn(4, K::Text, "ФИО")};
    return t;
}

// Both forms of the premium table are listed, as each is a layout of its own.
std::vector<TextTableLayout> PieceLoadLayouts()
{
    return {BrigNarLayout(), PayRollNaradLayout(), PayRollMiscLayout(true), PayRollMiscLayout(false), PayATZLayout()};
}

} // namespace payroll
