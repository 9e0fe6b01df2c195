/*
 * Drives the report preview window as a user would and checks what it shows, keeps and restores. A
 * module text is loaded into a dialog report and a printed one; a dialog runner answers the
 * dialog, and a modal runner gets the finished window in place of its modal loop. Where no modal
 * runner is set, or the pages are still being laid out, a timer with interval 0 acts from inside
 * the running event loop. The layout store, the report globals and both kinds of hook outlive a
 * single run, so the fixture resets them around each test.
 */
#include "platform/report/cross_print.h"
#include "platform/report/preview_entries.h"
#include "platform/report/preview_widget.h"
#include "platform/report/preview_window.h"
#include "platform/report/variables.h"
#include "reports/menu_generator.h"
#include "reports/preview_adv_form.h"
#include "reports/report_run.h"
#include "shell/services/kiv_memento_list.h"
#include "tests/reports/reports_fixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "platform/report/memory_source.h"
#include "platform/ui/view_notify.h"

#include <gtest/gtest.h>

using reports::TPreviewAdvForm;

namespace {

// A dialog report asking one answer (starting from the last one) and a
// printed report that shows it and DefaultInt and then changes the answer in
// its own script, as report scripts do.
QString moduleBody(const QString &printedTitle, const QString &dialogTitle)
{
    // The edit starts from Answer, or from 'нач' when there is none; only OK writes Answer back.
    // Both reports set DefaultInt to 5, so a printed 0 shows that the value passed in has won.
    // "Changer" stands after "Shown", so its script changes Answer when the old value is already
    // on the page. Both titles are put in by one call, so a percent sign in the first is not taken
    // for a placeholder of the second.
    return QStringLiteral(R"(<module version="1">
 <report name="Dlg" tag="1" title="%2">
  <variable name="DefaultInt" type="integer">5</variable>
  <dialog name="D" caption="Вопрос" width="200" height="100">
   <event name="OnActivate">ValueEdit.Text := IF(ISNULL(Answer), 'нач', Answer)</event>
   <control class="edit" name="ValueEdit" left="10" top="10" width="100" height="24"/>
   <control class="button" name="OkBtn" left="10" top="50" width="80" height="26" caption="ОК" modalResult="ok">
    <event name="OnClick">Answer := ValueEdit.Text</event>
   </control>
   <control class="button" name="CancelBtn" left="100" top="50" width="80" height="26" caption="Отмена" modalResult="cancel"/>
  </dialog>
 </report>
 <report name="Printed" tag="2" title="%1">
  <variable name="DefaultInt" type="integer">5</variable>
  <page name="P" width="210" height="297">
   <band kind="reportTitle" name="T" height="10">
    <text name="Shown" width="100" height="6">[Answer]|[DefaultInt]</text>
    <text name="Changer" left="100" width="50" height="6">.<script>Answer := 'изменено'</script></text>
   </band>
  </page>
 </report>
</module>)")
        .arg(printedTitle, dialogTitle);
}

// Holds one loaded module and the two reports in it. The pointers dialog and printed belong to the
// module, so they are valid until the next load.
class PreviewAdvFormTest : public reportstest::ReportsFixture
{
protected:
    void SetUp() override
    {
        ReportsFixture::SetUp();
        // Layouts are kept under a database and a user. Both are set here, so that the tests which
        // save and read back find the same place.
        shell::KivMementoList().Clear();
        shell::KivMementoList().setDatabaseName(shell::kMainDatabase);
        shell::KivMementoList().setUserKey(1);
        report::globalVariables().clear();
        // Makes the general preview calls open this window; TearDown takes the entries out again.
        reports::InstallPreviewAdvForm();
    }
    void TearDown() override
    {
        report::setPreviewEntries({});
        // The runner captures locals of the test that set it. Left in place, it would be called by
        // the next test with references to variables that are gone.
        TPreviewAdvForm::setModalRunner({});
        shell::KivMementoList().Clear();
        report::globalVariables().clear();
        ReportsFixture::TearDown();
    }

    // Each call replaces the module and with it both reports, so hooks set on the old ones are
    // lost. That is why the default answer "первый" is given here and a test that wants another
    // one has to set it after loading.
    void load(const QString &printedTitle = QStringLiteral("Список"), const QString &dialogTitle = QStringLiteral("Д"))
    {
        m = loadModule(moduleBody(printedTitle, dialogTitle));
        dialog = static_cast<report::Report *>(m->find(QStringLiteral("Dlg")));
        printed = static_cast<report::Report *>(m->find(QStringLiteral("Printed")));
        answerDialogWith(QStringLiteral("первый"));
    }

    // Every dialog records the answer it starts from and is answered with text (or cancelled).
    void answerDialogWith(const std::optional<QString> &text)
    {
        // The answer is captured by value, because the runner is called long after this method has
        // returned. It stays in force for each later dialog until it is replaced.
        dialog->setDialogRunner([this, text](QDialog &d) {
            auto *edit = d.findChild<QLineEdit *>(QStringLiteral("ValueEdit"));
            // Noted before the text is overwritten, so the list tells what the dialog offered and
            // not what was answered.
            startedFrom << (edit ? edit->text() : QString());
            if (!text) {
                d.findChild<QPushButton *>(QStringLiteral("CancelBtn"))->click();
                // The clicked button closes the dialog and sets its result, so the runner returns
                // what a modal loop would have returned.
                return d.result();
            }
            edit->setText(*text);
            d.findChild<QPushButton *>(QStringLiteral("OkBtn"))->click();
            return d.result();
        });
    }

    static QString shownText(TPreviewAdvForm &form)
    {
        // The first text of page one is "Shown", that is "answer|DefaultInt". A report without
        // pages gives an empty string instead of failing.
        const report::PreparedReport &pages = form.frPreview()->preparedReport();
        return pages.pageCount() ? pages.pageTexts(0).value(0) : QString();
    }

    std::unique_ptr<report::Module> m;
    report::Report *dialog = nullptr;
    report::Report *printed = nullptr;
    QStringList startedFrom;
};

// The title of the printed report comes first, then that of the dialog. The third case has a
// single space as title, which counts as none, and then the caption has no dash either.
TEST_F(PreviewAdvFormTest, CaptionComesFromTheReportElseTheDialog)
{
    const struct
    {
        QString printedTitle, dialogTitle, caption;
    } cases[] = {
        {QStringLiteral("Список"), QStringLiteral("Д"), QStringLiteral("Предварительный просмотр - Список")},
        {QString(), QStringLiteral("Д"), QStringLiteral("Предварительный просмотр - Д")},
        {QStringLiteral(" "), QString(), QStringLiteral("Предварительный просмотр")},
    };
    for (const auto &c : cases) {
        load(c.printedTitle, c.dialogTitle);
        QString caption;
        // The caption is copied inside the runner, since the window need not exist any more when
        // the preview call returns.
        TPreviewAdvForm::setModalRunner([&](TPreviewAdvForm &form) {
            caption = form.windowTitle();
            return int(QDialog::Accepted);
        });
        EXPECT_TRUE(reports::PreviewModuleReport(*printed, dialog, {QStringLiteral("DefaultInt")}, {0}, {}));
        EXPECT_EQ(caption, c.caption) << c.printedTitle.toStdString() << "/" << c.dialogTitle.toStdString();
    }
}

TEST_F(PreviewAdvFormTest, NamesPassedInWinOverBothReportsOwnVariables)
{
    load();
    QString shown;
    TPreviewAdvForm::setModalRunner([&](TPreviewAdvForm &form) {
        shown = shownText(form);
        return int(QDialog::Accepted);
    });
    // Names and values are two lists matched by position. Both reports declare 5 for this name,
    // and the 0 given here has to reach the page in spite of that.
    ASSERT_TRUE(reports::PreviewModuleReport(*printed, dialog, {QStringLiteral("DefaultInt")}, {0}, {}));
    EXPECT_EQ(shown.toStdString(), "первый|0");
}

TEST_F(PreviewAdvFormTest, CancelledFirstDialogShowsAndStoresNothing)
{
    load();
    // Set after load, which had put in the default answer. An empty optional means that Cancel is
    // pressed.
    answerDialogWith(std::nullopt);
    bool shown = false;
    TPreviewAdvForm::setModalRunner([&](TPreviewAdvForm &) {
        shown = true;
        return int(QDialog::Accepted);
    });
    EXPECT_FALSE(reports::PreviewModuleReport(*printed, dialog, {}, {}, {}));
    EXPECT_FALSE(shown);
    // The window was never shown, so there is no layout to keep either.
    EXPECT_EQ(shell::KivMementoList().count(), 0);
}

TEST_F(PreviewAdvFormTest, ParametersStartFromTheLastAnswersAndRebuildInPlace)
{
    load();
    int beforePrepare = 0;
    int round = 0;
    QStringList shown;
    TPreviewAdvForm::setModalRunner([&](TPreviewAdvForm &form) {
        // The first round works with the "Параметры" button and closes with Yes; the second only
        // looks at what that Yes has prepared.
        ++round;
        form.show();
        auto *dialogBtn = form.findChild<QToolButton *>(QStringLiteral("DialogBtn"));
        EXPECT_TRUE(form.dialogOffered());
        shown << shownText(form);
        if (round == 1) {
            answerDialogWith(std::nullopt); // cancelled: the pages stay
            dialogBtn->click();
            shown << shownText(form);
            // The cancelled dialog before this one stored nothing, so this dialog starts from
            // "первый" once more. After OK the same window gets new pages, and the preview call
            // has not returned in between.
            answerDialogWith(QStringLiteral("второй"));
            dialogBtn->click();
            shown << shownText(form);
            return TPreviewAdvForm::kResultYes; // prepared and shown again
        }
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(
        reports::PreviewModuleReport(*printed, dialog, {QStringLiteral("DefaultInt")}, {0}, [&](report::Report &r) {
            EXPECT_EQ(&r, printed);
            ++beforePrepare;
        }));
    // Yes leads to one more preparation and one more showing; Accepted ends the run.
    EXPECT_EQ(round, 2);
    // The report's script changed the answer each time; the dialog still
    // started from what was answered last.
    EXPECT_EQ(startedFrom.join(QLatin1Char('/')).toStdString(), "нач/первый/первый");
    // Closing with Yes prepares again from the globals as the last
    // preparation left them (its script's change included).
    EXPECT_EQ(shown.join(QLatin1Char('/')).toStdString(), "первый|0/первый|0/второй|0/изменено|0");
    // The button is clicked twice, but the cancelled dialog ends before the handler is reached.
    // Neither the first preparation nor the one after Yes calls it.
    EXPECT_EQ(beforePrepare, 1); // only "Параметры" calls it in the module variant
}

TEST_F(PreviewAdvFormTest, PlainVariantHidesParametersAndCallsTheHandlerBeforeEachPreparation)
{
    load();
    // A leftover from some earlier run. Were it still there when the dialog opens, the edit would
    // start from "старый" and not from "нач".
    report::globalVariables().set(QStringLiteral("Answer"), QStringLiteral("старый"));
    int beforePrepare = 0;
    int round = 0;
    QString layoutKey;
    TPreviewAdvForm::setModalRunner([&](TPreviewAdvForm &form) {
        form.show();
        EXPECT_FALSE(form.dialogOffered());
        layoutKey = form.LayoutKey;
        // The first showing answers Yes, the second Accepted, which makes two preparations in all.
        // The handler is called for each of them, while the dialog is asked only at the start.
        return ++round == 1 ? TPreviewAdvForm::kResultYes : int(QDialog::Accepted);
    });
    ASSERT_TRUE(report::PreviewReport(*printed, dialog, {}, {}, [&](report::Report &) { ++beforePrepare; }));
    EXPECT_EQ(startedFrom.join(QLatin1Char('/')).toStdString(), "нач"); // the globals were cleared first
    EXPECT_EQ(beforePrepare, 2);
    // Without a layout key there is no name to keep the window's size under.
    EXPECT_TRUE(layoutKey.isEmpty());
}

TEST_F(PreviewAdvFormTest, ScalesAndDisplayButtons)
{
    load();
    TPreviewAdvForm::setModalRunner([&](TPreviewAdvForm &form) {
        form.resize(800, 600);
        form.show();
        QAction *item75 = nullptr;
        for (QAction *a : form.ProcMenu()->actions())
            if (a->text() == QStringLiteral("75%"))
                item75 = a;
        // The check is followed by a plain return, because an ASSERT cannot leave a lambda that
        // has to give a result.
        EXPECT_NE(item75, nullptr);
        if (!item75)
            return int(QDialog::Accepted);
        // The choice has to show in three places: the zoom of the pages, the tick in the menu and
        // the text of the zoom button.
        item75->trigger();
        EXPECT_NEAR(form.frPreview()->zoomPercent(), 75.0, 0.01);
        EXPECT_TRUE(item75->isChecked());
        EXPECT_EQ(form.findChild<QToolButton *>(QStringLiteral("ZoomBtn"))->text(), QStringLiteral("75%"));

        auto *hundred = form.findChild<QToolButton *>(QStringLiteral("HundredPercentZoomBtn"));
        auto *whole = form.findChild<QToolButton *>(QStringLiteral("WholePageZoomBtn"));
        auto *width = form.findChild<QToolButton *>(QStringLiteral("PageWidrhZoomBtn"));
        EXPECT_TRUE(width->isChecked()); // the page width at start
        // Whole page and page width exclude each other: pressing one releases the other and
        // switches the zoom mode of the preview.
        whole->click();
        EXPECT_TRUE(whole->isChecked());
        EXPECT_FALSE(width->isChecked());
        EXPECT_EQ(form.frPreview()->zoomMode(), report::PreviewWidget::ZoomMode::WholePage);
        // "100%" is the page width, shown by the page-width button alone.
        EXPECT_FALSE(hundred->isVisible());
        width->click();
        EXPECT_TRUE(width->isChecked());
        EXPECT_EQ(form.frPreview()->zoomMode(), report::PreviewWidget::ZoomMode::PageWidth);

        // Opens the menu without waiting for a choice, so the items can be counted while it is up.
        // It has to be hidden by hand afterwards.
        form.ZoomBtnClick();
        int visible = 0;
        for (QAction *a : form.ProcMenu()->actions())
            visible += a->isVisible() && !a->isSeparator();
        EXPECT_EQ(visible, 8);
        form.ProcMenu()->hide();
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(reports::PreviewModuleReport(*printed, dialog, {}, {}, {}));
}

// Both runs are stored before either is read back, so the second would spoil the first if the two
// titles shared one place. The printed title is the same in both, which leaves the dialog's title
// as the only difference.
TEST_F(PreviewAdvFormTest, EachDialogTitleKeepsItsOwnLayout)
{
    const struct
    {
        QString dialogTitle;
        // The sizes are taken from the screen so that the window fits on it. On a free area of 800
        // by 600 they would be 796 by 540 and 794 by 480, different in both directions.
        QSize size;
    } runs[] = {
        {QStringLiteral("Первый"), QGuiApplication::primaryScreen()->availableGeometry().size() - QSize(4, 60)},
        {QStringLiteral("Второй"), QGuiApplication::primaryScreen()->availableGeometry().size() - QSize(6, 120)}};
    for (const auto &run : runs) {
        load(QStringLiteral("Отчёт"), run.dialogTitle);
        TPreviewAdvForm::setModalRunner([&](TPreviewAdvForm &form) {
            form.show();
            // Where the whole window stays on the (small) offscreen screen.
            form.move(0, 0);
            form.resize(run.size);
            // The window is closed with its new size before the runner returns; the second loop
            // only reads the size it was opened with.
            form.done(QDialog::Accepted);
            return int(QDialog::Accepted);
        });
        ASSERT_TRUE(reports::PreviewModuleReport(*printed, dialog, {}, {}, {}));
    }
    // Writing out and then emptying the list makes sure that the sizes read below have been
    // through the database and are not just still in memory.
    shell::KivMementoList().SaveAll();
    shell::KivMementoList().Clear(); // read back from the database
    for (const auto &run : runs) {
        load(QStringLiteral("Отчёт"), run.dialogTitle);
        QSize opened;
        TPreviewAdvForm::setModalRunner([&](TPreviewAdvForm &form) {
            form.show();
            opened = form.size();
            return int(QDialog::Accepted);
        });
        ASSERT_TRUE(reports::PreviewModuleReport(*printed, dialog, {}, {}, {}));
        EXPECT_EQ(opened.width(), run.size.width()) << run.dialogTitle.toStdString();
        EXPECT_EQ(opened.height(), run.size.height()) << run.dialogTitle.toStdString();
    }
}

// The dialog of moduleBody and a report of 40 rows a page over the source
// Rows, "Страница [PAGE#] из [TOTALPAGES]" at every page's foot; its footer's
// script leaves a global behind, as report scripts do.
const QString kBigBody = QStringLiteral(R"(<module version="1">
 <report name="Dlg" tag="1" title="Большой">
  <dialog name="D" caption="Вопрос" width="200" height="100">
   <control class="edit" name="ValueEdit" left="10" top="10" width="100" height="24"/>
   <control class="button" name="OkBtn" left="10" top="50" width="80" height="26" caption="ОК" modalResult="ok">
    <event name="OnClick">Answer := ValueEdit.Text</event>
   </control>
   <control class="button" name="CancelBtn" left="100" top="50" width="80" height="26" caption="Отмена" modalResult="cancel"/>
  </dialog>
 </report>
 <report name="Big" tag="2" title="Большой отчёт">
  <page name="P" width="210" height="297" marginLeft="10" marginTop="10" marginRight="10" marginBottom="10">
   <band kind="masterData" name="Row" height="6.7" source="Rows"><text name="N" width="30" height="6.7">[Rows.N]</text></band>
   <band kind="pageFooter" name="PF" height="6" printOnFirstPage="true">
    <text name="Page" width="190" height="6" align="right">Страница [PAGE#] из [TOTALPAGES]<script>Touched := 1</script></text>
   </band>
  </page>
 </report>
</module>)");

// The preview window on screen, else null.
TPreviewAdvForm *shownPreview()
{
    // For the timer callbacks, which run while the preview call is still busy and so have no
    // reference to the window.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *form = qobject_cast<TPreviewAdvForm *>(w); form && form->isVisible())
            return form;
    return nullptr;
}

// The window notifications the main window receives.
class NotifyRecorder final : public QWidget
{
public:
    QList<int> codes;

protected:
    // Codes are kept in the order they arrive, and the event counts as handled. Everything else
    // goes to QWidget, so the recorder still behaves as a normal window.
    bool event(QEvent *event) override
    {
        if (event->type() == ui::ViewNotifyEvent::eventType()) {
            codes << static_cast<ui::ViewNotifyEvent *>(event)->code();
            return true;
        }
        return QWidget::event(event);
    }
};

// Adds a report long enough for the timers to catch it in the middle of its layout.
class PreviewAdvLargeTest : public PreviewAdvFormTest
{
protected:
    void loadBig()
    {
        m = loadModule(kBigBody);
        dialog = static_cast<report::Report *>(m->find(QStringLiteral("Dlg")));
        printed = static_cast<report::Report *>(m->find(QStringLiteral("Big")));
        // One page holds 40 rows: 297 less two margins of 10 and a footer of 6 leaves 271, and 271
        // / 6.7 is a little over 40. The 40000 rows therefore make exactly 1000 pages, the number
        // the tests count on.
        for (int i = 1; i <= 40000; ++i)
            rows.appendRow({i});
        // The report is given the address of the source and reads it during the layout, so the
        // rows have to live at least as long as the run.
        printed->addSource(QStringLiteral("Rows"), &rows);
        answerDialogWith(QStringLiteral("ответ"));
    }
    static bool enabled(TPreviewAdvForm &form, const char *name)
    {
        // The button must exist under that name, as the pointer is used unchecked.
        return form.findChild<QToolButton *>(QLatin1String(name))->isEnabled();
    }

    report::MemorySource rows{{QStringLiteral("N")}};
};

TEST_F(PreviewAdvLargeTest, PageOneShowsWhileTheRestAreLaidOutAndTheTotalFollows)
{
    loadBig();
    struct
    {
        bool seen = false;
        int pages = 0;
        QString footer;
        // These start as true, the opposite of what is expected, so the checks cannot pass unless
        // the probe has really read the buttons.
        bool print = true, save = true, dialog = true;
    } whilePreparing;
    QTimer probe;
    // An interval of 0 fires on each turn of the event loop. The probe can therefore look at the
    // window only if the layout lets events through between its pages.
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        TPreviewAdvForm *form = shownPreview();
        // Takes one sample only, the first at which the window is visible and still preparing.
        // Later calls return at once and leave it as it was.
        if (whilePreparing.seen || !form || !form->isPreparing())
            return;
        whilePreparing.seen = true;
        whilePreparing.pages = form->frPreview()->pageCount();
        // The number of pages is not known before the last one is laid out, so the footer of page
        // one still carries the placeholder at this point.
        whilePreparing.footer = form->frPreview()->preparedReport().pageTexts(0).last();
        whilePreparing.print = enabled(*form, "PrintBtn");
        whilePreparing.save = enabled(*form, "SaveBtn");
        whilePreparing.dialog = enabled(*form, "DialogBtn");
    });
    probe.start();
    int pages = 0;
    QString footer, label;
    bool print = false;
    // By the time this runner is called the layout is complete: the total is filled in, also on
    // page one, and the buttons are free again.
    TPreviewAdvForm::setModalRunner([&](TPreviewAdvForm &form) {
        pages = form.frPreview()->pageCount();
        footer = form.frPreview()->preparedReport().pageTexts(0).last();
        label = form.findChild<QLabel *>(QStringLiteral("PageLabel"))->text();
        print = enabled(form, "PrintBtn") && enabled(form, "DialogBtn");
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(reports::PreviewModuleReport(*printed, dialog, {QStringLiteral("DefaultInt")}, {0}, {}));

    ASSERT_TRUE(whilePreparing.seen);
    EXPECT_GE(whilePreparing.pages, 1);
    EXPECT_LT(whilePreparing.pages, 1000);
    EXPECT_EQ(whilePreparing.footer.toStdString(), "Страница 1 из [TOTALPAGES]");
    EXPECT_FALSE(whilePreparing.print);
    EXPECT_FALSE(whilePreparing.save);
    EXPECT_FALSE(whilePreparing.dialog);
    EXPECT_EQ(pages, 1000);
    EXPECT_EQ(footer.toStdString(), "Страница 1 из 1000");
    EXPECT_EQ(label.toStdString(), "Страница 1 из 1000");
    EXPECT_TRUE(print);
}

TEST_F(PreviewAdvLargeTest, ClosingWhileTheReportIsLaidOutStopsItAndTheRunRestoresTheGlobals)
{
    loadBig();
    report::globalVariables().set(QStringLiteral("Answer"), QStringLiteral("до"));
    // A copy of the globals before the run. The dialog writes Answer and the footer's script
    // writes Touched, so without the restoring guard the comparison at the end would fail.
    const report::Variables before = report::globalVariables();
    int closedAt = 0;
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        TPreviewAdvForm *form = shownPreview();
        // Waits for 40 pages, so that the layout is stopped well on its way and not before it has
        // begun. Once closed, the probe does nothing more.
        if (closedAt || !form || form->frPreview()->pageCount() < 40)
            return;
        closedAt = form->frPreview()->pageCount();
        form->findChild<QToolButton *>(QStringLiteral("CloseBtn"))->click();
    });
    probe.start();
    bool shownModally = false;
    TPreviewAdvForm::setModalRunner([&](TPreviewAdvForm &) {
        shownModally = true;
        return int(QDialog::Accepted);
    });
    bool result = true;
    {
        report::GlobalVariablesGuard run; // as the report run keeps them
        // The guard lives in this inner block, so the globals are already put back when the checks
        // below compare them.
        result = reports::PreviewModuleReport(*printed, dialog, {QStringLiteral("DefaultInt")}, {0}, {});
    }
    EXPECT_FALSE(result);
    // Closing during the layout ends the run before the modal part, so the runner must not be
    // called at all.
    EXPECT_FALSE(shownModally);
    EXPECT_GE(closedAt, 40);
    // Half of the rows would be 500 pages. The close comes soon after page 40, about 1600 rows,
    // which leaves ample room for the layout to read a little ahead.
    EXPECT_LT(rows.position(), 20000); // the rest was not laid out
    // The pages already made are thrown away, so the report is not left half prepared.
    EXPECT_EQ(printed->preparedReport().pageCount(), 0);
    EXPECT_FALSE(printed->isPreparing());
    EXPECT_TRUE(report::globalVariables() == before);
}

TEST_F(PreviewAdvFormTest, AWindowOpenedFromThePreviewTakesInputWhileEarlierOnesWait)
{
    load();
    // On screen before the preview opens, so it is one of the windows that the preview's modal
    // state has to block.
    QLineEdit earlier;
    earlier.show();
    QPointer<QLineEdit> card;
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        TPreviewAdvForm *form = shownPreview();
        // Acts once: after the first pass the card exists, or the window is not up yet.
        if (card || !form)
            return;
        // What a drill-down does: a card opens on top of the preview.
        card = new QLineEdit;
        card->setAttribute(Qt::WA_DeleteOnClose);
        card->show();
        // The same key press is sent to both windows while the preview is modal. The card takes it
        // since it was opened later, and the older window must ignore it.
        QTest::keyClicks(card, QStringLiteral("123"));
        QTest::keyClicks(&earlier, QStringLiteral("9"));
        // Ends the real modal loop. No runner is set in this test, so nothing else would close the
        // window.
        form->done(QDialog::Accepted);
    });
    probe.start();
    ASSERT_TRUE(reports::PreviewModuleReport(*printed, dialog, {}, {}, {})); // shown the program's own modal way
    ASSERT_TRUE(card);
    EXPECT_EQ(card->text(), QStringLiteral("123"));
    EXPECT_TRUE(card->isVisible()); // it stays after the preview closed
    EXPECT_TRUE(earlier.text().isEmpty());
    // The same key as before now gets through, so it was the preview that held the older window
    // back and not the way the key was sent.
    QTest::keyClicks(&earlier, QStringLiteral("9"));
    EXPECT_EQ(earlier.text(), QStringLiteral("9"));
    // The card deletes itself only when it is closed, and here it is still open.
    delete card;
}

TEST_F(PreviewAdvFormTest, TheMainWindowListsThePreviewWhileItIsOpen)
{
    load();
    NotifyRecorder mainWindow;
    // The recorder stands in for the main window. It is a local, so the pointer is taken back
    // before the test ends.
    ui::setMainWindow(&mainWindow);
    QList<int> whileOpen;
    TPreviewAdvForm::setModalRunner([&](TPreviewAdvForm &form) {
        form.show();
        // Notifications arrive as events, so the queue has to be emptied before the codes are
        // read. The same goes for the closing one after the run.
        QCoreApplication::processEvents();
        whileOpen = mainWindow.codes;
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(reports::PreviewModuleReport(*printed, dialog, {}, {}, {}));
    QCoreApplication::processEvents();
    ui::setMainWindow(nullptr);
    // Code 1 comes with the opening and code 2 with the closing. While the window is up only the
    // first may have arrived.
    EXPECT_EQ(whileOpen, QList<int>{1});
    EXPECT_EQ(mainWindow.codes, (QList<int>{1, 2}));
}

// A main window filling the screen with its menu and tool panel at the top:
// a preview never placed opens below the panels, as journals and cards do;
// one placed before reopens with its frame where it was.
TEST_F(PreviewAdvFormTest, PreviewsOpenBelowTheMainWindowsPanelsAndReopenWhereTheyWere)
{
    load();
    QMainWindow mainWindow;
    mainWindow.menuBar()->addMenu(QStringLiteral("Отчёты"));
    mainWindow.addToolBar(QStringLiteral("Панель"))->addAction(QStringLiteral("Кнопка"));
    mainWindow.setCentralWidget(new QWidget);
    mainWindow.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    mainWindow.show();
    // The tool bar has its final place and height only after the layout events have run, and its
    // lower edge is measured next.
    QCoreApplication::processEvents();
    ui::setMainWindow(&mainWindow);
    const auto *toolBar = mainWindow.findChild<QToolBar *>();
    const int panelsBottom = toolBar->mapToGlobal(QPoint(0, toolBar->height())).y();
    ASSERT_GT(panelsBottom, 0);

    QRect opened;
    int shift = 0; // right, as far as the window stays on the screen
    TPreviewAdvForm::setModalRunner([&](TPreviewAdvForm &form) {
        form.show();
        QCoreApplication::processEvents();
        opened = form.frameGeometry();
        // Moves the window by 40 pixels, or by less if the screen ends sooner: with 25 pixels free
        // on the right the shift is 25. A window pushed over the edge might be moved back on
        // reopening and spoil the comparison.
        shift = std::min(40, QGuiApplication::primaryScreen()->availableGeometry().right() - opened.right());
        form.move(opened.left() + shift, panelsBottom + 30);
        QCoreApplication::processEvents();
        // The window is closed at its new place, so this is the position the next opening has to
        // find.
        form.done(QDialog::Accepted);
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(reports::PreviewModuleReport(*printed, dialog, {}, {}, {}));
    // At the top of the free area, across its middle.
    EXPECT_EQ(opened.top(), panelsBottom);
    EXPECT_NEAR(opened.center().x(), mainWindow.frameGeometry().center().x(), 2);

    // Built from the same two numbers that the runner moved the window to, and compared with the
    // corner of the frame, not of the inner area.
    const QPoint movedTo(opened.left() + shift, panelsBottom + 30);
    QPoint reopened;
    TPreviewAdvForm::setModalRunner([&](TPreviewAdvForm &form) {
        form.show();
        QCoreApplication::processEvents();
        reopened = form.frameGeometry().topLeft();
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(reports::PreviewModuleReport(*printed, dialog, {}, {}, {}));
    EXPECT_EQ(reopened, movedTo);

    // The engine's own preview of a report without a dialog, too.
    QRect plain;
    // The call below blocks until its window closes, so the timer is set beforehand and fires
    // inside that window's own loop, where it measures the frame and closes it.
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *preview = qobject_cast<report::PreviewWindow *>(w); preview && preview->isVisible()) {
                plain = preview->frameGeometry();
                preview->done(QDialog::Accepted);
            }
    });
    ASSERT_TRUE(report::PreviewWindow::showReport(*printed, nullptr));
    ui::setMainWindow(nullptr);
    // The rectangle stays invalid if the timer found no visible preview, and its top would then
    // mean nothing.
    ASSERT_TRUE(plain.isValid());
    EXPECT_EQ(plain.top(), panelsBottom);
}

// A preview opens with every button of its tool bar in sight, one control
// naming a scale and room for a page below, whatever size an earlier run
// left; a roomy size the user chose is kept.
TEST_F(PreviewAdvFormTest, OpensWithItsWholeToolBarAndOneScaleControl)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const struct
    {
        const char *what;
        QSize left; // by the run before, none: never opened
        bool kept;
    } cases[] = {
        {"never opened", QSize(), false},
        {"left small", QSize(390, 290), false},
        {"left roomy", QSize(screen.width() - 4, screen.height() - 40), true},
    };
    int run = 0;
    for (const auto &c : cases) {
        // An emptied store and a title of its own keep each case from inheriting the size left by
        // the one before.
        shell::KivMementoList().Clear();
        load(QStringLiteral("Отчёт"), QStringLiteral("Размер %1").arg(++run));
        // A default QSize is invalid and stands for a window never opened before, so the run that
        // leaves a size behind is skipped.
        if (c.left.isValid()) {
            TPreviewAdvForm::setModalRunner([&](TPreviewAdvForm &form) {
                form.show();
                // From the corner of the screen even the roomy size fits, so nothing has to shrink
                // it.
                form.move(screen.topLeft());
                form.resize(c.left);
                form.done(QDialog::Accepted);
                return int(QDialog::Accepted);
            });
            ASSERT_TRUE(reports::PreviewModuleReport(*printed, dialog, {}, {}, {})) << c.what;
        }
        TPreviewAdvForm::setModalRunner([&](TPreviewAdvForm &form) {
            form.show();
            // Lets the tool bar place its buttons before their positions are read.
            QCoreApplication::processEvents();
            auto *panel = form.findChild<QToolBar *>(QStringLiteral("Panel1"));
            EXPECT_TRUE(panel) << c.what;
            if (!panel)
                return int(QDialog::Accepted);
            QStringList hidden, scales;
            for (QAction *a : panel->actions()) {
                QWidget *w = panel->widgetForAction(a);
                if (!a->isVisible() || !w)
                    continue;
                // A button counts as hidden also when it lies partly outside the bar, not just
                // when the bar has taken it off the screen.
                if (!w->isVisible() || !panel->rect().contains(w->geometry()))
                    hidden << w->objectName();
                // Any visible button whose text ends in a percent sign names a scale. Only the
                // zoom button may do so.
                if (auto *b = qobject_cast<QToolButton *>(w); b && b->text().endsWith(QLatin1Char('%')))
                    scales << b->objectName();
            }
            EXPECT_TRUE(hidden.isEmpty()) << c.what << ": " << hidden.join(QLatin1Char(' ')).toStdString();
            EXPECT_EQ(scales, QStringList{QStringLiteral("ZoomBtn")}) << c.what;
            EXPECT_GE(form.frPreview()->height(), 400) << c.what;
            // The small size has to give way to the whole tool bar and the room for a page, so
            // only the roomy one is compared exactly.
            if (c.kept) {
                EXPECT_EQ(form.size(), c.left) << c.what;
            }
            return int(QDialog::Accepted);
        });
        ASSERT_TRUE(reports::PreviewModuleReport(*printed, dialog, {}, {}, {})) << c.what;
    }
}

QAction *itemNamed(QMenu &menu, const QString &path)
{
    // Each part of the path is the caption of an item, and all parts but the last must be
    // submenus. For "Склад/Остатки товаров" the first pass steps into the submenu "Склад", and the
    // second returns the item found there.
    const QStringList parts = path.split(QLatin1Char('/'));
    QMenu *current = &menu;
    for (qsizetype i = 0; i < parts.size(); ++i)
        for (QAction *a : current->actions()) {
            if (a->text() != parts.at(i))
                continue;
            if (i + 1 == parts.size())
                return a;
            current = a->menu();
            // Leaves the loop over the old menu's items, so that the next part is looked up among
            // those of the submenu.
            break;
        }
    return nullptr;
}

// The demo catalogue's reports run from their menu items into the window.
class PreviewAdvCatalogueTest : public PreviewAdvFormTest
{
protected:
    void TearDown() override
    {
        // The preparers of these tests refer to locals of the test body, so they are dropped
        // before the rest is taken down.
        reports::clearRunPreparers();
        PreviewAdvFormTest::TearDown();
    }
};

TEST_F(PreviewAdvCatalogueTest, GoodsRestsAskAgainFromTheLastAnswers)
{
    QTemporaryDir cache;
    reports::TMenuGenerator generator(cache.path());
    QMenu menu;
    // Fills the menu from the demo catalogue, so the item found below carries a real row key and
    // report code, and the click takes the same way as in the program.
    generator.BuildReportMenu(&menu, QStringLiteral("ReportMnu"));
    QAction *item = itemNamed(menu, QStringLiteral("Склад/Остатки товаров"));
    ASSERT_NE(item, nullptr);

    // First the whole list, then from "Параметры" only the goods with a rest.
    bool onlyRest = false;
    // A list of this test's own, hiding the fixture's: the dialog here has other controls, and its
    // state is noted as "group|tick".
    QStringList startedFrom;
    reports::addRunPreparer([&](report::Report &r, const views::TGlbRec &) {
        r.setDialogRunner([&](QDialog &d) {
            auto *group = d.findChild<QComboBox *>(QStringLiteral("GroupBox"));
            auto *rest = d.findChild<QCheckBox *>(QStringLiteral("OnlyRestBox"));
            // Read before the tick is changed, so the entry shows what the dialog took over from
            // the answers given last.
            startedFrom << group->currentText() + QLatin1Char('|') + QString::number(rest->isChecked());
            rest->setChecked(onlyRest);
            d.findChild<QPushButton *>(QStringLiteral("OkBtn"))->click();
            return d.result();
        });
    });
    int allPages = 0, restPages = 0;
    QString caption, footer;
    TPreviewAdvForm::setModalRunner([&](TPreviewAdvForm &form) {
        form.show();
        caption = form.windowTitle();
        const report::PreparedReport &pages = form.frPreview()->preparedReport();
        allPages = pages.pageCount();
        footer = pages.pageTexts(0).last();
        // The flag has to change before the click, because the dialog is answered while the click
        // is still being handled.
        onlyRest = true;
        form.findChild<QToolButton *>(QStringLiteral("DialogBtn"))->click();
        // The report is fetched from the preview anew, after the rebuild has replaced its pages.
        restPages = form.frPreview()->preparedReport().pageCount();
        return int(QDialog::Accepted);
    });
    generator.ReportClick(item);

    EXPECT_EQ(caption.toStdString(), "Предварительный просмотр - Остатки товаров");
    EXPECT_GE(allPages, 7);
    EXPECT_EQ(footer.toStdString(), QStringLiteral("Страница 1 из %1").arg(allPages).toStdString());
    EXPECT_GE(restPages, 1);
    EXPECT_LT(restPages, allPages);
    // The first run was answered without the tick, so the second dialog has to start unticked as
    // well. It would show 1 only if it had been opened once more after that.
    EXPECT_EQ(startedFrom.join(QLatin1Char('/')).toStdString(), "Все группы|0/Все группы|0");
}

TEST_F(PreviewAdvCatalogueTest, CrossTableHidesPageSetupAndRebuildsFromParameters)
{
    QTemporaryDir cache;
    reports::TMenuGenerator generator(cache.path());
    QMenu menu;
    generator.BuildReportMenu(&menu, QStringLiteral("ReportMnu"));
    QAction *item = itemNamed(menu, QStringLiteral("Бухгалтерия/Обороты по кредиту счетов"));
    ASSERT_NE(item, nullptr);
    int dialogs = 0;
    reports::addRunPreparer([&](report::Report &r, const views::TGlbRec &) {
        r.setDialogRunner([&](QDialog &d) {
            // Counts one dialog when the item is clicked and one more for the "Параметры" button.
            ++dialogs;
            d.findChild<QPushButton *>(QStringLiteral("OkBtn"))->click();
            return d.result();
        });
    });
    QString caption;
    bool pageSetupHidden = false;
    // Starting at -1 keeps "the runner was never called" apart from "no pages". The equality at
    // the end would hold for two values of -1, so the check for at least one page is needed with
    // it.
    int pagesBefore = -1, pagesAfter = -1;
    TPreviewAdvForm::setModalRunner([&](TPreviewAdvForm &form) {
        form.show();
        caption = form.windowTitle();
        pageSetupHidden = !form.pageSetupOffered();
        pagesBefore = form.frPreview()->pageCount();
        form.findChild<QToolButton *>(QStringLiteral("DialogBtn"))->click();
        pagesAfter = form.frPreview()->pageCount();
        return int(QDialog::Accepted);
    });
    generator.ReportClick(item);
    EXPECT_EQ(caption.toStdString(), "Предварительный просмотр - Обороты по кредиту счетов");
    EXPECT_TRUE(pageSetupHidden);
    EXPECT_EQ(dialogs, 2);
    EXPECT_GE(pagesBefore, 1);
    // The same answers give the same cross table, so the rebuild must replace the pages and not
    // add to them.
    EXPECT_EQ(pagesAfter, pagesBefore);
}

} // namespace
