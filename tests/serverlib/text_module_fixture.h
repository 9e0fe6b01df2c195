#pragma once

#include "tests/serverlib/udf_database.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace udftest {

// The two builds of the text library, each declared in a database of its own.
struct TextModule
{
    std::string name;
    std::string script; // from the repository root
    bool plus;
};

const TextModule &textudfModule();
const TextModule &textudfplusModule();

// One SQL expression and the text the engine gives for it (nothing: NULL).
struct TextCase
{
    std::string expression;
    std::optional<std::string> expected;
};

struct NumberCase
{
    std::string expression;
    double expected;
};

class TextModuleTest : public ::testing::TestWithParam<TextModule>
{
protected:
    // The module's database, made once per test program and module.
    ModuleDatabase &db();

    void expectTexts(const std::vector<TextCase> &cases);
    void expectNumbers(const std::vector<NumberCase> &cases);
    double number(const std::string &expression, const std::vector<std::string> &params = {});
    std::string text(const std::string &expression, const std::vector<std::string> &params = {});
};

std::string moduleName(const ::testing::TestParamInfo<TextModule> &info);
// Test names and messages show the module by name.
inline void PrintTo(const TextModule &module, std::ostream *os)
{
    *os << module.name;
}

} // namespace udftest
