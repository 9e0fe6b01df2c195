/*
 * Carries out a preview window's commands and shows such a window modally. Each command asks the
 * user through a dialog and then works on the pages held by the preview widget: save, load and
 * print go on to saveTo, loadFrom and printTo, whose results they report. The printer, the paper
 * choice and the last search text are kept between commands. execPreview waits in a nested event
 * loop while an EarlierWindowsBlocker swallows input for windows that were already visible, so
 * windows opened later stay usable.
 */
#include "platform/report/preview_actions.h"

#include "platform/report/error.h"
#include "platform/report/export_filter.h"
#include "platform/report/prepared_report.h"
#include "platform/report/preview_widget.h"
#include "platform/report/report.h"
#include "platform/report/report_printer.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/window_ties.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QTimer>
#include <QToolButton>

#include <exception>
#include <optional>

namespace report {

namespace {

const QString kPreparedFilter = QStringLiteral("prepared");

} // namespace

EarlierWindowsBlocker::EarlierWindowsBlocker(QWidget *preview)
    : m_preview(preview)
{
    // The list is taken once, so the blocker has to be created before the preview opens windows of
    // its own. Windows hidden at this moment are not blocked if they appear later.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != preview && w->isVisible())
            m_blocked.append(w);
    qApp->installEventFilter(this);
}

EarlierWindowsBlocker::~EarlierWindowsBlocker()
{
    qApp->removeEventFilter(this);
}

// Installed on the application, this sees events before their receivers do; returning true
// swallows the event.
bool EarlierWindowsBlocker::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        // Input goes to child widgets, so the window around the receiver decides. Receivers that
        // are not widgets are let through.
        if (auto *w = qobject_cast<QWidget *>(watched))
            return isBlocked(w->window());
        return false;
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
        // A menu shortcut reaches its action, not a widget: the active window decides.
        return isBlocked(QApplication::activeWindow());
    case QEvent::Close:
        if (auto *w = qobject_cast<QWidget *>(watched); w && w->isWindow() && isBlocked(w)) {
            // A close event starts out accepted, and QWidget::close reads that flag. Swallowing
            // the event alone would still let the window close.
            event->ignore();
            return true;
        }
        return false;
    case QEvent::WindowActivate:
        // A waiting window the user clicked would hide the preview that
        // keeps it waiting, and the program would look hung: the preview
        // comes to the front instead.
        if (auto *w = qobject_cast<QWidget *>(watched); w && w->isWindow() && isBlocked(w) && m_preview)
            QTimer::singleShot(0, m_preview, [preview = m_preview] {
                // Runs from the event loop once the activation is over, by which time the preview
                // may be hidden, gone or already in front.
                if (preview && preview->isVisible() && !preview->isActiveWindow()) {
                    preview->raise();
                    preview->activateWindow();
                }
            });
        return false;
    default:
        return false;
    }
}

bool EarlierWindowsBlocker::isBlocked(const QWidget *window) const
{
    // Null has to stop here: there may be no active window, and entries for destroyed windows have
    // turned into null pointers that would compare equal to it.
    if (!window)
        return false;
    for (const QPointer<QWidget> &w : m_blocked)
        if (w == window)
            return true;
    return false;
}

namespace {
// A static inside the function is created on first use, so setting the placement does not depend
// on initialisation order.
std::function<void(QWidget &)> &previewPlacement()
{
    static std::function<void(QWidget &)> place;
    return place;
}
} // namespace

void setPreviewPlacement(std::function<void(QWidget &)> place)
{
    previewPlacement() = std::move(place);
}

int execPreview(QDialog &window, const EarlierWindowsBlocker *blocking)
{
    std::optional<EarlierWindowsBlocker> own;
    // Has to be in place before the window is shown and lasts until this function returns.
    if (!blocking)
        own.emplace(&window);
    // The window may be deleted while the loop runs; after the loop it is reached only through
    // this pointer.
    const QPointer<QDialog> self(&window);
    // The window it was opened from: the preview stays above it, and it is
    // in front again with the keyboard when the preview closes.
    const QPointer<QWidget> caller = ui::modalOwner(&window);
    // Qt's own modality would also block windows opened from the preview, so the blocker does that
    // work instead.
    window.setWindowModality(Qt::NonModal);
    // Clears the result of an earlier showing, which would otherwise be returned if this one ends
    // without setting its own.
    window.setResult(0);
    if (previewPlacement())
        previewPlacement()(window);
    if (caller)
        ui::keepAboveOwner(window, caller);
    QEventLoop loop;
    QObject::connect(&window, &QDialog::finished, &loop, &QEventLoop::quit);
    // Deleting the window has to end the loop as well, in case finished is not emitted.
    QObject::connect(&window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window.show();
    // If the window was closed during show, the quit came before the loop was running and had no
    // effect; exec would then wait forever.
    if (window.isVisible())
        loop.exec(QEventLoop::DialogExec);
    // The caller comes forward only if it still exists and is visible, and the preview is really
    // gone.
    if (caller && caller->isVisible() && (!self || !self->isVisible())) {
        caller->raise();
        caller->activateWindow();
    }
    return self ? self->result() : QDialog::Rejected;
}

QToolButton *previewButton(QWidget *parent, const char *name, const QString &text, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    return b;
}

PreviewActions::PreviewActions(PreviewWidget *preview, QWidget *window)
    : QObject(window)
    , m_preview(preview)
    , m_window(window)
{}

PreviewActions::~PreviewActions() = default;

bool PreviewActions::saveTo(const QString &fileName, const QString &filterName, QString &error)
{
    if (filterName == kPreparedFilter) {
        // QSaveFile writes to a temporary file that replaces the target on commit. The conditions
        // run in order, so a failed open or save never reaches commit and an existing file keeps
        // its content.
        QSaveFile file(fileName);
        if (!file.open(QIODevice::WriteOnly) || !m_preview->preparedReport().save(file) || !file.commit()) {
            error = QStringLiteral("Не удалось записать файл %1: %2").arg(fileName, file.errorString());
            return false;
        }
        return true;
    }
    const auto filter = ExportFilters::find(filterName);
    if (!filter) {
        error = QStringLiteral("Неизвестный формат %1").arg(filterName);
        return false;
    }
    return ExportFilters::exportReport(*filter, m_preview->preparedReport(), fileName, error);
}

bool PreviewActions::loadFrom(const QString &fileName, QString &error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Не удалось открыть файл %1: %2").arg(fileName, file.errorString());
        return false;
    }
    PreparedReport prepared;
    try {
        prepared.load(file);
    } catch (const Error &e) {
        error = e.message();
        return false;
    }
    // Reached only after a complete load, so a bad file leaves the shown report in place.
    m_preview->setPreparedReport(prepared);
    return true;
}

bool PreviewActions::printTo(QPrinter &printer)
{
    const bool ok = ReportPrinter::print(m_preview->preparedReport(), printer, m_paperChosen);
    // The print handler runs only after successful printing. If it throws, the user is told, but
    // the result stays true because the pages were printed.
    if (ok && m_report) {
        try {
            m_report->printed();
        } catch (const std::exception &e) {
            showError(QString::fromUtf8(e.what()));
        }
    }
    return ok;
}

QStringList PreviewActions::saveFilters(QStringList *names)
{
    QStringList filters{QStringLiteral("Подготовленный отчёт (*.rpx)")};
    if (names)
        *names = QStringList{kPreparedFilter};
    for (const auto &f : ExportFilters::all()) {
        // A description that already names its mask is shown as it is.
        const QString mask = QStringLiteral("(*.%1)").arg(f->extension());
        // With extension txt, "Text" becomes "Text (*.txt)", while "Text (*.txt)" stays as it is.
        filters << (f->description().endsWith(mask) ? f->description()
                                                    : QStringLiteral("%1 %2").arg(f->description(), mask));
        if (names)
            *names << f->name();
    }
    return filters;
}

int PreviewActions::chosenFilter(const QStringList &filters, const QString &chosen)
{
    // The dialog hands its filters back with their blanks simplified (it
    // shows "Ручной экспорт в Excel  (*.csv)" with one blank): compared as
    // it does, or a choice other than the first would save a prepared
    // report under the chosen name.
    const QString wanted = chosen.simplified();
    for (int i = 0; i < filters.size(); ++i)
        if (filters[i].simplified() == wanted)
            return i;
    return 0;
}

void PreviewActions::save()
{
    QStringList names;
    const QStringList filters = saveFilters(&names);
    QString chosen;
    QString fileName = QFileDialog::getSaveFileName(m_window, QStringLiteral("Сохранить отчет"), QString(),
                                                    filters.join(QStringLiteral(";;")), &chosen);
    if (fileName.isEmpty())
        return;
    const int index = chosenFilter(filters, chosen);
    // Entry 0 is the prepared format, so the export filters are shifted by one: index 3 is
    // all()[2]. This relies on saveFilters keeping the order of all().
    const QString extension = index == 0 ? QStringLiteral("rpx") : ExportFilters::all()[size_t(index - 1)]->extension();
    // A typed suffix is kept even if it differs from the filter's: "sales" becomes "sales.rpx" for
    // the prepared format, "sales.v2" stays.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QLatin1Char('.') + extension;
    QString error;
    if (!saveTo(fileName, names[index], error))
        showError(error);
}

void PreviewActions::load()
{
    const QString fileName = QFileDialog::getOpenFileName(m_window, QStringLiteral("Загрузить отчет"), QString(),
                                                          QStringLiteral("Подготовленный отчёт (*.rpx)"));
    if (fileName.isEmpty())
        return;
    QString error;
    if (!loadFrom(fileName, error))
        showError(error);
}

void PreviewActions::print()
{
    // Created on first need and shared with pageSetup, so settings made in either dialog carry
    // over to the other.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(m_printer.get(), m_window);
    // An empty preview still gets the valid range 1 to 1.
    dialog.setMinMax(1, qMax(1, m_preview->pageCount()));
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!printTo(*m_printer))
        showError(QStringLiteral("Не удалось начать печать"));
}

void PreviewActions::pageSetup()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPageSetupDialog dialog(m_printer.get(), m_window);
    // Stays set for later prints too; printTo passes it on with the pages.
    if (dialog.exec() == QDialog::Accepted)
        m_paperChosen = true;
}

void PreviewActions::find()
{
    bool ok = false;
    const QString text = QInputDialog::getText(m_window, QStringLiteral("Поиск"), QStringLiteral("Текст для поиска:"),
                                               QLineEdit::Normal, m_findText, &ok);
    if (ok && !text.isEmpty())
        findNext(text);
}

void PreviewActions::findNext(const QString &text)
{
    // Remembered even when nothing is found, so the search dialog offers the text again.
    m_findText = text;
    if (!m_preview->find(text))
        ui::DialogService::instance().InfoBox(QStringLiteral("Текст \"%1\" не найден").arg(text));
}

void PreviewActions::findNext()
{
    // Without an earlier text this asks for one. find comes back only through the overload taking
    // a non-empty text, so the two cannot call each other endlessly.
    if (m_findText.isEmpty())
        find();
    else
        findNext(m_findText);
}

void PreviewActions::showError(const QString &text) const
{
    ui::DialogService::instance().ErrorBox(text);
}

} // namespace report
