/*
 * Declares the functions the database engine calls, grouped by what they work on: strings, version
 * suffixes, numbers, session values, dates and stored keys. Most string functions return the one
 * text buffer of the calling thread, so a caller that needs two results must copy the first before
 * asking for the second. The session functions keep values between calls, and those are shared by
 * the whole process. The textudfplus build adds its own entries at the end.
 */
#pragma once

// The entry points of textudf and textudfplus, as the engine calls them: C
// names, every argument by address. Texts are zero-terminated Windows-1251;
// a text result is a buffer of the calling thread, valid until that thread's
// next call writing the same buffer. Declarations: db/modules/textudf.sql and
// db/schema/serverlib/external/textudfplus.sql.

#include "serverlib/common/server_date.h"
#include "serverlib/common/udf_export.h"

#include <cstdint>

using udf::ServerDate;

// Strings
UDF_EXPORT char *ACATSTR(const char *s1, const char *s2) noexcept;
// Counts from 1. A negative count gives an empty text, and a piece longer than 5000 characters is
// cut.
UDF_EXPORT char *ACOPYSTR(const char *s, const int *from, const int *count) noexcept;
// Works on the first 255 characters of s and drops the rest, even when nothing is deleted.
UDF_EXPORT char *ADELSTR(const char *s, const int *from, const int *count) noexcept;
// The text sought comes first, the text searched second. The result counts from 1, and 0 means not
// found.
UDF_EXPORT int APOSSTR(const char *sub, const char *s) noexcept;
UDF_EXPORT int ALENSTR(const char *s) noexcept;
UDF_EXPORT int AStrToInt(const char *s) noexcept;
// AFIRSTWORD and ADELFIRSTWORD split a text at the same place, so calling them in turn on the
// shrinking rest walks through its words. Runs of the delimiter count as one.
UDF_EXPORT char *AFIRSTWORD(const char *s, const char *delim) noexcept;
UDF_EXPORT char *ADELFIRSTWORD(const char *s, const char *delim) noexcept;
UDF_EXPORT char *ATRIM(const char *s) noexcept;
// The result has exactly width characters, with width held to 0..5000: shorter texts are padded
// and longer ones cut.
UDF_EXPORT char *AALIGNRIGHT(const char *s, const int *width) noexcept;
UDF_EXPORT char *AALIGNLEFT(const char *s, const int *width) noexcept;
UDF_EXPORT char *AUPCASESTR(const char *s) noexcept;
// Writes a small buffer of its own, so it leaves the thread's last text result intact.
UDF_EXPORT char *CHR(const int *code) noexcept;
UDF_EXPORT char *SCHDEL(const char *s) noexcept;
// Each flag works when it is exactly 1; any other value leaves that step out. The VAT note also
// needs a rate or a sum other than 0.
UDF_EXPORT char *ANDSStr(const char *text, const double *vatRate, const double *vatSum, const int *flatten,
                         const int *appendVat) noexcept;

// Version suffixes
UDF_EXPORT char *AGenIsp(const std::uint16_t *n) noexcept;
UDF_EXPORT int AGetIsp(const char *s) noexcept;
// Removes the last four characters when the first of them is a hyphen, whether or not digits
// follow it.
UDF_EXPORT char *ADelIsp(const char *s) noexcept;
// Returns 1 when the text is unchanged by reading its suffix and writing it again, which includes
// a text that has no suffix.
UDF_EXPORT int ATestIsp(const char *s) noexcept;

// Numbers
UDF_EXPORT char *AFMTEXT(const double *value, const int *width, const int *decimals) noexcept;
UDF_EXPORT double AROUNDEXT(const double *value, const int *digits) noexcept;
// Cuts toward zero and holds the result to the 32-bit range, with 0 for NaN: 3000000000 gives
// 2147483647. AGETINT cuts the same way but without limits.
UDF_EXPORT double ATRUNCEXT(const double *value) noexcept;
UDF_EXPORT double AGETINT(const double *value) noexcept;
UDF_EXPORT double AABS(const double *value) noexcept;
UDF_EXPORT int AANDBIT(const int *a, const int *b) noexcept;
UDF_EXPORT int AMOD(const int *a, const int *b) noexcept;
// Here the rate divides and in ASUMMARUB it multiplies. The isCurrency flag says what sum is
// already in, so each function converts for the opposite value of it.
UDF_EXPORT double ASUMMACURRENCY(const int *isCurrency, const double *sum, const double *rate) noexcept;
UDF_EXPORT double ASUMMARUB(const int *isCurrency, const double *sum, const double *rate) noexcept;
UDF_EXPORT double AHOWMANYTOHOWMANYVIS(const double *quantity, const double *ratio) noexcept;

// Session values
UDF_EXPORT int SETCDCLIENTUSER(const int *code) noexcept;
// Gives 0 until a code has been set in this process.
UDF_EXPORT int GETCDCLIENTUSER() noexcept;
UDF_EXPORT int SETCDCLIENTUSERGROUP(const int *code) noexcept;
UDF_EXPORT int GETCDCLIENTUSERGROUP() noexcept;
// The setters of session texts return the text as stored, cut to 5000 characters.
UDF_EXPORT char *ASETUSER(const char *name) noexcept;
UDF_EXPORT char *AGETUSER() noexcept;
// Returns fallback while the stored user name is empty, without storing it.
UDF_EXPORT char *AGETUSEREXT(const char *fallback) noexcept;
UDF_EXPORT char *SETUSERFIO(const char *name) noexcept;
UDF_EXPORT char *GETUSERFIO() noexcept;
UDF_EXPORT char *SETUSERNAMEGROUP(const char *name) noexcept;
UDF_EXPORT char *GETUSERNAMEGROUP() noexcept;
// Works on ten counters, index 0 to 9; another index returns -777777. The reset comes before the
// addition, so a counter at 5 with add 3 and a non-zero reset ends at 3. With both at 0 the call
// just reads the counter.
UDF_EXPORT int FlagExec(const int *index, const int *add, const int *reset) noexcept;

// Dates
UDF_EXPORT char *ADATETIMESTR(const int *kind) noexcept;
UDF_EXPORT char *DATESORT(const char *s) noexcept;
UDF_EXPORT double DATETIMETOHOUR(const char *s) noexcept;
UDF_EXPORT char *HOURTODATETIME(const double *hours) noexcept;
UDF_EXPORT char *HOURDATETIMEFORMAT(const double *hours, const char *format) noexcept;
UDF_EXPORT char *ADATETIMEFORMAT(const ServerDate *date, const char *format) noexcept;
UDF_EXPORT int AGETDAY(const ServerDate *date) noexcept;
UDF_EXPORT int AGETMONTH(const ServerDate *date) noexcept;
UDF_EXPORT int AGETYEAR(const ServerDate *date) noexcept;
// Delivers its date through the first parameter, so the caller supplies the storage.
UDF_EXPORT void AENCODEDATE(ServerDate *result, const int *day, const int *month, const int *year) noexcept;
UDF_EXPORT ServerDate *ADECDATE(const ServerDate *date, const char *unit, const int *n) noexcept;
UDF_EXPORT int ADAYOFWEEK(const ServerDate *date) noexcept;
UDF_EXPORT int AGETDAYOFWEEK(const ServerDate *date) noexcept;
UDF_EXPORT int ADAYSINDAYS(const int *weekday, const ServerDate *from, const ServerDate *to) noexcept;
UDF_EXPORT int ARANGETIME(const char *fromHH, const char *toHH, const ServerDate *date) noexcept;
// Not declared to SQL: the date step on a library date-time, by value.
UDF_EXPORT double AINCDATE(int days, int months, int years, double dateTime) noexcept;
UDF_EXPORT ServerDate *ACurrentDate() noexcept;
UDF_EXPORT ServerDate *AGetFirstDayOfMonth(const ServerDate *date) noexcept;
UDF_EXPORT ServerDate *AGetIncDate(const ServerDate *date, const int *days, const int *months,
                                   const int *years) noexcept;
UDF_EXPORT ServerDate *AGetIncrementDate(const ServerDate *date, const int *unit, const int *amount) noexcept;

// Key/value store
UDF_EXPORT int ABlnAccValidList() noexcept;
UDF_EXPORT int AGetStrKeyOpt(const int *list, const char *key) noexcept;
UDF_EXPORT char *AGetStrKeyVal(const int *list, const char *key, const int *index) noexcept;
UDF_EXPORT int ASetStrKey(const int *list, const char *key, const char *v0, const char *v1, const char *v2,
                          const char *v3, const int *option) noexcept;
UDF_EXPORT int AGetKeyOpt(const int *list, const int *key) noexcept;
UDF_EXPORT char *AGetKeyVal(const int *list, const int *key, const int *index) noexcept;
UDF_EXPORT int ASetKey(const int *list, const int *key, const char *v0, const char *v1, const char *v2, const char *v3,
                       const int *option) noexcept;

#ifdef ERP_TEXTUDF_PLUS
// textudfplus only
UDF_EXPORT char *SETCOMPNAME(const char *name) noexcept;
// Gives the server's host name until SETCOMPNAME replaces it, or an empty text if the host name
// could not be read.
UDF_EXPORT char *GETCOMPNAME() noexcept;
UDF_EXPORT char *FloatToStrF(const double *value) noexcept;
UDF_EXPORT char *FloatToStrFormatF(const double *value, const char *format) noexcept;
UDF_EXPORT int AddClientCash(const int *k1, const int *k2, const int *k3, const int *i4, const int *i5, const int *i6,
                             const int *i7, const char *name, const char *text) noexcept;
UDF_EXPORT int GetClientCashFirst(const int *k1, const int *k2) noexcept;
UDF_EXPORT int GetClientCash(const int *index) noexcept;
UDF_EXPORT int GetClientCashNext(const int *k1, const int *k2, const int *index) noexcept;
UDF_EXPORT int GetClientCashInteger(const int *record, const int *selector) noexcept;
UDF_EXPORT char *GetClientCashString(const int *record, const int *selector) noexcept;
#endif
