// Drives the jobsudf exports with sequences of calls read from the input:
// handles seen earlier (live, freed, of any kind) and made-up ones, odd
// doubles, null arguments and unterminated names. Nothing may crash, read
// past a buffer or leak once the input's lists are freed.
#include "serverlib/jobs/jobsudf.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Turns the fuzzer's bytes into typed values, one read after another. The position only moves
// forward, so the same bytes are never used for two values.
class Input
{
public:
    Input(const uint8_t *data, size_t size)
        : m_data(data)
        , m_size(size)
    {}

    [[nodiscard]] bool empty() const { return m_pos >= m_size; }
    // Past the end this yields 0 without moving on, so a step that runs out of input halfway still
    // finishes with defined values.
    uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    int32_t raw32()
    {
        // The first byte is the highest: 0, 0, 1, 0 gives 256. The value is gathered unsigned
        // because shifting into the sign bit of a signed integer is best avoided.
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | byte();
        return static_cast<int32_t>(v);
    }
    double real()
    {
        static const double table[] = {0,
                                       1,
                                       -1,
                                       0.5,
                                       2,
                                       3.5,
                                       24,
                                       -24,
                                       48,
                                       1e-300,
                                       1e308,
                                       -1e308,
                                       std::numeric_limits<double>::infinity(),
                                       -std::numeric_limits<double>::infinity(),
                                       std::numeric_limits<double>::quiet_NaN(),
                                       100};
        // Bytes below 240 choose from the table of 16, 15 byte values for each entry. The
        // remaining 16 byte values take eight raw bytes as the bits of a double, which reaches
        // denormals and other NaN patterns.
        const uint8_t b = byte();
        if (b < 240)
            return table[b % (sizeof table / sizeof table[0])];
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits = (bits << 8) | byte();
        double d;
        // Copying the bytes is the defined way to reinterpret them; a pointer cast would break the
        // aliasing rules.
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    // Gives -2 to 6. So narrow a range makes equal keys frequent, and with them merges, cycles and
    // matching equipment.
    int32_t small() { return int32_t(byte() % 9) - 2; }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_pos = 0;
};

struct State
{
    // Starts with handle 0, so pick never divides by an empty size and the zero handle is tried
    // too.
    std::vector<int32_t> handles{0};
    // Lists stay here even after a step has freed them; the final loop frees them all once more.
    std::vector<int32_t> lists;
    int listsMade = 0;
    int inserts = 0;
    int builds = 0;

    int32_t pick(Input &in)
    {
        // Bytes from 224 up, one in eight, make up a handle from raw bytes. The others choose a
        // handle seen earlier, which may since have been freed or be of the wrong kind for the
        // call.
        const uint8_t b = in.byte();
        if (b >= 224)
            return in.raw32();
        return handles[b % handles.size()];
    }
    void seen(int32_t h)
    {
        if (h != 0 && handles.size() < 256)
            handles.push_back(h);
    }
};

// A pointer to v, or sometimes null: the engine passes null for nothing, but
// the library must not trust that.
template <class T>
const T *maybe(Input &in, const T &v)
{
    // One byte value in 32 gives null, and so does exhausted input, as its byte is 0. The result
    // points at the caller's variable, which must live until the call returns.
    return (in.byte() & 0x1F) == 0 ? nullptr : &v;
}

void step(Input &in, State &s)
{
    switch (in.byte() % 13) {
    case 0:
        if (s.listsMade < 2) {
            // Two lists are enough to offer the nodes of one to the other.
            ++s.listsMade;
            const int32_t l = ACREATELIST();
            s.lists.push_back(l);
            s.seen(l);
        }
        break;
    case 1: {
        const int32_t l = s.pick(in);
        (void)AFREELIST(maybe(in, l));
        break;
    }
    case 2: {
        // Limits on inserts, and on builds below, keep a single input fast; the steps past the
        // limit do nothing.
        if (++s.inserts > 64)
            break;
        const int32_t l = s.pick(in), p = (in.byte() & 1) ? s.pick(in) : 0;
        const int32_t main = in.small(), sub = in.small() & 1, client = in.small(), oper = in.small(),
                      equip = in.small(), tarif = in.small();
        const double howMany = in.real(), normTime = in.real();
        s.seen(ASRCINS(&l, maybe(in, p), &main, &sub, &client, maybe(in, howMany), &oper, &equip, &tarif,
                       maybe(in, normTime)));
        break;
    }
    case 3: {
        const int32_t n = s.pick(in);
        // Each result is discarded on its own: summing them could overflow in the harness itself.
        for (const int32_t value : {AGETCDMASTER(&n), AGETCDMAIN(&n), AGETCDCLIENT(&n), AGETCDOPERTECH(&n),
                                    AGETCDMAINEQUIP(&n), AGETCDTARIF(&n), AGETSAVED(&n)})
            (void)value;
        (void)(AGETHOWMANY(&n) + AGETNORMTIME(maybe(in, n)));
        break;
    }
    case 4: {
        const int32_t n = s.pick(in), v = in.raw32();
        (void)ASETCDMASTER(&n, maybe(in, v));
        (void)ASETSAVED(maybe(in, n));
        break;
    }
    case 5: {
        const int32_t n = s.pick(in);
        // Remembered before the next pick, so that the walk can go on from this very link.
        const int32_t k = AGETLINK(&n);
        s.seen(k);
        const int32_t other = s.pick(in);
        s.seen(AGETLINKVIRTA(&other));
        s.seen(AGETLINKNEXT(&other));
        (void)AGETLINKHOWMANY(maybe(in, other));
        break;
    }
    case 6: {
        if (++s.builds > 8)
            break;
        const int32_t l = s.pick(in), root = s.pick(in), client = in.small();
        // Half the builds start from a raw counter, which can lie close enough to the integer
        // limit for the job numbers to pass it.
        int32_t counter = (in.byte() & 1) ? in.raw32() : 0;
        const double due = in.real(), quantity = in.real();
        (void)ACREATE_JOBS_START(&l, maybe(in, root), (in.byte() & 0x1F) ? &counter : nullptr, &client, maybe(in, due),
                                 &quantity);
        break;
    }
    case 7: {
        // 0 to 12 covers the selectors 1 to 10 and unknown ones on both sides. The index runs from
        // -3 to 20, with -1 standing for the job at the cursor.
        const int32_t l = s.pick(in), selector = in.byte() % 13;
        int32_t index = int32_t(in.byte() % 24) - 3;
        (void)JOB_INFO_INTEGER(&l, (in.byte() & 0x1F) ? &index : nullptr, &selector);
        index = int32_t(in.byte() % 24) - 3;
        (void)JOB_INFO_FLOAT(&l, &index, maybe(in, selector));
        break;
    }
    case 8: {
        const int32_t l = s.pick(in);
        int32_t restart = in.byte() & 1;
        const double base = in.real();
        const int steps = in.byte() % 64;
        // Code 5 means that there is more to do, so the loop continues from the cursor with
        // restart 1, for 63 calls at most.
        for (int i = 0; i < steps && AJOB_RESERVEQUIP(&l, &restart, maybe(in, base)) == 5; ++i)
            restart = 1;
        break;
    }
    case 9: {
        const int32_t l = s.pick(in);
        (void)JOB_GETCDMAINEQUIP(&l);
        (void)JOB_GETDATETIMEREAL(maybe(in, l));
        break;
    }
    case 10: {
        const int32_t l = s.pick(in), equip = in.small(), group = in.small();
        // Names of 10 bytes or more come without a terminator: only 10 may be read.
        const size_t length = in.byte() % 16;
        // A name of exactly 10 bytes fills its buffer completely, so under an address sanitizer
        // reading an eleventh byte is reported.
        std::vector<char> name(length < 10 ? length + 1 : length, '\0');
        // Setting the lowest bit keeps each byte nonzero, so no terminator appears inside the
        // name.
        for (size_t i = 0; i < length; ++i)
            name[i] = char(in.byte() | 1);
        (void)JOB_ADDCDMAINEQUIPGROUP(&l, &equip, maybe(in, group), (in.byte() & 0x1F) ? name.data() : nullptr);
        break;
    }
    case 11: {
        const int32_t l = s.pick(in), equip = in.small();
        // Half the days are multiples of 24, from -48 to 144, so that jobs can find rows on them.
        const double day = (in.byte() & 1) ? 24.0 * in.small() : in.real(), hours = in.real();
        (void)JOB_ADDCDMAINEQUIPRESERV(&l, maybe(in, equip), &day, &hours);
        break;
    }
    default:
        (void)AGETTOTALFREE();
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Input in(data, size);
    State s;
    for (int i = 0; i < 512 && !in.empty(); ++i)
        step(in, s);
    // Freeing a list that a step already freed only returns -1, so no record of which ones are
    // still live is needed.
    for (int32_t l : s.lists)
        (void)AFREELIST(&l);
    return 0;
}
