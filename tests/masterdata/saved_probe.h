#pragma once

#include "platform/ui/view_notify.h"

#include <QList>
#include <QObject>

// A window of the view list that records the keys one notification code
// carries (the cards' "saved" codes: 5 a client, 6 a goods item).
class SavedProbe : public QObject
{
public:
    explicit SavedProbe(int code)
        : m_code(code)
    {
        ui::ViewFormList::instance().add(this);
    }
    ~SavedProbe() override { ui::ViewFormList::instance().remove(this); }
    QList<int> keys;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == ui::ViewNotifyEvent::eventType()) {
            const auto *n = static_cast<ui::ViewNotifyEvent *>(e);
            if (n->code() == m_code)
                keys << n->payload().toInt();
            return true;
        }
        return QObject::event(e);
    }

private:
    int m_code;
};
