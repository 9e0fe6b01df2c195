/*
 * Writes the numbers of a CombPlan into the text of one Firebird block, so a whole planning run
 * happens inside a single statement. The block builds the tree, starts the jobs, adds equipment
 * with its free hours, reserves, sums the outcome and frees the list.
 */
#include "tests/serverlib/jobs/comb_plan.h"

namespace jobstest {

std::string combPlanBlock(const CombPlan &p)
{
    // Doubles come out with six decimals, so 3 is written as 3.000000.
    const auto n = [](auto v) { return std::to_string(v); };
    // The mod() + 1 deals out equipment 1 to p.equipment in turn, so that count must not be 0.
    // Groups use integer division: with a size of 2, pieces 1 and 2 share group 0. Reservation
    // repeats while the code is 5, with restart set after the first call.
    return R"(execute block returns (jobs integer, calls integer, code integer, days double precision,
                                     equipment double precision) as
  declare l integer; declare root integer; declare p integer; declare c integer = 0; declare j integer;
  declare e integer; declare d integer; declare r integer; declare restart integer = 0; declare i integer;
begin
  l = acreatelist();
  root = asrcins(l, 0, 0, 0, 1, 1, 1, 1, 0, )"
           + n(p.rootNormTime) + R"();
  calls = 2;
  while (c < )"
           + n(p.chains) + R"() do begin
    p = root;
    j = 0;
    while (j < )"
           + n(p.chainLength) + R"() do begin
      p = asrcins(l, p, c * 100000 + j + 1, 0, 1, 1, 1, mod(c * )"
           + n(p.chainLength) + R"( + j, )" + n(p.equipment) + R"() + 1, 0, )" + n(p.normTime) + R"();
      j = j + 1;
    end
    calls = calls + j;
    c = c + 1;
  end
  jobs = acreate_jobs_start(l, root, 0, 1, )"
           + n(p.dueHours) + R"(, 1);
  calls = calls + 1;
  e = 1;
  while (e <= )"
           + n(p.equipment) + R"() do begin
    r = job_addcdmainequipgroup(l, e, (e - 1) / )"
           + n(p.groupSize) + R"(, '');
    calls = calls + 1;
    d = )" + n(p.firstDay)
           + R"(;
    while (d <= )"
           + n(p.lastDay) + R"() do begin
      r = job_addcdmainequipreserv(l, e, d * 24, )"
           + n(p.freeHours) + R"();
      calls = calls + 1;
      d = d + 1;
    end
    e = e + 1;
  end
  code = 5;
  while (code = 5) do begin
    code = ajob_reservequip(l, restart, 0);
    restart = 1;
    calls = calls + 1;
  end
  days = 0;
  equipment = 0;
  i = 0;
  while (i < jobs) do begin
    days = days + job_info_float(l, i, 2);
    equipment = equipment + job_info_integer(l, i, 4) * (i + 1e0);
    i = i + 1;
  end
  calls = calls + 2 * jobs;
  r = afreelist(l);
  calls = calls + 1;
  suspend;
end)";
}

} // namespace jobstest
