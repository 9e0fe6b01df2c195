/*
 * Lets SQL build routing trees, derive jobs from them and reserve equipment, passing integer
 * handles and pointers to plain values. Each export except AGETTOTALFREE runs through call, which
 * takes the lock and turns an exception into that export's failure value. ACREATELIST comes first;
 * ASRCINS then adds nodes and links, ACREATE_JOBS_START builds jobs from a root node, and the JOB_
 * exports and AJOB_RESERVEQUIP work on the same list. AFREELIST ends the list together with the
 * handles of its nodes and links.
 */
#include "serverlib/jobs/jobsudf.h"

#include "serverlib/common/handle_table.h"
#include "serverlib/jobs/object_handles.h"
#include "serverlib/jobs/virta_list.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>

namespace {

using jobsudf::ObjectKind;
using jobsudf::TRouteLink;
using jobsudf::TRouteNode;
using jobsudf::TVirtaList;

// Exports that give this to call as their failure value also answer it after an exception, not
// only for an unknown handle.
constexpr int32_t BadHandle = -1;
constexpr int32_t Duplicate = -2;

// Everything the library keeps for the server process: the lists (their
// handles in the server libraries' shared table) and the handles of their
// nodes and links. The server calls us from several threads at once; one
// lock keeps the lists and the handles whole (a list freed by one connection
// while another reads it must not be followed) and costs little beside the
// engine's own call overhead.
struct Engine
{
    std::mutex mutex;
    jobsudf::ObjectHandles objects;
    // Owns the lists. The shared table holds just a raw pointer to each, so an entry here must
    // stay until its handle is released.
    std::unordered_map<int32_t, std::unique_ptr<TVirtaList>> lists;

    static udf::HandleTable &listHandles() { return udf::HandleTable::instance(); }

    TVirtaList *list(const int32_t *handle) const
    {
        return handle ? listHandles().find<TVirtaList>(*handle, udf::HandleKind::JobTree) : nullptr;
    }
    // Exports that take only a node handle leave owner at 0; ASRCINS and ACREATE_JOBS_START pass
    // the list's handle, the owner under which ASRCINS registered the node.
    TRouteNode *node(const int32_t *handle, int32_t owner = 0) const
    {
        return handle ? objects.get<TRouteNode>(*handle, ObjectKind::Node, owner) : nullptr;
    }
    TRouteLink *link(const int32_t *handle) const
    {
        return handle ? objects.get<TRouteLink>(*handle, ObjectKind::Link) : nullptr;
    }
};

// Built on the first call, which happens inside guarded, so a failed construction also ends as the
// export's failure value.
Engine &engine()
{
    static Engine e;
    return e;
}

// Runs an export's body under the lock.
template <class R, class Body>
R call(R failure, Body &&body) noexcept
{
    // engine() and the lock sit inside guarded because either may throw, and an exception leaving
    // this noexcept function would end the server process. The mutex is not recursive, so a body
    // must not call another export.
    return udf::guarded(failure, [&]() -> R {
        Engine &e = engine();
        const std::lock_guard lock(e.mutex);
        return body(e);
    });
}

// Reads one field under the lock. A handle that finds no node gives R{}, the same 0 that a stored
// zero gives.
template <class R, class Get>
R nodeField(const int32_t *handle, Get get) noexcept
{
    return call(R{}, [&](Engine &e) -> R {
        const TRouteNode *n = e.node(handle);
        return n ? get(*n) : R{};
    });
}

int32_t value(const int32_t *p)
{
    return p ? *p : 0;
}

double value(const double *p)
{
    return p ? *p : 0.0;
}

} // namespace

int32_t ACREATELIST() noexcept
{
    return call(0, [](Engine &e) {
        auto list = std::make_unique<TVirtaList>();
        // The table keeps the raw address, which stays valid when the unique_ptr is moved into the
        // map below.
        const int32_t h = Engine::listHandles().add(udf::HandleKind::JobTree, list.get());
        if (h == 0)
            return 0;
        // If the map cannot take the list, the list is destroyed, and without the release its
        // handle would still lead to it. The rethrow reaches guarded, which answers 0.
        try {
            e.lists.emplace(h, std::move(list));
        } catch (...) {
            Engine::listHandles().release(h);
            throw;
        }
        return h;
    });
}

int32_t AFREELIST(const int32_t *list) noexcept
{
    return call(BadHandle, [&](Engine &e) {
        const TVirtaList *l = e.list(list);
        if (!l)
            return BadHandle;
        // The handles are read from the nodes and links themselves, so this must come before erase
        // destroys the list.
        for (const TRouteNode &n : l->nodes())
            e.objects.remove(n.Handle);
        for (const TRouteLink &k : l->links())
            e.objects.remove(k.Handle);
        // Released before the erase, so that no later look-up in the shared table returns a
        // destroyed list.
        Engine::listHandles().release(*list);
        e.lists.erase(*list);
        return 0;
    });
}

int32_t ASRCINS(const int32_t *list, const int32_t *parent, const int32_t *cdMain, const int32_t *subKey,
                const int32_t *cdClient, const double *howMany, const int32_t *cdOperTech, const int32_t *cdMainEquip,
                const int32_t *cdTarif, const double *normTime) noexcept
{
    return call(0, [&](Engine &e) {
        TVirtaList *l = e.list(list);
        if (!l)
            return 0;
        TRouteNode *p = nullptr;
        // A null or zero parent means none. A nonzero one that is not a node of this list refuses
        // the insertion instead of quietly adding the node without a parent.
        if (value(parent) != 0) {
            p = e.node(parent, *list);
            if (!p)
                return 0;
        }
        const TVirtaList::Insertion ins =
            l->insertNode(p, value(cdMain), value(subKey), value(cdClient), value(howMany), value(cdOperTech),
                          value(cdMainEquip), value(cdTarif), value(normTime));
        if (!ins.node)
            return 0;
        // Registered only when newly created, so a node met again keeps its handle and is not
        // entered twice.
        if (ins.created)
            ins.node->Handle = e.objects.add(ObjectKind::Node, ins.node, *list);
        if (ins.link)
            ins.link->Handle = e.objects.add(ObjectKind::Link, ins.link, *list);
        return ins.node->Handle;
    });
}

int32_t AGETCDMASTER(const int32_t *node) noexcept
{
    return nodeField<int32_t>(node, [](const TRouteNode &n) { return n.cdMaster; });
}

int32_t AGETCDMAIN(const int32_t *node) noexcept
{
    return nodeField<int32_t>(node, [](const TRouteNode &n) { return n.cdMain; });
}

int32_t AGETCDCLIENT(const int32_t *node) noexcept
{
    return nodeField<int32_t>(node, [](const TRouteNode &n) { return n.cdClient; });
}

int32_t AGETCDOPERTECH(const int32_t *node) noexcept
{
    return nodeField<int32_t>(node, [](const TRouteNode &n) { return n.cdOperTech; });
}

int32_t AGETCDMAINEQUIP(const int32_t *node) noexcept
{
    return nodeField<int32_t>(node, [](const TRouteNode &n) { return n.cdMainEquip; });
}

int32_t AGETCDTARIF(const int32_t *node) noexcept
{
    return nodeField<int32_t>(node, [](const TRouteNode &n) { return n.cdTarif; });
}

double AGETHOWMANY(const int32_t *node) noexcept
{
    return nodeField<double>(node, [](const TRouteNode &n) { return n.HowMany; });
}

double AGETNORMTIME(const int32_t *node) noexcept
{
    return nodeField<double>(node, [](const TRouteNode &n) { return n.NormTime; });
}

int32_t AGETSAVED(const int32_t *node) noexcept
{
    return nodeField<int32_t>(node, [](const TRouteNode &n) { return int32_t(n.Saved); });
}

int32_t AGETLINK(const int32_t *node) noexcept
{
    // Begins a walk over a node's links: follow AGETLINKNEXT from here until it answers 0, reading
    // AGETLINKVIRTA and AGETLINKHOWMANY at each link.
    return nodeField<int32_t>(node, [](const TRouteNode &n) { return n.Links ? n.Links->Handle : 0; });
}

int32_t ASETCDMASTER(const int32_t *node, const int32_t *value) noexcept
{
    return call(BadHandle, [&](Engine &e) {
        TRouteNode *n = e.node(node);
        if (!n)
            return BadHandle;
        // The parameter hides the helper of the same name, so the helper needs the leading colons.
        // A null value stores 0.
        n->cdMaster = ::value(value);
        return 0;
    });
}

int32_t ASETSAVED(const int32_t *node) noexcept
{
    return call(BadHandle, [&](Engine &e) {
        TRouteNode *n = e.node(node);
        if (!n)
            return BadHandle;
        n->Saved = 1;
        return 0;
    });
}

int32_t AGETLINKVIRTA(const int32_t *link) noexcept
{
    return call(0, [&](Engine &e) {
        const TRouteLink *k = e.link(link);
        return k && k->Child ? k->Child->Handle : 0;
    });
}

double AGETLINKHOWMANY(const int32_t *link) noexcept
{
    return call(0.0, [&](Engine &e) {
        const TRouteLink *k = e.link(link);
        return k ? k->HowMany : 0.0;
    });
}

int32_t AGETLINKNEXT(const int32_t *link) noexcept
{
    return call(0, [&](Engine &e) {
        const TRouteLink *k = e.link(link);
        return k && k->Next ? k->Next->Handle : 0;
    });
}

int32_t ACREATE_JOBS_START(const int32_t *list, const int32_t *root, int32_t *counter, const int32_t *cdClient,
                           const double *dueHours, const double *quantity) noexcept
{
    return call(0, [&](Engine &e) {
        TVirtaList *l = e.list(list);
        if (!l)
            return 0;
        // Works on a copy, so an exception leaves the caller's counter as it was. A null counter
        // starts from 0 and gets nothing back.
        int32_t count = value(counter);
        const int32_t built =
            l->createJobsStart(e.node(root, *list), count, value(cdClient), value(dueHours), value(quantity));
        if (counter)
            *counter = count;
        return built;
    });
}

int32_t JOB_INFO_INTEGER(const int32_t *list, int32_t *index, const int32_t *selector) noexcept
{
    return call(jobsudf::NoJobAtIndex, [&](Engine &e) {
        const TVirtaList *l = e.list(list);
        // A null index means no job, not index 0, whereas a null selector counts as 0.
        if (!l || !index)
            return jobsudf::NoJobAtIndex;
        return l->jobInfoInteger(*index, value(selector));
    });
}

double JOB_INFO_FLOAT(const int32_t *list, int32_t *index, const int32_t *selector) noexcept
{
    // The code JOB_INFO_INTEGER answers, as a double, so callers test both exports for the same
    // number.
    constexpr double noJob = jobsudf::NoJobAtIndex;
    return call(noJob, [&](Engine &e) {
        const TVirtaList *l = e.list(list);
        if (!l || !index)
            return noJob;
        return l->jobInfoFloat(*index, value(selector));
    });
}

int32_t AJOB_RESERVEQUIP(const int32_t *list, const int32_t *restart, const double *baseHours) noexcept
{
    // Passes on the result of reserveStep unchanged; an unknown list or an exception gives -1.
    return call(BadHandle, [&](Engine &e) {
        TVirtaList *l = e.list(list);
        return l ? l->reserveStep(value(restart), value(baseHours)) : BadHandle;
    });
}

int32_t JOB_GETCDMAINEQUIP(const int32_t *list) noexcept
{
    // Takes no job index but reads the cursor kept in the list. The lock covers this one call, not
    // a sequence of calls on the list.
    return call(0, [&](Engine &e) {
        const TVirtaList *l = e.list(list);
        return l ? l->cursorEquipment() : 0;
    });
}

double JOB_GETDATETIMEREAL(const int32_t *list) noexcept
{
    return call(0.0, [&](Engine &e) {
        const TVirtaList *l = e.list(list);
        return l ? l->cursorRealDateTime() : 0.0;
    });
}

int32_t JOB_ADDCDMAINEQUIPGROUP(const int32_t *list, const int32_t *equipment, const int32_t *group,
                                const char *name) noexcept
{
    return call(BadHandle, [&](Engine &e) {
        TVirtaList *l = e.list(list);
        if (!l)
            return BadHandle;
        // Only the first 10 bytes count; read no further than that.
        const std::string_view n = name ? std::string_view(name, strnlen(name, 10)) : std::string_view();
        // An entry the list refuses gives -2, so callers can tell it from the -1 of an unknown
        // list or an exception.
        return l->addEquipGroup(value(equipment), value(group), n) ? 0 : Duplicate;
    });
}

int32_t JOB_ADDCDMAINEQUIPRESERV(const int32_t *list, const int32_t *equipment, const double *dateTime,
                                 const double *freeHours) noexcept
{
    return call(BadHandle, [&](Engine &e) {
        TVirtaList *l = e.list(list);
        if (!l)
            return BadHandle;
        return l->addEquipReserv(value(equipment), value(dateTime), value(freeHours)) ? 0 : Duplicate;
    });
}

int32_t AGETTOTALFREE() noexcept
{
    // The heap status of the original run-time had an error figure that was 0
    // while the heap was sound; the C++ heap reports no such figure, and a
    // corrupt heap does not return from malloc. A sound heap is all we can say.
    return 0;
}
