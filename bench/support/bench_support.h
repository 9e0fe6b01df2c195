#pragma once

#include "platform/data/connection.h"

#include <QElapsedTimer>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <limits>
#include <vector>

// Pieces every benchmark needs: an empty database of its own, the best of
// several timed rounds, and a ratio that holds on a shared machine.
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

// Nanoseconds of one run of f.
template <class F>
double nanoseconds(F &&f)
{
    QElapsedTimer t;
    t.start();
    f();
    return static_cast<double>(t.nsecsElapsed());
}

// A ratio measured/floor over interleaved rounds. Each round times both
// paths back to back, so a burst of load from other programs falls on both
// sides of one round's ratio instead of on one side of the whole figure;
// the median of the rounds' ratios then ignores the rounds a burst split.
struct Ratio
{
    double median = 0; // of the per-round ratios: the figure
    double low = 0;    // the lower and upper quartile of those ratios
    double high = 0;
    double measuredNs = 0; // medians of the two paths' own times
    double floorNs = 0;
    int rounds = 0;
    // The quartiles' distance relative to the median: how far one run of
    // the benchmark may be trusted.
    [[nodiscard]] double spread() const { return median > 0 ? (high - low) / median : 0; }
};

// A path of a round: its own set-up may run untimed, it returns the
// nanoseconds of the part measured (nanoseconds() of it, usually).
using TimedPath = std::function<double()>;

// Runs `rounds` rounds (after `warmUp` untimed ones, which fill the caches
// both paths share), the floor first in even rounds and last in odd ones.
Ratio interleavedRatio(int rounds, const TimedPath &measured, const TimedPath &floor, int warmUp = 1);

// The same figure from paired times already taken, measured[i] and floor[i]
// in the same round (for benchmarks whose rounds time more than two paths).
Ratio pairedRatio(std::vector<double> measured, std::vector<double> floor);

// Prints "name: ratio M (quartiles L–H, spread S %, N rounds); measured X ms,
// floor Y ms" on one line, the measured parts of a RESULT figure.
void printRatio(const char *name, const Ratio &ratio, const char *measuredName = "measured",
                const char *floorName = "floor");

} // namespace bench
