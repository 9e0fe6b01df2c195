/*
 * Descriptions are built as text, encoded to 1251 and handed to the parser, which gives back
 * either a filled description or an empty optional with an error text. The first test checks what
 * a good file yields, the second the other ways to end the query and choose the code page, and the
 * last the exact refusal messages. The expected texts carry the file name and a line number, so a
 * change in wording or counting shows up here.
 */
#include "accounting/bank_exchange/plat_export_description.h"

#include "shell/helpers/code_page_text.h"

#include <gtest/gtest.h>

namespace {

using accounting::PlatExportDescription;

// Lets a test write its input as Unicode, although the parser takes bytes. The fixed name 2.txt is
// the one that the expected error messages quote.
std::optional<PlatExportDescription> parseText(const QString &text, QString &error)
{
    return PlatExportDescription::parse(shell::toWin1251(text), QStringLiteral("2.txt"), error);
}

TEST(PlatExportDescriptionTest, ReadsPathCodePageQueryAndFieldLines)
{
    QString error;
    // The apostrophes let the path and the third name hold a blank. The empty line ends the query
    // and is not part of it, and the field lines run to the end of the text.
    const auto d = parseText(QStringLiteral("'my out.txt' win\r\nselect 1 as A\r\nfrom RDB$DATABASE\r\n"
                                            "\r\nA 5 #0.00\r\n$ 3\r\n'ДАТА ПЛ' 10  dd.mm.yyyy \r\n"),
                             error);
    ASSERT_TRUE(d) << error.toStdString();
    EXPECT_EQ(d->outputPath, QStringLiteral("my out.txt"));
    EXPECT_EQ(d->codePage, QStringLiteral("win"));
    EXPECT_FALSE(d->toDos());
    // The query lines come in with CR LF but are joined by a bare LF.
    EXPECT_EQ(d->sql, QStringLiteral("select 1 as A\nfrom RDB$DATABASE"));
    ASSERT_EQ(d->fields.size(), 3);
    EXPECT_EQ(d->fields[0].name, QStringLiteral("A"));
    EXPECT_EQ(d->fields[0].width, 5);
    EXPECT_EQ(d->fields[0].options, QStringLiteral("#0.00"));
    // Qt compares a null and an empty string as equal, so this accepts either for a field without
    // options.
    EXPECT_EQ(d->fields[1].options, QString());
    EXPECT_EQ(d->fields[2].name, QStringLiteral("ДАТА ПЛ"));
    // The blank ending the width is consumed; the rest keeps its blanks.
    EXPECT_EQ(d->fields[2].options, QStringLiteral(" dd.mm.yyyy "));
}

TEST(PlatExportDescriptionTest, StarEndsTheQueryAndAMissingWordConverts)
{
    QString error;
    // A line starting with a star ends the query just as an empty line does, and the rest of that
    // line is dropped. The empty lines after the last field are accepted, while one between two
    // fields is refused in the next test.
    const auto d = parseText(QStringLiteral("out.txt\nselect X from T\n* fields\nX 1\n\n\n"), error);
    ASSERT_TRUE(d) << error.toStdString();
    EXPECT_TRUE(d->codePage.isEmpty());
    EXPECT_TRUE(d->toDos());
    EXPECT_EQ(d->sql, QStringLiteral("select X from T"));
    ASSERT_EQ(d->fields.size(), 1);
    // The word is matched in any case. These texts also stop after the query, so a description
    // without fields still parses.
    for (const char *word : {"WIN", "Win", "wIN"}) {
        const auto w = parseText(QStringLiteral("out.txt %1\nselect 1 from T\n").arg(QLatin1String(word)), error);
        ASSERT_TRUE(w);
        EXPECT_FALSE(w->toDos()) << word;
    }
    EXPECT_TRUE(parseText(QStringLiteral("out.txt DOS\nselect 1 from T\n"), error)->toDos());
}

TEST(PlatExportDescriptionTest, RefusalsNameTheFileTheLineAndTheField)
{
    QString fields100;
    for (int i = 0; i < 100; ++i)
        fields100 += QStringLiteral("F%1 3\n").arg(i);
    const struct
    {
        QString text;
        QString error;
    } cases[] = {
        {QString(), QStringLiteral("Описание выгрузки 2.txt, строка 1: нет пути файла выгрузки")},
        {QStringLiteral("'out.txt\nselect 1 from T\n"),
         QStringLiteral("Описание выгрузки 2.txt, строка 1: не закрыт апостроф")},
        {QStringLiteral("c:\\Zobran.exp\nselect 1 from T\n"),
         QStringLiteral("Описание выгрузки 2.txt, строка 1: путь «c:\\Zobran.exp» записан для Windows; укажите "
                        "путь этой системы (например, zobran.txt в папке обмена с банком)")},
        {QStringLiteral("out.txt\n\nA 1\n"), QStringLiteral("Описание выгрузки 2.txt, строка 2: нет запроса выгрузки")},
        {QStringLiteral("out.txt\nselect 1 from T\n\nSUM 1x\n"),
         QStringLiteral("Описание выгрузки 2.txt, строка 4: ширина поля «SUM» не число: «1x»")},
        {QStringLiteral("out.txt\nselect 1 from T\n\nSUM -1\n"),
         QStringLiteral("Описание выгрузки 2.txt, строка 4: ширина поля «SUM» не число: «-1»")},
        {QStringLiteral("out.txt\nselect 1 from T\n\nSUM 256\n"),
         QStringLiteral("Описание выгрузки 2.txt, строка 4: ширина поля «SUM» больше 255: 256")},
        {QStringLiteral("out.txt\nselect 1 from T\n\nSUM 12\nMEMO\n"),
         QStringLiteral("Описание выгрузки 2.txt, строка 5: у поля «MEMO» нет ширины")},
        {QStringLiteral("out.txt\nselect 1 from T\n\nA 1\n\nB 2\n"),
         QStringLiteral("Описание выгрузки 2.txt, строка 5: пустая строка среди полей")},
        {QStringLiteral("out.txt\nselect 1 from T\n\nA 'x\n"),
         QStringLiteral("Описание выгрузки 2.txt, строка 4: не закрыт апостроф")},
        {QStringLiteral("out.txt\nselect 1 from T\n\n") + fields100 + QStringLiteral("LAST 1\n"),
         QStringLiteral("Описание выгрузки 2.txt, строка 104: полей больше 100")},
        {QStringLiteral("out.txt\nselect 1 from T\n\nA 1 ") + QString(256, QLatin1Char('x')),
         QStringLiteral("Описание выгрузки 2.txt, строка 4: параметры поля «A» длиннее 255 символов")},
    };
    for (const auto &c : cases) {
        QString error;
        EXPECT_FALSE(parseText(c.text, error)) << c.text.toStdString();
        EXPECT_EQ(error, c.error);
    }
    QString error;
    // Exactly 100 fields still pass, which pins the limit from the accepted side.
    EXPECT_TRUE(parseText(QStringLiteral("out.txt\nselect 1 from T\n\n") + fields100, error)) << error.toStdString();
    // The length 17 is given because a plain C string would end at the zero byte: 8 for the path
    // line, 6 for the word, 1 for the zero and 2 for the rest.
    EXPECT_FALSE(PlatExportDescription::parse(QByteArray("out.txt\nselect\0 1", 17), QStringLiteral("2.txt"), error));
    EXPECT_EQ(error, QStringLiteral("Описание выгрузки 2.txt, строка 2: нулевой байт"));
}

} // namespace
