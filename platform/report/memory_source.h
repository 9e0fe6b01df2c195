#pragma once

#include "platform/report/band_source.h"

#include <QHash>
#include <QList>

namespace report {

// Rows held in memory: reports built in code, tests, and data handed over by
// a window that already has it.
class MemorySource final : public BandSource
{
public:
    explicit MemorySource(QStringList fields = {}, QList<QVariantList> rows = {});

    void setFields(const QStringList &fields);
    void appendRow(const QVariantList &row);
    void clear();
    [[nodiscard]] int rowCount() const { return int(m_rows.size()); }
    [[nodiscard]] int position() const { return m_position; }

    void first() override;
    void next() override;
    [[nodiscard]] bool eof() const override;
    [[nodiscard]] QStringList fieldNames() const override;
    bool fieldValue(const QString &name, QVariant &value) const override;

private:
    QStringList m_fields;
    QHash<QString, int> m_index;
    QList<QVariantList> m_rows;
    int m_position = 0;
};

} // namespace report
