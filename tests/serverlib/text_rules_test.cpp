// What no SQL may do to the text libraries: NULLs, extreme numbers, texts at
// their declared limits, forged handles, several threads at once. And the
// two declaration scripts must agree.
#include "tests/serverlib/text_module_fixture.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

using udftest::TextModuleTest;

namespace {

class TextRulesTest : public TextModuleTest
{
protected:
    struct Declared
    {
        std::string name;
        std::vector<int> types; // argument field types, the returned parameter left out
    };

    // Every function the module's script declared, from the system tables.
    std::vector<Declared> declared()
    {
        std::vector<Declared> functions;
        const auto rows = db().utf8().select(
            "select trim(f.rdb$function_name), a.rdb$argument_position, a.rdb$field_type, f.rdb$return_argument "
            "from rdb$functions f join rdb$function_arguments a on a.rdb$function_name = f.rdb$function_name "
            "where trim(f.rdb$module_name) = ? order by 1, 2",
            {db().module()});
        for (const auto &row : rows) {
            if (functions.empty() || functions.back().name != row[0].value_or(""))
                functions.push_back({row[0].value_or(""), {}});
            const int position = std::stoi(row[1].value_or("0"));
            const int returned = std::stoi(row[3].value_or("0"));
            if (position > 0 && position != returned)
                functions.back().types.push_back(std::stoi(row[2].value_or("0")));
        }
        return functions;
    }

    // Calls every declared function with one value per argument type and
    // reports those the engine refused.
    std::vector<std::string> callAll(const std::function<std::string(int type)> &argument)
    {
        std::vector<std::string> refused;
        for (const auto &f : declared()) {
            std::string call = f.name + "(";
            for (std::size_t i = 0; i < f.types.size(); ++i)
                call += (i ? ", " : "") + argument(f.types[i]);
            call += ")";
            try {
                // Only the length comes back: a 5000-character result is
                // more than the test client's own buffer holds.
                db().value("char_length(" + call + ")");
            } catch (const std::exception &e) {
                refused.push_back(call + ": " + e.what());
            }
        }
        return refused;
    }
};

constexpr int SmallIntType = 7;
constexpr int IntegerType = 8;
constexpr int DoubleType = 27;
constexpr int TimestampType = 35;
constexpr int CStringType = 40;

std::string statementsText(const std::vector<std::string> &statements)
{
    std::string text;
    for (const auto &s : statements)
        text += s + ";\n";
    return text;
}

} // namespace

TEST_P(TextRulesTest, EveryDeclaredFunctionTakesNullArguments)
{
    const auto functions = declared();
    EXPECT_EQ(functions.size(), GetParam().plus ? 78u : 68u);
    EXPECT_EQ(callAll([](int) { return std::string("null"); }), std::vector<std::string>{});
    EXPECT_EQ(text("1"), "1");
}

TEST_P(TextRulesTest, EveryDeclaredFunctionSurvivesExtremeArguments)
{
    const std::vector<std::function<std::string(int)>> profiles = {
        [](int type) -> std::string {
            switch (type) {
            case SmallIntType:
                return "-32768";
            case IntegerType:
                return "-2147483647 - 1";
            case DoubleType:
                return "-1e308";
            case TimestampType:
                return "cast('01.01.0001' as date)";
            default:
                return "''";
            }
        },
        [](int type) -> std::string {
            switch (type) {
            case SmallIntType:
                return "32767";
            case IntegerType:
                return "2147483647";
            case DoubleType:
                return "1e308";
            case TimestampType:
                return "cast('31.12.9999 23:59:59' as date)";
            default:
                return "rpad('', 5000, 'ё%-;$')";
            }
        },
        [](int type) -> std::string {
            switch (type) {
            case SmallIntType:
                return "-1";
            case IntegerType:
                return "-1";
            case DoubleType:
                return "-0.5";
            case TimestampType:
                return "cast('29.02.2000 12:00' as date)";
            default:
                return "'-'";
            }
        },
    };
    for (const auto &profile : profiles)
        EXPECT_EQ(callAll(profile), std::vector<std::string>{});
    EXPECT_EQ(text("1"), "1");
}

TEST_P(TextRulesTest, ResultsOfConcurrentConnectionsNeverMix)
{
    // Each thread has its own attachment and counts, inside the engine, the
    // calls that did not give back its own text: a result buffer shared
    // between threads would hand one thread another's result.
    std::atomic<long> wrong{0};
    std::mutex failureLock;
    std::string failure; // the first error a thread met, to show what went wrong
    // The database is made on first use, which must not happen inside the threads.
    const std::string path = db().path();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            try {
                dbtest::RawConnection connection(path, "SYSDBA", "");
                const std::string mine = std::string(1000 + t, static_cast<char>('a' + t));
                std::string upper = mine;
                std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
                for (int i = 0; i < 10; ++i) {
                    const auto rows =
                        connection.select("with recursive r (n) as (select 1 from rdb$database union all "
                                          "select n + 1 from r where n < 1000) "
                                          "select count(*) from r where ACOPYSTR(?, 1, 4000) is distinct from ? "
                                          "or AUPCASESTR(?) is distinct from ?",
                                          {mine, mine, mine, upper});
                    wrong += rows.size() == 1 ? std::stol(rows[0][0].value_or("1")) : 1;
                }
            } catch (const std::exception &e) {
                ++wrong;
                const std::lock_guard guard(failureLock);
                if (failure.empty())
                    failure = e.what();
            }
        });
    }
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0) << failure;
}

TEST_P(TextRulesTest, TextArgumentsArriveAsWindows1251Bytes)
{
    // Over a WIN1251 attachment the bytes are the library's own: 0xB8 "ё"
    // stays, 0xE0..0xFF are lowered by 32.
    EXPECT_EQ(db().rawValue("AUPCASESTR(?)", {"\xB8\xEB\xEA\xE0 abc"}).value_or(""), "\xB8\xCB\xCA\xC0 ABC");
    EXPECT_EQ(db().rawValue("CHR(255)").value_or(""), "\xFF");
    EXPECT_EQ(db().rawValue("ALENSTR(?)", {"\xCF\xF0\xE8\xE2\xE5\xF2"}).value_or(""), "6");
}

INSTANTIATE_TEST_SUITE_P(Modules, TextRulesTest,
                         ::testing::Values(udftest::textudfModule(), udftest::textudfplusModule()),
                         udftest::moduleName);

TEST(TextDeclarationsTest, TextudfDeclaresTheSharedFunctionsExactlyAsTextudfplus)
{
    const auto plus = udftest::scriptStatements(udftest::sourcePath(udftest::textudfplusModule().script));
    const auto base = udftest::scriptStatements(udftest::sourcePath(udftest::textudfModule().script));
    const std::vector<std::string> plusOnly = {
        "SETCOMPNAME",        "GETCOMPNAME",   "FloatToStrF",       "FloatToStrFormatF",    "AddClientCash",
        "GetClientCashFirst", "GetClientCash", "GetClientCashNext", "GetClientCashInteger", "GetClientCashString"};
    std::vector<std::string> expected;
    for (std::string statement : plus) {
        const bool only = std::any_of(plusOnly.begin(), plusOnly.end(), [&](const std::string &entry) {
            return statement.find("ENTRY_POINT '" + entry + "'") != std::string::npos;
        });
        if (only)
            continue;
        const std::string from = "MODULE_NAME 'textudfplus'";
        const std::size_t at = statement.find(from);
        ASSERT_NE(at, std::string::npos) << statement;
        statement.replace(at, from.size(), "MODULE_NAME 'textudf'");
        expected.push_back(statement);
    }
    EXPECT_EQ(statementsText(base), statementsText(expected));
}
