/*
 * Checks that Qt's own buttons, calendar and file type names turn Russian once the translations
 * are installed, even from a C locale.
 */
#include "platform/ui/translations.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLocale>
#include <QPushButton>

#include <gtest/gtest.h>

TEST(TranslationsTest, StandardButtonsAndCalendarsSpeakRussian)
{
    QLocale::setDefault(QLocale::c()); // as on a machine whose locale is C.UTF-8
    ASSERT_TRUE(ui::installRussianTranslations());
    EXPECT_TRUE(ui::installRussianTranslations()); // a second call changes nothing
    // The widgets are made after the installation because a widget without a parent takes the
    // default locale when it is created.
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));

    QCalendarWidget calendar;
    EXPECT_EQ(calendar.locale().language(), QLocale::Russian);
    // The standalone form is the nominative, unlike the genitive used within a date.
    EXPECT_EQ(calendar.locale().standaloneMonthName(12), QStringLiteral("декабрь"));
    // Day 1 is Monday.
    EXPECT_EQ(calendar.locale().dayName(1, QLocale::ShortFormat), QStringLiteral("пн"));

    // The file dialog's type column.
    EXPECT_EQ(QFileIconProvider().type(QFileInfo(QDir::tempPath())), QStringLiteral("Папка"));
}
