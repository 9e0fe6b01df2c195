#pragma once

#include "platform/report/band_source.h"

#include <memory>

namespace data {
class DataSet;
}

namespace report {

// A band source over a data set of the data layer: a window's list query, a
// module's query, any data set a report is given. Opens a closed data set
// when a band starts walking it; dates reach expressions as date-times and
// SQL NULL as the engine's null.
class DataSetSource final : public BandSource
{
public:
    explicit DataSetSource(data::DataSet &dataSet);
    // Owns the data set (the queries a QueryExecutor opens).
    explicit DataSetSource(std::unique_ptr<data::DataSet> dataSet);
    ~DataSetSource() override;

    [[nodiscard]] data::DataSet &dataSet() const { return *m_dataSet; }

    void open(const Evaluator &context) override;
    void first() override;
    void next() override;
    [[nodiscard]] bool eof() const override;
    [[nodiscard]] QStringList fieldNames() const override;
    bool fieldValue(const QString &name, QVariant &value) const override;

private:
    std::unique_ptr<data::DataSet> m_owned;
    data::DataSet *m_dataSet;
};

} // namespace report
