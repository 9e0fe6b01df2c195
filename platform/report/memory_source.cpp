#include "platform/report/memory_source.h"

#include "platform/report/evaluator.h"

namespace report {

BandSource::~BandSource() = default;

void BandSource::open(const Evaluator &) {}

MemorySource::MemorySource(QStringList fields, QList<QVariantList> rows)
    : m_rows(std::move(rows))
{
    setFields(fields);
}

void MemorySource::setFields(const QStringList &fields)
{
    m_fields = fields;
    m_index.clear();
    for (int i = 0; i < fields.size(); ++i)
        m_index.insert(fields[i].toUpper(), i);
}

void MemorySource::appendRow(const QVariantList &row)
{
    m_rows.append(row);
}

void MemorySource::clear()
{
    m_rows.clear();
    m_position = 0;
}

void MemorySource::first()
{
    m_position = 0;
}

void MemorySource::next()
{
    if (m_position < m_rows.size())
        ++m_position;
}

bool MemorySource::eof() const
{
    return m_position >= m_rows.size();
}

QStringList MemorySource::fieldNames() const
{
    return m_fields;
}

bool MemorySource::fieldValue(const QString &name, QVariant &value) const
{
    // Bands ask by the names as written, mostly upper-case already: the
    // upper-cased copy is made only when the name as given is not known.
    auto it = m_index.constFind(name);
    if (it == m_index.constEnd())
        it = m_index.constFind(name.toUpper());
    if (it == m_index.constEnd())
        return false;
    value = eof() ? QVariant() : m_rows[m_position].value(*it);
    return true;
}

} // namespace report
