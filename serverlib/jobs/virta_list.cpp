/*
 * Builds a routing graph, expands it into jobs dated backwards from a due hour, then reserves
 * equipment hours for those jobs day by day. insertNode makes or merges nodes and links;
 * createJobsStart copies the tree below a root into sorted jobs; reserveStep works on the job at
 * m_cursor, one step per call. Group entries and reservation rows must be present before the step
 * that needs them. Nodes, links and jobs refer to each other by plain pointers, so they live in
 * deques, whose elements stay put when more are appended.
 */
#include "serverlib/jobs/virta_list.h"

#include "core/round_to_digits.h"

#include <algorithm>
#include <cmath>

namespace jobsudf {
namespace {

template <class T>
int compareValues(T a, T b) noexcept
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Ascending, with NaN after every number and equal to itself: a total order,
// which the ordered containers need whatever doubles the server passes in.
int compareDoubles(double a, double b) noexcept
{
    if (a < b)
        return -1;
    if (a > b)
        return 1;
    if (a == b)
        return 0;
    const bool an = std::isnan(a);
    const bool bn = std::isnan(b);
    return an == bn ? 0 : (an ? 1 : -1);
}

constexpr int RoundDigits = 6;

// Serves both as the filter of the counting walk and as the test before a job is made, so the two
// agree on the number of jobs. It also keeps zero out of the division by HowMany; a NaN quantity
// fails the comparison.
bool buildsJob(const TRouteNode *node) noexcept
{
    return node && node->HowMany > 0 && node->NegOperTech != 1;
}

} // namespace

// A job's children have a level one higher, so a job is reserved before the jobs that feed it, and
// its day shifts reach them in time. The key uses the node's equipment, not CurEquip, which
// changes during reservation and would upset the order.
bool TVirtaList::JobLess::operator()(const TJobRec *a, const TJobRec *b) const noexcept
{
    if (int c = compareValues(a->Level, b->Level))
        return c < 0;
    if (int c = compareValues(a->Node->cdMainEquip, b->Node->cdMainEquip))
        return c < 0;
    return compareDoubles(a->Start, b->Start) < 0;
}

bool TVirtaList::ReservKeyLess::operator()(const std::pair<double, int32_t> &a,
                                           const std::pair<double, int32_t> &b) const noexcept
{
    if (int c = compareDoubles(a.first, b.first))
        return c < 0;
    return a.second < b.second;
}

// Equipment comes first so that reserveHours can find an equipment's entry with lower_bound and
// step to its neighbours.
bool TVirtaList::GroupLess::operator()(const TEquipGroupRec &a, const TEquipGroupRec &b) const noexcept
{
    if (int c = compareValues(a.Equipment, b.Equipment))
        return c < 0;
    if (int c = compareValues(a.Group, b.Group))
        return c < 0;
    return a.Name < b.Name; // char_traits<char> compares as unsigned bytes, shorter first
}

// Depth-first with its own stack. Each node is opened once and its totals are reused for further
// links, so the cost follows the number of links, not of paths. If A links to B twice and B is a
// leaf, B counts 1 and A counts 1 + 1 + 1 = 3 paths at depth 2. The marks live in the nodes, so
// two walks must not overlap.
template <class Enter>
TVirtaList::WalkResult TVirtaList::walk(TRouteNode *from, const TRouteNode *target, uint64_t cap, Enter enter)
{
    WalkResult result;
    if (!from || !enter(from))
        return result;
    // A new epoch makes all earlier marks stale without clearing them. On wrap-around the nodes
    // are reset and 0 is skipped, because 0 is the mark of a node not yet walked.
    if (++m_walkEpoch == 0) {
        for (TRouteNode &n : m_nodeStore)
            n.WalkEpoch = 0;
        m_walkEpoch = 1;
    }
    // One above the cap, so callers can tell "too many" from exactly the cap, while clamping at
    // each addition keeps the sum from overflowing.
    const uint64_t saturated = cap + 1;
    constexpr uint32_t deepest = UINT32_MAX - 1;

    struct Frame
    {
        TRouteNode *node;
        TRouteLink *next;
    };
    std::vector<Frame> stack;
    auto open = [&](TRouteNode *n) {
        n->WalkEpoch = m_walkEpoch;
        n->WalkState = 1;
        n->WalkCount = 1;
        n->WalkDepth = 1;
        stack.push_back({n, n->Links});
    };
    auto fold = [&](TRouteNode *parent, const TRouteNode *child) {
        parent->WalkCount = std::min(saturated, parent->WalkCount + child->WalkCount);
        parent->WalkDepth = std::max(parent->WalkDepth, std::min(deepest, child->WalkDepth) + 1);
    };

    open(from);
    while (!stack.empty()) {
        Frame &top = stack.back();
        if (!top.next) {
            TRouteNode *done = top.node;
            done->WalkState = 2;
            stack.pop_back();
            // A node's totals are final only once its last link is done, so they pass to the
            // parent at this point.
            if (!stack.empty())
                fold(stack.back().node, done);
            continue;
        }
        TRouteLink *link = top.next;
        top.next = link->Next;
        TRouteNode *child = link->Child;
        if (child == target)
            result.reachesTarget = true;
        if (!child || !enter(child))
            continue;
        if (child->WalkEpoch == m_walkEpoch) {
            // State 1 means the node is still on the stack, so this link leads back to an
            // ancestor. The counts stay 0 here, so callers must test cycle as well.
            if (child->WalkState == 1) {
                result.cycle = true;
                return result;
            }
            fold(top.node, child);
            continue;
        }
        open(child); // invalidates top
    }
    result.paths = from->WalkCount;
    result.depth = from->WalkDepth;
    return result;
}

// A merge keeps the cdMainEquip and cdTarif of the first insertion. A negative operation code is
// stored under operation 0: -1 gives the key part 0 and NegOperTech 1, which marks a node without
// a job.
TVirtaList::Insertion TVirtaList::insertNode(TRouteNode *parent, int32_t cdMain, int32_t subKey, int32_t cdClient,
                                             double howMany, int32_t cdOperTech, int32_t cdMainEquip, int32_t cdTarif,
                                             double normTime)
{
    uint16_t negOperTech = 0;
    if (cdOperTech < 0) {
        // The magnitude as a 16-bit value; unsigned arithmetic so INT32_MIN is defined too.
        negOperTech = static_cast<uint16_t>(0u - static_cast<uint32_t>(cdOperTech));
        cdOperTech = 0;
    }
    const NodeKey key{cdMain, cdOperTech, cdClient, subKey};
    Insertion result;
    auto found = m_nodes.find(key);
    if (found == m_nodes.end()) {
        TRouteNode &node = m_nodeStore.emplace_back();
        node.cdMain = cdMain;
        node.SubKey = subKey;
        node.cdClient = cdClient;
        node.HowMany = howMany;
        node.cdOperTech = cdOperTech;
        node.cdMainEquip = cdMainEquip;
        node.cdTarif = cdTarif;
        node.NormTime = normTime;
        node.NegOperTech = negOperTech;
        try {
            m_nodes.emplace(key, &node);
        } catch (...) {
            // Keeps the store and the index in step: without this the node would remain in the
            // store with no key leading to it.
            m_nodeStore.pop_back();
            throw;
        }
        result.node = &node;
        result.created = true;
    } else {
        TRouteNode *node = found->second;
        if (parent == node)
            return {};
        // A node without links cannot lead back to parent, so the walk is needed only when there
        // is something below.
        if (node->Links) {
            // A link from parent to a node above it would close a cycle; and
            // scaling walks every path below, which shared children multiply.
            const WalkResult below = walk(node, parent, MaxScaleVisits, [](const TRouteNode *) { return true; });
            if (below.cycle || below.reachesTarget || below.paths > MaxScaleVisits)
                return {};
        }
        // Must follow the checks above, as scaling has no undo.
        scale(node, howMany);
        result.node = node;
    }
    if (parent) {
        TRouteLink &link = m_linkStore.emplace_back();
        link.HowMany = howMany;
        link.Child = result.node;
        link.Next = parent->Links;
        parent->Links = &link;
        result.link = &link;
    }
    return result;
}

// Raises a node's total and passes the growth down in proportion. With a total of 10 and an amount
// of 5 the ratio is 1.5, so a link of 4 grows by 2 to 6 and its child's total also grows by 2. A
// shared child is entered once per path, each time with that path's increase. The graph must be
// free of cycles or this would not end.
void TVirtaList::scale(TRouteNode *node, double amount)
{
    struct Frame
    {
        TRouteNode *node;
        double ratio;
        TRouteLink *next;
    };
    std::vector<Frame> stack;
    auto enter = [&stack](TRouteNode *r, double a) {
        if (!r || r->HowMany == 0)
            return;
        // Taken from the old total, so it has to be computed before HowMany is overwritten.
        const double ratio = (r->HowMany + a) / r->HowMany;
        r->HowMany = core::RoundToDigits(r->HowMany + a, RoundDigits);
        stack.push_back({r, ratio, r->Links});
    };
    enter(node, amount);
    while (!stack.empty()) {
        Frame &top = stack.back();
        if (!top.next) {
            stack.pop_back();
            continue;
        }
        TRouteLink *link = top.next;
        top.next = link->Next;
        // The same rounded increase goes to the link and to the child's total, so rounding does
        // not drive the two apart.
        const double increase = core::RoundToDigits(link->HowMany * top.ratio - link->HowMany, RoundDigits);
        link->HowMany += increase;
        enter(link->Child, increase); // invalidates top
    }
}

int32_t TVirtaList::createJobsStart(TRouteNode *root, int32_t &counter, int32_t cdClient, double dueHours,
                                    double quantity)
{
    if (!buildsJob(root))
        return 0;
    const WalkResult tree = walk(root, nullptr, MaxJobs, buildsJob);
    // This test keeps the list within MaxJobs, so the subtraction cannot wrap. The depth limit
    // keeps every level within 16 bits, and the 64-bit sum tests the last job number without
    // overflow.
    if (tree.cycle || tree.paths > MaxJobs - m_jobs.size() || tree.depth > MaxLevel
        || int64_t(counter) + int64_t(tree.paths) > int64_t(INT32_MAX))
        return 0;

    std::vector<TJobRec *> built;
    built.reserve(tree.paths);
    int32_t number = counter;
    struct Frame
    {
        TJobRec *job;
        TRouteLink *next;
    };
    std::vector<Frame> stack;
    // The node's hours cover its whole quantity, so a job gets its share: 6 hours for 12 pieces
    // make 2 hours for 4. Due at 100 for another department, it starts at 100 - 8 - 2 = 90; within
    // the same department the transfer is 2 and it starts at 96.
    auto make = [&](TRouteNode *r, double q, double due, uint16_t level, int32_t dept, TJobRec *feeds) {
        if (!buildsJob(r))
            return;
        // With no receiving department given, the node's own is taken, which yields the short
        // transfer time.
        if (dept == 0)
            dept = r->cdClient;
        const double duration = r->NormTime * q / r->HowMany;
        const double transfer = r->cdClient == dept ? 2 : 8;
        TJobRec &job = m_jobStore.emplace_back();
        job.Number = ++number;
        job.Start = due - transfer - duration;
        job.Duration = duration;
        job.Quantity = q;
        job.Node = r;
        job.CurEquip = job.MainEquip = r->cdMainEquip;
        job.Level = level;
        if (feeds) {
            feeds->Children.push_back(&job);
            job.ParentNumber = feeds->Number;
        }
        built.push_back(&job);
        stack.push_back({&job, r->Links});
    };

    make(root, quantity, dueHours, 1, cdClient, nullptr);
    while (!stack.empty()) {
        Frame &top = stack.back();
        if (!top.next) {
            stack.pop_back();
            continue;
        }
        TRouteLink *link = top.next;
        top.next = link->Next;
        TJobRec *feeds = top.job;
        // A child is due when the job it feeds starts. feeds was copied out because make may grow
        // the stack and leave top dangling.
        make(link->Child, link->HowMany, feeds->Start, uint16_t(feeds->Level + 1), feeds->Node->cdClient, feeds);
    }

    // Inserting one by one after the equal ones is a stable merge: sort the
    // new jobs stably, then merge them in behind the equal old ones.
    std::stable_sort(built.begin(), built.end(), JobLess{});
    std::vector<TJobRec *> merged;
    merged.reserve(m_jobs.size() + built.size());
    std::merge(m_jobs.begin(), m_jobs.end(), built.begin(), built.end(), std::back_inserter(merged), JobLess{});
    m_jobs.swap(merged);
    counter = number;
    return static_cast<int32_t>(built.size());
}

bool TVirtaList::addEquipGroup(int32_t equipment, int32_t group, std::string_view name)
{
    // The name is cut before the comparison, so names that differ only after the tenth character
    // count as duplicates.
    TEquipGroupRec rec{equipment, group, std::string(name.substr(0, 10))};
    return m_groups.insert(std::move(rec)).second;
}

bool TVirtaList::addEquipReserv(int32_t equipment, double dateTime, double freeHours)
{
    // Rows are found by the exact double. reserveStep looks for multiples of 24, so a row at 48
    // can match and one at 50 cannot.
    return m_reserv.try_emplace({dateTime, equipment}, TEquipReservRec{equipment, dateTime, freeHours, 0}).second;
}

const TEquipReservRec *TVirtaList::reservation(int32_t equipment, double dateTime) const
{
    const auto it = m_reserv.find({dateTime, equipment});
    return it == m_reserv.end() ? nullptr : &it->second;
}

// Tries the job's equipment, then the following members of its group, on the job's day. With 5
// hours needed, 3 free on the first and 8 on the second, the second is left with 3 and becomes
// CurEquip.
int32_t TVirtaList::reserveHours(TJobRec &job)
{
    // A negative or undefined duration has nothing to reserve either: it could
    // never fit a row nor be told apart from a full day.
    if (job.CurEquip == 0 || !(job.Duration > 0))
        return ReserveFinished;
    if (job.Duration > 24)
        job.Duration = 24;
    auto entry = m_groups.lower_bound(TEquipGroupRec{job.CurEquip, 0, {}});
    if (entry == m_groups.end() || entry->Equipment != job.CurEquip)
        return ReserveNoGroup;
    for (;;) {
        const auto row = m_reserv.find({job.RealDateTime, job.CurEquip});
        // CurEquip stays at the equipment whose row is absent, so the caller can read it with
        // cursorEquipment, add the row and repeat the step.
        if (row == m_reserv.end())
            return ReserveNoRow;
        TEquipReservRec &rec = row->second;
        if (rec.FreeHours - job.Duration >= 0) {
            rec.FreeHours -= job.Duration;
            // With no hours left to place, a second pass over this job after a restart takes
            // nothing more from the row.
            job.Duration = 0;
            rec.Used = 1;
            return ReserveFinished;
        }
        const auto next = std::next(entry);
        // Entries are sorted by equipment, so the search ends at the first neighbour of another
        // group. With (1,7), (2,7), (3,9) and equipment 1, only 1 and 2 are tried.
        if (next == m_groups.end() || next->Group != entry->Group)
            return ReserveDayFull;
        entry = next;
        job.CurEquip = entry->Equipment;
    }
}

// Shifts add up, so a job moved back two days leaves -48 on everything below it. reserveStep
// applies Shift when it fixes a job's day.
void TVirtaList::shiftBelow(TJobRec &job)
{
    std::vector<TJobRec *> pending(job.Children.begin(), job.Children.end());
    while (!pending.empty()) {
        TJobRec *j = pending.back();
        pending.pop_back();
        j->Shift -= 24;
        pending.insert(pending.end(), j->Children.begin(), j->Children.end());
    }
}

// Meant to be called repeatedly while it returns ReserveStepDone. Only the first call should pass
// restart 0, since that sends the cursor back to the first job.
int32_t TVirtaList::reserveStep(int32_t restart, double baseHours)
{
    if (restart == 0)
        m_cursor = 0;
    if (m_cursor < 0 || size_t(m_cursor) >= m_jobs.size())
        return ReserveFinished;
    TJobRec &job = *m_jobs[size_t(m_cursor)];
    if (!job.DayFixed) {
        // Rounds to the start of a day: Start 30, base 100 and Shift -24 give 106, hence 96.
        job.RealDateTime = std::trunc((job.Start + baseHours + job.Shift) / 24) * 24;
        // Later steps must keep the day that a full day has moved back; computing it again would
        // return to the full one for ever.
        job.DayFixed = true;
    }
    const int32_t code = reserveHours(job);
    if (code == ReserveNoGroup || code == ReserveNoRow)
        return code;
    if (code == ReserveDayFull) {
        const double earlier = job.RealDateTime - 24;
        // Past the range where a day earlier is a different hour no row can
        // match any more; stop instead of stepping on the same day for ever.
        if (!std::isfinite(earlier) || earlier == job.RealDateTime)
            return ReserveNoRow;
        job.RealDateTime = earlier;
        // reserveHours may have moved on through the group, so the earlier day begins again with
        // the main equipment.
        job.CurEquip = job.MainEquip;
        shiftBelow(job);
        return ReserveStepDone;
    }
    // ReserveFinished from reserveHours concerns this job only; the caller sees that code once the
    // cursor has passed the last job.
    ++m_cursor;
    return ReserveStepDone;
}

const TJobRec *TVirtaList::jobAtIndex(int32_t &index) const
{
    if (index < 0)
        index = m_cursor;
    return size_t(index) < m_jobs.size() ? m_jobs[size_t(index)] : nullptr;
}

int32_t TVirtaList::jobInfoInteger(int32_t &index, int32_t selector) const
{
    // The job is looked up before the selector, so even the cursor and the job count need a valid
    // index: on an empty list they give NoJobAtIndex, not 0.
    const TJobRec *j = jobAtIndex(index);
    if (!j)
        return NoJobAtIndex;
    const TJobRec &job = *j;
    switch (selector) {
    case 1:
        return job.Number;
    case 2:
        return job.Node->cdMain;
    case 3:
        return job.Node->cdOperTech;
    case 4:
        return job.CurEquip;
    case 5:
        return job.MainEquip;
    case 6:
        return job.Level;
    case 7:
        return job.ParentNumber;
    case 8:
        return job.Node->cdClient;
    case 9:
        return m_cursor;
    case 10:
        return static_cast<int32_t>(m_jobs.size());
    default:
        return UnknownSelector;
    }
}

double TVirtaList::jobInfoFloat(int32_t &index, int32_t selector) const
{
    const TJobRec *j = jobAtIndex(index);
    if (!j)
        return NoJobAtIndex;
    const TJobRec &job = *j;
    switch (selector) {
    case 1:
        // The planned start, without base hours or shifts; RealDateTime includes both, but is
        // computed only when reserveStep reaches the job.
        return job.Start;
    case 2:
        return job.RealDateTime;
    case 3:
        return job.Quantity;
    case 4:
        return job.Node->NormTime;
    default:
        return UnknownSelector;
    }
}

// After the last job the cursor equals the job count, which gives 0 here. Otherwise the result may
// be a group member that replaced the main equipment.
int32_t TVirtaList::cursorEquipment() const
{
    return size_t(m_cursor) < m_jobs.size() ? m_jobs[size_t(m_cursor)]->CurEquip : 0;
}

double TVirtaList::cursorRealDateTime() const
{
    return size_t(m_cursor) < m_jobs.size() ? m_jobs[size_t(m_cursor)]->RealDateTime : 0.0;
}

} // namespace jobsudf
