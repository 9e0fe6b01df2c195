/*
 * Runs SQL expressions against a database per module and compares what comes back. Tests reach the
 * engine through db(), which picks the database by the current parameter; the expect helpers and
 * the number and text readers are built on it. Databases are kept for the whole program, so tests
 * of one module share any state they leave there.
 */
#include "tests/serverlib/text_module_fixture.h"

#include <map>

namespace udftest {

const TextModule &textudfModule()
{
    static const TextModule module{"textudf", "db/modules/textudf.sql", false};
    return module;
}

const TextModule &textudfplusModule()
{
    static const TextModule module{"textudfplus", "db/schema/serverlib/external/textudfplus.sql", true};
    return module;
}

ModuleDatabase &TextModuleTest::db()
{
    static std::map<std::string, std::unique_ptr<ModuleDatabase>> databases;
    auto &slot = databases[GetParam().name];
    // If construction throws, the slot stays empty and the next test tries again.
    if (!slot)
        slot = std::make_unique<ModuleDatabase>(GetParam().name, sourcePath(GetParam().script));
    return *slot;
}

void TextModuleTest::expectTexts(const std::vector<TextCase> &cases)
{
    for (const auto &c : cases) {
        std::optional<std::string> actual;
        // An exception ends this function, so later cases in the list are not tried.
        ASSERT_NO_THROW(actual = db().value(c.expression)) << c.expression;
        EXPECT_EQ(actual, c.expected) << c.expression;
    }
}

void TextModuleTest::expectNumbers(const std::vector<NumberCase> &cases)
{
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(number(c.expression), c.expected) << c.expression;
}

double TextModuleTest::number(const std::string &expression, const std::vector<std::string> &params)
{
    const auto value = db().value(expression, params);
    // NULL becomes an exception here, as no double could stand for it.
    if (!value)
        throw std::runtime_error("NULL from " + expression);
    return std::stod(*value);
}

std::string TextModuleTest::text(const std::string &expression, const std::vector<std::string> &params)
{
    return db().value(expression, params).value_or("<NULL>");
}

std::string moduleName(const ::testing::TestParamInfo<TextModule> &info)
{
    return info.param.name;
}

} // namespace udftest
