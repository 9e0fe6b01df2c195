// A typical colouring rule (two fields compared and a string function)
// evaluated a million times after one compilation, in our script engine and
// in Lua 5.4, side by side. Both reach the record through the same native
// field functions; the record changes with every evaluation.
#include "controls/script/cp1251.h"
#include "controls/script/executer_code.h"
#include "controls/script/ident_func.h"
#include "controls/script/ident_global.h"
#include "controls/script/trans_buf.h"

#include <lua.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>

namespace {

constexpr int Evaluations = 200'000; // each round

struct Record
{
    int qty;
    int minQty;
    const char *name;
};

constexpr std::array<Record, 8> Records = {{
    {12, 10, "APPLES"},
    {3, 10, "PEARS"},
    {40, 5, "PLUMS"},
    {7, 7, "BANANAS"},
    {0, 1, "GRAPES"},
    {15, 20, "MANGO"},
    {99, 2, "LEMONS"},
    {11, 10, "CHERRY"},
}};

const Record *current = &Records[0];

// A field of the record, found by its name without regard to case, as the
// grid's field functions find theirs.
enum class Field { None, Qty, MinQty, Name };

Field fieldNamed(const char *name)
{
    if (strcasecmp(name, "QTY") == 0)
        return Field::Qty;
    if (strcasecmp(name, "MINQTY") == 0)
        return Field::MinQty;
    if (strcasecmp(name, "NAME") == 0)
        return Field::Name;
    return Field::None;
}

int fieldInt(Field field)
{
    switch (field) {
    case Field::Qty:
        return current->qty;
    case Field::MinQty:
        return current->minQty;
    default:
        return 0;
    }
}

const char *fieldStr(Field field)
{
    return field == Field::Name ? current->name : "";
}

Field fieldOfArgument(const script::Value &argument)
{
    char name[256];
    std::memcpy(name, argument.str.data, argument.str.len);
    name[argument.str.len] = 0;
    return fieldNamed(name);
}

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

double runOurs(int &matches)
{
    using namespace script;
    CreateGlobalIdents();
    TIdentGlobal &global = *GlobalIdents();
    global.AddVar("ResultBool", Tag::Boolean);
    // Each side finds a field by its name once, where the rule names it: our
    // call sites bind their constant argument, Lua's rule keeps the bound
    // field functions in upvalues.
    global.AddFunc(
        "FIELD_INT", Tag::LongInt, [](TIdentFunc &f) { f.result().u.lng = fieldInt(fieldOfArgument(f.GetParam(0))); },
        MakeParam("FieldName", Tag::String));
    global.AddFunc(
        "FIELD_STR", Tag::String,
        [](TIdentFunc &f) { f.result().str.assign(fieldStr(fieldOfArgument(f.GetParam(0)))); },
        MakeParam("FieldName", Tag::String));
    TIdentVar *intFunction = nullptr, *strFunction = nullptr;
    global.SearchIdent("FIELD_INT", intFunction);
    global.SearchIdent("FIELD_STR", strFunction);
    intFunction->asFunc()->setBinder([](const Value &argument) -> NativeProc {
        const Field field = fieldOfArgument(argument);
        return [field](TIdentFunc &f) { f.result().u.lng = fieldInt(field); };
    });
    strFunction->asFunc()->setBinder([](const Value &argument) -> NativeProc {
        const Field field = fieldOfArgument(argument);
        return [field](TIdentFunc &f) { f.result().str.assign(fieldStr(field)); };
    });

    const std::string source =
        "begin ResultBool := (Field_Int('QTY') > Field_Int('MINQTY')) and (Pos('A', Field_Str('NAME')) > 0); end.";
    TIdentFunc scope("MyProg", Tag::None, &global);
    TTransBuf translator(source.data(), source.size(), &scope);
    if (!translator.Compile()) {
        std::fprintf(stderr, "compile failed: %s\n", translator.errorText().toUtf8().constData());
        return -1;
    }
    TIdentVar *result = nullptr;
    global.SearchIdent("RESULTBOOL", result);

    matches = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < Evaluations; ++i) {
        current = &Records[static_cast<size_t>(i) % Records.size()];
        result->storage().u.bln = 0;
        TExecuterCode executer; // a new machine per evaluation, as the grid makes one
        executer.ExecCode(scope);
        matches += result->storage().u.bln;
    }
    return seconds(std::chrono::steady_clock::now() - start);
}

// A field function bound to its field, the field's number in an upvalue.
int luaFieldInt(lua_State *L)
{
    lua_pushinteger(L, fieldInt(static_cast<Field>(lua_tointeger(L, lua_upvalueindex(1)))));
    return 1;
}

int luaFieldStr(lua_State *L)
{
    lua_pushstring(L, fieldStr(static_cast<Field>(lua_tointeger(L, lua_upvalueindex(1)))));
    return 1;
}

template <lua_CFunction Bound>
int luaBindField(lua_State *L)
{
    lua_pushinteger(L, static_cast<lua_Integer>(fieldNamed(luaL_checkstring(L, 1))));
    lua_pushcclosure(L, Bound, 1);
    return 1;
}

double runLua(int &matches)
{
    lua_State *L = luaL_newstate();
    luaL_openlibs(L);
    lua_register(L, "field_int", luaBindField<luaFieldInt>);
    lua_register(L, "field_str", luaBindField<luaFieldStr>);
    const char *rule = "local qty, minqty, name = field_int('QTY'), field_int('MINQTY'), field_str('NAME')\n"
                       "local find = string.find\n"
                       "function rule() return qty() > minqty() and find(name(), 'A', 1, true) ~= nil end";
    if (luaL_dostring(L, rule) != LUA_OK) {
        std::fprintf(stderr, "lua: %s\n", lua_tostring(L, -1));
        lua_close(L);
        return -1;
    }
    matches = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < Evaluations; ++i) {
        current = &Records[static_cast<size_t>(i) % Records.size()];
        lua_getglobal(L, "rule");
        if (lua_pcall(L, 0, 1, 0) != LUA_OK) {
            std::fprintf(stderr, "lua: %s\n", lua_tostring(L, -1));
            lua_close(L);
            return -1;
        }
        matches += lua_toboolean(L, -1);
        lua_pop(L, 1);
    }
    const double t = seconds(std::chrono::steady_clock::now() - start);
    lua_close(L);
    return t;
}

} // namespace

int main()
{
    // Short rounds alternate between the two so that a busy machine hurts
    // both alike, and many of them give each side quiet moments; the best
    // round of each counts.
    constexpr int Rounds = 25;
    int oursMatches = 0, luaMatches = 0;
    double ours = 1e9, lua = 1e9;
    for (int round = 0; round < Rounds; ++round) {
        const double o = runOurs(oursMatches);
        const double l = runLua(luaMatches);
        if (o < 0 || l < 0 || oursMatches != luaMatches) {
            std::fprintf(stderr, "results differ: ours %d, lua %d\n", oursMatches, luaMatches);
            return 1;
        }
        ours = std::min(ours, o);
        lua = std::min(lua, l);
        script::FreeGlobalIdents();
    }
    std::printf("script engine: %d evaluations in %.3f s (%.0f ns each), %d matches\n", Evaluations, ours,
                ours * 1e9 / Evaluations, oursMatches);
    std::printf("lua 5.4:       %d evaluations in %.3f s (%.0f ns each), %d matches\n", Evaluations, lua,
                lua * 1e9 / Evaluations, luaMatches);
    std::printf("RESULT script_vs_lua=%.3f script_ns=%.0f lua_ns=%.0f\n", ours / lua, ours * 1e9 / Evaluations,
                lua * 1e9 / Evaluations);
    return 0;
}
