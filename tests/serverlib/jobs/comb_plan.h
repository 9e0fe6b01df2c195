#pragma once

#include <string>

namespace jobstest {

// A whole planning run as one SQL statement: a root with `chains` chains of
// `chainLength` nodes (equipment assigned round the robin), built due at
// `dueHours`, then `equipment` pieces of equipment in groups of `groupSize`
// with `freeHours` a day on days `firstDay`..`lastDay`, and every job's hours
// reserved. It returns the jobs built, the export calls made, the last
// reservation code, and sums of the reserved days and (weighted by position)
// equipment that tell one outcome from another.
struct CombPlan
{
    int chains = 10;
    int chainLength = 20;
    int equipment = 10;
    int groupSize = 2;
    int firstDay = 0;
    int lastDay = 100;
    double freeHours = 7;
    double dueHours = 2400;
    double rootNormTime = 2;
    double normTime = 3;
};

std::string combPlanBlock(const CombPlan &plan);

} // namespace jobstest
