/*
 * Puts a tool bar over a preview widget and joins the two by signals, as a dialog for one report.
 * Buttons for zoom and page turning go straight to the widget, while finding, printing, page
 * setup, saving and loading go through the shared actions object, which works on the same widget.
 * Signals come back from the widget to keep the page label and the zoom button in step. showReport
 * is the usual way in: it prepares the report, then builds the window and fills it.
 */
#include "platform/report/preview_window.h"

#include "platform/report/error.h"
#include "platform/report/preview_actions.h"
#include "platform/report/preview_widget.h"
#include "platform/report/report.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace report {

// The child objects get this window as parent, directly or through the bar, so Qt deletes them
// with it. m_preview has to come before m_actions in the class, because members are initialised in
// declaration order and the actions take the widget.
PreviewWindow::PreviewWindow(QWidget *parent)
    : QDialog(parent)
    , m_preview(new PreviewWidget(this))
    , m_actions(new PreviewActions(m_preview, this))
    , m_pageLabel(new QLabel(this))
    , m_findEdit(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("Предварительный просмотр"));
    resize(900, 700);
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("Panel1"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);

    // Created before zoomChanged is connected, because that handler writes to this button. The
    // text is a starting value until the first layout reports its scale.
    m_zoomButton = previewButton(bar, "ZoomBtn", QStringLiteral("100%"), QStringLiteral("Масштаб"));
    auto *menu = new QMenu(m_zoomButton);
    // An action group is exclusive by default, so choosing one percentage unticks the one before.
    auto *group = new QActionGroup(menu);
    for (int percent : {200, 150, 120, 100, 75, 50, 25, 10}) {
        QAction *a = menu->addAction(QStringLiteral("%1%").arg(percent));
        a->setCheckable(true);
        a->setChecked(percent == 100);
        group->addAction(a);
        // The percentage is captured by value, since the loop variable is gone by the time the
        // action fires.
        connect(a, &QAction::triggered, this, [this, percent] { m_preview->setZoomPercent(percent); });
    }
    m_zoomButton->setMenu(menu);
    // A click opens the menu at once, so the button needs no clicked handler of its own.
    m_zoomButton->setPopupMode(QToolButton::InstantPopup);
    auto *width =
        previewButton(bar, "PageWidthZoomBtn", QStringLiteral("По ширине"), QStringLiteral("По ширине страницы"));
    auto *whole = previewButton(bar, "WholePageZoomBtn", QStringLiteral("Целиком"), QStringLiteral("Страница целиком"));
    auto *first = previewButton(bar, "FirstPageBtn", QStringLiteral("|<"), QStringLiteral("Первая страница"));
    auto *prior = previewButton(bar, "PriorPageBtn", QStringLiteral("<"), QStringLiteral("Предыдущая страница"));
    auto *next = previewButton(bar, "NextPageBtn", QStringLiteral(">"), QStringLiteral("Следующая страница"));
    auto *last = previewButton(bar, "LastPageBtn", QStringLiteral(">|"), QStringLiteral("Последняя страница"));
    auto *find = previewButton(bar, "FindBtn", QStringLiteral("Найти"), QStringLiteral("Поиск"));
    auto *print = previewButton(bar, "PrintBtn", QStringLiteral("Печать"), QStringLiteral("Печать"));
    auto *setup =
        previewButton(bar, "PageSetupBtn", QStringLiteral("Параметры страницы"), QStringLiteral("Параметры страницы"));
    auto *save = previewButton(bar, "SaveBtn", QStringLiteral("Сохранить"), QStringLiteral("Сохранить отчет"));
    auto *open = previewButton(bar, "OpenBtn", QStringLiteral("Открыть"), QStringLiteral("Загрузить отчет"));
    auto *close = previewButton(bar, "CloseBtn", QStringLiteral("Выход"), QStringLiteral("Выход"));
    m_findEdit->setObjectName(QStringLiteral("FindEdit"));
    m_findEdit->setPlaceholderText(QStringLiteral("Текст для поиска"));
    m_findEdit->setMaximumWidth(180);
    m_pageLabel->setObjectName(QStringLiteral("PageLabel"));
    for (QWidget *w : std::initializer_list<QWidget *>{m_zoomButton, width, whole, first, prior, m_pageLabel, next,
                                                       last, m_findEdit, find, print, setup, save, open})
        row->addWidget(w);
    // The stretch takes up the spare width and pushes the close button to the right edge.
    row->addStretch();
    row->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    // Only the preview has a stretch factor, so it gets the extra height when the window grows.
    layout->addWidget(m_preview, 1);

    connect(width, &QToolButton::clicked, this, [this] { m_preview->setZoomMode(PreviewWidget::ZoomMode::PageWidth); });
    connect(whole, &QToolButton::clicked, this, [this] { m_preview->setZoomMode(PreviewWidget::ZoomMode::WholePage); });
    connect(first, &QToolButton::clicked, m_preview, &PreviewWidget::firstPage);
    connect(prior, &QToolButton::clicked, m_preview, &PreviewWidget::priorPage);
    connect(next, &QToolButton::clicked, m_preview, &PreviewWidget::nextPage);
    connect(last, &QToolButton::clicked, m_preview, &PreviewWidget::lastPage);
    connect(find, &QToolButton::clicked, this, &PreviewWindow::findNext);
    connect(m_findEdit, &QLineEdit::returnPressed, this, &PreviewWindow::findNext);
    // Qt does not support exceptions thrown out of a slot, so print, page setup, save and load are
    // run through ui::guarded instead of being connected directly.
    connect(print, &QToolButton::clicked, this, [this] { ui::guarded([this] { m_actions->print(); }, this); });
    connect(setup, &QToolButton::clicked, this, [this] { ui::guarded([this] { m_actions->pageSetup(); }, this); });
    connect(save, &QToolButton::clicked, this, [this] { ui::guarded([this] { m_actions->save(); }, this); });
    connect(open, &QToolButton::clicked, this, [this] { ui::guarded([this] { m_actions->load(); }, this); });
    connect(close, &QToolButton::clicked, this, &QDialog::accept);
    connect(m_preview, &PreviewWidget::pageChanged, this, &PreviewWindow::updatePageLabel);
    // The signal carries the scale in effect, so the button shows a number in the fitted modes
    // too: 105.8 becomes 106%.
    connect(m_preview, &PreviewWidget::zoomChanged, this,
            [this](double percent) { m_zoomButton->setText(QStringLiteral("%1%").arg(std::lround(percent))); });
    // The standard find key only moves the focus to the search field; the find-next key repeats
    // the search with the text already there.
    auto *findKey = new QShortcut(QKeySequence::Find, this);
    connect(findKey, &QShortcut::activated, m_findEdit, [this] { m_findEdit->setFocus(); });
    auto *findAgain = new QShortcut(QKeySequence::FindNext, this);
    connect(findAgain, &QShortcut::activated, this, &PreviewWindow::findNext);
    updatePageLabel();
}

PreviewWindow::~PreviewWindow() = default;

// Null is passed on to the actions and the widget, but the pages and the title on display stay as
// they are. Otherwise the report should already be prepared, since its pages are taken here.
void PreviewWindow::setReport(Report *report)
{
    m_actions->setReport(report);
    m_preview->setReport(report);
    if (report) {
        // A blank title leaves the current window title unchanged.
        if (!report->title().trimmed().isEmpty())
            setWindowTitle(QStringLiteral("Предварительный просмотр - ") + report->title());
        setPreparedReport(report->preparedReport());
    }
}

void PreviewWindow::setPreparedReport(const PreparedReport &prepared)
{
    m_preview->setPreparedReport(prepared);
    // The widget signals only a change of page index. Going from page 0 of one report to page 0 of
    // another sends nothing, though the total may differ, so the label is renewed here.
    updatePageLabel();
}

void PreviewWindow::updatePageLabel()
{
    // Pages count from 0 inside and from 1 for the user: index 0 of 5 reads as 1 of 5, and an
    // empty report as 0 of 0.
    m_pageLabel->setText(QStringLiteral("Страница %1 из %2")
                             .arg(m_preview->pageCount() ? m_preview->currentPage() + 1 : 0)
                             .arg(m_preview->pageCount()));
}

void PreviewWindow::findNext()
{
    const QString text = m_findEdit->text();
    // With nothing to look for, the user is taken to the search field instead.
    if (text.isEmpty()) {
        m_findEdit->setFocus();
        return;
    }
    m_actions->findNext(text);
}

bool PreviewWindow::saveTo(const QString &fileName, const QString &filterName, QString &error)
{
    return m_actions->saveTo(fileName, filterName, error);
}

bool PreviewWindow::loadFrom(const QString &fileName, QString &error)
{
    const bool loaded = m_actions->loadFrom(fileName, error);
    // Renewed whatever the outcome, because a load can change the page count without a pageChanged
    // signal.
    updatePageLabel();
    return loaded;
}

bool PreviewWindow::printTo(QPrinter &printer)
{
    return m_actions->printTo(printer);
}

bool PreviewWindow::showReport(Report &report, QWidget *parent)
{
    // Preparation comes before the window exists, so a cancelled report shows nothing.
    if (!report.prepare())
        return false;
    PreviewWindow window(parent);
    // The window lives on the stack and ends with this call, so its pointer to the report does not
    // outlast the caller's object.
    window.setReport(&report);
    execPreview(window);
    return true;
}

} // namespace report
