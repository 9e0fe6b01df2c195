#pragma once

// The entry points of the jobsudf server library, as the database declares
// them (db/schema/0600_jobsudf.sql): C calling convention, every argument by
// address, integer and double results by value. Handles are integers from the
// library's handle table; 0 means none.
//
// Results for a handle the library does not know (never handed out, freed,
// or of the wrong kind or list): 0 from handle results, node and link getters
// and ACREATE_JOBS_START; -11111 from the job getters JOB_INFO_*; -1 from
// AFREELIST, the setters, the adders and AJOB_RESERVEQUIP.

#include <cstdint>

#define JOBSUDF_EXPORT __attribute__((visibility("default")))

extern "C" {

JOBSUDF_EXPORT int32_t ACREATELIST() noexcept;
JOBSUDF_EXPORT int32_t AFREELIST(const int32_t *list) noexcept;
JOBSUDF_EXPORT int32_t ASRCINS(const int32_t *list, const int32_t *parent, const int32_t *cdMain,
                               const int32_t *subKey, const int32_t *cdClient, const double *howMany,
                               const int32_t *cdOperTech, const int32_t *cdMainEquip, const int32_t *cdTarif,
                               const double *normTime) noexcept;

JOBSUDF_EXPORT int32_t AGETCDMASTER(const int32_t *node) noexcept;
JOBSUDF_EXPORT int32_t AGETCDMAIN(const int32_t *node) noexcept;
JOBSUDF_EXPORT int32_t AGETCDCLIENT(const int32_t *node) noexcept;
JOBSUDF_EXPORT int32_t AGETCDOPERTECH(const int32_t *node) noexcept;
JOBSUDF_EXPORT int32_t AGETCDMAINEQUIP(const int32_t *node) noexcept;
JOBSUDF_EXPORT int32_t AGETCDTARIF(const int32_t *node) noexcept;
JOBSUDF_EXPORT int32_t ASETCDMASTER(const int32_t *node, const int32_t *value) noexcept;
JOBSUDF_EXPORT double AGETHOWMANY(const int32_t *node) noexcept;
JOBSUDF_EXPORT double AGETNORMTIME(const int32_t *node) noexcept;
JOBSUDF_EXPORT int32_t AGETSAVED(const int32_t *node) noexcept;
JOBSUDF_EXPORT int32_t ASETSAVED(const int32_t *node) noexcept;

JOBSUDF_EXPORT int32_t AGETLINK(const int32_t *node) noexcept;
JOBSUDF_EXPORT int32_t AGETLINKVIRTA(const int32_t *link) noexcept;
JOBSUDF_EXPORT double AGETLINKHOWMANY(const int32_t *link) noexcept;
JOBSUDF_EXPORT int32_t AGETLINKNEXT(const int32_t *link) noexcept;

// Counter is advanced by the number of jobs built; the engine hands the
// library a copy, so the database's procedures advance their own counters
// by the result.
JOBSUDF_EXPORT int32_t ACREATE_JOBS_START(const int32_t *list, const int32_t *root, int32_t *counter,
                                          const int32_t *cdClient, const double *dueHours,
                                          const double *quantity) noexcept;
// A negative Index is replaced by the job cursor (written back into Index).
JOBSUDF_EXPORT int32_t JOB_INFO_INTEGER(const int32_t *list, int32_t *index, const int32_t *selector) noexcept;
JOBSUDF_EXPORT double JOB_INFO_FLOAT(const int32_t *list, int32_t *index, const int32_t *selector) noexcept;
JOBSUDF_EXPORT int32_t AJOB_RESERVEQUIP(const int32_t *list, const int32_t *restart, const double *baseHours) noexcept;
JOBSUDF_EXPORT int32_t JOB_GETCDMAINEQUIP(const int32_t *list) noexcept;
JOBSUDF_EXPORT double JOB_GETDATETIMEREAL(const int32_t *list) noexcept;
// 0; -2 when the key exists already (refused, nothing added).
JOBSUDF_EXPORT int32_t JOB_ADDCDMAINEQUIPGROUP(const int32_t *list, const int32_t *equipment, const int32_t *group,
                                               const char *name) noexcept;
JOBSUDF_EXPORT int32_t JOB_ADDCDMAINEQUIPRESERV(const int32_t *list, const int32_t *equipment,
                                                const double *dateTime, const double *freeHours) noexcept;
JOBSUDF_EXPORT int32_t AGETTOTALFREE() noexcept;

} // extern "C"
