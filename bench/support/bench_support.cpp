#include "bench/support/bench_support.h"

namespace bench {

ScratchDatabase::ScratchDatabase(const QString &fileName)
    : m_path(m_dir.filePath(fileName))
{
    data::ConnectionParams params;
    params.database = m_path;
    m_connection.setParams(params);
    m_connection.Create(3, QStringLiteral("WIN1251"));
}

} // namespace bench
