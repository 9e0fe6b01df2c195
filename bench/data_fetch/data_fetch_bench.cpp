// Reading every field of every row of a 100 000-row table three ways, side
// by side in one run:
//   raw    a bare loop over the client library's result set, turning each
//          value into what a Qt program holds (QString, double days)
//   query  data::Query opened and walked with the fields' typed readers
//   qsql   QSqlQuery over Qt's own Firebird driver, forward only
// Each figure is the median of interleaved rounds' ratios.
// Ends with: RESULT query_vs_raw=… query_vs_qsql=… first_rows_share=… memory_vs_raw=…
#include "bench/support/bench_support.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "tests/support/test_environment.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <firebird/Interface.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <malloc.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Rows = 100000;
constexpr int Rounds = 15; // interleaved: the machine may be busy
constexpr int QsqlRounds = 7;
// All three readers address these six columns by position, 0 to 5, so a change of order or type
// here must be repeated in rawWalk, readRecord and qsqlWalk.
const char *const Select = "select id, name1, name2, price, made, stamp from goods order by id";

// Timing ends when the body returns, so objects declared inside it are destroyed within the
// measured time. The steady clock keeps system clock adjustments out of the result.
double seconds(const std::function<void()> &body)
{
    const auto start = Clock::now();
    body();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Sink // keeps the optimiser from dropping the reads
{
    // The sums end up in the checksum main prints, which makes every value read count as used.
    long long ints = 0;
    qsizetype chars = 0;
    double numbers = 0;
    void take(const QString &s) { chars += s.size(); }
};

// The alphabet string has 66 letters and is tripled to 198, because a text may start as late as
// letter 60 and run for 100, ending at 159. Row 100 starts its first text at letter 41 (700 mod
// 60, plus 1) and takes 79 letters (40 + 100 mod 61).
void fill(data::Connection &db)
{
    db.ExecSQL(QStringLiteral("create table goods (id integer not null primary key, name1 varchar(100), "
                              "name2 varchar(100), price double precision, made date, stamp timestamp)"));
    // Two Russian texts of 40 to 100 letters each, different from row to row.
    db.ExecSQL(
        QStringLiteral("execute block as "
                       "declare i integer = 0; "
                       "declare a varchar(400) = 'абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ'; "
                       "begin a = a || a || a; "
                       "while (i < %1) do begin "
                       "insert into goods values (:i, substring(:a from mod(:i * 7, 60) + 1 for 40 + mod(:i, 61)), "
                       "substring(:a from mod(:i * 13, 60) + 1 for 40 + mod(:i * 3, 61)), :i * 1.25, "
                       "dateadd(mod(:i, 3650) day to date '2000-01-01'), "
                       "dateadd(:i second to timestamp '2020-01-01 08:00:00')); "
                       "i = i + 1; end end")
            .arg(Rows));
}

// (a) The bare loop, on the OO API of the client library.
double rawWalk(const QString &path, Sink &sink, size_t *rawBytes)
{
    using namespace Firebird;
    IMaster *master = fb_get_master_interface();
    // This wrapper turns a failed call into a C++ exception, which is why the calls below check no
    // status.
    ThrowStatusWrapper st(master->getStatus());
    IXpbBuilder *dpb = master->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
    // The connection character set must be UTF-8, since the text reader below decodes the bytes
    // with fromUtf8.
    dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
    IProvider *provider = master->getDispatcher();
    const QByteArray file = path.toLocal8Bit();
    IAttachment *att = provider->attachDatabase(&st, file.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    // The attach call reads the parameter buffer owned by this builder, so it can be disposed of
    // only afterwards.
    dpb->dispose();
    provider->release();
    double elapsed = 0;
    // A read-only, read-committed transaction that takes the latest committed version of a row
    // instead of waiting on a newer uncommitted one.
    const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version};
    ITransaction *tra = att->startTransaction(&st, sizeof tpb, tpb);
    // Attaching and starting the transaction stay outside the timer, as data::Query is also given
    // an open connection. Preparing, opening the cursor, fetching and closing are inside.
    elapsed = seconds([&] {
        // Length 0 means the text ends at its null character, and 3 is the SQL dialect. The
        // prefetch flag brings the column metadata along with the prepare, saving a separate
        // request for it.
        IStatement *stmt = att->prepare(&st, tra, 0, Select, 3, IStatement::PREPARE_PREFETCH_METADATA);
        IMessageMetadata *meta = stmt->getOutputMetadata(&st);
        // One message buffer serves the whole walk and each fetch overwrites it, so values must be
        // copied out before the next fetch.
        std::vector<unsigned char> buffer(meta->getMessageLength(&st));
        unsigned offsets[6], nulls[6];
        for (unsigned i = 0; i < 6; ++i) {
            offsets[i] = meta->getOffset(&st, i);
            nulls[i] = meta->getNullOffset(&st, i);
        }
        IResultSet *rs = stmt->openCursor(&st, tra, nullptr, nullptr, meta, 0);
        size_t bytes = 0;
        // The null indicator is a separate short beside the value, and anything but zero means
        // null.
        const auto isNull = [&](unsigned i) { return *reinterpret_cast<const short *>(&buffer[nulls[i]]) != 0; };
        // A varchar arrives as a two-byte length followed by that many bytes with no terminator.
        // Forty Cyrillic letters take 80 bytes in UTF-8 and so add 82 to the byte count.
        const auto text = [&](unsigned i) {
            unsigned short length;
            std::memcpy(&length, &buffer[offsets[i]], 2);
            bytes += 2u + length;
            return QString::fromUtf8(reinterpret_cast<const char *>(&buffer[offsets[i] + 2]), length);
        };
        while (rs->fetchNext(&st, buffer.data()) == IStatus::RESULT_OK) {
            // Null columns are skipped and add nothing to the byte count. In row 0 the fixed-size
            // columns give 4 + 8 + 4 + 8 = 24 bytes and the two 40-letter texts 164, 188 together.
            if (!isNull(0)) {
                int v;
                std::memcpy(&v, &buffer[offsets[0]], 4);
                sink.ints += v;
                bytes += 4;
            }
            if (!isNull(1))
                sink.take(text(1));
            if (!isNull(2))
                sink.take(text(2));
            if (!isNull(3)) {
                double v;
                std::memcpy(&v, &buffer[offsets[3]], 8);
                sink.numbers += v;
                bytes += 8;
            }
            if (!isNull(4)) {
                ISC_DATE date;
                std::memcpy(&date, &buffer[offsets[4]], 4);
                // Firebird counts days from 17 November 1858, and 15018 moves the origin to 30
                // December 1899. For 2000-01-01 that is 51544 - 15018 = 36526.
                sink.numbers += static_cast<double>(date) - 15018;
                bytes += 4;
            }
            if (!isNull(5)) {
                ISC_TIMESTAMP ts;
                std::memcpy(&ts, &buffer[offsets[5]], 8);
                // The time part is in ten-thousandths of a second, 864000000 to a day, so 08:00 is
                // 288000000 and adds a third of a day.
                sink.numbers += static_cast<double>(ts.timestamp_date) - 15018 + ts.timestamp_time / 864000000.0;
                bytes += 8;
            }
        }
        if (rawBytes)
            *rawBytes = bytes;
        // The cursor is closed before its statement is freed, and both go before the commit and
        // detach below.
        rs->close(&st);
        meta->release();
        stmt->free(&st);
    });
    tra->commit(&st);
    att->detach(&st);
    st.dispose();
    return elapsed;
}

// Takes the same six values as the raw loop, in column order, through the typed field readers.
void readRecord(data::Query &q, Sink &sink)
{
    sink.ints += q.Fields(0)->AsInteger();
    sink.take(q.Fields(1)->AsString());
    sink.take(q.Fields(2)->AsString());
    sink.numbers += q.Fields(3)->AsFloat() + q.Fields(4)->AsDateTime() + q.Fields(5)->AsDateTime();
}

// (b) data::Query.
double queryWalk(data::Connection &db, Sink &sink)
{
    // The query object lives inside the timed body, so building and destroying it are part of the
    // figure.
    return seconds([&] {
        data::Query q(db);
        q.setSQL(QString::fromLatin1(Select));
        q.Open();
        for (; !q.Eof(); q.Next())
            readRecord(q, sink);
    });
}

// Opening and showing the first 50 rows, as a grid does.
double queryFirstRows(data::Connection &db, Sink &sink)
{
    return seconds([&] {
        data::Query q(db);
        q.setSQL(QString::fromLatin1(Select));
        q.Open();
        // Next also runs after the fiftieth read, so the cursor moves one row past what was read.
        // A shorter result ends the loop through Eof.
        for (int i = 0; i < 50 && !q.Eof(); ++i, q.Next())
            readRecord(q, sink);
    });
}

// (c) QSqlQuery over Qt's Firebird driver.
double qsqlWalk(const QString &path, Sink &sink)
{
    double elapsed = 0;
    {
        QSqlDatabase qdb = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("bench"));
        qdb.setDatabaseName(path);
        qdb.setUserName(QStringLiteral("SYSDBA"));
        qdb.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
        // A negative time tells main that the driver could not open the database.
        if (!qdb.open()) {
            std::fprintf(stderr, "QIBASE: %s\n", qdb.lastError().text().toLocal8Bit().constData());
            return -1;
        }
        elapsed = seconds([&] {
            QSqlQuery q(qdb);
            // Forward-only mode spares QSqlQuery from caching the rows already passed, which would
            // otherwise add to its time.
            q.setForwardOnly(true);
            q.exec(QString::fromLatin1(Select));
            while (q.next()) {
                sink.ints += q.value(0).toInt();
                sink.take(q.value(1).toString());
                sink.take(q.value(2).toString());
                sink.numbers += q.value(3).toDouble();
                sink.numbers += static_cast<double>(QDate(1899, 12, 30).daysTo(q.value(4).toDate()));
                const QDateTime ts = q.value(5).toDateTime();
                // Whole days from 30 December 1899 plus the fraction of the day, on the same scale
                // as the raw loop: 08:00 is 28800000 of 86400000 milliseconds.
                sink.numbers += static_cast<double>(QDate(1899, 12, 30).daysTo(ts.date()))
                                + ts.time().msecsSinceStartOfDay() / 86400000.0;
            }
        });
        qdb.close();
    }
    // Qt wants no QSqlDatabase or QSqlQuery object alive when a connection is removed, hence the
    // inner block that ends just above.
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    return elapsed;
}

size_t heapInUse()
{
    // Trimming hands free heap pages back to the system first. The figure returned is glibc's
    // count of bytes in allocated blocks.
    malloc_trim(0);
    return mallinfo2().uordblks;
}

} // namespace

int main(int argc, char **argv)
{
    support::prepareEnvironment();
    QCoreApplication app(argc, argv);
    bench::ScratchDatabase scratch(QStringLiteral("fetch.fdb"));
    const QString path = scratch.path();
    data::Connection &db = scratch.connection();
    std::printf("filling %d rows...\n", Rows);
    std::fflush(stdout);
    fill(db);

    Sink sink;
    // Set by the raw walk on each round and later the divisor of memory_vs_raw, so the raw
    // comparison has to run before that result is printed.
    size_t rawBytes = 0;
    const auto ns = [](double secondsTaken) { return secondsTaken * 1e9; };
    const bench::Ratio vsRaw = bench::interleavedRatio(
        Rounds, [&] { return ns(queryWalk(db, sink)); }, [&] { return ns(rawWalk(path, sink, &rawBytes)); });
    // One failed round turns this false for good, and the printed label then marks the qsql figure
    // as failed.
    bool qsqlOk = true;
    const bench::Ratio vsQsql = bench::interleavedRatio(
        QsqlRounds, [&] { return ns(queryWalk(db, sink)); },
        [&] {
            const double q = qsqlWalk(path, sink);
            qsqlOk = qsqlOk && q >= 0;
            return ns(q);
        });
    const bench::Ratio firstShare = bench::interleavedRatio(
        QsqlRounds, [&] { return ns(queryFirstRows(db, sink)); }, [&] { return ns(queryWalk(db, sink)); });

    // Memory of the 100 000 fetched rows held by an open data set.
    size_t held = 0;
    {
        // The baseline is taken before the query exists, so the difference covers the object
        // itself as well as its rows.
        const size_t before = heapInUse();
        data::Query q(db);
        q.setSQL(QString::fromLatin1(Select));
        q.Open();
        q.FetchAll();
        // Must be read while q is still in scope, since leaving the block destroys the query.
        held = heapInUse() - before;
        sink.ints += q.RecordCount();
    }

    bench::printRatio("query_vs_raw", vsRaw, "query", "raw");
    bench::printRatio("query_vs_qsql", vsQsql, "query", qsqlOk ? "qsql" : "qsql (failed)");
    bench::printRatio("first_rows_share", firstShare, "first 50 rows", "query");
    std::printf("raw row bytes %zu, held by the data set %zu (checksum %lld %lld %.0f)\n", rawBytes, held, sink.ints,
                static_cast<long long>(sink.chars), sink.numbers);
    std::printf("RESULT query_vs_raw=%.3f query_vs_qsql=%.3f first_rows_share=%.4f memory_vs_raw=%.3f\n", vsRaw.median,
                vsQsql.median, firstShare.median, static_cast<double>(held) / static_cast<double>(rawBytes));
    return 0;
}
