// Calls the entry points of textudfplus (a superset of textudf) in-process
// with random arguments: texts past their declared sizes, null pointers,
// zero, negative and huge numbers, NaN, stray dates and forged handles. Each
// result must keep within its buffer; the sanitizers catch the rest.
#include "serverlib/text/textudf_exports.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Turns fuzzer bytes into the pointer arguments the library takes. Each method draws a value,
// stores it in the next slot of a ring and returns the slot's address, or null about once in 32
// draws. A pointer stays good until its slot comes round again, so a call may use at most Slots
// draws. The object lives for one fuzzer input.
class Arguments
{
public:
    explicit Arguments(FuzzedDataProvider &data)
        : m_data(data)
    {}

    // Half of the draws come from the table of edge values and half from the full integer range,
    // where such values would hardly ever turn up by chance.
    const int *integer()
    {
        // 255 with 256 and 5000 with 5001 sit on either side of the result limits checked below.
        // The lowest integer is there because negating it overflows.
        static constexpr int special[] = {0,
                                          1,
                                          -1,
                                          2,
                                          3,
                                          4,
                                          5,
                                          6,
                                          7,
                                          9,
                                          10,
                                          12,
                                          13,
                                          24,
                                          255,
                                          256,
                                          5000,
                                          5001,
                                          100000,
                                          std::numeric_limits<int>::max(),
                                          std::numeric_limits<int>::min()};
        // The assignment yields the slot itself, so its address can be taken in the same
        // expression. The value is stored even when null is then returned.
        if (m_data.ConsumeBool())
            return nullIf(&(m_ints[m_next++ % Slots] =
                                special[m_data.ConsumeIntegralInRange<std::size_t>(0, std::size(special) - 1)]));
        return nullIf(&(m_ints[m_next++ % Slots] = m_data.ConsumeIntegral<int>()));
    }

    // Keys of the process-wide stores stay in small ranges, so the stores
    // are replaced in place rather than growing through the whole run.
    const int *smallKey() { return nullIf(&(m_ints[m_next++ % Slots] = m_data.ConsumeIntegralInRange<int>(-8, 8))); }

    const std::uint16_t *small()
    {
        return nullIf(&(m_smalls[m_next++ % Slots] = m_data.ConsumeIntegral<std::uint16_t>()));
    }

    const double *real()
    {
        // The infinities and NaN can come only from this table, since ConsumeFloatingPoint returns
        // finite values. 17559850.5 is a valid hour count, 05.03.2004 10:30, so the hour functions
        // also get past their range checks.
        static constexpr double special[] = {0.0,
                                             -0.0,
                                             0.5,
                                             -0.5,
                                             2.5,
                                             1e-300,
                                             1e300,
                                             -1e308,
                                             1e15,
                                             17559850.5,
                                             std::numeric_limits<double>::infinity(),
                                             -std::numeric_limits<double>::infinity(),
                                             std::numeric_limits<double>::quiet_NaN(),
                                             std::numeric_limits<double>::denorm_min()};
        double v = m_data.ConsumeBool() ? special[m_data.ConsumeIntegralInRange<std::size_t>(0, std::size(special) - 1)]
                                        : m_data.ConsumeFloatingPoint<double>();
        return nullIf(&(m_reals[m_next++ % Slots] = v));
    }

    // The default cap of 6000 lies above the 5000-character result limit, so long inputs test
    // truncation. The bytes may include a zero, in which case the callee sees a shorter string.
    // The slot owns the characters, and the pointer dies when the slot is assigned again.
    const char *text(std::size_t maxLength = 6000)
    {
        std::string &slot = m_texts[m_next++ % Slots];
        slot = m_data.ConsumeRandomLengthString(maxLength);
        return m_data.ConsumeIntegralInRange<int>(0, 31) == 0 ? nullptr : slot.c_str();
    }

    const char *shortText() { return text(3); }

    const ServerDate *date()
    {
        ServerDate &slot = m_dates[m_next++ % Slots];
        // The narrow range reaches a little past both ends of the calendar: years 1 to 9999 are
        // days -678575 to 2973483 counted from 17.11.1858. The other half of the draws may be any
        // integer, where adding days can overflow.
        slot.day =
            m_data.ConsumeBool() ? m_data.ConsumeIntegralInRange<int>(-700000, 3000000) : m_data.ConsumeIntegral<int>();
        // Any 32-bit value is possible, so the time can exceed TicksPerDay and the callee has to
        // cope with that.
        slot.time = m_data.ConsumeIntegral<std::uint32_t>();
        return nullIf(&slot);
    }

    // Mixes handles the library has just returned with small guesses and arbitrary integers, so
    // calls reach live entries as well as bad ones. The first two cases call the library while the
    // arguments of another call are being built, and the GetClientCash case can take two slots of
    // the ring.
    const int *handle()
    {
        int h;
        switch (m_data.ConsumeIntegralInRange<int>(0, 3)) {
        case 0:
            h = ABlnAccValidList();
            break;
        case 1:
            h = GetClientCash(integer());
            break;
        case 2:
            h = m_data.ConsumeIntegralInRange<int>(-2, 10);
            break;
        default:
            h = m_data.ConsumeIntegral<int>();
            break;
        }
        return nullIf(&(m_ints[m_next++ % Slots] = h));
    }

private:
    template <class T>
    const T *nullIf(const T *p)
    {
        // When the input has run out, a ranged draw returns its minimum, here 0, so the remaining
        // pointers of the last call come out null. The draw follows the stored value, which keeps
        // the byte order of value first, null second.
        return m_data.ConsumeIntegralInRange<int>(0, 31) == 0 ? nullptr : p;
    }

    // Must be at least the number of slots one call can use, or a later argument would overwrite
    // an earlier one, and for texts could free the memory it points to. AddClientCash needs the
    // most, nine.
    static constexpr std::size_t Slots = 12;
    FuzzedDataProvider &m_data;
    // One counter serves all the arrays, so arguments of different types also take different slot
    // numbers.
    std::size_t m_next = 0;
    int m_ints[Slots] = {};
    std::uint16_t m_smalls[Slots] = {};
    double m_reals[Slots] = {};
    ServerDate m_dates[Slots] = {};
    std::string m_texts[Slots];
};

// Null is an accepted result here. The limit leaves out the terminator: with 255, a text of 255
// characters passes and one of 256 traps, which the fuzzer records as a crash. A result with no
// terminator makes strlen run on, and the address sanitizer can report that.
void within(const char *result, std::size_t limit)
{
    if (result && std::strlen(result) > limit)
        __builtin_trap();
}

// Stricter than the text check: null fails too, so these date functions must return a date even
// for null or senseless arguments. Both end days are allowed, while the time must stay below a
// full day.
void validDate(const ServerDate *d)
{
    if (!d || d->day < udf::FirstValidDay || d->day > udf::LastValidDay || d->time >= udf::TicksPerDay)
        __builtin_trap();
}

constexpr std::size_t Text = 5000;

} // namespace

// One input drives a whole series of calls, so setters and getters can meet in any order. The
// library's process-wide state also outlives the input, so a failure may depend on inputs run
// before it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size)
{
    FuzzedDataProvider data(bytes, size);
    Arguments a(data);
    // Ends for every input, because choosing the case already takes at least one byte per round.
    while (data.remaining_bytes() > 0) {
        // The upper bound must equal the last case number. A new case above it would never run,
        // and a gap would spend bytes without a call. C++ does not fix the order in which
        // arguments are evaluated, so a saved input may give other arguments when built with
        // another compiler.
        switch (data.ConsumeIntegralInRange<int>(0, 77)) {
        case 0:
            within(ACATSTR(a.text(), a.text()), 255);
            break;
        case 1:
            within(ACOPYSTR(a.text(), a.integer(), a.integer()), Text);
            break;
        case 2:
            within(ADELSTR(a.text(), a.integer(), a.integer()), 255);
            break;
        case 3:
            // Calls without a wrapper, like this one, have no result check; they rely on the
            // sanitizers alone.
            APOSSTR(a.text(), a.text());
            break;
        case 4:
            ALENSTR(a.text());
            break;
        case 5:
            AStrToInt(a.text(12));
            // Twelve bytes hold the longest 32-bit number, -2147483648, which has 11 characters,
            // so draws stay near plausible numbers.
            break;
        case 6:
            within(AFIRSTWORD(a.text(), a.shortText()), Text);
            break;
        case 7:
            within(ADELFIRSTWORD(a.text(), a.shortText()), Text);
            break;
        case 8:
            within(ATRIM(a.text()), Text);
            break;
        case 9:
            within(AALIGNRIGHT(a.text(), a.integer()), Text);
            break;
        case 10:
            within(AALIGNLEFT(a.text(), a.integer()), Text);
            break;
        case 11:
            within(AUPCASESTR(a.text()), Text);
            break;
        case 12:
            within(CHR(a.integer()), 1);
            break;
        case 13:
            within(SCHDEL(a.text()), Text);
            break;
        case 14:
            within(ANDSStr(a.text(), a.real(), a.real(), a.integer(), a.integer()), Text);
            break;
        case 15:
            within(AGenIsp(a.small()), 16);
            break;
        case 16:
            AGetIsp(a.text(8));
            break;
        case 17:
            within(ADelIsp(a.text()), Text);
            break;
        case 18:
            ATestIsp(a.text(8));
            break;
        case 19:
            within(AFMTEXT(a.real(), a.integer(), a.integer()), 255);
            break;
        case 20:
            AROUNDEXT(a.real(), a.integer());
            break;
        case 21:
            ATRUNCEXT(a.real());
            break;
        case 22:
            AGETINT(a.real());
            break;
        case 23:
            AABS(a.real());
            break;
        case 24:
            AANDBIT(a.integer(), a.integer());
            break;
        case 25:
            AMOD(a.integer(), a.integer());
            break;
        case 26:
            ASUMMACURRENCY(a.integer(), a.real(), a.real());
            break;
        case 27:
            ASUMMARUB(a.integer(), a.real(), a.real());
            break;
        case 28:
            AHOWMANYTOHOWMANYVIS(a.real(), a.real());
            break;
        case 29:
            SETCDCLIENTUSER(a.integer());
            break;
        case 30:
            GETCDCLIENTUSER();
            break;
        case 31:
            SETCDCLIENTUSERGROUP(a.integer());
            break;
        case 32:
            GETCDCLIENTUSERGROUP();
            break;
        case 33:
            within(ASETUSER(a.text()), Text);
            break;
        case 34:
            within(AGETUSER(), Text);
            break;
        case 35:
            within(AGETUSEREXT(a.text()), Text);
            break;
        case 36:
            within(SETUSERFIO(a.text()), Text);
            break;
        case 37:
            within(GETUSERFIO(), Text);
            break;
        case 38:
            within(SETUSERNAMEGROUP(a.text()), Text);
            break;
        case 39:
            within(GETUSERNAMEGROUP(), Text);
            break;
        case 40:
            FlagExec(a.integer(), a.integer(), a.integer());
            break;
        case 41:
            within(ADATETIMESTR(a.integer()), 255);
            break;
        case 42:
            // The caps here and in the next case leave room for "05-MAR-2004" (11 characters) and
            // "05-MAR-2004 10:30" (17), plus some trailing junk.
            within(DATESORT(a.text(16)), 16);
            break;
        case 43:
            DATETIMETOHOUR(a.text(24));
            break;
        case 44:
            within(HOURTODATETIME(a.real()), 255);
            break;
        case 45:
            within(HOURDATETIMEFORMAT(a.real(), a.text(64)), Text);
            break;
        case 46:
            within(ADATETIMEFORMAT(a.date(), a.text()), Text);
            break;
        case 47:
            AGETDAY(a.date());
            break;
        case 48:
            AGETMONTH(a.date());
            break;
        case 49:
            AGETYEAR(a.date());
            break;
        // This function takes its result slot from the caller, and half the draws pass null for
        // it. The braces are required, since later case labels may not jump past the initialised
        // variable.
        case 50: {
            ServerDate result{};
            AENCODEDATE(data.ConsumeBool() ? &result : nullptr, a.integer(), a.integer(), a.integer());
            break;
        }
        case 51:
            validDate(ADECDATE(a.date(), a.shortText(), a.integer()));
            break;
        case 52:
            ADAYOFWEEK(a.date());
            break;
        case 53:
            AGETDAYOFWEEK(a.date());
            break;
        case 54:
            ADAYSINDAYS(a.integer(), a.date(), a.date());
            break;
        case 55:
            ARANGETIME(a.text(4), a.text(4), a.date());
            break;
        case 56:
            // Takes its arguments by value, so they are drawn straight from the input: there are
            // no nulls, and the double is always finite.
            AINCDATE(data.ConsumeIntegral<int>(), data.ConsumeIntegral<int>(), data.ConsumeIntegral<int>(),
                     data.ConsumeFloatingPoint<double>());
            break;
        case 57:
            validDate(ACurrentDate());
            break;
        case 58:
            validDate(AGetFirstDayOfMonth(a.date()));
            break;
        case 59:
            validDate(AGetIncDate(a.date(), a.integer(), a.integer(), a.integer()));
            break;
        case 60:
            validDate(AGetIncrementDate(a.date(), a.integer(), a.integer()));
            break;
        case 61:
            ABlnAccValidList();
            break;
        case 62:
            AGetStrKeyOpt(a.handle(), a.text(4));
            break;
        case 63:
            // Keys of at most four bytes make it likely that a key stored by ASetStrKey is asked
            // for again. Stored texts may be up to 6000 bytes, yet what comes back must fit in
            // 3000.
            within(AGetStrKeyVal(a.handle(), a.text(4), a.integer()), 3000);
            break;
        case 64:
            ASetStrKey(a.handle(), a.text(4), a.text(), a.text(), a.text(), a.text(), a.integer());
            break;
        case 65:
            AGetKeyOpt(a.handle(), a.smallKey());
            break;
        case 66:
            within(AGetKeyVal(a.handle(), a.smallKey(), a.integer()), 3000);
            break;
        case 67:
            ASetKey(a.handle(), a.smallKey(), a.text(), a.text(), a.text(), a.text(), a.integer());
            break;
        case 68:
            within(SETCOMPNAME(a.text()), Text);
            break;
        case 69:
            within(GETCOMPNAME(), Text);
            break;
        case 70:
            within(FloatToStrF(a.real()), 64);
            break;
        case 71:
            within(FloatToStrFormatF(a.real(), a.text(40)), Text);
            break;
        case 72:
            // Small keys let entries added here be found by the first and next lookups below,
            // which draw from the same 17 values.
            AddClientCash(a.smallKey(), a.smallKey(), a.smallKey(), a.integer(), a.integer(), a.integer(), a.integer(),
                          a.text(), a.text());
            break;
        case 73:
            GetClientCashFirst(a.smallKey(), a.smallKey());
            break;
        case 74:
            GetClientCash(a.integer());
            break;
        case 75:
            GetClientCashNext(a.smallKey(), a.smallKey(), a.integer());
            break;
        case 76:
            GetClientCashInteger(a.handle(), a.integer());
            break;
        case 77:
            within(GetClientCashString(a.handle(), a.integer()), 255);
            break;
        }
    }
    return 0;
}
