/*
 * A registry that windows fill through publish() and reports reach through WindowDataSetUse, which
 * calls the opened and closed handlers around its lifetime. Names are matched without regard to
 * case by a linear search. Entries hold plain pointers and own no data set, so a publisher must
 * withdraw its name before the data set is destroyed.
 */
#include "platform/report/window_data_sets.h"

#include "platform/ui/guarded.h"

#include <algorithm>
#include <utility>

namespace report {

WindowDataSets &WindowDataSets::instance()
{
    static WindowDataSets self;
    return self;
}

void WindowDataSets::publish(const QString &name, data::DataSet &dataSet, Notify opened, Notify closed)
{
    // Keeps names unique, so the first match in entry() is the only one.
    withdraw(name);
    m_entries.push_back({name, &dataSet, std::move(opened), std::move(closed)});
}

void WindowDataSets::withdraw(const QString &name)
{
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [&](const Entry &e) { return e.name.compare(name, Qt::CaseInsensitive) == 0; }),
                    m_entries.end());
}

const WindowDataSets::Entry *WindowDataSets::entry(const QString &name) const
{
    for (const Entry &e : m_entries)
        if (e.name.compare(name, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

data::DataSet *WindowDataSets::find(const QString &name) const
{
    const Entry *e = entry(name);
    return e ? e->dataSet : nullptr;
}

void WindowDataSets::opened(const QString &name) const
{
    // A copy: the handler may publish or withdraw.
    const Entry *e = entry(name);
    if (e && e->opened) {
        const Notify notify = e->opened;
        notify();
    }
}

void WindowDataSets::closed(const QString &name) const
{
    const Entry *e = entry(name);
    if (e && e->closed) {
        // Copied as in opened(): erasing the entry would destroy the function while it runs.
        const Notify notify = e->closed;
        notify();
    }
}

WindowDataSetUse::WindowDataSetUse(QString name)
    : m_name(std::move(name))
{
    // If the handler throws, the object is never constructed, so its destructor does not run and
    // closed() is not called.
    WindowDataSets::instance().opened(m_name);
}

WindowDataSetUse::~WindowDataSetUse()
{
    ui::guarded([this] { WindowDataSets::instance().closed(m_name); });
}

} // namespace report
