/*
 * Drives the report preview from three sides: the widget's paging, search and zoom, mouse clicks
 * handed back to the report, and the whole window with its buttons, saved files and place among
 * other windows. The fixture loads and prepares one report over thirty numbered rows, and the
 * tests then show its finished pages. The expected page numbers and object positions all follow
 * from that layout. The mouse and activation checks work on visible widgets, so they need a
 * running event loop.
 */
#include "platform/report/memory_source.h"
#include "platform/report/preview_widget.h"
#include "platform/report/preview_window.h"
#include "platform/ui/view_notify.h"
#include "tests/platform/report/report_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

using namespace report;
using namespace reporttest;

namespace {

// Three pages of ten rows; row 25 carries a drill-down tag.
class PreviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Ten bands of height 12 take 120 of the page height 150. Changing either number moves
        // rows to other pages and upsets the page and object indexes used in the tests.
        module = loadModule(QStringLiteral(R"(<module><report name="R" title="Остатки"><page width="210" height="150">
          <band kind="masterData" name="MD" height="12" source="Src">
            <parammemo name="Row" width="100" height="12">Строка [Src.N]<param>cdMain=[Src.N]</param>
              <script>Row.Tag := IF([Src.N] = 25, 'MAINCARD', '')</script></parammemo>
          </band></page></report></module>)"));
        for (int i = 1; i <= 30; ++i)
            rows.appendRow({i});
        Report &r = firstReport(*module);
        r.addSource(QStringLiteral("Src"), &rows);
        ASSERT_TRUE(r.prepare());
        ASSERT_EQ(r.preparedReport().pageCount(), 3);
    }

    std::unique_ptr<Module> module;
    // A member and not a local of SetUp(), because the report is given its address and the tests
    // go on using that report.
    MemorySource rows{{QStringLiteral("N")}};
};

} // namespace

TEST_F(PreviewTest, NavigatesFindsAndZooms)
{
    Report &r = firstReport(*module);
    PreviewWidget preview;
    preview.resize(800, 600);
    preview.show();
    preview.setPreparedReport(r.preparedReport());
    // Created after the pages are set, so a signal sent while they are being set is not counted.
    QSignalSpy pages(&preview, &PreviewWidget::pageChanged);

    preview.nextPage();
    EXPECT_EQ(preview.currentPage(), 1);
    preview.lastPage();
    EXPECT_EQ(preview.currentPage(), 2);
    preview.nextPage(); // stays on the last page
    EXPECT_EQ(preview.currentPage(), 2);
    preview.priorPage();
    preview.firstPage();
    EXPECT_EQ(preview.currentPage(), 0);
    // The four changes are 0 to 1, 1 to 2, 2 to 1 and 1 to 0. The nextPage() call on the last page
    // must not send a signal.
    EXPECT_EQ(pages.count(), 4);

    ASSERT_TRUE(preview.find(QStringLiteral("строка 2")));
    EXPECT_EQ(preview.currentPage(), 0); // "Строка 2"
    ASSERT_TRUE(preview.find(QStringLiteral("строка 2")));
    EXPECT_EQ(preview.currentPage(), 1); // "Строка 20"
    // The search ignores case, matches part of a text and goes on from the last hit. "Строка 2"
    // occurs in rows 2 and 20 to 29, so after the hit on row 20 nine more calls reach row 29 and
    // the tenth starts again at row 2.
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(preview.find(QStringLiteral("строка 2")));
    EXPECT_EQ(preview.currentPage(), 0); // wrapped round to "Строка 2"
    EXPECT_FALSE(preview.find(QStringLiteral("нет такого")));

    preview.setZoomPercent(200);
    EXPECT_NEAR(preview.zoomPercent(), 200.0, 0.01);
    const int wide = preview.documentSize().width();
    preview.resize(800, 300); // whole pages are then smaller than the page width
    preview.setZoomMode(PreviewWidget::ZoomMode::WholePage);
    EXPECT_LT(preview.documentSize().width(), wide);
    const double whole = preview.zoomPercent();
    preview.setZoomMode(PreviewWidget::ZoomMode::PageWidth);
    EXPECT_GT(preview.zoomPercent(), whole);
    EXPECT_LE(preview.documentSize().width(), preview.viewport()->width());
}

TEST_F(PreviewTest, ClickOnAnObjectReachesTheReportWithItsTagAndParameters)
{
    Report &r = firstReport(*module);
    QStringList clicks;
    r.setObjectClickHandler(
        [&](const PreparedObject &o) { clicks << o.tag + QLatin1Char('|') + o.params.join(QLatin1Char(',')); });
    // Decides which objects react to the mouse: the pointing hand checked below is expected
    // because row 25 has a tag.
    r.setMouseOverObjectHandler([](const PreparedObject &o) { return !o.tag.isEmpty(); });
    PreviewWidget preview;
    preview.resize(800, 600);
    preview.show();
    preview.setReport(&r);
    preview.setPreparedReport(r.preparedReport());
    // The point computed below converts millimetres to pixels without a zoom factor, so it fits
    // only at 100 percent.
    preview.setZoomPercent(100);
    preview.setCurrentPage(2);

    int page = -1;
    const PreparedObject *target = nullptr;
    for (const PreparedObject &o : r.preparedReport().page(2).objects)
        if (o.tag == QLatin1String("MAINCARD"))
            target = &o;
    ASSERT_NE(target, nullptr);
    // An inch is 25.4 mm, so at 96 dpi one millimetre is about 3.78 pixels. The page origin is
    // added to get from page to canvas coordinates.
    const double s = preview.logicalDpiX() / 25.4;
    const QPoint at =
        preview.pageOrigin(2) + QPoint(int(target->rect.center().x() * s), int(target->rect.center().y() * s));
    // The page argument is optional, and the object found must be the same with and without it.
    ASSERT_EQ(preview.objectAt(at, &page), preview.objectAt(at));
    EXPECT_EQ(page, 2);
    ASSERT_TRUE(preview.canvas()->rect().contains(at)); // page 3 is scrolled into view
    QTest::mouseMove(preview.canvas(), at);
    EXPECT_EQ(preview.canvas()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(preview.canvas(), Qt::LeftButton, {}, at);
    EXPECT_EQ(clicks, QStringList{QStringLiteral("MAINCARD|cdMain=25")});
}

TEST_F(PreviewTest, WindowButtonsDriveThePreviewAndSavedReportsLoadBack)
{
    Report &r = firstReport(*module);
    PreviewWindow window;
    window.setReport(&r);
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Предварительный просмотр - Остатки"));
    // Child widgets are found by object name, so renaming one breaks this test. The label counts
    // pages from 1.
    auto *label = window.findChild<QLabel *>(QStringLiteral("PageLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Страница 1 из 3"));
    window.findChild<QToolButton *>(QStringLiteral("NextPageBtn"))->click();
    EXPECT_EQ(label->text(), QStringLiteral("Страница 2 из 3"));
    window.findChild<QToolButton *>(QStringLiteral("LastPageBtn"))->click();
    EXPECT_EQ(label->text(), QStringLiteral("Страница 3 из 3"));
    window.findChild<QToolButton *>(QStringLiteral("WholePageZoomBtn"))->click();
    EXPECT_EQ(window.preview()->zoomMode(), PreviewWidget::ZoomMode::WholePage);

    QTemporaryDir dir;
    QString error;
    const QString file = dir.filePath(QStringLiteral("saved.rpx"));
    ASSERT_TRUE(window.saveTo(file, QStringLiteral("prepared"), error)) << error.toStdString();
    PreviewWindow other;
    ASSERT_TRUE(other.loadFrom(file, error)) << error.toStdString();
    const PreparedReport &loaded = other.preview()->preparedReport();
    ASSERT_EQ(loaded.pageCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(loaded.pageTexts(i), r.preparedReport().pageTexts(i));
    // Page index 2 holds rows 21 to 30, so object 4 is row 25, the one with the drill-down tag.
    EXPECT_EQ(loaded.page(2).objects[4].params, r.preparedReport().page(2).objects[4].params);

    QFile junk(dir.filePath(QStringLiteral("junk.rpx")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("<html/>");
    // Closing writes the buffered bytes to disk before loadFrom() reads the file.
    junk.close();
    EXPECT_FALSE(other.loadFrom(junk.fileName(), error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Файл не является сохранённым отчётом")));
    // A refused file leaves the report loaded earlier in place, still with its 3 pages.
    EXPECT_EQ(other.preview()->pageCount(), 3);
}

// A preview keeps the windows open before it waiting. It stands over the
// window it was opened from; a click on a waiting window (the main window
// here) brings the preview forward instead of hiding it behind a window that
// answers nothing; closed, it leaves that window in front with the keyboard.
TEST_F(PreviewTest, StandsOverTheWindowItWasOpenedFromAndComesForwardWhenAWaitingWindowIsClicked)
{
    // Activation is answered through events that can cause further events, so one round may not be
    // enough.
    const auto settle = [] {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    };
    QWidget main;
    ui::setMainWindow(&main);
    main.setGeometry(0, 0, 800, 100);
    main.show();
    // Qt::Window makes the card a top-level window although it has a parent; without the flag it
    // would be drawn inside main.
    QWidget card(&main, Qt::Window);
    card.setGeometry(100, 200, 300, 200);
    card.show();
    card.activateWindow();
    settle();
    ASSERT_EQ(QApplication::activeWindow(), &card);

    bool checked = false;
    // showReport() returns only when the preview is closed, so the checks are queued beforehand
    // and run from the preview's own event loop. They end by closing it, which lets the call
    // return.
    QTimer::singleShot(0, [&] {
        PreviewWindow *preview = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *shown = qobject_cast<PreviewWindow *>(w); shown && shown->isVisible())
                preview = shown;
        ASSERT_NE(preview, nullptr);
        settle();
        ASSERT_EQ(QApplication::activeWindow(), preview);
        EXPECT_EQ(preview->windowHandle()->transientParent(), card.windowHandle()) << "never under the card";
        main.activateWindow();
        settle();
        EXPECT_EQ(QApplication::activeWindow(), preview) << "the waiting main window does not hide it";
        checked = true;
        preview->close();
    });
    EXPECT_TRUE(PreviewWindow::showReport(firstReport(*module)));
    // A failed ASSERT inside the lambda leaves only the lambda, so this flag shows that it ran to
    // its end.
    EXPECT_TRUE(checked);
    settle();
    EXPECT_EQ(QApplication::activeWindow(), &card) << "the card is in front again";
    // main is a local variable, so the program-wide pointer to it is cleared before it is
    // destroyed.
    ui::setMainWindow(nullptr);
}
