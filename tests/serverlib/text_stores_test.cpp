// The key/value store of both text libraries and the client-cash list,
// number texts and computer name of textudfplus, through SQL.
#include "tests/serverlib/text_module_fixture.h"

#include <unistd.h>

using udftest::NumberCase;
using udftest::TextCase;
using udftest::TextModuleTest;

namespace {

// Serves both modules. list() returns the store's handle as text because each call below splices
// it straight into an SQL expression.
class KeyValueStoreTest : public TextModuleTest
{
protected:
    std::string list() { return text("ABLNACCVALIDLIST()"); }
};

// An empty type of its own, so that these tests can be instantiated for textudfplus alone. The
// client-cash, number-text and computer-name functions they call are declared only by that
// module's script.
class TextPlusTest : public TextModuleTest
{};

} // namespace

// One key holds four texts, read by index 0 to 3, and one option number. Setting a key again
// replaces the whole record.
TEST_P(KeyValueStoreTest, TextKeysStoreReplaceAndReadValues)
{
    // The handle must be positive, and a second request must return the same one: callers fetch it
    // again instead of passing it on.
    const std::string h = list();
    EXPECT_GT(std::stoi(h), 0);
    EXPECT_EQ(list(), h);
    EXPECT_EQ(number("ASETSTRKEY(" + h + ", 'счет', 'a', 'b', '', 'г', 7)"), 0);
    // Two failures are kept apart. An index outside 0 to 3 on an existing key gives the error
    // text, while an unknown key gives "NULL" as a value and -100 as an option.
    expectTexts({
        {"AGETSTRKEYOPT(" + h + ", 'счет')", "7"},
        {"AGETSTRKEYVAL(" + h + ", 'счет', 0)", "a"},
        {"AGETSTRKEYVAL(" + h + ", 'счет', 2)", ""},
        {"AGETSTRKEYVAL(" + h + ", 'счет', 3)", "г"},
        {"AGETSTRKEYVAL(" + h + ", 'счет', 4)", "Ошибка GetStrKeyVal"},
        {"AGETSTRKEYVAL(" + h + ", 'счет', -1)", "Ошибка GetStrKeyVal"},
        {"AGETSTRKEYVAL(" + h + ", 'нет', 0)", "NULL"},
        {"AGETSTRKEYOPT(" + h + ", 'нет')", "-100"},
    });
    // The empty fourth value must overwrite the earlier 'г', so nothing is merged. Option -1 must
    // come back as stored, distinct from the -100 of a missing key.
    EXPECT_EQ(number("ASETSTRKEY(" + h + ", 'счет', 'x', '', '', '', -1)"), 0);
    expectTexts({
        {"AGETSTRKEYVAL(" + h + ", 'счет', 0)", "x"},
        {"AGETSTRKEYVAL(" + h + ", 'счет', 3)", ""},
        {"AGETSTRKEYOPT(" + h + ", 'счет')", "-1"},
    });
}

// Both long keys start with the same 100 letters, so after cutting they are one key: the second
// write replaces the first, and even the 'third' variant finds option 4. The 99-letter key finds
// nothing, which shows that keys match whole and not by prefix.
TEST_P(KeyValueStoreTest, KeysAreCaseSensitiveAndCutAtOneHundredCharacters)
{
    const std::string h = list();
    db().value("ASETSTRKEY(" + h + ", 'abc', 'small', '', '', '', 1)");
    db().value("ASETSTRKEY(" + h + ", 'ABC', 'capital', '', '', '', 2)");
    db().value("ASETSTRKEY(" + h + ", rpad('', 100, 'k') || 'first', 'first', '', '', '', 3)");
    db().value("ASETSTRKEY(" + h + ", rpad('', 100, 'k') || 'second', 'second', '', '', '', 4)");
    expectTexts({
        {"AGETSTRKEYVAL(" + h + ", 'abc', 0)", "small"},
        {"AGETSTRKEYVAL(" + h + ", 'ABC', 0)", "capital"},
        {"AGETSTRKEYVAL(" + h + ", rpad('', 100, 'k'), 0)", "second"},
        {"AGETSTRKEYOPT(" + h + ", rpad('', 100, 'k') || 'third')", "4"},
        {"AGETSTRKEYVAL(" + h + ", rpad('', 99, 'k'), 0)", "NULL"},
    });
    // A value beyond the 3000 characters of the result comes back cut, not refused.
    db().value("ASETSTRKEY(" + h + ", 'long', rpad('', 4000, 'я'), '', '', '', 0)");
    EXPECT_EQ(text("ALENSTR(AGETSTRKEYVAL(" + h + ", 'long', 0))"), "3000");
}

// Integer 5 and text '5' are separate keys even under one handle: writing the text key with option
// 0 must leave the integer key's 55 alone. Negative integers are ordinary keys.
TEST_P(KeyValueStoreTest, IntegerKeysLiveBesideTheTextKeys)
{
    const std::string h = list();
    EXPECT_EQ(number("ASETKEY(" + h + ", 5, 'пять', 'five', '', '', 55)"), 0);
    EXPECT_EQ(number("ASETKEY(" + h + ", -5, 'минус', '', '', '', -55)"), 0);
    db().value("ASETSTRKEY(" + h + ", '5', 'text five', '', '', '', 0)");
    expectTexts({
        {"AGETKEYOPT(" + h + ", 5)", "55"},
        {"AGETKEYOPT(" + h + ", -5)", "-55"},
        {"AGETKEYVAL(" + h + ", 5, 0)", "пять"},
        {"AGETKEYVAL(" + h + ", 5, 1)", "five"},
        {"AGETKEYVAL(" + h + ", 5, 9)", "Ошибка GetKeyVal"},
        {"AGETKEYVAL(" + h + ", 6, 0)", "NULL"},
        {"AGETKEYOPT(" + h + ", 6)", "-100"},
        {"AGETSTRKEYVAL(" + h + ", '5', 0)", "text five"},
    });
}

TEST_P(KeyValueStoreTest, ForgedOrStaleHandlesFindAndStoreNothing)
{
    const std::string h = list();
    db().value("ASETSTRKEY(" + h + ", 'k', 'v', '', '', '', 1)");
    // The last value lies 1000 above the live handle, so it looks plausible but was not handed out
    // here. A refused write answers -1 where a successful one answers 0.
    for (const std::string &bad :
         std::vector<std::string>{"0", "-1", "2147483647", std::to_string(std::stoi(h) + 1000)}) {
        expectTexts({
            {"AGETSTRKEYOPT(" + bad + ", 'k')", "-100"},
            {"AGETSTRKEYVAL(" + bad + ", 'k', 0)", "NULL"},
            {"AGETKEYOPT(" + bad + ", 1)", "-100"},
            {"AGETKEYVAL(" + bad + ", 1, 0)", "NULL"},
            {"ASETSTRKEY(" + bad + ", 'k', 'x', '', '', '', 2)", "-1"},
            {"ASETKEY(" + bad + ", 1, 'x', '', '', '', 2)", "-1"},
        });
    }
    // The refused writes all tried to store 'x'; the real record must still hold 'v'.
    EXPECT_EQ(text("AGETSTRKEYVAL(" + h + ", 'k', 0)"), "v");
}

// The first three arguments identify a record and the list is sorted by them; four integers and
// two texts follow. Each add returns the number of records now held, so the expected counts need a
// list that is empty when the test starts.
TEST_P(TextPlusTest, ClientCashRecordsAreAddedOnceAndWalkedByPair)
{
    const auto add = [&](const std::string &args) { return number("ADDCLIENTCASH(" + args + ")"); };
    EXPECT_EQ(add("1, 2, 5, 10, 11, 12, 13, 'имя5', 'текст5'"), 1);
    EXPECT_EQ(add("1, 2, 7, 20, 21, 22, 23, 'имя7', 'текст7'"), 2);
    // The same triple (1,2,5) again: the count stays at 2, and the reads further down still find
    // 'имя5', so the first record wins.
    EXPECT_EQ(add("1, 2, 5, 99, 99, 99, 99, 'другое', 'другое'"), 2);
    EXPECT_EQ(add("1, 3, 1, 0, 0, 0, 0, 'next pair', ''"), 3);
    EXPECT_EQ(add("1, 2, -1, 0, 0, 0, 0, 'negative', ''"), 4);
    EXPECT_EQ(add("-7, 2, 0, 0, 0, 0, 0, 'first of all', ''"), 5);
    // Sorted: (-7,2,0) (1,2,-1) (1,2,5) (1,2,7) (1,3,1)
    EXPECT_EQ(number("GETCLIENTCASHFIRST(1, 2)"), 2);
    // Positions count from 0 in the sorted order. The pair (1,2) begins at 2, not 1, because the
    // search passes over the record whose third number is -1; the pair (1,3) begins at 4.
    EXPECT_EQ(number("GETCLIENTCASHFIRST(1, 3)"), 4);
    EXPECT_EQ(number("GETCLIENTCASHFIRST(9, 9)"), -1);
    // Position 4 exists but belongs to the pair (1,3), and 5 is past the last record. Both give
    // -1, the value that ends a walk, whereas GETCLIENTCASH answers a bad position with 0.
    EXPECT_EQ(number("GETCLIENTCASHNEXT(1, 2, 4)"), -1);
    EXPECT_EQ(number("GETCLIENTCASHNEXT(1, 2, 5)"), -1);
    EXPECT_EQ(number("GETCLIENTCASHNEXT(1, 2, -1)"), -1);
    EXPECT_EQ(number("GETCLIENTCASH(5)"), 0);
    EXPECT_EQ(number("GETCLIENTCASH(-1)"), 0);

    // Position 2 is (1,2,5). Integer 0 gives the first key number and integer 1 the third; the
    // second is not among the values read here. Index 2 gives 10 and index 5 gives 13. Past the
    // end, an integer reads as 0 and a text as no value.
    const std::string record = text("GETCLIENTCASHNEXT(1, 2, 2)");
    expectTexts({
        {"GETCLIENTCASHINTEGER(" + record + ", 0)", "1"},
        {"GETCLIENTCASHINTEGER(" + record + ", 1)", "5"},
        {"GETCLIENTCASHINTEGER(" + record + ", 2)", "10"},
        {"GETCLIENTCASHINTEGER(" + record + ", 5)", "13"},
        {"GETCLIENTCASHINTEGER(" + record + ", 6)", "0"},
        {"GETCLIENTCASHSTRING(" + record + ", 0)", "имя5"},
        {"GETCLIENTCASHSTRING(" + record + ", 1)", "текст5"},
        {"GETCLIENTCASHSTRING(" + record + ", 2)", std::nullopt},
        {"GETCLIENTCASH(2)", record},
    });

    // The walk of a procedure: from the first position while the pair holds.
    const auto walk = db().utf8().select(R"(
        execute block returns (k3s varchar(100)) as
        declare p integer;
        declare h integer;
        begin
          k3s = '';
          p = GETCLIENTCASHFIRST(1, 2);
          h = GETCLIENTCASHNEXT(1, 2, p);
          while (p >= 0 and h <> -1) do
          begin
            k3s = k3s || GETCLIENTCASHINTEGER(h, 1) || ';';
            p = p + 1;
            h = GETCLIENTCASHNEXT(1, 2, p);
          end
          suspend;
        end)");
    ASSERT_EQ(walk.size(), 1u);
    EXPECT_EQ(walk[0][0].value_or(""), "5;7;");
}

// The count is kept in a variable instead of being compared with a fixed number, so records
// already in the list do not matter. The final add repeats the triple and must leave that count
// unchanged.
TEST_P(TextPlusTest, ClientCashTextsAreCutAndBadHandlesRefused)
{
    const std::string count = text("ADDCLIENTCASH(100, 1, 1, 0, 0, 0, 0, rpad('', 150, 'n'), rpad('', 300, 't'))");
    const std::string record = text("GETCLIENTCASHNEXT(100, 1, GETCLIENTCASHFIRST(100, 1))");
    EXPECT_EQ(text("ALENSTR(GETCLIENTCASHSTRING(" + record + ", 0))"), "100");
    EXPECT_EQ(text("ALENSTR(GETCLIENTCASHSTRING(" + record + ", 1))"), "255");
    const std::string list = text("ABLNACCVALIDLIST()");
    // The last entry is a live handle, but of the key/value store: a handle must be refused for
    // its kind as well as for its value.
    for (const std::string &bad : std::vector<std::string>{"0", "-1", "2147483647", list}) {
        expectTexts({
            {"GETCLIENTCASHINTEGER(" + bad + ", 0)", "0"},
            {"GETCLIENTCASHSTRING(" + bad + ", 0)", std::nullopt},
        });
    }
    // Nor does a record's handle open the key/value store.
    EXPECT_EQ(text("AGETSTRKEYOPT(" + record + ", 'k')"), "-100");
    EXPECT_EQ(text("ADDCLIENTCASH(100, 1, 1, 0, 0, 0, 0, '', '')"), count);
}

// Without a mask, 15 significant digits are kept, so 0.1 + 0.2 reads 0.3. Mask sections separated
// by ';' serve positive, negative and zero values, and the choice follows rounding: 0.001 becomes
// 0.00 and takes the zero section. A negative section supplies its own sign. Halves go away from
// zero on the decimal digits, so 1.005 gives 1.01. An empty mask, or a number as large as 1e25,
// falls back to the general form.
TEST_P(TextPlusTest, NumberTextsFollowTheGeneralFormAndMasks)
{
    expectTexts({
        {"FLOATTOSTRF(12.5)", "12.5"},
        {"FLOATTOSTRF(100)", "100"},
        {"FLOATTOSTRF(0.1 + 0.2)", "0.3"},
        {"FLOATTOSTRF(1.0 / 3)", "0.333333333333333"},
        {"FLOATTOSTRF(1e20)", "1E20"},
        {"FLOATTOSTRF(-1.5e-7)", "-1.5E-7"},
        {"FLOATTOSTRF(0.0001)", "0.0001"},
        {"FLOATTOSTRF(0)", "0"},
        {"FLOATTOSTRFORMATF(1234.5, '#,##0.00')", "1 234.50"},
        {"FLOATTOSTRFORMATF(-1234.5, '#,##0.00')", "-1 234.50"},
        {"FLOATTOSTRFORMATF(-1234.5, '#,##0.00;(#,##0.00)')", "(1 234.50)"},
        {"FLOATTOSTRFORMATF(0, '0.00;-0.00;\"ноль\"')", "ноль"},
        {"FLOATTOSTRFORMATF(0.001, '0.00;-0.00;\"ноль\"')", "ноль"},
        {"FLOATTOSTRFORMATF(1234.5, '0.00E+00')", "1.23E+03"},
        {"FLOATTOSTRFORMATF(0.00012, '0.0E-0')", "1.2E-4"},
        {"FLOATTOSTRFORMATF(0.5, '#.##')", ".5"},
        {"FLOATTOSTRFORMATF(12, '000')", "012"},
        {"FLOATTOSTRFORMATF(1.005, '0.00')", "1.01"},
        {"FLOATTOSTRFORMATF(2.5, '0')", "3"},
        {"FLOATTOSTRFORMATF(12.3, '\"Итого: \"0.00 руб.')", "Итого: 12.30 руб."},
        {"FLOATTOSTRFORMATF(1e25, '0.00')", "1E25"},
        {"FLOATTOSTRFORMATF(12.5, '')", "12.5"},
    });
}

// The host's name must be read before SETCOMPNAME replaces it. The quote and the SQL after it must
// come back unchanged, as plain data.
TEST_P(TextPlusTest, ComputerNameStartsAsTheHostsAndIsBoundAsParameter)
{
    // gethostname need not terminate a name it cuts; the zeroed array and the byte held back
    // guarantee a terminator.
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    EXPECT_EQ(text("GETCOMPNAME()"), host);
    EXPECT_EQ(text("SETCOMPNAME(?)", {"БУХ-01'; drop table x"}), "БУХ-01'; drop table x");
    EXPECT_EQ(text("GETCOMPNAME()"), "БУХ-01'; drop table x");
}

INSTANTIATE_TEST_SUITE_P(Modules, KeyValueStoreTest,
                         ::testing::Values(udftest::textudfModule(), udftest::textudfplusModule()),
                         udftest::moduleName);
INSTANTIATE_TEST_SUITE_P(Plus, TextPlusTest, ::testing::Values(udftest::textudfplusModule()), udftest::moduleName);
