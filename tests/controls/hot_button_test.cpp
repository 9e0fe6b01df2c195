// The hot button: its caption part, its hot key anywhere on the window, the
// first of two with one key, kinds and the glyph settings.
#include "controls/hot_button.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using controls::TBitBtnKind;
using controls::THotButton;

namespace {

// Every key press goes to the line edit, which holds the focus, so a click proves that the button
// catches its key from another widget of the window. The steps depend on each other: both buttons
// live, then the first disabled, then both destroyed.
TEST(HotButtonTest, HotKeyAnywhereOnTheWindowClicksTheEnabledFirstButton)
{
    QWidget form;
    auto *edit = new QLineEdit(&form);
    auto *filter = new THotButton(&form);
    filter->setText(QStringLiteral("&Фильтр"));
    filter->SetHotKey(QStringLiteral("F2"));
    // The caption part carries a leading blank to set it apart from the button's text, while
    // HotKey() gives the bare key name.
    EXPECT_EQ(filter->CaptionHot(), QStringLiteral(" F2"));
    EXPECT_EQ(filter->HotKey(), QStringLiteral("F2"));
    auto second = std::make_unique<THotButton>(&form);
    second->SetHotKey(QStringLiteral("F2"));
    EXPECT_EQ(second->CaptionHot(), QStringLiteral("F2")) << "no caption, no blank";
    form.show();
    edit->setFocus();

    int filterClicks = 0, secondClicks = 0;
    QObject::connect(filter, &QAbstractButton::clicked, [&] { ++filterClicks; });
    QObject::connect(second.get(), &QAbstractButton::clicked, [&] { ++secondClicks; });
    QTest::keyClick(edit, Qt::Key_F2);
    EXPECT_EQ(filterClicks, 1);
    EXPECT_EQ(secondClicks, 0) << "the first created takes the key";

    filter->setEnabled(false);
    QTest::keyClick(edit, Qt::Key_F2);
    EXPECT_EQ(filterClicks, 1);
    EXPECT_EQ(secondClicks, 1) << "a disabled button lets the key go on";

    // Destroyed out of creation order: nothing dangles.
    filter->setEnabled(true);
    // The second button was created later, so deleting the first one leaves the newer one alive
    // for a moment. Deleting a child also takes it off the form, so the form will not delete it
    // again.
    delete filter;
    second.reset();
    QTest::keyClick(edit, Qt::Key_F2);
    EXPECT_EQ(filterClicks, 1);

    QWidget otherWindow;
    auto *elsewhere = new THotButton(&otherWindow);
    elsewhere->SetHotKey(QStringLiteral("F2"));
    int elsewhereClicks = 0;
    QObject::connect(elsewhere, &QAbstractButton::clicked, [&] { ++elsewhereClicks; });
    // The key still goes to the first window's edit, whose own buttons are gone, so a click here
    // could only come from a key crossing windows.
    QTest::keyClick(edit, Qt::Key_F2);
    EXPECT_EQ(elsewhereClicks, 0) << "only keys of its own window";
}

TEST(HotButtonTest, KindsSetCaptionResultAndReadCustomOnceChanged)
{
    QDialog dialog;
    auto *ok = new THotButton(&dialog);
    ok->SetKind(TBitBtnKind::bkOK);
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(ok->ModalResult(), 1);
    EXPECT_EQ(ok->Kind(), TBitBtnKind::bkOK);
    // The result no longer matches the 1 that bkOK gave, so the kind reads as custom although
    // SetKind was not called again.
    ok->SetModalResult(2);
    EXPECT_EQ(ok->Kind(), TBitBtnKind::bkCustom);

    auto *cancel = new THotButton(&dialog);
    cancel->SetKind(TBitBtnKind::bkCancel);
    EXPECT_EQ(cancel->text(), QStringLiteral("Отмена"));
    EXPECT_TRUE(cancel->Cancel());
    dialog.show();
    // The click alone ends the dialog: the button's modal result becomes the dialog's result, and
    // the dialog hides.
    cancel->click();
    EXPECT_EQ(dialog.result(), 2);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(HotButtonTest, GlyphSettingsAreHeldInRange)
{
    THotButton b;
    // Too large a count is cut to the upper limit, so 7 becomes 4.
    b.SetNumGlyphs(7);
    EXPECT_EQ(b.NumGlyphs(), 4);
    b.SetMargin(3);
    // A margin below -1 is ignored and the earlier 3 stays; -1 itself is a valid value.
    b.SetMargin(-2);
    EXPECT_EQ(b.Margin(), 3);
    b.SetMargin(-1);
    EXPECT_EQ(b.Margin(), -1);
    QPixmap strip(48, 16);
    strip.fill(Qt::blue);
    b.SetGlyph(strip);
    // The count comes from the strip's shape: 48 / 16 = 3 square pictures.
    EXPECT_EQ(b.NumGlyphs(), 3);
    QPixmap wide(80, 16);
    wide.fill(Qt::blue);
    b.SetGlyph(wide);
    // 80 / 16 would be 5, more than the limit of 4, so the strip counts as one picture.
    EXPECT_EQ(b.NumGlyphs(), 1);
    b.setText(QStringLiteral("&Новый"));
    b.SetHotKey(QStringLiteral("F3"));
    b.resize(b.sizeHint());
    EXPECT_FALSE(b.grab().isNull());
}

} // namespace
