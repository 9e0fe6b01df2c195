#pragma once

#include "platform/data/data_set.h"

namespace controls {

// Holds a data set's data-aware controls back while a walk moves its cursor,
// and lets them go however the walk ends.
class ControlsDisabled
{
public:
    explicit ControlsDisabled(data::DataSet &dataSet)
        : m_dataSet(dataSet)
    {
        m_dataSet.DisableControls();
    }
    ~ControlsDisabled() { m_dataSet.EnableControls(); }
    ControlsDisabled(const ControlsDisabled &) = delete;
    ControlsDisabled &operator=(const ControlsDisabled &) = delete;

private:
    data::DataSet &m_dataSet;
};

} // namespace controls
