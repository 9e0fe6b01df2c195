/*
 * Checks the arithmetic that places windows, using plain rectangles and no real window. PlaceFrame
 * turns a wanted frame into a placed one, based on the screen, the row where the free area starts
 * and whether the user stored the frame. GrowToShowWhole then takes a placed frame and enlarges it
 * until its controls fit, within the screen. Rectangles are given as left, top, width and height.
 */
#include "views/form_placement.h"

#include <gtest/gtest.h>

namespace {

using views::PlaceFrame;
using views::PlacementRule;

// The rule as a table: screens, where the main window's panels end, the
// window's frame and whether the user placed it before.
TEST(FormPlacement, OneRuleForEveryWindow)
{
    // With stored set, the user's frame is kept as far as the screen allows, and fills no longer
    // matters. Without it, fills chooses between taking the whole free area and keeping the wanted
    // size, centred across.
    struct Case
    {
        const char *what;
        QRect screen;
        int freeTop;
        QRect frame;
        bool stored;
        bool fills;
        QRect placed;
    };
    const QRect wide(0, 0, 1600, 1000);
    // The tall card shows both steps: its left is (1600 - 574) / 2 = 513, and its height of 795 is
    // cut to 1000 - 219 = 781. A stored top of 1050 lies below the screen, so it moves to 110 and
    // the height of 960 shrinks to 890.
    const Case cases[] = {
        {"a journal fills the area below the panels", wide, 110, QRect(0, 0, 842, 446), false, true,
         QRect(0, 110, 1600, 890)},
        {"a list without a main window fills the screen", wide, 0, QRect(40, 40, 660, 400), false, true, wide},
        {"a tall card is cut to the free area", wide, 219, QRect(0, 0, 574, 795), false, false,
         QRect(513, 219, 574, 781)},
        {"a small chooser keeps its size, centred below the panels", wide, 110, QRect(0, 0, 400, 300), false, false,
         QRect(600, 110, 400, 300)},
        {"a card wider than the screen is narrowed", QRect(0, 0, 1024, 768), 90, QRect(0, 0, 1100, 500), false, false,
         QRect(0, 90, 1024, 500)},
        {"a journal on a second screen", QRect(1920, 0, 1920, 1080), 80, QRect(0, 0, 842, 446), false, true,
         QRect(1920, 80, 1920, 1000)},
        {"panels past the screen's bottom leave one row", wide, 5000, QRect(0, 0, 842, 446), false, true,
         QRect(0, 999, 1600, 1)},
        {"a stored layout on the screen wins, over the panels too", wide, 110, QRect(200, 40, 700, 500), true, true,
         QRect(200, 40, 700, 500)},
        {"a stored top below the screen moves below the panels and is shortened", wide, 110, QRect(10, 1050, 300, 960),
         true, false, QRect(10, 110, 300, 890)},
        {"a stored window running off the bottom is shortened", wide, 110, QRect(10, 600, 300, 500), true, false,
         QRect(10, 600, 300, 400)},
        {"a stored window running off the right is narrowed", wide, 110, QRect(300, 200, 1500, 400), true, false,
         QRect(300, 200, 1300, 400)},
        {"a stored left off the screen comes back to its edge", wide, 110, QRect(-50, 200, 500, 400), true, false,
         QRect(0, 200, 500, 400)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PlaceFrame(PlacementRule{c.screen, c.freeTop}, c.frame, c.stored, c.fills), c.placed);
    }
    // Above a filling main window's status bar: a list ends there, a stored
    // window may still cover it.
    const PlacementRule aboveStatus{wide, 110, 975};
    // The third value is the last usable row and counts itself: 975 - 110 + 1 = 866.
    EXPECT_EQ(PlaceFrame(aboveStatus, QRect(0, 0, 842, 446), false, true), QRect(0, 110, 1600, 866));
    EXPECT_EQ(PlaceFrame(aboveStatus, QRect(0, 0, 574, 795), false, false), QRect(513, 110, 574, 795));
    EXPECT_EQ(PlaceFrame(aboveStatus, QRect(0, 0, 574, 900), false, false), QRect(513, 110, 574, 866));
    // This frame ends at the screen's bottom, past row 975, and still keeps its height of 400.
    EXPECT_EQ(PlaceFrame(aboveStatus, QRect(10, 600, 300, 400), true, false), QRect(10, 600, 300, 400));
}

// A frame only grows, and it moves up or left just as far as the screen's edge requires. A top of
// 600 with a needed height of 700 would end at 1300, so the top becomes 300. An empty QSize is
// invalid and changes nothing.
TEST(FormPlacement, ACardGrowsToShowItsControlsAndStaysOnTheScreen)
{
    const QRect wide(0, 0, 1600, 1000);
    const struct
    {
        const char *what;
        QRect placed;
        QSize need;
        QRect shown;
    } cases[] = {
        {"big enough stays", QRect(513, 219, 574, 781), QSize(500, 400), QRect(513, 219, 574, 781)},
        {"cut below the panels grows back up", QRect(400, 600, 900, 400), QSize(900, 700), QRect(400, 300, 900, 700)},
        {"too narrow grows to the right", QRect(100, 100, 300, 500), QSize(620, 500), QRect(100, 100, 620, 500)},
        {"at the right edge grows to the left", QRect(1400, 100, 200, 300), QSize(500, 300),
         QRect(1100, 100, 500, 300)},
        {"never beyond the screen", QRect(0, 500, 800, 500), QSize(2000, 1400), wide},
        {"no need known", QRect(10, 20, 300, 200), QSize(), QRect(10, 20, 300, 200)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(views::GrowToShowWhole(c.placed, c.need, wide), c.shown) << c.what;
}

} // namespace
