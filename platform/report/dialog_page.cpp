/*
 * Runs a modal window over the page's controls and returns its result. Control events run their
 * scripts inside the event loop, where an exception must not escape, so a failure is parked in
 * pending, the window is closed and the error is rethrown at the end. A bad typed value is the
 * exception: it is reported against its field and the window stays open.
 */
#include "platform/report/dialog_page.h"

#include "platform/report/error.h"
#include "platform/report/value.h"
#include "platform/ui/dialog_service.h"

#include <QDialog>
#include <QLineEdit>

#include <exception>

namespace report {

DialogControl *DialogPage::findControl(const QString &controlName) const
{
    for (const auto &c : m_controls)
        if (c->name().compare(controlName, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

namespace {

// What the dialog calls a control: the text of the label standing left of it
// on its line, else its name.
QString captionOf(const DialogControl &field, const std::vector<std::unique_ptr<DialogControl>> &controls)
{
    const QRect at = field.geometry();
    const DialogControl *best = nullptr;
    int gap = 0;
    for (const auto &c : controls) {
        if (c.get() == &field || c->className().compare(QLatin1String("label"), Qt::CaseInsensitive) != 0)
            continue;
        const QRect label = c->geometry();
        const bool sameLine = label.top() < at.bottom() && label.bottom() > at.top();
        // Gap between the label's right edge and the field: a label at 10 with width 50 and a
        // field at 70 give 10. An overlap of up to 2 pixels still counts as standing left.
        const int distance = at.left() - (label.left() + label.width());
        if (!sameLine || distance < -2 || toText(c->property(QStringLiteral("Text"))).trimmed().isEmpty())
            continue;
        if (!best || distance < gap) {
            best = c.get();
            gap = distance;
        }
    }
    QString caption =
        best ? toText(best->property(QStringLiteral("Text"))).remove(QLatin1Char('&')).trimmed() : QString();
    if (caption.endsWith(QLatin1Char(':')))
        caption.chop(1);
    return caption.isEmpty() ? field.name() : caption;
}

} // namespace

int DialogPage::run(const Evaluator &evaluator, const Script::Assigner &assign, const Runner &runner)
{
    QDialog dialog;
    dialog.setWindowTitle(caption);
    dialog.resize(width, height);
    dialog.setObjectName(name);
    std::exception_ptr pending;

    for (const auto &control : m_controls) {
        DialogControl *c = control.get();
        c->createWidget(&dialog, [&, c](const QString &event) {
            // After the first stored error later events are ignored, so that error is the one
            // reported.
            if (pending)
                return;
            try {
                if (const Script *script = c->eventScript(event))
                    script->run(evaluator, assign);
                // The script runs first, so one that throws keeps the click from closing the
                // window with its modal result.
                if (event == QLatin1String("OnClick") && c->modalResult() != 0)
                    dialog.done(c->modalResult());
            } catch (const InputError &e) {
                // A value typed into one of the dialog's fields: the dialog
                // stays with every answer as typed, the field named and
                // focused for a new one.
                const qsizetype dot = e.source().indexOf(QLatin1Char('.'));
                // "LowPriceE.Text" gives the control LowPriceE; a source without a dot, or naming
                // no live control, ends the dialog like any other error.
                DialogControl *field = dot > 0 ? findControl(e.source().left(dot)) : nullptr;
                if (!field || !field->widget()) {
                    pending = std::current_exception();
                    dialog.done(0);
                    return;
                }
                ui::DialogService::instance().ErrorBox(
                    QStringLiteral("%1: %2").arg(captionOf(*field, m_controls), e.hint()));
                field->widget()->setFocus();
                if (auto *edit = qobject_cast<QLineEdit *>(field->widget()))
                    edit->selectAll();
            } catch (...) {
                pending = std::current_exception();
                dialog.done(0);
            }
        });
    }

    m_window = &dialog;
    int result = 0;
    try {
        // An error thrown by this script itself goes straight to the caller, and the controls are
        // not captured then.
        if (!onActivate.isEmpty())
            onActivate.run(evaluator, assign);
        result = runner ? runner(dialog) : dialog.exec();
    } catch (...) {
        m_window = nullptr;
        throw;
    }
    m_window = nullptr;
    // The widgets go with the local dialog, so their state must be read before run returns.
    for (const auto &control : m_controls)
        control->captureWidget();
    if (pending)
        std::rethrow_exception(pending);
    return result;
}

} // namespace report
