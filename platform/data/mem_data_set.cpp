#include "platform/data/mem_data_set.h"

namespace data {

MemDataSet::MemDataSet(QObject *parent)
    : DataSet(parent)
{}

MemDataSet::~MemDataSet() = default;

void MemDataSet::AppendRecord(const QVariantList &values)
{
    Append();
    try {
        int i = 0;
        for (int f = 0; f < FieldCount() && i < values.size(); ++f)
            if (Fields(f)->kind() == FieldKind::Data)
                Fields(f)->setValue(values[i++]);
        Post();
    } catch (...) {
        Cancel();
        throw;
    }
}

void MemDataSet::EmptyDataSet()
{
    if (!Active())
        return;
    Cancel();
    resetRows();
    notify(DataEvent::DataSetChange);
}

void MemDataSet::openCursor()
{
    std::vector<FieldDef> defs;
    for (int f = 0; f < FieldCount(); ++f) {
        const Field *field = Fields(f);
        if (field->kind() == FieldKind::Data)
            defs.push_back(FieldDef{field->FieldName(), field->DataType(), field->Size(), 0, {}, {}, true});
    }
    setFieldDefs(defs);
}

bool MemDataSet::fetchRow(QByteArray &)
{
    return false;
}

void MemDataSet::closeCursor() {}

} // namespace data
