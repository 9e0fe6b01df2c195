#pragma once

#include <cstdint>
#include <vector>

namespace jobsudf {

struct TRouteNode;

// One job built from a routing node: what it makes, when it must start
// (hours counted back from the due time) and where its hours are reserved.
struct TJobRec
{
    int32_t Number = 0;
    double Start = 0;
    double Shift = 0;        // 0 or a multiple of -24: the day moves of the jobs it feeds
    double RealDateTime = 0; // start hour of the reserved day
    // Whether RealDateTime has been fixed. A separate flag, not RealDateTime = 0:
    // a job moved back onto the day that starts at hour 0 would otherwise have
    // its day recomputed forward again and bounce between two days for ever.
    bool DayFixed = false;
    double Quantity = 0;
    TRouteNode *Node = nullptr;
    int32_t CurEquip = 0;
    int32_t MainEquip = 0;
    double Duration = 0; // hours still to reserve
    uint16_t Level = 0;  // 1 for a root job
    int32_t ParentNumber = 0;
    std::vector<TJobRec *> Children; // the jobs that feed this one
};

} // namespace jobsudf
