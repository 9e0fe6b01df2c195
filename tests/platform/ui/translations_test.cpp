#include "platform/ui/translations.h"

#include <QDialogButtonBox>
#include <QPushButton>

#include <gtest/gtest.h>

TEST(TranslationsTest, StandardButtonsSpeakRussian)
{
    ASSERT_TRUE(ui::installRussianTranslations());
    EXPECT_TRUE(ui::installRussianTranslations()); // a second call changes nothing
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));
}
