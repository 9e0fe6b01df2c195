#pragma once

#include "platform/data/connection.h"

#include <QElapsedTimer>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <limits>

// Pieces every benchmark needs: an empty database of its own and the best of
// several timed rounds (the least disturbed one on a busy machine).
namespace bench {

// An empty dialect-3 WIN1251 database in a temporary folder, open on an
// embedded connection, removed with the object. For benchmarks that build
// their own tables and rows.
class ScratchDatabase
{
public:
    // throws data::Error when the engine cannot create the file
    explicit ScratchDatabase(const QString &fileName);
    ScratchDatabase(const ScratchDatabase &) = delete;
    ScratchDatabase &operator=(const ScratchDatabase &) = delete;

    [[nodiscard]] data::Connection &connection() { return m_connection; }
    [[nodiscard]] QString path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    QString m_path;
    data::Connection m_connection;
};

// Nanoseconds of the fastest of `rounds` runs of f.
template <class F>
double bestNanoseconds(int rounds, F &&f)
{
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, static_cast<double>(t.nsecsElapsed()));
    }
    return best;
}

} // namespace bench
