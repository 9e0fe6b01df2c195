/*
 * Carries the state and events of a data set to the links and signal listeners of a source. The
 * source attaches itself to the data set and receives dataEvent(); links register through their
 * own setDataSource(). refreshLinkStates() compares the present state with the remembered one, so
 * only transitions are announced. Links are called first, in the order they registered, and the Qt
 * signals follow.
 */
#include "platform/data/data_source.h"

#include <algorithm>

namespace data {

DataLink::~DataLink()
{
    // By now the derived part is gone, so the callbacks made here run DataLink's own empty
    // versions.
    setDataSource(nullptr);
}

void DataLink::setDataSource(DataSource *source)
{
    if (m_source == source)
        return;
    if (m_source)
        m_source->removeLink(this);
    m_source = source;
    if (m_source)
        m_source->addLink(this);
    const bool nowActive = active();
    if (nowActive != m_active) {
        m_active = nowActive;
        activeChanged();
    }
    // Taken over silently: a rebind calls dataSourceChanged(), not editingChanged().
    m_editing = editing();
    dataSourceChanged();
}

DataSet *DataLink::dataSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

bool DataLink::active() const
{
    return m_source && m_source->Enabled() && m_source->dataSet() && m_source->dataSet()->Active();
}

bool DataLink::editing() const
{
    return active() && dataSet()->isEditing();
}

DataSource::DataSource(QObject *parent)
    : QObject(parent)
{}

DataSource::DataSource(DataSet *dataSet, QObject *parent)
    : QObject(parent)
{
    setDataSet(dataSet);
}

DataSource::~DataSource()
{
    // Comes first, so links still registered hear that they are no longer active.
    setDataSet(nullptr);
    // Loops over a copy, because each link removes itself from m_links when unbound.
    for (DataLink *link : std::vector<DataLink *>(m_links))
        link->setDataSource(nullptr);
}

void DataSource::setDataSet(DataSet *dataSet)
{
    if (m_dataSet == dataSet)
        return;
    if (m_dataSet)
        m_dataSet->detachSource(this);
    m_dataSet = dataSet;
    if (dataSet)
        dataSet->attachSource(this);
    refreshLinkStates();
}

DataSetState DataSource::State() const
{
    return (m_enabled && m_dataSet) ? m_dataSet->State() : DataSetState::Inactive;
}

void DataSource::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    refreshLinkStates();
}

void DataSource::Edit()
{
    // State() gives Browse only for an enabled source with a data set, so m_dataSet is set here.
    if (m_autoEdit && State() == DataSetState::Browse)
        m_dataSet->Edit();
}

void DataSource::addLink(DataLink *link)
{
    m_links.push_back(link);
}

void DataSource::removeLink(DataLink *link)
{
    std::erase(m_links, link);
}

void DataSource::refreshLinkStates()
{
    const DataSetState state = State();
    const bool active = state != DataSetState::Inactive;
    const bool stateChangedNow = state != m_lastState;
    // Going from Browse to Edit changes the state but not the activity, so of the two signals only
    // stateChanged() is emitted.
    const bool activeChangedNow = active != (m_lastState != DataSetState::Inactive);
    // Saved before the callbacks, so a nested call compares against this state and does not
    // announce it twice.
    m_lastState = state;
    for (DataLink *link : std::vector<DataLink *>(m_links)) {
        const bool linkActive = link->active();
        if (linkActive != link->m_active) {
            link->m_active = linkActive;
            link->activeChanged();
        }
        const bool linkEditing = link->editing();
        if (linkEditing != link->m_editing) {
            link->m_editing = linkEditing;
            link->editingChanged();
        }
    }
    if (activeChangedNow)
        emit activeChanged(active);
    if (stateChangedNow)
        emit stateChanged(state);
}

void DataSource::dataEvent(DataEvent event, Field *field, int info)
{
    // Events are dropped while disabled; setEnabled(true) later brings the links' states up to
    // date through refreshLinkStates().
    if (!m_enabled)
        return;
    if (event == DataEvent::UpdateState) {
        refreshLinkStates();
        return;
    }
    for (DataLink *link : std::vector<DataLink *>(m_links)) {
        // Tests the remembered flag, so a link gets no data events until its change to active has
        // been noted.
        if (!link->m_active)
            continue;
        switch (event) {
        case DataEvent::FieldChange:
            link->recordChanged(field);
            break;
        case DataEvent::RecordChange:
            link->recordChanged(nullptr);
            break;
        case DataEvent::DataSetChange:
            link->dataSetChanged();
            break;
        case DataEvent::DataSetScroll:
            link->dataSetScrolled(info);
            break;
        case DataEvent::LayoutChange:
            link->layoutChanged();
            break;
        case DataEvent::UpdateRecord:
            link->updateData();
            break;
        case DataEvent::UpdateState:
            break;
        }
    }
    switch (event) {
    case DataEvent::FieldChange:
        emit recordChanged(field);
        break;
    case DataEvent::RecordChange:
        emit recordChanged(nullptr);
        break;
    case DataEvent::DataSetChange:
    case DataEvent::LayoutChange:
        // Signal listeners cannot tell a layout change from a data change; links can, through
        // layoutChanged().
        emit dataSetChanged();
        break;
    case DataEvent::DataSetScroll:
        emit dataSetScrolled(info);
        break;
    case DataEvent::UpdateRecord:
        emit updateRecord();
        break;
    case DataEvent::UpdateState:
        break;
    }
}

} // namespace data
