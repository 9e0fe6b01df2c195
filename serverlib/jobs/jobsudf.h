#pragma once

// The entry points of the jobsudf server library, as the database declares
// them (db/schema/serverlib/external/jobsudf.sql): C calling convention, every argument by
// address, integer and double results by value. Handles are integers: list
// handles from the server libraries' shared handle table, node and link
// handles from the library's own (ObjectHandles); 0 means none.
//
// Results for a handle the library does not know (never handed out, freed,
// or of the wrong kind or list): 0 from handle results, node and link getters
// and ACREATE_JOBS_START; -11111 from the job getters JOB_INFO_*; -1 from
// AFREELIST, the setters, the adders and AJOB_RESERVEQUIP.

#include "serverlib/common/udf_export.h"

#include <cstdint>

UDF_EXPORT int32_t ACREATELIST() noexcept;
UDF_EXPORT int32_t AFREELIST(const int32_t *list) noexcept;
UDF_EXPORT int32_t ASRCINS(const int32_t *list, const int32_t *parent, const int32_t *cdMain, const int32_t *subKey,
                           const int32_t *cdClient, const double *howMany, const int32_t *cdOperTech,
                           const int32_t *cdMainEquip, const int32_t *cdTarif, const double *normTime) noexcept;

UDF_EXPORT int32_t AGETCDMASTER(const int32_t *node) noexcept;
UDF_EXPORT int32_t AGETCDMAIN(const int32_t *node) noexcept;
UDF_EXPORT int32_t AGETCDCLIENT(const int32_t *node) noexcept;
UDF_EXPORT int32_t AGETCDOPERTECH(const int32_t *node) noexcept;
UDF_EXPORT int32_t AGETCDMAINEQUIP(const int32_t *node) noexcept;
UDF_EXPORT int32_t AGETCDTARIF(const int32_t *node) noexcept;
UDF_EXPORT int32_t ASETCDMASTER(const int32_t *node, const int32_t *value) noexcept;
UDF_EXPORT double AGETHOWMANY(const int32_t *node) noexcept;
UDF_EXPORT double AGETNORMTIME(const int32_t *node) noexcept;
UDF_EXPORT int32_t AGETSAVED(const int32_t *node) noexcept;
UDF_EXPORT int32_t ASETSAVED(const int32_t *node) noexcept;

UDF_EXPORT int32_t AGETLINK(const int32_t *node) noexcept;
UDF_EXPORT int32_t AGETLINKVIRTA(const int32_t *link) noexcept;
UDF_EXPORT double AGETLINKHOWMANY(const int32_t *link) noexcept;
UDF_EXPORT int32_t AGETLINKNEXT(const int32_t *link) noexcept;

// Counter is advanced by the number of jobs built; the engine hands the
// library a copy, so the database's procedures advance their own counters
// by the result.
UDF_EXPORT int32_t ACREATE_JOBS_START(const int32_t *list, const int32_t *root, int32_t *counter,
                                      const int32_t *cdClient, const double *dueHours, const double *quantity) noexcept;
// A negative Index is replaced by the job cursor (written back into Index).
UDF_EXPORT int32_t JOB_INFO_INTEGER(const int32_t *list, int32_t *index, const int32_t *selector) noexcept;
UDF_EXPORT double JOB_INFO_FLOAT(const int32_t *list, int32_t *index, const int32_t *selector) noexcept;
UDF_EXPORT int32_t AJOB_RESERVEQUIP(const int32_t *list, const int32_t *restart, const double *baseHours) noexcept;
UDF_EXPORT int32_t JOB_GETCDMAINEQUIP(const int32_t *list) noexcept;
UDF_EXPORT double JOB_GETDATETIMEREAL(const int32_t *list) noexcept;
// 0; -2 when the key exists already (refused, nothing added).
UDF_EXPORT int32_t JOB_ADDCDMAINEQUIPGROUP(const int32_t *list, const int32_t *equipment, const int32_t *group,
                                           const char *name) noexcept;
UDF_EXPORT int32_t JOB_ADDCDMAINEQUIPRESERV(const int32_t *list, const int32_t *equipment, const double *dateTime,
                                            const double *freeHours) noexcept;
UDF_EXPORT int32_t AGETTOTALFREE() noexcept;
