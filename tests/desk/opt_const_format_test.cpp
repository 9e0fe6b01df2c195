/*
 * Runs the two converters behind the settings editor over tables of cases. parseOptFormat splits a
 * stored format text into an editor kind and its reference, mask or pick list; convertEditMask
 * rewrites an edit mask as the input mask of a line edit. A text without a usable format falls
 * back to the plain editor, and a mask that cannot be converted gives no value.
 */
#include "desk/opt_const_format.h"

#include <gtest/gtest.h>

namespace {

using Kind = shell::OptFormat::Kind;

TEST(OptConstFormatTest, ReadsTheFormatsOfTheTemplateSettings)
{
    struct Case
    {
        const char *text;
        Kind kind;
        const char *reference;
        bool refValIsCdVal;
        const char *inputMask;
        QStringList pickList;
    };
    // VALISCD turns refValIsCdVal off; the other rows expect true, even without a reference. A
    // line break ending a pick list adds no empty choice.
    const Case cases[] = {
        {"REFERENCE_VALISCD_ClientRef", Kind::Reference, "ClientRef", false, "", {}},
        {"REFERENCE_ClientRef", Kind::Reference, "ClientRef", true, "", {}},
        {"SIMPLE_!99/99/0000;1;_", Kind::Simple, "", true, "00/00/9999;_", {}},
        {"PICKLIST_Да\nНет\nНе знаю", Kind::PickList, "", true, "", {"Да", "Нет", "Не знаю"}},
        {"PICKLIST_один\r\nдва\r\nтри\r\n", Kind::PickList, "", true, "", {"один", "два", "три"}},
        {"", Kind::Plain, "", true, "", {}},
        {"Что-то другое", Kind::Plain, "", true, "", {}},
        {"SIMPLE_0\\", Kind::Plain, "", true, "", {}}, // cannot be converted: the plain editor
    };
    for (const Case &c : cases) {
        const shell::OptFormat f = shell::parseOptFormat(QString::fromUtf8(c.text));
        EXPECT_EQ(f.kind, c.kind) << c.text;
        EXPECT_EQ(f.reference, QString::fromUtf8(c.reference)) << c.text;
        EXPECT_EQ(f.refValIsCdVal, c.refValIsCdVal) << c.text;
        EXPECT_EQ(f.inputMask, QString::fromUtf8(c.inputMask)) << c.text;
        EXPECT_EQ(f.pickList, c.pickList) << c.text;
    }
}

TEST(OptConstFormatTest, ConvertsEditMasksToInputMasks)
{
    struct Case
    {
        const char *mask;
        std::optional<const char *> inputMask;
    };
    // In an edit mask 0 demands a digit and 9 allows one, the reverse of an input mask, so 000
    // becomes 999. A middle field is dropped, while the blank character after it is kept.
    const Case cases[] = {
        {"000", "999"},
        {"999", "000"},
        {"LLll", "AAaa"},
        {"AAaa", "NNnn"},
        {"Cc", "Xx"},
        {"#####", "#####"},
        {">LL<ll<>ll", ">AA<aa!aa"},
        {"\\0\\L0", "\\0L9"}, // escaped literals stay literals
        {"+7(000)000-00-00;1;_", "+7(999)999-99-99;_"},
        {"00:00;0; ", "99:99; "},
        {"000;1", "999"},
        {"!0_0", "9 9"},
        {"ND-0", "\\N\\D-9"}, // the line edit's own mask letters as literals
        {"0\\;0", "9\\;9"},
        {"", std::nullopt},
        {"0\\", std::nullopt},
        {"00;1;__", std::nullopt},
        {"00;1;_;x", std::nullopt},
        {";1;_", std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<QString> converted = shell::convertEditMask(QString::fromUtf8(c.mask));
        // Stops before the comparison below could dereference an empty expected value.
        ASSERT_EQ(converted.has_value(), c.inputMask.has_value()) << c.mask;
        if (converted) {
            EXPECT_EQ(*converted, QString::fromUtf8(*c.inputMask)) << c.mask;
        }
    }
}

} // namespace
