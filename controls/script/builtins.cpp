/*
 * Builds the table of native functions that scripts can call and registers it in a global scope. A
 * handler reads its arguments by position from the function object it is given and writes the
 * result into that object's own storage. POINTER arguments carry integer handles, which are
 * resolved and type checked before the variable or scope behind them is touched. Text is
 * Windows-1251 bytes, so lengths and positions count bytes, and positions start at 1. The table is
 * built once; registration leaves behind small creators that look up their row and declare the
 * function when they are run.
 */
#include "controls/script/builtins.h"

#include "controls/script/cp1251.h"
#include "controls/script/handle_table.h"
#include "controls/script/ident_global.h"
#include "controls/script/number_rules.h"
#include "controls/script/script_error.h"
#include "controls/script/script_host.h"
#include "controls/script/text_rules.h"
#include "controls/script/trans_buf.h"

#include <QDateTime>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace script {

namespace {

// Short names for the rows of the table below, used for parameter types and results alike; N marks
// a function that gives no result.
constexpr Tag E = Tag::Extended, L = Tag::LongInt, S = Tag::String, B = Tag::Boolean, P = Tag::Pointer, N = Tag::None;

// The readers do not compare the parameter's tag: position and type must agree with the row's
// parameter list, or the value read is meaningless. The view points into the parameter's storage
// and must not outlive it.
std::string_view str(TIdentFunc &f, int i)
{
    return f.GetParam(i).str.view();
}
std::int32_t lng(TIdentFunc &f, int i)
{
    return f.GetParam(i).u.lng;
}
long double ext(TIdentFunc &f, int i)
{
    return f.GetParam(i).u.ext;
}
bool bln(TIdentFunc &f, int i)
{
    return f.GetParam(i).u.bln != 0;
}
std::uint32_t ptr(TIdentFunc &f, int i)
{
    return f.GetParam(i).u.ptr;
}

// The setters, like the readers, rely on the row: the field written has to be the one its result
// tag names.
void setStr(TIdentFunc &f, std::string_view s)
{
    f.result().str.assign(s);
}
void setLng(TIdentFunc &f, std::int32_t v)
{
    f.result().u.lng = v;
}
void setExt(TIdentFunc &f, long double v)
{
    f.result().u.ext = v;
}
void setBln(TIdentFunc &f, bool v)
{
    f.result().u.bln = v ? 1 : 0;
}

// Opens the run-time error messages: identifier names are kept as Windows-1251 bytes, while the
// messages are Unicode.
QString nameOf(TIdentFunc &f)
{
    return cp1251::toUnicode(f.name());
}

// The variable a POINTER argument addresses, checked for its type; nullptr
// for NIL. A handle of a freed identifier, of a function or of another type
// is a run-time error instead of a write to memory it does not own.
TIdentVar *variableAt(TIdentFunc &f, std::uint32_t handle, Tag tag)
{
    if (handle == 0)
        return nullptr;
    TIdentVar *ident = handles::resolve(handle);
    if (!ident)
        throw ScriptError(QStringLiteral("%1: недействительный указатель").arg(nameOf(f)));
    // The tag alone is not enough, since a function whose result has the same type carries that
    // tag too; only a plain variable passes.
    if (ident->kind() != IdentKind::Variable || ident->tag() != tag)
        throw ScriptError(QStringLiteral("%1: указатель не адресует переменную типа %2")
                              .arg(nameOf(f), QLatin1String(typeName(tag))));
    return ident;
}

// The scope (a function, @MAIN or @GLOBAL) a POINTER argument addresses;
// nullptr for NIL.
TIdentFunc *scopeAt(TIdentFunc &f, std::uint32_t handle)
{
    if (handle == 0)
        return nullptr;
    TIdentVar *ident = handles::resolve(handle);
    if (!ident)
        throw ScriptError(QStringLiteral("%1: недействительный указатель").arg(nameOf(f)));
    // Any live identifier resolves, an ordinary variable included, so the handle must also prove
    // to be a function or scope before names are looked up in it.
    TIdentFunc *scope = ident->asFunc();
    if (!scope)
        throw ScriptError(QStringLiteral("%1: указатель не адресует функцию или область видимости").arg(nameOf(f)));
    return scope;
}

// Any value-holding identifier (a variable, or a function's result) to fill.
void fillFrom(TIdentFunc &f, TIdentVar &target, std::uint32_t source)
{
    // The source has to be a variable of exactly the target's type, with no conversion between
    // LONGINT and EXTENDED. A NIL source leaves the target as it was, but a target without a value
    // is an error even then.
    if (target.tag() == Tag::None)
        throw ScriptError(
            QStringLiteral("%1: идентификатор %2 не имеет значения").arg(nameOf(f), cp1251::toUnicode(target.name())));
    if (TIdentVar *from = variableAt(f, source, target.tag()))
        target.storage().setFrom(from->storage());
}

// A NIL destination drops the handle, so a script that only wants the Boolean answer need not
// supply a variable.
void storeHandle(TIdentFunc &f, std::uint32_t where, TIdentVar &found)
{
    if (TIdentVar *var = variableAt(f, where, Tag::Pointer))
        var->storage().u.ptr = found.handle();
}

// An index below 1 counts as 1 and does not shorten the count: "abcde" from -1 for 2 gives "ab".
// Starting past the end, or a count of zero or less, gives an empty string.
std::string copyOf(std::string_view s, std::int32_t index, std::int32_t count)
{
    const std::int64_t len = static_cast<std::int64_t>(s.size());
    const std::int64_t from = index < 1 ? 1 : index;
    if (from > len || count <= 0)
        return {};
    // The count is cut to what is left: from 4 with a count of 10 in 5 bytes, min(10, 5 - 4 + 1)
    // takes 2.
    const std::int64_t n = std::min<std::int64_t>(count, len - from + 1);
    return std::string(s.substr(static_cast<size_t>(from - 1), static_cast<size_t>(n)));
}

// One function of the table. The order of params is the order in which proc reads its arguments,
// so inserting or moving a parameter means renumbering the reads in the handler.
struct Builtin
{
    const char *name;     // registered under
    const char *declared; // declared under (differs only in case)
    Tag result;
    std::vector<std::pair<const char *, Tag>> params;
    NativeProc proc;
};

// The handlers capture nothing and get their arguments through the function object, so the same
// table can serve any number of scopes.
std::vector<Builtin> makeBuiltins()
{
    std::vector<Builtin> b;
    b.push_back({"Pos", "Pos", L, {{"S1", S}, {"S2", S}}, [](TIdentFunc &f) {
                     // find would report offset 0 for an empty needle, which would come out as
                     // position 1; the explicit test makes it 0, the same as not found. A match at
                     // offset 2 gives 3.
                     const std::string_view needle = str(f, 0), hay = str(f, 1);
                     // A one-letter needle, the usual one, is a search for a byte.
                     const size_t at = needle.empty()       ? std::string_view::npos
                                       : needle.size() == 1 ? hay.find(needle.front())
                                                            : hay.find(needle);
                     setLng(f, at == std::string_view::npos ? 0 : static_cast<std::int32_t>(at + 1));
                 }});
    b.push_back({"Copy", "Copy", S, {{"S", S}, {"Index", L}, {"Count", L}}, [](TIdentFunc &f) {
                     setStr(f, copyOf(str(f, 0), lng(f, 1), lng(f, 2)));
                 }});
    b.push_back({"Con", "Con", S, {{"S1", S}, {"S2", S}}, [](TIdentFunc &f) {
                     setStr(f, std::string(str(f, 0)) + std::string(str(f, 1)));
                 }});
    // Gives S2 with S1 inserted before position Index (clamped into the
    // string), so that the result is not lost.
    b.push_back({"Insert", "Insert", S, {{"S1", S}, {"S2", S}, {"Index", L}}, [](TIdentFunc &f) {
                     std::string s(str(f, 1));
                     // With S2 "abc" an index of 10 is clamped to 4 and appends, and an index of 0
                     // becomes 1 and prepends; unclamped, an offset past the end would make
                     // std::string::insert throw.
                     const std::int64_t index =
                         std::clamp<std::int64_t>(lng(f, 2), 1, static_cast<std::int64_t>(s.size()) + 1);
                     s.insert(static_cast<size_t>(index - 1), str(f, 0));
                     setStr(f, s);
                 }});
    // Changes the variable in place through its pointer. Unlike Copy, it does not move an index
    // below 1 to the start: such an index deletes nothing.
    b.push_back({"Delete", "Delete", N, {{"S", P}, {"Index", L}, {"Count", L}}, [](TIdentFunc &f) {
                     TIdentVar *var = variableAt(f, ptr(f, 0), Tag::String);
                     if (!var)
                         return;
                     std::string s(var->storage().str.view());
                     const std::int64_t index = lng(f, 1), count = lng(f, 2);
                     const std::int64_t len = static_cast<std::int64_t>(s.size());
                     if (index < 1 || index > len || count <= 0)
                         return;
                     // Cut to the end of the string as in copyOf: index 4 and count 10 in "abcde"
                     // erase 2 bytes and leave "abc".
                     s.erase(static_cast<size_t>(index - 1), static_cast<size_t>(std::min(count, len - index + 1)));
                     var->storage().str.assign(s);
                 }});
    b.push_back({"Sqrt", "Sqrt", E, {{"S", E}}, [](TIdentFunc &f) {
                     const long double v = ext(f, 0);
                     // std::sqrt would quietly give NaN for a negative number; the script gets a
                     // run-time error instead.
                     if (v < 0)
                         throw ScriptError(numbers::invalidOperationText());
                     setExt(f, std::sqrt(v));
                 }});
    b.push_back({"Frac", "Frac", E, {{"S", E}}, [](TIdentFunc &f) {
                     const long double v = ext(f, 0);
                     // Truncation is towards zero, so the fraction keeps the sign of the number:
                     // -2.75 gives -0.75.
                     setExt(f, v - std::trunc(v));
                 }});
    b.push_back({"IntToExt", "IntToExt", E, {{"S", L}}, [](TIdentFunc &f) { setExt(f, lng(f, 0)); }});
    b.push_back({"Trunc", "Trunc", L, {{"S", E}}, [](TIdentFunc &f) { setLng(f, numbers::truncToInt(ext(f, 0))); }});
    b.push_back({"Round", "Round", L, {{"S", E}}, [](TIdentFunc &f) { setLng(f, numbers::roundToInt(ext(f, 0))); }});
    b.push_back({"RoundExt", "RoundExt", E, {{"S", E}, {"L", L}}, [](TIdentFunc &f) {
                     setExt(f, numbers::roundToDigits(ext(f, 0), lng(f, 1)));
                 }});
    // Functions named Ptr and a type write through a pointer, and those named the other way round
    // read through one. NIL makes a write do nothing and a read give zero, an empty string or NIL;
    // a variable of another type is an error raised by variableAt.
    b.push_back({"PtrExtended", "PtrExtended", N, {{"P", P}, {"D", E}}, [](TIdentFunc &f) {
                     if (TIdentVar *var = variableAt(f, ptr(f, 0), Tag::Extended))
                         var->storage().u.ext = ext(f, 1);
                 }});
    b.push_back({"ExtendedPtr", "ExtendedPtr", E, {{"P", P}}, [](TIdentFunc &f) {
                     TIdentVar *var = variableAt(f, ptr(f, 0), Tag::Extended);
                     setExt(f, var ? var->storage().u.ext : 0.0L);
                 }});
    b.push_back({"PtrString", "PtrString", N, {{"P", P}, {"S", S}}, [](TIdentFunc &f) {
                     if (TIdentVar *var = variableAt(f, ptr(f, 0), Tag::String))
                         var->storage().str.assign(str(f, 1));
                 }});
    b.push_back({"StringPtr", "StringPtr", S, {{"P", P}}, [](TIdentFunc &f) {
                     TIdentVar *var = variableAt(f, ptr(f, 0), Tag::String);
                     setStr(f, var ? var->storage().str.view() : std::string_view());
                 }});
    b.push_back({"PtrLongInt", "PtrLongInt", N, {{"P", P}, {"L", L}}, [](TIdentFunc &f) {
                     if (TIdentVar *var = variableAt(f, ptr(f, 0), Tag::LongInt))
                         var->storage().u.lng = lng(f, 1);
                 }});
    // The two names differ in the case of one letter: the first goes to RegisterFunc, the second
    // to AddFunc.
    b.push_back({"LongIntPtr", "LongintPtr", L, {{"P", P}}, [](TIdentFunc &f) {
                     TIdentVar *var = variableAt(f, ptr(f, 0), Tag::LongInt);
                     setLng(f, var ? var->storage().u.lng : 0);
                 }});
    b.push_back({"PointerPtr", "PointerPtr", P, {{"P", P}}, [](TIdentFunc &f) {
                     TIdentVar *var = variableAt(f, ptr(f, 0), Tag::Pointer);
                     f.result().u.ptr = var ? var->storage().u.ptr : 0;
                 }});
    b.push_back({"PtrBoolean", "PtrBoolean", N, {{"P", P}, {"B", B}}, [](TIdentFunc &f) {
                     if (TIdentVar *var = variableAt(f, ptr(f, 0), Tag::Boolean))
                         var->storage().u.bln = bln(f, 1) ? 1 : 0;
                 }});
    // The handle is stored without being resolved, so one that addresses nothing is reported only
    // when a later call follows it.
    b.push_back({"PtrPointer", "PtrPointer", N, {{"P", P}, {"P1", P}}, [](TIdentFunc &f) {
                     if (TIdentVar *var = variableAt(f, ptr(f, 0), Tag::Pointer))
                         var->storage().u.ptr = ptr(f, 1);
                 }});
    b.push_back({"Length", "Length", L, {{"S", S}}, [](TIdentFunc &f) {
                     setLng(f, static_cast<std::int32_t>(str(f, 0).size()));
                 }});
    // The line read is dropped; the script gets nothing back from the call.
    b.push_back({"Readln", "Readln", N, {}, [](TIdentFunc &) { (void)host().readLine(); }});
    b.push_back({"Char", "Char", S, {{"C", L}}, [](TIdentFunc &f) {
                     // Only the low 8 bits count, so 321 gives the same byte as 65, and -1 gives
                     // byte 255.
                     setStr(f, std::string(1, static_cast<char>(lng(f, 0) & 0xFF)));
                 }});
    b.push_back({"SetVar", "SetVar", B, {{"M", P}, {"S", S}, {"D", P}}, [](TIdentFunc &f) {
                     TIdentFunc *scope = scopeAt(f, ptr(f, 0));
                     TIdentVar *found = nullptr;
                     if (!scope || !scope->SearchIdent(str(f, 1), found)) {
                         setBln(f, false);
                         return;
                     }
                     // With a NIL source the call only tests that the name exists. Skipping
                     // fillFrom matters here, because it would reject a found identifier that has
                     // no value.
                     if (ptr(f, 2) != 0)
                         fillFrom(f, *found, ptr(f, 2));
                     setBln(f, true);
                 }});
    b.push_back({"SearchIdent", "SearchIdent", B, {{"M", P}, {"S", S}, {"I", P}}, [](TIdentFunc &f) {
                     TIdentFunc *scope = scopeAt(f, ptr(f, 0));
                     TIdentVar *found = nullptr;
                     // On failure the variable behind the third argument keeps its old handle, so
                     // a script has to look at the Boolean before using it.
                     if (!scope || !scope->SearchIdent(str(f, 1), found)) {
                         setBln(f, false);
                         return;
                     }
                     storeHandle(f, ptr(f, 2), *found);
                     setBln(f, true);
                 }});
    b.push_back({"AddIdent", "AddIdent", B, {{"M", P}, {"S", S}, {"I", L}, {"D", P}}, [](TIdentFunc &f) {
                     TIdentFunc *scope = scopeAt(f, ptr(f, 0));
                     const std::int32_t code = lng(f, 2);
                     // isValueTag sees only the low byte, in which 288 would look like 32; the
                     // range test on the full number turns such codes away before the cast to Tag.
                     if (!isValueTag(static_cast<char>(code)) || code < 32 || code > 36)
                         throw ScriptError(QStringLiteral("%1: неверный код типа %2").arg(nameOf(f)).arg(code));
                     const Tag tag = static_cast<Tag>(static_cast<char>(code));
                     // Resolved before the scope is tested, so an initial value of the wrong type
                     // is an error even with a NIL scope. A NIL initial value reaches AddVar as
                     // nullptr.
                     TIdentVar *from = variableAt(f, ptr(f, 3), tag);
                     setBln(f, scope && scope->AddVar(str(f, 1), tag, from ? &from->storage() : nullptr));
                 }});
    b.push_back({"DefIdent", "DefIdent", B, {{"S", S}, {"D", P}, {"M", P}}, [](TIdentFunc &f) {
                     TIdentFunc *scope = scopeAt(f, ptr(f, 2));
                     if (!scope) {
                         setBln(f, false);
                         return;
                     }
                     // An empty source takes offset 0 below, because substr(1) on an empty view
                     // throws std::out_of_range.
                     const std::string source(str(f, 0));
                     // The name is the source's file name without its "#" or "@" mark.
                     const std::string name =
                         text::fileNameOnly(std::string_view(source).substr(source.empty() ? 0 : 1));
                     TIdentVar *found = nullptr;
                     // The source is translated only when the scope does not know the name yet, so
                     // repeated calls find the identifier made by the first one.
                     if (!scope->SearchIdent(name, found)) {
                         TranslateSource(source, scope, QString());
                         // Translation need not have defined the expected name, so this second
                         // search decides: found stays nullptr if it fails, and the call gives
                         // False without storing a handle.
                         scope->SearchIdent(name, found);
                     }
                     if (found)
                         storeHandle(f, ptr(f, 1), *found);
                     setBln(f, found != nullptr);
                 }});
    // Pointers a script still holds to the freed identifier do not resolve any more, and following
    // one raises the error in variableAt or scopeAt.
    b.push_back({"FreeIdent", "FreeIdent", B, {{"M", P}, {"S", S}}, [](TIdentFunc &f) {
                     TIdentFunc *scope = scopeAt(f, ptr(f, 0));
                     const std::string_view name = str(f, 1);
                     // Stored names are upper case: only an upper-case name matches.
                     setBln(f, scope && scope->IdentTab().findExact(name) && scope->DelIdent(name));
                 }});
    b.push_back(
        {"DateToDays", "DateToDays", L, {{"S", S}}, [](TIdentFunc &f) { setLng(f, text::dateToDays(str(f, 0))); }});
    b.push_back(
        {"DaysToDate", "DaysToDate", S, {{"L", L}}, [](TIdentFunc &f) { setStr(f, text::daysToDate(lng(f, 0))); }});
    b.push_back(
        {"DaysToPeriod", "DaysToPeriod", S, {{"L", L}}, [](TIdentFunc &f) { setStr(f, text::daysToSpan(lng(f, 0))); }});
    b.push_back({"DateToMonths", "DateToMonths", L, {{"S", S}}, [](TIdentFunc &f) {
                     setLng(f, text::dateToMonthIndex(str(f, 0)));
                 }});
    b.push_back({"MonthsToDate", "MonthsToDate", S, {{"L", L}, {"B", B}}, [](TIdentFunc &f) {
                     setStr(f, text::monthIndexToDate(lng(f, 0), bln(f, 1)));
                 }});
    b.push_back(
        {"SubDate", "SubDate", S, {{"S1", S}, {"S2", S}}, [](TIdentFunc &f) {
             // The first operand is widened before subtracting, as the difference of two 32-bit
             // day numbers may not fit in 32 bits: 2147483647 - (-1) is clamped to 2147483647
             // afterwards. The order is S1 minus S2, so an earlier first date gives a negative
             // number of days.
             const std::int64_t d =
                 static_cast<std::int64_t>(text::dateToDays(str(f, 0))) - text::dateToDays(str(f, 1));
             setStr(f, text::daysToSpan(static_cast<std::int32_t>(std::clamp<std::int64_t>(d, INT32_MIN, INT32_MAX))));
         }});
    b.push_back({"DateStr", "DateStr", S, {}, [](TIdentFunc &f) {
                     // Local time in a fixed pattern that does not follow the user's locale, with
                     // a 24-hour clock: 05.03.2024 17:08:09.
                     const QString now = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
                     setStr(f, cp1251::fromUnicode(now));
                 }});
    b.push_back({"CmpStr", "CmpStr", L, {{"S1", S}, {"S2", S}}, [](TIdentFunc &f) {
                     setLng(f, text::compareStrSign(str(f, 0), str(f, 1)));
                 }});
    // Both dates become dateToYmd text and are compared as CmpStr compares strings. DateToKey
    // hands a script that same text, so ordering by its keys agrees with CmpDate.
    b.push_back({"CmpDate", "CmpDate", L, {{"S1", S}, {"S2", S}}, [](TIdentFunc &f) {
                     setLng(f, text::compareStrSign(text::dateToYmd(str(f, 0)), text::dateToYmd(str(f, 1))));
                 }});
    b.push_back(
        {"DateToKey", "DateToKey", S, {{"S", S}}, [](TIdentFunc &f) { setStr(f, text::dateToYmd(str(f, 0))); }});
    b.push_back({"GetFillStr", "GetFillStr", S, {{"S", S}, {"Count", L}}, [](TIdentFunc &f) {
                     const std::string_view s = str(f, 0);
                     // Only the first byte of S is repeated, so "ab" fills like "a". The test
                     // comes first because front() on an empty view is undefined.
                     setStr(f, s.empty() ? std::string() : text::repeatChar(s.front(), lng(f, 1)));
                 }});
    // The width is cut to its low 8 bits, so 260 acts as 4 and -1 as 255. FmtIntZero, AlignLeft
    // and AlignRight do the same; FmtExt, FmtExtFrac, FmtMoney and Center pass theirs on as given.
    b.push_back({"FmtInt", "FmtInt", S, {{"D", L}, {"W", L}}, [](TIdentFunc &f) {
                     setStr(f, numbers::intToStrWidth(lng(f, 0), lng(f, 1) & 0xFF));
                 }});
    b.push_back({"FmtIntZero", "FmtIntZero", S, {{"D", L}, {"W", L}}, [](TIdentFunc &f) {
                     setStr(f, numbers::intToStrZeroPad(lng(f, 0), lng(f, 1) & 0xFF));
                 }});
    b.push_back({"FmtExt", "FmtExt", S, {{"D", E}, {"W", L}, {"F", L}}, [](TIdentFunc &f) {
                     // The helper takes the number last, while the script passes it first. The
                     // arithmetic types convert into each other, so a wrong order would still
                     // compile.
                     setStr(f, numbers::floatToStrWidth(lng(f, 1), lng(f, 2), ext(f, 0)));
                 }});
    b.push_back({"FmtExtFrac", "FmtExtFrac", S, {{"D", E}, {"W", L}}, [](TIdentFunc &f) {
                     setStr(f, numbers::floatToStrTrimmed(lng(f, 1), ext(f, 0)));
                 }});
    b.push_back({"FmtMoney", "FmtMoney", S, {{"D", E}, {"W", L}, {"F", L}}, [](TIdentFunc &f) {
                     setStr(f, numbers::floatToStrGrouped(lng(f, 1), lng(f, 2), ext(f, 0)));
                 }});
    b.push_back(
        {"StrInt", "StrInt", L, {{"S", S}}, [](TIdentFunc &f) { setLng(f, numbers::leadingInteger(str(f, 0))); }});
    b.push_back(
        {"StrExt", "StrExt", E, {{"S", S}}, [](TIdentFunc &f) { setExt(f, numbers::leadingExtended(str(f, 0))); }});
    b.push_back({"Trim", "Trim", S, {{"S", S}}, [](TIdentFunc &f) { setStr(f, text::trim(str(f, 0))); }});
    b.push_back({"Center", "Center", S, {{"S", S}, {"W", L}}, [](TIdentFunc &f) {
                     setStr(f, text::padCenter(str(f, 0), lng(f, 1)));
                 }});
    // Text aligned to the left is padded on the right, and AlignRight is the reverse. The helpers
    // change their string in place, so both work on a copy of the argument.
    b.push_back({"AlignLeft", "AlignLeft", S, {{"S", S}, {"W", L}}, [](TIdentFunc &f) {
                     std::string s(str(f, 0));
                     text::padRightInPlace(s, lng(f, 1) & 0xFF);
                     setStr(f, s);
                 }});
    b.push_back({"AlignRight", "AlignRight", S, {{"S", S}, {"W", L}}, [](TIdentFunc &f) {
                     std::string s(str(f, 0));
                     text::padLeftInPlace(s, lng(f, 1) & 0xFF);
                     setStr(f, s);
                 }});
    b.push_back({"UpCaseStr", "UpCaseStr", S, {{"S", S}}, [](TIdentFunc &f) { setStr(f, cp1251::upper(str(f, 0))); }});
    b.push_back({"EqualMask", "EqualMask", B, {{"S1", S}, {"S2", S}}, [](TIdentFunc &f) {
                     setBln(f, text::equalMask(str(f, 0), str(f, 1)));
                 }});
    b.push_back({"NextWord", "NextWord", B, {{"S1", P}, {"S2", P}}, [](TIdentFunc &f) {
                     TIdentVar *from = variableAt(f, ptr(f, 0), Tag::String);
                     // Both pointers are checked before anything is written, so an error in the
                     // second leaves the first variable untouched.
                     TIdentVar *into = variableAt(f, ptr(f, 1), Tag::String);
                     if (!from) {
                         setBln(f, false);
                         return;
                     }
                     std::string s(from->storage().str.view()), word;
                     // nextToken works on the local copy: it takes the word off s, and what
                     // remains is stored back for the next call, even when no word was found.
                     const bool found = text::nextToken(s, word);
                     from->storage().str.assign(s);
                     // The word is written last, so if both pointers address one variable it ends
                     // up holding the word and not the remainder. Without a word the target keeps
                     // its old value.
                     if (found && into)
                         into->storage().str.assign(word);
                     setBln(f, found);
                 }});
    b.push_back({"StrCarry", "StrCarry", S, {{"S", P}, {"W", L}, {"D", S}, {"C", B}, {"R", B}}, [](TIdentFunc &f) {
                     TIdentVar *var = variableAt(f, ptr(f, 0), Tag::String);
                     // NIL stands for an empty string here; the line is still produced, and the
                     // remainder is dropped for want of a variable.
                     std::string s(var ? var->storage().str.view() : std::string_view());
                     // The two flags change places on the way: parameter 4 goes before parameter
                     // 3, the reverse of their declared order.
                     const std::string line = text::takeLine(s, lng(f, 1), bln(f, 4), bln(f, 3));
                     if (var)
                         var->storage().str.assign(s);
                     setStr(f, line);
                 }});
    b.push_back({"MsgInfo", "MsgInfo", L, {{"S1", S}}, [](TIdentFunc &f) {
                     host().showInfo(cp1251::toUnicode(str(f, 0)));
                     setLng(f, 0);
                 }});
    return b;
}

// Built on the first call and not changed afterwards, so the row indexes that registerBuiltins
// hands out stay valid.
const std::vector<Builtin> &builtins()
{
    static const std::vector<Builtin> table = makeBuiltins();
    return table;
}

} // namespace

void registerBuiltins(TIdentGlobal &scope)
{
    const auto &table = builtins();
    for (size_t i = 0; i < table.size(); ++i) {
        // The creator keeps only the index and fetches its row when it runs, so no copy of the row
        // is held for each scope.
        scope.RegisterFunc(table[i].name, [i](TIdentGlobal &into) {
            const Builtin &def = builtins()[i];
            std::unique_ptr<ParamDesc> chain;
            // MakeParam takes the rest of the chain as its last argument, so the chain grows from
            // the end. For Copy it is Count, then Index, then S, which leaves S at the head in
            // declared order.
            for (auto it = def.params.rbegin(); it != def.params.rend(); ++it)
                chain = MakeParam(it->first, it->second, std::move(chain));
            into.AddFunc(def.declared, def.result, def.proc, std::move(chain));
        });
    }
}

} // namespace script
