#pragma once

#include <cstdint>

namespace jobsudf {

struct TRouteLink;

// One node of a routing tree: goods made by an operation in a department on
// a piece of equipment, with the quantity and the hours it needs in all.
// Nodes with the same (cdMain, cdOperTech, cdClient, SubKey) are merged.
struct TRouteNode
{
    int32_t cdMaster = 0;
    int32_t cdMain = 0;
    int32_t SubKey = 0;
    int32_t cdClient = 0;
    double HowMany = 0;
    int32_t cdOperTech = 0;
    int32_t cdMainEquip = 0;
    int32_t cdTarif = 0;
    double NormTime = 0;
    uint8_t Saved = 0;
    TRouteLink *Links = nullptr; // newest first
    // Magnitude of a negative operation code given at creation; 1 marks a
    // node that builds no job.
    uint16_t NegOperTech = 0;

    int32_t Handle = 0; // the handle the library handed out for this node
    // Bookkeeping of the graph walks (see TVirtaList): the walk that last
    // touched the node, its state in that walk and what it found below.
    uint32_t WalkEpoch = 0;
    uint8_t WalkState = 0;
    uint64_t WalkCount = 0;
    uint32_t WalkDepth = 0;
};

// A parent's use of a child node: the child's quantity for this parent.
struct TRouteLink
{
    double HowMany = 0;
    TRouteNode *Child = nullptr;
    TRouteLink *Next = nullptr;
    int32_t Handle = 0;
};

} // namespace jobsudf
