// Job building and hour reservation through SQL on an embedded database: a
// routing tree of 10 000 nodes building 10 000 jobs whose hours are reserved
// on 200 pieces of equipment in 20 groups, all inside one statement (reading
// the jobs' facts back included), against as many calls of a trivial export
// (the engine's cost of calling the library at all).
#include "bench/support/bench_support.h"
#include "tests/db/raw_client.h"
#include "tests/serverlib/jobs/comb_plan.h"
#include "tests/support/temporary_database.h"
#include "tests/support/test_environment.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr const char *TrivialCalls = R"(execute block (n integer = ?) returns (s integer) as
  declare i integer = 0;
begin
  s = 0;
  while (i < n) do begin
    s = s + agettotalfree();
    i = i + 1;
  end
  suspend;
end)";

template <class F>
double bestMilliseconds(int runs, F &&f)
{
    return bench::bestNanoseconds(runs, f) / 1e6;
}

} // namespace

int main()
{
    support::prepareEnvironment();
    support::TemporaryDatabase database;
    dbtest::RawConnection db(database.path().toStdString(), "SYSDBA", "");

    // 101 chains of 99 below the root: 10 000 nodes and jobs. Each chain
    // walks back 300 hours; forty days of 6 free hours on 200 pieces in
    // groups of 10 leave room to reserve them all, some a day earlier.
    jobstest::CombPlan plan;
    plan.chains = 101;
    plan.chainLength = 99;
    plan.equipment = 200;
    plan.groupSize = 10;
    plan.firstDay = -20;
    plan.lastDay = 20;
    plan.freeHours = 6;
    plan.dueHours = 480;
    plan.rootNormTime = 1;
    plan.normTime = 1;
    const std::string buildAndReserve = jobstest::combPlanBlock(plan);

    dbtest::RawConnection::Row result;
    const double buildMs = bestMilliseconds(5, [&] { result = db.select(buildAndReserve).at(0); });
    const int jobs = std::stoi(result.at(0).value_or("0"));
    const int calls = std::stoi(result.at(1).value_or("0"));
    const std::string code = result.at(2).value_or("?");
    const double overheadMs = bestMilliseconds(5, [&] { (void)db.select(TrivialCalls, {std::to_string(calls)}); });

    std::printf("jobs built: %d, export calls: %d, last reservation code: %s\n", jobs, calls, code.c_str());
    std::printf("build and reserve: %.2f ms; %d trivial calls: %.2f ms\n", buildMs, calls, overheadMs);
    std::printf("RESULT build_reserve_ms_per_1000_jobs=%.3f vs_call_overhead=%.2f\n",
                jobs > 0 ? buildMs * 1000.0 / jobs : 0.0, overheadMs > 0 ? buildMs / overheadMs : 0.0);
    return jobs == 10000 && code == "1" ? 0 : 1;
}
