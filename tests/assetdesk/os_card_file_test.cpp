/*
 * Checks how card files are parsed and resolved, with no database behind them. Text is encoded to
 * Windows-1251, parse splits it into rows of values for the two tables, and resolve then checks
 * these rows against references and replaces foreign codes in place. The references are plain
 * lambdas over a few fixed keys. The order matters: resolve works on what a successful parse left,
 * and a refusal at either step must leave a message and no rows.
 */
#include "assetdesk/os_card_file.h"

#include "core/code_page.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using assetdesk::OsCardFile;
using assetdesk::OsCardLookups;
using assetdesk::OsCardRow;

// The file as the other system writes it: Windows-1251 bytes.
QByteArray win1251(const QString &text)
{
    const std::string bytes = core::utf8ToWin1251(text.toStdString());
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

QString valueOf(const OsCardRow &row, const char *column)
{
    const assetdesk::OsCardValue *v = row.find(QLatin1String(column));
    return v ? v->text : QStringLiteral("<none>");
}

// The references of a small register: person 90912, kinds 1-3 (old code
// "A7" is kind 3), norms 10 and 11 (code 4100 is norm 11), number "0005"
// already in the register.
OsCardLookups lookups()
{
    // The members are filled by position, and several share a signature, so swapping two of them
    // would still compile and quietly change which reference is asked.
    return {
        [](int key) { return key == 90912; },
        [](const QString &code) -> std::optional<int> {
            if (code == QLatin1String("A7"))
                return 3;
            // No result means that the text is not an old code, which is not yet a refusal: kind
            // "2" is no code here but passes as a key, while "Z9" is neither and is refused.
            return std::nullopt;
        },
        [](int key) { return key >= 1 && key <= 3; },
        [](const QString &code) -> std::optional<int> {
            // Norms work as kinds do: "4100" becomes 11 through its code, "10" stays 10 as a key,
            // and "12" fails both ways.
            if (code == QLatin1String("4100"))
                return 11;
            return std::nullopt;
        },
        [](int key) { return key == 10 || key == 11; },
        [](const QString &number) { return number == QLatin1String("0005"); },
    };
}

TEST(OsCardFileTest, ThePartsExampleGivesItsCard)
{
    OsCardFile file;
    ASSERT_TRUE(file.parse(win1251(QStringLiteral("OBOZN;NAMED;DATEINTRO;DATEINTRO;COSTBALANS\r\n"
                                                  "Станок;0001;3;2005;12345,50\r\n"))))
        << file.errorString().toStdString();
    ASSERT_EQ(file.rows().size(), 1u);
    const OsCardRow &row = file.rows().front();
    EXPECT_EQ(row.line, 2);
    EXPECT_EQ(valueOf(row, "OBOZN"), QStringLiteral("Станок"));
    EXPECT_EQ(valueOf(row, "NAMED"), QStringLiteral("0001"));
    // The month and year columns merge into one value with the first day put in front. The text
    // keeps the month as it was written, without a leading zero, while typed holds a real date.
    EXPECT_EQ(valueOf(row, "DATEINTRO"), QStringLiteral("01.3.2005"));
    EXPECT_EQ(row.find(QStringLiteral("DATEINTRO"))->typed.toDate(), QDate(2005, 3, 1));
    EXPECT_EQ(valueOf(row, "COSTBALANS"), QStringLiteral("12345.50"));
    EXPECT_DOUBLE_EQ(row.find(QStringLiteral("COSTBALANS"))->typed.toDouble(), 12345.5);
    // Five columns give four values: OBOZN and NAMED in the main part, the merged DATEINTRO and
    // COSTBALANS in the equipment part.
    EXPECT_EQ(row.main.size(), 2u);
    EXPECT_EQ(row.equip.size(), 2u);
}

TEST(OsCardFileTest, TranslatesTheOtherSystemsCodes)
{
    struct Case
    {
        const char *column;
        const char *field;
        const char *stored;
    };
    // Group 99 becomes 10 and 5 becomes 4; just 1 sets FLAGCONS, so 2 gives N; KIND_CREDIT swaps 0
    // and 1. Person 12 becomes 90912, that is 90900 + 12. MODEL loses its outer spaces and keeps
    // the inner one.
    const Case cases[] = {
        {"CDEQUIPGROUP", "99", "10"}, {"CDEQUIPGROUP", "5", "4"},      {"FLAGCONS", "1", "Y"},
        {"FLAGCONS", "0", "N"},       {"FLAGCONS", "2", "N"},          {"KIND_CREDIT", "1", "0"},
        {"KIND_CREDIT", "0", "1"},    {"CDCLIENTMAF", "12", "90912"},  {"CDEQUIPKIND", "A7", "3"},
        {"CDEQUIPKIND", "2", "2"},    {"CDAMOR", "4100", "11"},        {"CDAMOR", "10", "10"},
        {"RESTSUM", "7,25", "7.25"},  {"MODEL", " ЛФ 200 ", "ЛФ 200"},
    };
    for (const Case &c : cases) {
        OsCardFile file;
        // The column names are plain ASCII, but a field may hold Cyrillic letters, which reading
        // as Latin-1 would garble.
        const QString text =
            QStringLiteral("NAMED;%1\n0099;%2\n").arg(QLatin1String(c.column), QString::fromUtf8(c.field));
        ASSERT_TRUE(file.parse(win1251(text))) << c.column << " " << file.errorString().toStdString();
        // The stored values are compared after resolve, because old codes such as A7 can be
        // replaced only with the look-ups at hand.
        ASSERT_TRUE(file.resolve(lookups())) << c.column << " " << file.errorString().toStdString();
        EXPECT_EQ(valueOf(file.rows().front(), c.column), QString::fromUtf8(c.stored)) << c.column << " " << c.field;
    }
}

TEST(OsCardFileTest, HeaderOnlyBlankLinesAndEmptyFieldsLoadNothingExtra)
{
    OsCardFile file;
    // A header alone is accepted even without a line end. The closing semicolon adds no column,
    // while the empty name in the middle keeps its place, so that later fields still match their
    // columns.
    ASSERT_TRUE(file.parse(win1251(QStringLiteral("OBOZN;NAMED;;MODEL;"))));
    EXPECT_TRUE(file.rows().empty());
    EXPECT_EQ(file.header(),
              (QStringList{QStringLiteral("OBOZN"), QStringLiteral("NAMED"), QString(), QStringLiteral("MODEL")}));

    ASSERT_TRUE(file.parse(win1251(QStringLiteral(" obozn ;named;;MODEL\n\n   \nКран  мостовой;0002;мусор;\n\n"))));
    ASSERT_EQ(file.rows().size(), 1u);
    const OsCardRow &row = file.rows().front();
    EXPECT_EQ(row.line, 4);
    EXPECT_EQ(valueOf(row, "OBOZN"), QStringLiteral("Кран  мостовой"));
    // The column without a name is ignored, the empty model left to the table.
    EXPECT_EQ(valueOf(row, "MODEL"), QStringLiteral("<none>"));
    EXPECT_EQ(row.equip.size(), 0u);
}

// Each message is compared whole, which fixes its wording, line and field. Some cases are refused
// by parse and others by resolve, and the loop treats them alike.
TEST(OsCardFileTest, RefusalsNameLineAndFieldAndLeaveNoRows)
{
    struct Case
    {
        QString text;
        QString error;
    };
    // Seven columns, two of them named DATEINTRO: the first takes the month and the second the
    // year, so a message naming DATEINTRO may mean either field.
    const QString head = QStringLiteral("OBOZN;NAMED;COSTBALANS;CDEQUIPGROUP;DATEINTRO;DATEINTRO;CDCLIENTMAF\n");
    const QString good = QStringLiteral("Станок;0001;100;3;1;2010;12\n");
    QString tooWide;
    // 52 names are one over the limit of 51. Names such as MODEL0 are not known columns either, so
    // the expected message also shows that the width is reported first.
    for (int i = 0; i < 52; ++i)
        tooWide += QStringLiteral("MODEL%1;").arg(i);
    QString tenLines = head;
    for (int i = 1; i <= 9; ++i)
        tenLines += QStringLiteral("Станок;%1;100;3;1;2010;12\n").arg((i == 9 ? 3 : i) * 10, 4, 10, QLatin1Char('0'));
    const Case cases[] = {
        {head + good + QStringLiteral("Станок;0002;12 345,5а;3;1;2010;12\n"),
         QStringLiteral("Строка 3, поле COSTBALANS: «12 345,5а» — не число")},
        {QStringLiteral("OBOZN;PRICE\nСтанок;1\n"), QStringLiteral("Строка 1: неизвестный столбец «PRICE»")},
        {tooWide + QStringLiteral("\n"), QStringLiteral("Строка 1: столбцов 52, больше 51")},
        {head + QStringLiteral("Станок;0002;100;x;1;2010;12\n"),
         QStringLiteral("Строка 2, поле CDEQUIPGROUP: «x» — не 99 и не положительное число")},
        {head + QStringLiteral("Станок;0002;100;0;1;2010;12\n"),
         QStringLiteral("Строка 2, поле CDEQUIPGROUP: «0» — не 99 и не положительное число")},
        {head + QStringLiteral("Станок;0002;100;3;13;2010;12\n"),
         QStringLiteral("Строка 2, поле DATEINTRO: «13» — месяц не от 1 до 12")},
        {head + QStringLiteral("Станок;0002;100;3;1;10;12\n"),
         QStringLiteral("Строка 2, поле DATEINTRO: «10» — год не из четырех цифр")},
        {head + QStringLiteral("Станок;0002;100;3;1;2010;77\n"),
         QStringLiteral("Строка 2, поле CDCLIENTMAF: «77» — нет человека с кодом 90977")},
        {head + QStringLiteral("Станок;0005;100;3;1;2010;12\n"),
         QStringLiteral("Строка 2, поле NAMED: «0005» — инвентарный номер уже есть в реестре")},
        {tenLines, QStringLiteral("Строка 10, поле NAMED: «0030» — инвентарный номер уже есть в строке 4")},
        {QStringLiteral("OBOZN\n") + QString(151, QChar(0x42F)) + QStringLiteral("\n"),
         QStringLiteral("Строка 2, поле OBOZN: «%1» — длиннее 150 символов").arg(QString(151, QChar(0x42F)))},
        {QStringLiteral("OBOZN;MODEL\nСтанок;a\tb\n"),
         QStringLiteral("Строка 2, поле MODEL: «a\tb» — управляющий символ")},
        {QStringLiteral("NAMED;CDEQUIPKIND\n0002;Z9\n"),
         QStringLiteral("Строка 2, поле CDEQUIPKIND: «Z9» — нет такого вида ОС")},
        {QStringLiteral("NAMED;CDAMOR\n0002;12\n"),
         QStringLiteral("Строка 2, поле CDAMOR: «12» — нет такой нормы амортизации")},
        {QStringLiteral("NAMED;CDMAIN\n0002;12\n"),
         QStringLiteral("Строка 1: столбец «CDMAIN» не загружается, код карточки дает программа")},
        {QStringLiteral("NAMED;DATEINTRO\n0002;3\n"),
         QStringLiteral("Строка 1: за столбцом месяца DATEINTRO нет столбца года")},
        {QStringLiteral("NAMED;MODEL;MODEL\n0002;a;b\n"), QStringLiteral("Строка 1: столбец «MODEL» указан дважды")},
        {QStringLiteral("NAMED\n0002;лишнее\n"), QStringLiteral("Строка 2: полей больше, чем столбцов в заголовке")},
        // Cut inside its last line: the cost 1000 would load as 10, a lone
        // letter as a card of that name.
        {head + good + QStringLiteral("Станок;0002;100;3;1;2010;10"),
         QStringLiteral("Строка 3: нет конца строки, файл обрезан")},
        {head + good + QStringLiteral("Ф\n"),
         QStringLiteral("Строка 3: полей 1, а столбцов в заголовке 7, строка обрезана")},
        {head + QStringLiteral("Станок;0002;100;3;1;2010\r\n"),
         QStringLiteral("Строка 2: полей 6, а столбцов в заголовке 7, строка обрезана")},
    };
    for (const Case &c : cases) {
        // A new object for each case, so neither the message nor the empty rows can be left from
        // the case before.
        OsCardFile file;
        // The && keeps resolve from running on a file that parse has refused, so the message
        // checked below is the one from the first step that failed.
        const bool ok = file.parse(win1251(c.text)) && file.resolve(lookups());
        EXPECT_FALSE(ok) << c.error.toStdString();
        EXPECT_EQ(file.errorString(), c.error);
        EXPECT_TRUE(file.rows().empty()) << c.error.toStdString();
    }
}

} // namespace
