#pragma once

#include "platform/ui/view_notify.h"
#include "shell/services/store_vars.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QWidget>

namespace apptest {

// A view window as the main window knows one: listed in ViewFormList, it
// posts code 1 when shown, 2 when it closes and 3 when it is renamed, and it
// may refuse to close.
class StandInView : public QWidget
{
public:
    explicit StandInView(const QString &caption)
    {
        setWindowTitle(caption);
        ui::ViewFormList::instance().add(this);
    }
    ~StandInView() override { ui::ViewFormList::instance().remove(this); }

    void rename(const QString &caption)
    {
        setWindowTitle(caption);
        post(3);
    }
    void post(int code) { ui::postViewNotify(ui::mainWindow(), ui::WM_VIEWNOTIFY, code, ui::windowPayload(this)); }

    bool refuse = false;
    int closeRequests = 0;

protected:
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        post(1);
    }
    void closeEvent(QCloseEvent *event) override
    {
        ++closeRequests;
        if (refuse) {
            event->ignore();
            return;
        }
        post(2);
        ui::ViewFormList::instance().remove(this);
        event->accept();
    }
};

inline void deliver()
{
    QCoreApplication::sendPostedEvents();
}

// The working context for one test; the program's own, when there is one,
// is put back afterwards.
class ContextScope
{
public:
    ContextScope()
        : m_saved(shell::StoreVars)
    {
        shell::StoreVars = new shell::TStoreVars;
    }
    ~ContextScope()
    {
        delete shell::StoreVars;
        shell::StoreVars = m_saved;
    }

private:
    shell::TStoreVars *m_saved;
};

} // namespace apptest
