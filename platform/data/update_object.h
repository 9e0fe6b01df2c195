#pragma once

#include "platform/data/data_set.h"

namespace data {

// The update object of a data set with cached updates (the original
// platform's update object): writes one changed record, which the data set
// makes current for the call, so fields read the record's new values and
// OldValue its values as read from the database.
class UpdateObject
{
public:
    virtual ~UpdateObject();
    [[nodiscard]] DataSet *dataSet() const { return m_dataSet; }
    // Also makes this the data set's update object (nullptr unlinks).
    void setDataSet(DataSet *dataSet);
    // Writes the current record of dataSet() for the kind of change; throws data::Error.
    virtual void Apply(UpdateKind kind) = 0;

private:
    friend class DataSet;
    DataSet *m_dataSet = nullptr;
};

} // namespace data
