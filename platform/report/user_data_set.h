#pragma once

#include "platform/report/band_source.h"
#include "platform/report/component.h"

namespace report {

// A data set with no fields that only counts its records (the original
// engine's user data set): bands over it print Count times; its one field
// "RecNo" is the record number from 0.
class UserDataSet final : public Component, public BandSource
{
public:
    explicit UserDataSet(Module *module);

    [[nodiscard]] int count() const { return m_count; }
    void setCount(int count) { m_count = qMax(0, count); }

    void first() override { m_position = 0; }
    void next() override
    {
        if (m_position < m_count)
            ++m_position;
    }
    [[nodiscard]] bool eof() const override { return m_position >= m_count; }
    [[nodiscard]] int position() const { return m_position; }
    [[nodiscard]] QStringList fieldNames() const override { return {QStringLiteral("RecNo")}; }
    bool fieldValue(const QString &name, QVariant &value) const override;

private:
    int m_count = 0;
    int m_position = 0;
};

} // namespace report
