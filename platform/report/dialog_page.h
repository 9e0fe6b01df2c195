#pragma once

#include "platform/report/dialog_control.h"
#include "platform/report/script.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace report {

// A dialog page of a report: a modal window built from its controls, shown
// when the report is prepared; a result other than OK or Yes cancels the
// preparation.
class DialogPage
{
public:
    // Shows the built window and answers its result; tests put their own in
    // place of QDialog::exec.
    using Runner = std::function<int(QDialog &dialog)>;

    QString name;
    QString caption;
    int width = 320;
    int height = 200;
    // Runs once the controls are built, before the window shows: sets their
    // starting values from the program's (a period from the working dates).
    Script onActivate;

    [[nodiscard]] std::vector<std::unique_ptr<DialogControl>> &controls() { return m_controls; }
    [[nodiscard]] const std::vector<std::unique_ptr<DialogControl>> &controls() const { return m_controls; }
    [[nodiscard]] DialogControl *findControl(const QString &name) const;

    // Builds and shows the window. Control events run their scripts through
    // evaluator and assign; a script error closes the window and is thrown
    // from here once it is closed (no exception crosses the event loop).
    int run(const Evaluator &evaluator, const Script::Assigner &assign, const Runner &runner);
    // The window while run() shows it, else null.
    [[nodiscard]] QDialog *window() const { return m_window; }

    // OK (1) and Yes (6) let the report go on.
    [[nodiscard]] static bool accepts(int result) { return result == 1 || result == 6; }

private:
    std::vector<std::unique_ptr<DialogControl>> m_controls;
    QPointer<QDialog> m_window;
};

} // namespace report
