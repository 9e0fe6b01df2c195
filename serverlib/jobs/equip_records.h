#pragma once

#include <cstdint>
#include <string>

namespace jobsudf {

// Free hours of one piece of equipment on the day that starts at DateTime.
struct TEquipReservRec
{
    int32_t Equipment = 0;
    double DateTime = 0;
    double FreeHours = 0;
    uint8_t Used = 0; // 1 once a job took hours from it
};

// Membership of a piece of equipment in a group of interchangeable ones.
struct TEquipGroupRec
{
    int32_t Equipment = 0;
    int32_t Group = 0;
    std::string Name; // at most 10 bytes, compared byte-wise
};

} // namespace jobsudf
