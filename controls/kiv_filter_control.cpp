/*
 * Keeps a filter control and its query pointing at each other, whichever side starts the change:
 * the call that comes back finds the query already stored and ends at once.
 */
#include "controls/kiv_filter_control.h"

#include "controls/kiv_query.h"

namespace controls {

TKivFilterControl::TKivFilterControl(QWidget *parent)
    : QWidget(parent)
{}

void TKivFilterControl::unbind()
{
    m_destroying = true;
    SetQuery(nullptr);
}

void TKivFilterControl::SetQuery(TKivQuery *query)
{
    if (query == m_query)
        return;
    TKivQuery *old = m_query;
    if (old)
        disconnect(old, &QObject::destroyed, this, nullptr);
    // stored first: the query's writer calls back here
    m_query = query;
    // A query that already names another control keeps it.
    if (old && !old->isDestroying() && boundControl(*old) == this)
        bindControl(*old, false);
    if (query) {
        connect(query, &QObject::destroyed, this, &TKivFilterControl::queryDestroyed);
        if (boundControl(*query) != this)
            bindControl(*query, true);
    }
    if (!m_destroying)
        UpdateState();
}

void TKivFilterControl::queryDestroyed()
{
    m_query = nullptr;
    if (!m_destroying)
        UpdateState();
}

} // namespace controls
