/*
 * Creates the scratch database and turns paired timings into a ratio with quartiles.
 * interleavedRatio() collects one time per path and round, then hands both lists to pairedRatio(),
 * where callers with timings of their own enter directly. printRatio() only formats the result.
 */
#include "bench/support/bench_support.h"

#include <cstdio>
#include <cstdlib>

namespace bench {

// m_dir is declared first, so the folder exists when the path is formed and is removed only after
// the connection is destroyed.
ScratchDatabase::ScratchDatabase(const QString &fileName)
    : m_path(m_dir.filePath(fileName))
{
    data::ConnectionParams params;
    params.database = m_path;
    m_connection.setParams(params);
    m_connection.Create(3, QStringLiteral("WIN1251"));
}

namespace {

// The value at fraction q of sorted values, interpolated between neighbours.
double quantile(const std::vector<double> &sorted, double q)
{
    // Without this return, size() - 1 would wrap around on an empty list.
    if (sorted.empty())
        return 0;
    // For 10, 20, 30, 40 and q = 0.25 the position is 0.75, which gives 17.5.
    const double at = q * static_cast<double>(sorted.size() - 1);
    const auto below = static_cast<size_t>(at);
    // The cap keeps the upper neighbour inside the list for q = 1 or a single value.
    const size_t above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (sorted[above] - sorted[below]) * (at - static_cast<double>(below));
}

} // namespace

Ratio interleavedRatio(int rounds, const TimedPath &measured, const TimedPath &floor, int warmUp)
{
    for (int i = 0; i < warmUp; ++i) {
        floor();
        measured();
    }
    // ERP_BENCH_ROUNDS=1 prints each round, to see what a wide spread is made of.
    const bool traceRounds = std::getenv("ERP_BENCH_ROUNDS") != nullptr;
    std::vector<double> measuredTimes, floorTimes;
    for (int i = 0; i < rounds; ++i) {
        double m = 0;
        double f = 0;
        // Swapping the order keeps either path from always running on caches the other has just
        // filled.
        if (i % 2 == 0) {
            f = floor();
            m = measured();
        } else {
            m = measured();
            f = floor();
        }
        measuredTimes.push_back(m);
        floorTimes.push_back(f);
        if (traceRounds)
            std::printf("  round %d: measured %.2f ms, floor %.2f ms, ratio %.3f\n", i + 1, m / 1e6, f / 1e6,
                        f > 0 ? m / f : 0);
    }
    return pairedRatio(std::move(measuredTimes), std::move(floorTimes));
}

Ratio pairedRatio(std::vector<double> measuredTimes, std::vector<double> floorTimes)
{
    std::vector<double> ratios;
    // With lists of unequal length the surplus times get no ratio.
    const size_t rounds = std::min(measuredTimes.size(), floorTimes.size());
    for (size_t i = 0; i < rounds; ++i)
        ratios.push_back(floorTimes[i] > 0 ? measuredTimes[i] / floorTimes[i] : 0);
    // Sorting must wait until the ratios are formed, since it breaks the pairing by round. A round
    // with a zero floor time counts as ratio 0.
    std::sort(ratios.begin(), ratios.end());
    std::sort(measuredTimes.begin(), measuredTimes.end());
    std::sort(floorTimes.begin(), floorTimes.end());
    Ratio r;
    r.rounds = static_cast<int>(rounds);
    r.median = quantile(ratios, 0.5);
    r.low = quantile(ratios, 0.25);
    r.high = quantile(ratios, 0.75);
    r.measuredNs = quantile(measuredTimes, 0.5);
    r.floorNs = quantile(floorTimes, 0.5);
    return r;
}

void printRatio(const char *name, const Ratio &ratio, const char *measuredName, const char *floorName)
{
    std::printf("%s: %.3f (quartiles %.3f-%.3f, spread %.1f %%, %d rounds); %s %.2f ms, %s %.2f ms (medians)\n", name,
                ratio.median, ratio.low, ratio.high, ratio.spread() * 100, ratio.rounds, measuredName,
                ratio.measuredNs / 1e6, floorName, ratio.floorNs / 1e6);
    std::fflush(stdout);
}

} // namespace bench
