// The number and date-time masks, as the clients write them (QString, the
// grid's and the reports' texts) and as the text libraries do (1251 bytes),
// each call against a plain floor of the same work: snprintf("%.2f") for a
// number, QDateTime::toString for a moment.
//   scripts/bench format [CALLS]
// Ends with: RESULT client_mask_vs_printf=… server_mask_vs_printf=…
//            client_date_vs_qt=… server_date_vs_qt=… (and ns a call)
#include "bench/support/bench_support.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/date_time_format.h"
#include "platform/rtl/number_format.h"
#include "serverlib/text/date_format.h"
#include "serverlib/text/number_format.h"

#include <QDateTime>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int Rounds = 5;

// Amounts of every size a document shows, and moments across a year.
std::vector<double> amounts(long count)
{
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>(count));
    // Signs alternate and the size stays below 100 000 with two decimals. Item 1 is -79.19, item 2
    // is 158.38 and item 3 is -237.57.
    for (long i = 0; i < count; ++i)
        values.push_back((i % 2 ? -1.0 : 1.0) * static_cast<double>(i * 7919 % 10000000) / 100.0);
    return values;
}

} // namespace

int main(int argc, char **argv)
{
    // The argument is raised to at least 1000, which also catches text that is not a number, since
    // atol gives 0 for it.
    const long calls = argc > 1 ? std::max(1000L, std::atol(argv[1])) : 200000L;
    const std::vector<double> values = amounts(calls);
    // The same starting moment as the Qt loop uses, converted once here so that the conversion is
    // not timed.
    const double firstDay = rtl::toDateTime(QDateTime(QDate(2024, 1, 1), QTime(8, 30, 15)));
    std::size_t sink = 0; // keeps the work from being optimised away

    // The floor for both number masks. The longest text here, such as -99999.99, is far shorter
    // than the buffer.
    const double printfNs = bench::bestNanoseconds(Rounds, [&] {
        char text[64];
        for (const double v : values)
            sink += static_cast<std::size_t>(std::snprintf(text, sizeof text, "%.2f", v));
    });
    // The mask also asks for thousands separators, which the printf floor does not produce, so the
    // ratio includes that extra work.
    const double clientMaskNs = bench::bestNanoseconds(Rounds, [&] {
        for (const double v : values)
            sink += static_cast<std::size_t>(rtl::formatFloat(u"#,##0.00", v).size());
    });
    const double serverMaskNs = bench::bestNanoseconds(Rounds, [&] {
        for (const double v : values)
            sink += textudf::formatMask(v, "#,##0.00").size();
    });
    // Formatting without a mask, reported in nanoseconds a call but left out of the RESULT line.
    const double clientGeneralNs = bench::bestNanoseconds(Rounds, [&] {
        for (const double v : values)
            sink += static_cast<std::size_t>(rtl::floatToStr(v).size());
    });

    const double qtDateNs = bench::bestNanoseconds(Rounds, [&] {
        QDateTime moment(QDate(2024, 1, 1), QTime(8, 30, 15));
        // Steps of 97 seconds change every part of the time: call 1 gives 08:31:52. The default
        // 200 000 calls span about 224 days and so stay within 2024. The addition of seconds is
        // part of the timed work.
        for (long i = 0; i < calls; ++i)
            sink += static_cast<std::size_t>(moment.addSecs(i * 97).toString(u"dd.MM.yyyy hh:mm:ss").size());
    });
    const double clientDateNs = bench::bestNanoseconds(Rounds, [&] {
        // The same moments as the Qt loop, with seconds turned into a fraction of a day. In this
        // mask minutes are nn, while Qt's mask writes them mm and the month MM.
        for (long i = 0; i < calls; ++i)
            sink += static_cast<std::size_t>(
                rtl::formatDateTime(u"dd.mm.yyyy hh:nn:ss", firstDay + static_cast<double>(i * 97) / 86400.0).size());
    });
    const double serverDateNs = bench::bestNanoseconds(Rounds, [&] {
        // The server formatter takes separate date parts, so no day number is split up here. Year
        // and month stay fixed while the loop varies the rest.
        textudf::Moment m;
        m.year = 2024;
        m.month = 1;
        for (long i = 0; i < calls; ++i) {
            // The remainder by 28 keeps the day valid in any month. Call 30 gives day 3, 06:30 and
            // weekday 3; the weekday simply cycles and is not worked out from the date.
            m.day = static_cast<int>(i % 28) + 1;
            m.hour = static_cast<int>(i % 24);
            m.minute = static_cast<int>(i % 60);
            m.dayOfWeek = static_cast<int>(i % 7) + 1;
            sink += textudf::formatDateTime("dd mmmm yyyy hh:nn:ss", m, 5000).size();
        }
    });

    // Turns the time of a whole round into the time of one call.
    const auto perCall = [&](double ns) { return ns / static_cast<double>(calls); };
    std::printf("calls=%ld (checksum %zu)\n", calls, sink);
    std::printf("number  printf %.0f ns, client mask %.0f ns, server mask %.0f ns, client general %.0f ns\n",
                perCall(printfNs), perCall(clientMaskNs), perCall(serverMaskNs), perCall(clientGeneralNs));
    std::printf("date    Qt %.0f ns, client mask %.0f ns, server mask %.0f ns\n", perCall(qtDateNs),
                perCall(clientDateNs), perCall(serverDateNs));
    // The ratios divide whole-round times directly, which works because both sides make the same
    // number of calls.
    std::printf("RESULT client_mask_vs_printf=%.2f server_mask_vs_printf=%.2f client_date_vs_qt=%.2f "
                "server_date_vs_qt=%.2f client_mask_ns=%.0f server_mask_ns=%.0f client_date_ns=%.0f "
                "server_date_ns=%.0f\n",
                clientMaskNs / printfNs, serverMaskNs / printfNs, clientDateNs / qtDateNs, serverDateNs / qtDateNs,
                perCall(clientMaskNs), perCall(serverMaskNs), perCall(clientDateNs), perCall(serverDateNs));
    return 0;
}
