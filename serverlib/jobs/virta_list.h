#pragma once

#include "serverlib/jobs/equip_records.h"
#include "serverlib/jobs/job_rec.h"
#include "serverlib/jobs/route_node.h"

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string_view>
#include <tuple>
#include <vector>

namespace jobsudf {

// Codes of one reservation step (AJOB_RESERVEQUIP).
enum ReserveCode : int32_t {
    ReserveFinished = 1, // no job left at the cursor
    ReserveNoGroup = 2,  // the job's equipment has no group entry
    ReserveNoRow = 3,    // no reservation row for the equipment on the job's day
    ReserveDayFull = 4,  // inside a step only: every equipment tried is full that day
    ReserveStepDone = 5, // a step was done; call again
};

// Sentinels of the job getters.
constexpr int32_t NoJobAtIndex = -11111;
constexpr int32_t UnknownSelector = -1;

// The planning list of one procedure run: the routing nodes (merged by key),
// the jobs built from them, the free hours of the equipment and the groups of
// interchangeable equipment. Builds jobs backwards from a due hour and
// reserves their hours day by day.
//
// Walks over the routing graph are iterative and bounded: links that would
// close a cycle are refused when they are made, and a walk whose expansion
// (paths through shared children) or depth is absurd is refused before it
// changes anything.
class TVirtaList
{
public:
    // Upper bounds; beyond them the call is refused. A list holds at most
    // MaxJobs jobs, however many calls built them.
    static constexpr uint64_t MaxJobs = 1'000'000;
    static constexpr uint64_t MaxScaleVisits = 2'000'000;
    static constexpr uint32_t MaxLevel = UINT16_MAX;

    struct Insertion
    {
        TRouteNode *node = nullptr; // null: refused
        bool created = false;       // a new node, not a merge
        TRouteLink *link = nullptr; // the new link from the parent, if any
    };

    TVirtaList() = default;
    TVirtaList(const TVirtaList &) = delete;
    TVirtaList &operator=(const TVirtaList &) = delete;

    // Inserts a node or merges it into the one with the same key (scaling that
    // one and its sub-tree by HowMany) and links it below parent. Refused
    // (nothing changes) when the link would make the node its own descendant
    // or the scaling walk would be absurdly long.
    Insertion insertNode(TRouteNode *parent, int32_t cdMain, int32_t subKey, int32_t cdClient, double howMany,
                         int32_t cdOperTech, int32_t cdMainEquip, int32_t cdTarif, double normTime);

    // Builds the jobs of the tree below root due at dueHours; job numbers
    // continue from counter, which is advanced by the count. Returns the count;
    // 0 (nothing built) for a missing root and for a tree whose jobs would be
    // too many (past MaxJobs in the list), too deep or numbered past the
    // integer range.
    int32_t createJobsStart(TRouteNode *root, int32_t &counter, int32_t cdClient, double dueHours, double quantity);

    // One reservation step (ReserveCode).
    int32_t reserveStep(int32_t restart, double baseHours);

    // False, changing nothing, when the key already exists; the database's
    // procedures turn that into "Дублирование элементов в колекции.".
    bool addEquipGroup(int32_t equipment, int32_t group, std::string_view name);
    bool addEquipReserv(int32_t equipment, double dateTime, double freeHours);

    // A negative index is replaced by the cursor (written back).
    [[nodiscard]] int32_t jobInfoInteger(int32_t &index, int32_t selector) const;
    [[nodiscard]] double jobInfoFloat(int32_t &index, int32_t selector) const;
    // The job at the cursor: its equipment (0) and day (0.0) when there is none.
    [[nodiscard]] int32_t cursorEquipment() const;
    [[nodiscard]] double cursorRealDateTime() const;

    [[nodiscard]] int32_t cursor() const { return m_cursor; }
    [[nodiscard]] size_t jobCount() const { return m_jobs.size(); }
    [[nodiscard]] const TJobRec &job(size_t i) const { return *m_jobs[i]; }
    [[nodiscard]] const std::deque<TRouteNode> &nodes() const { return m_nodeStore; }
    [[nodiscard]] const std::deque<TRouteLink> &links() const { return m_linkStore; }
    [[nodiscard]] const TEquipReservRec *reservation(int32_t equipment, double dateTime) const;

private:
    struct JobLess
    {
        bool operator()(const TJobRec *a, const TJobRec *b) const noexcept;
    };
    struct ReservKeyLess
    {
        bool operator()(const std::pair<double, int32_t> &a, const std::pair<double, int32_t> &b) const noexcept;
    };
    struct GroupLess
    {
        bool operator()(const TEquipGroupRec &a, const TEquipGroupRec &b) const noexcept;
    };
    struct WalkResult
    {
        uint64_t paths = 0; // saturated
        uint32_t depth = 0; // saturated
        bool reachesTarget = false;
        bool cycle = false;
    };
    using NodeKey = std::tuple<int32_t, int32_t, int32_t, int32_t>; // cdMain, cdOperTech, cdClient, SubKey

    // Counts the expanded walk below from (every path counted, memoised per
    // node) and its depth, looking for target on the way. Nodes for which
    // enter(node) is false are not entered and count nothing.
    template <class Enter>
    WalkResult walk(TRouteNode *from, const TRouteNode *target, uint64_t cap, Enter enter);
    void scale(TRouteNode *node, double amount);
    [[nodiscard]] const TJobRec *jobAtIndex(int32_t &index) const;
    int32_t reserveHours(TJobRec &job);
    static void shiftBelow(TJobRec &job);

    std::deque<TRouteNode> m_nodeStore;
    std::deque<TRouteLink> m_linkStore;
    std::map<NodeKey, TRouteNode *> m_nodes;
    std::deque<TJobRec> m_jobStore;
    std::vector<TJobRec *> m_jobs; // TJobList order
    std::map<std::pair<double, int32_t>, TEquipReservRec, ReservKeyLess> m_reserv;
    std::set<TEquipGroupRec, GroupLess> m_groups;
    int32_t m_cursor = 0;
    uint32_t m_walkEpoch = 0;
};

} // namespace jobsudf
