#include "platform/report/dialog_page.h"

#include "platform/report/error.h"

#include <QDialog>

#include <exception>

namespace report {

DialogControl *DialogPage::findControl(const QString &controlName) const
{
    for (const auto &c : m_controls)
        if (c->name().compare(controlName, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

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
            if (pending)
                return;
            try {
                if (const Script *script = c->eventScript(event))
                    script->run(evaluator, assign);
                if (event == QLatin1String("OnClick") && c->modalResult() != 0)
                    dialog.done(c->modalResult());
            } catch (...) {
                pending = std::current_exception();
                dialog.done(0);
            }
        });
    }

    m_window = &dialog;
    int result = 0;
    try {
        if (!onActivate.isEmpty())
            onActivate.run(evaluator, assign);
        result = runner ? runner(dialog) : dialog.exec();
    } catch (...) {
        m_window = nullptr;
        throw;
    }
    m_window = nullptr;
    for (const auto &control : m_controls)
        control->captureWidget();
    if (pending)
        std::rethrow_exception(pending);
    return result;
}

} // namespace report
