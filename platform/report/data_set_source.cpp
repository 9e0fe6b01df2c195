/*
 * Presents a data-layer set, borrowed or owned, as a band source. While the set is inactive, moves
 * do nothing and eof() is true.
 */
#include "platform/report/data_set_source.h"

#include "platform/data/data_set.h"
#include "platform/data/field.h"
#include "platform/report/value.h"
#include "platform/rtl/date_time.h"

namespace report {

DataSetSource::DataSetSource(data::DataSet &dataSet)
    : m_dataSet(&dataSet)
{}

// Needs m_owned declared before m_dataSet: members are initialised in declaration order, and get()
// must read the pointer already moved in.
DataSetSource::DataSetSource(std::unique_ptr<data::DataSet> dataSet)
    : m_owned(std::move(dataSet))
    , m_dataSet(m_owned.get())
{}

DataSetSource::~DataSetSource() = default;

void DataSetSource::open(const Evaluator &)
{
    if (!m_dataSet->Active())
        m_dataSet->Open();
}

void DataSetSource::first()
{
    if (m_dataSet->Active())
        m_dataSet->First();
}

void DataSetSource::next()
{
    if (m_dataSet->Active())
        m_dataSet->Next();
}

bool DataSetSource::eof() const
{
    return !m_dataSet->Active() || m_dataSet->Eof();
}

QStringList DataSetSource::fieldNames() const
{
    return m_dataSet->fieldNames();
}

bool DataSetSource::fieldValue(const QString &name, QVariant &value) const
{
    const data::Field *field = m_dataSet->FindField(name);
    if (!field)
        return false;
    // Without a record a known field still answers true, with an invalid QVariant; false is kept
    // for unknown names. Past the end of a non-empty set the field is still read.
    if (!m_dataSet->Active() || (m_dataSet->Eof() && m_dataSet->IsEmpty())) {
        value = QVariant();
        return true;
    }
    const QVariant v = field->Value();
    if (!v.isValid() || v.isNull())
        value = nullValue();
    else if (data::isDateTimeType(field->DataType()))
        value = rtl::fromDateTime(v.toDouble());
    else
        value = v;
    return true;
}

} // namespace report
