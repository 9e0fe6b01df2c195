#pragma once

#include "platform/data/data_set.h"

namespace data {

// A data set filled in code (the original platform's client data set): its
// data fields are added with AddField(..., FieldKind::Data) while closed;
// Open gives an empty set that Append/Insert/Post fill. Posting writes only
// the buffer (or, with cached updates, goes through OnUpdateRecord on
// ApplyUpdates). Closing drops the rows.
class MemDataSet : public DataSet
{
    Q_OBJECT

public:
    explicit MemDataSet(QObject *parent = nullptr);
    ~MemDataSet() override;

    // Append, assign the values to the data fields in order, Post.
    void AppendRecord(const QVariantList &values);
    // Drops every row, keeping the data set open.
    void EmptyDataSet();

protected:
    void openCursor() override;
    bool fetchRow(QByteArray &row) override;
    void closeCursor() override;
};

} // namespace data
