// Job building and hour reservation through SQL on an embedded database: a
// routing tree of 10 000 nodes (a root with 101 chains of 99) building 10 000
// jobs whose hours are reserved on 200 pieces of equipment in 20 groups,
// all inside one statement, against as many calls of a trivial export (the
// engine's cost of calling the library at all).
#include "tests/db/raw_client.h"
#include "tests/support/temporary_database.h"
#include "tests/support/test_environment.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

constexpr const char *BuildAndReserve = R"(execute block returns (jobs integer, calls integer, code integer) as
  declare l integer; declare root integer; declare p integer; declare c integer = 0; declare j integer;
  declare e integer; declare d integer; declare r integer; declare restart integer = 0;
begin
  l = acreatelist();
  calls = 1;
  root = asrcins(l, 0, 0, 0, 1, 1, 1, 1, 0, 1);
  calls = calls + 1;
  while (c < 101) do begin
    p = root;
    j = 0;
    while (j < 99) do begin
      p = asrcins(l, p, c * 100 + j + 1, 0, 1, 1, 1, mod(c * 99 + j, 200) + 1, 0, 1);
      j = j + 1;
    end
    calls = calls + 99;
    c = c + 1;
  end
  jobs = acreate_jobs_start(l, root, 0, 1, 480, 1);
  calls = calls + 1;
  e = 1;
  while (e <= 200) do begin
    r = job_addcdmainequipgroup(l, e, (e - 1) / 10, '');
    d = -20;
    while (d <= 20) do begin
      r = job_addcdmainequipreserv(l, e, d * 24, 6);
      d = d + 1;
    end
    calls = calls + 42;
    e = e + 1;
  end
  code = 5;
  while (code = 5) do begin
    code = ajob_reservequip(l, restart, 0);
    restart = 1;
    calls = calls + 1;
  end
  r = afreelist(l);
  calls = calls + 1;
  suspend;
end)";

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

template <class F> double bestMilliseconds(int runs, F &&f)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    return best;
}

} // namespace

int main()
{
    support::prepareEnvironment();
    support::TemporaryDatabase database;
    dbtest::RawConnection db(database.path().toStdString(), "SYSDBA", "");

    dbtest::RawConnection::Row result;
    const double buildMs = bestMilliseconds(5, [&] { result = db.select(BuildAndReserve).at(0); });
    const int jobs = std::stoi(result.at(0).value_or("0"));
    const int calls = std::stoi(result.at(1).value_or("0"));
    const std::string code = result.at(2).value_or("?");
    const double overheadMs =
        bestMilliseconds(5, [&] { (void)db.select(TrivialCalls, {std::to_string(calls)}); });

    std::printf("jobs built: %d, export calls: %d, last reservation code: %s\n", jobs, calls, code.c_str());
    std::printf("build and reserve: %.2f ms; %d trivial calls: %.2f ms\n", buildMs, calls, overheadMs);
    std::printf("RESULT build_reserve_ms_per_1000_jobs=%.3f vs_call_overhead=%.2f\n",
                jobs > 0 ? buildMs * 1000.0 / jobs : 0.0, overheadMs > 0 ? buildMs / overheadMs : 0.0);
    return jobs == 10000 && code == "1" ? 0 : 1;
}
