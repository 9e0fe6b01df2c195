/*
 * Describes the columns of the payroll load files for the text table reader, and turns codes found
 * in their cells into account parts and kinds of pay. The functions keep no state: a layout is
 * built afresh on each call and handed over by value. The bar tables start from one common preset
 * and add their columns, while the accumulation loads first fix column numbers and then derive the
 * table from them. The row handlers of the loads read cells by these same column numbers, so a
 * number changed here has to change there too.
 */
#include "payroll/load_layouts.h"

#include "payroll/piece_load_layouts.h"

#include <algorithm>
#include <utility>

namespace payroll {

namespace {

// The vertical line of the DOS box-drawing set, which the 866 table keeps.
constexpr char kLlDosBar = '\xB3';

// The names are UTF-8 literals in Russian, hence fromUtf8; the last member of the column stays
// empty for every column made here.
TextTableColumn llColumn(int index, TextColumnKind kind, const char *name)
{
    return {index, kind, QString::fromUtf8(name), {}};
}

// The preset of the bar tables; the caller still has to fill in the columns and may replace the
// separator, as NUListLayout does. Columns built on it are counted from 1, whereas the semicolon
// tables of accumulationLayout count from 0.
TextTableLayout llBarTable(const char *name)
{
    TextTableLayout t;
    t.name = QString::fromUtf8(name);
    t.separator = '|';
    t.firstLine = 1;
    t.qualification = TextRowQualification::SeparatorRow;
    return t;
}

} // namespace

// Lists the parts by hand, so a part added to the struct must be added here as well, and also to
// AllLoadLayouts.
bool NUListParts::any() const
{
    return basePay || advance || unionFee || skill || harmful || premiumTime || premiumPiece || payForm || costAccount
           || taxDeductions || bankCard;
}

// A column is declared as a number only when an answered part will use it as one. The other
// columns stay text, so a stray word in a column nobody asked for is no reason to refuse the file.
TextTableLayout NUListLayout(const NUListParts &p)
{
    using K = TextColumnKind;
    // With the advance declined, column 7 is Text and "abc" in it passes; with the advance
    // answered it is Number and the cell is checked.
    const auto kind = [](bool converted, K k) { return converted ? k : K::Text; };
    TextTableLayout t = llBarTable("Начисления и удержания списком");
    t.separator = kLlDosBar;
    // Column 10 serves both premium parts, so either one makes it a number. Column 12 is an
    // integer whatever was answered, because the category is read for every row that gets that
    // far. Column 8 stays text, since a cost code may hold "/"; the form checks it separately.
    t.columns = {
        llColumn(1, K::Text, "Таб. номер"),
        llColumn(2, K::Text, "ФИО"),
        llColumn(3, K::Text, "Профсоюз"),
        llColumn(4, kind(p.taxDeductions, K::Integer), "Вычеты 1"),
        llColumn(5, kind(p.taxDeductions, K::Integer), "Вычеты 2"),
        llColumn(6, K::Text, "Код вычета"),
        llColumn(7, kind(p.advance, K::Number), "Аванс"),
        llColumn(8, K::Text, "ШПЗ"),
        llColumn(9, kind(p.skill, K::Number), "Профмастерство"),
        llColumn(10, kind(p.premiumTime || p.premiumPiece, K::Number), "Премия"),
        llColumn(11, kind(p.harmful, K::Number), "Вредность"),
        llColumn(12, K::Integer, "Категория"),
        llColumn(13, K::Text, "Система оплаты"),
        llColumn(14, kind(p.basePay, K::Number), "Оклад"),
        llColumn(15, kind(p.basePay, K::Number), "Ставка 2"),
        llColumn(16, kind(p.basePay, K::Number), "Ставка 3"),
        llColumn(17, kind(p.payForm, K::Integer), "Форма оплаты"),
        llColumn(18, K::Text, "Признак карты"),
        llColumn(19, K::Text, "Счет карты"),
    };
    return t;
}

// The kind of pay stays text because the load looks it up by its code in the reference table, not
// by its key.
TextTableLayout AlloChildLayout()
{
    TextTableLayout t = llBarTable("Пособия на детей");
    t.columns = {llColumn(1, TextColumnKind::Text, "Таб. номер"), llColumn(2, TextColumnKind::Text, "ФИО"),
                 llColumn(3, TextColumnKind::Text, "Код вида оплаты"), llColumn(4, TextColumnKind::Number, "Сумма"),
                 llColumn(5, TextColumnKind::Date, "Дата начала")};
    return t;
}

// The numbers in the names of columns 4 to 7 are the kinds of pay that LoadLend writes for them,
// so the two lists must be kept in step.
TextTableLayout LendLayout()
{
    TextTableLayout t = llBarTable("Ссуды");
    t.columns = {llColumn(1, TextColumnKind::Text, "Таб. номер"),  llColumn(2, TextColumnKind::Text, "ФИО"),
                 llColumn(3, TextColumnKind::Date, "Дата начала"), llColumn(4, TextColumnKind::Number, "Сумма 282"),
                 llColumn(5, TextColumnKind::Number, "Сумма 235"), llColumn(6, TextColumnKind::Number, "Сумма 279"),
                 llColumn(7, TextColumnKind::Number, "Сумма 281"), llColumn(8, TextColumnKind::Date, "Дата окончания")};
    return t;
}

// Column 7 has no entry, which is why the numbering jumps from 6 to 8. The direction is text so
// that "01" keeps its zero for AlimDirectionKind.
TextTableLayout AlimLayout()
{
    TextTableLayout t = llBarTable("Алименты");
    t.columns = {llColumn(1, TextColumnKind::Text, "Таб. номер"),  llColumn(2, TextColumnKind::Text, "ФИО"),
                 llColumn(3, TextColumnKind::Text, "Номер листа"), llColumn(4, TextColumnKind::Number, "Размер"),
                 llColumn(5, TextColumnKind::Text, "Направление"), llColumn(6, TextColumnKind::Date, "Дата окончания"),
                 llColumn(8, TextColumnKind::Text, "Получатель"),  llColumn(9, TextColumnKind::Text, "Адрес")};
    return t;
}

// Cuts from the right first, then examines what remains on the left. badPart is written only on
// the failing path, so the caller's string is otherwise left as it was.
std::optional<CostCode> SplitCostCode(const QString &code, QString *badPart)
{
    CostCode c;
    // A code of four characters or fewer is all analytic and leaves the account empty.
    c.analytic = code.right(4);
    // The clamp matters for short codes: left() with a negative length returns the whole string,
    // so "123" would otherwise come back as account and analytic both.
    const QString account = code.left(std::max<qsizetype>(code.size() - 4, 0));
    // An account that already has its "/" is taken as written, with no check of what follows it.
    if (account.contains(QLatin1Char('/'))) {
        c.account = account;
        return c;
    }
    c.account = account.left(2);
    const QString rest = account.mid(2);
    if (rest.isEmpty())
        return c;
    const std::optional<int> sub = TextTableReader::parseInteger(rest);
    // "20AB1234" leaves the account part "20AB", whose rest "AB" is no number, so the answer is
    // none and badPart is "AB".
    if (!sub) {
        if (badPart)
            *badPart = rest;
        return std::nullopt;
    }
    // The text is appended rather than the parsed number, so "01" keeps its leading zero; a rest
    // of "00" adds nothing.
    if (*sub > 0)
        c.account += QLatin1Char('/') + rest;
    return c;
}

// The row of the table is the column less 14, and its position comes from category and pay system
// together. Column 15 with category 4 and system "1" reads row 1, position 1, which is 286.
int NUListBasePayKind(int column, int category, const QString &paySystem)
{
    // Columns 14, 15, 16 in rows; the systems in the table's order.
    static constexpr int kinds[3][4] = {{116, 111, 273, 0}, {249, 286, 0, 0}, {251, 287, 251, 251}};
    if (column < 14 || column > 16)
        return 0;
    // Position 3 is the answer for pairs that match none of the cases below: 0 for columns 14 and
    // 15, but 251 for column 16.
    int system = 3;
    if (category >= 1 && category <= 4 && paySystem == QLatin1String("6"))
        system = 0;
    else if (category == 4 && paySystem == QLatin1String("1"))
        system = 1;
    else if (category == 5 && paySystem == QLatin1String("2"))
        system = 2;
    return kinds[column - 14][system];
}

// Codes are compared as text, so "1" is not "01", and "02", which the table lacks, gives 0.
int AlimDirectionKind(const QString &code)
{
    static const std::pair<const char *, int> directions[] = {{"01", 317}, {"03", 324}, {"04", 325},
                                                              {"05", 327}, {"06", 328}, {"07", 329}};
    for (const auto &[text, kind] : directions) {
        if (code == QLatin1String(text))
            return kind;
    }
    return 0;
}

// Each case sets the column numbers and amounts; the code after the switch turns them into the
// table's columns, so the numbers are written down once and the two cannot drift apart.
AccumulationLayout accumulationLayout(AccumulationLoad load)
{
    AccumulationLayout a;
    TextTableLayout &t = a.table;
    switch (load) {
    case AccumulationLoad::ESN:
        t.name = QStringLiteral("Накопления для ЕСН");
        t.separator = ';';
        t.firstLine = 5;
        t.qualification = TextRowQualification::AnyRow;
        a.numberColumn = 0;
        a.nameColumn = 1;
        a.yearColumn = 2;
        a.monthColumn = 3;
        a.amounts = {{12, 360}, {11, 351}};
        a.skipZero = true;
        break;
    case AccumulationLoad::Nalog:
        t.name = QStringLiteral("Накопления для налогов");
        t.separator = ';';
        t.firstLine = 4;
        t.qualification = TextRowQualification::AnyRow;
        a.numberColumn = 0;
        a.nameColumn = 1;
        a.yearColumn = 2;
        a.monthColumn = 3;
        a.amounts = {{4, 347}, {6, 215},  {5, 179}, {11, 472}, {10, 469},
                     {9, 348}, {12, 753}, {7, 766}, {8, 758},  {13, 770}};
        a.skipZero = true;
        break;
    case AccumulationLoad::PayRoll:
        t.name = QStringLiteral("Накопления");
        t.separator = '|';
        t.firstLine = 1;
        t.qualification = TextRowQualification::SeparatorStart;
        a.numberColumn = 1;
        a.nameColumn = 2;
        a.yearColumn = 3;
        a.monthColumn = 4;
        a.amounts = {{5, 295}, {6, 294}, {7, 297}, {8, 298}, {9, 299}};
        break;
    // The year and month columns keep their -1 here, so the table gets neither of them.
    case AccumulationLoad::Prem40:
        t.name = QStringLiteral("Накопления для премии ИТР");
        t.separator = '|';
        t.firstLine = 1;
        t.qualification = TextRowQualification::SeparatorStart;
        a.numberColumn = 1;
        a.nameColumn = 2;
        a.amounts = {{3, 372}};
        break;
    }
    t.columns.push_back(llColumn(a.numberColumn, TextColumnKind::Text, "Таб. номер"));
    t.columns.push_back(llColumn(a.nameColumn, TextColumnKind::Text, "ФИО"));
    // Only the year is tested, so a load that sets a year column has to set the month column with
    // it.
    if (a.yearColumn >= 0) {
        t.columns.push_back(llColumn(a.yearColumn, TextColumnKind::Integer, "Год"));
        t.columns.push_back(llColumn(a.monthColumn, TextColumnKind::Integer, "Месяц"));
    }
    // The entries follow the order of the amounts, not that of the file: for ESN column 12 comes
    // before 11. Each carries its own index, and its name is made from the kind, such as "Вид
    // оплаты 360".
    for (const AccumulationAmount &amount : a.amounts)
        t.columns.push_back(
            {amount.column, TextColumnKind::Number, QStringLiteral("Вид оплаты %1").arg(amount.cdKindOfPay), {}});
    return a;
}

// Every part is switched on so that the list layout has all its convertible columns as numbers.
std::vector<TextTableLayout> AllLoadLayouts()
{
    NUListParts all;
    all.basePay = all.advance = all.unionFee = all.skill = all.harmful = all.premiumTime = all.premiumPiece =
        all.payForm = all.costAccount = all.taxDeductions = all.bankCard = true;
    std::vector<TextTableLayout> layouts{NUListLayout(all),
                                         AlloChildLayout(),
                                         LendLayout(),
                                         AlimLayout(),
                                         accumulationLayout(AccumulationLoad::ESN).table,
                                         accumulationLayout(AccumulationLoad::Nalog).table,
                                         accumulationLayout(AccumulationLoad::PayRoll).table,
                                         accumulationLayout(AccumulationLoad::Prem40).table};
    for (TextTableLayout &t : PieceLoadLayouts())
        layouts.push_back(std::move(t));
    return layouts;
}

} // namespace payroll
