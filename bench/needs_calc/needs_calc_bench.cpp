// The needs calculation on an embedded copy of the demo database: 1 000
// products ordered for a day no demo order is due on, each of three composition levels (three
// parts of two materials each, and a material of its own, 10 000
// composition rows, the materials shared by every product), exploded by
// CALC_TO_CREATE_ALL through the job library, against the same lines
// computed by one recursive WITH query and written by one insert in one
// transaction. Interleaved rounds, each replacing both documents' lines;
// the median of the rounds' ratios.
#include "bench/support/bench_support.h"
#include "tests/db/raw_client.h"
#include "tests/support/temporary_database.h"
#include "tests/support/test_environment.h"

#include <cstdio>
#include <string>

namespace {

constexpr int kProducts = 1000;
constexpr int Rounds = 11;

const char *const kFill = R"(execute block as
  declare p integer = 0;
  declare k integer;
  declare m integer;
begin
  m = 0;
  while (m < 50) do begin
    insert into MainRef (cdMain, Obozn, cdMsh) values (960000 + :m, 'Материал ' || :m, 796);
    m = m + 1;
  end
  insert into DocumRef (cdDocum, cdSignDocum, cdSignState, DocNumber, DocDate, cdClientSelf, cdClient)
    values (990001, 116, 0, 'Б-1', 'TODAY', 1010, 4001);
  insert into MoveOrderRef (cdDocum, StartUnload) values (990001, cast('2031-03-04' as date) + 0.5);
  insert into DocumRef (cdDocum, cdSignDocum, DocNumber, DocDate, cdClientSelf, cdGoodsOut, cdGoodsIn)
    values (990002, 160, 'Б-2', 'TODAY', 1010, 1020, 1010);
  insert into DocumRef (cdDocum, cdSignDocum, DocNumber, DocDate, cdClientSelf, cdGoodsOut, cdGoodsIn)
    values (990003, 160, 'Б-3', 'TODAY', 1010, 1020, 1010);
  while (p < 1000) do begin
    insert into MainRef (cdMain, Obozn, cdMsh) values (900000 + :p, 'Изделие ' || :p, 796);
    insert into MoveList (cdDocum, cdMain, cdMsh, MshRate, HowmanyVisible, DocHowmanyVisible, LinePos)
      values (990001, 900000 + :p, 796, 1, 1 + mod(:p, 3), 1 + mod(:p, 3), :p + 1);
    insert into SpecRef (cdMain1, cdMain2, cdSpecSign, cdVersion, Howmany) values (900000 + :p, 960000 + mod(:p, 50), 0, 0, 2);
    k = 0;
    while (k < 3) do begin
      insert into MainRef (cdMain, Obozn, cdMsh) values (910000 + :p * 3 + :k, 'Деталь ' || :p || '-' || :k, 796);
      insert into SpecRef (cdMain1, cdMain2, cdSpecSign, cdVersion, Howmany) values (900000 + :p, 910000 + :p * 3 + :k, 0, 0, 1 + :k);
      insert into SpecRef (cdMain1, cdMain2, cdSpecSign, cdVersion, Howmany) values (910000 + :p * 3 + :k, 960000 + mod(:p + :k, 50), 0, 0, 0.5);
      insert into SpecRef (cdMain1, cdMain2, cdSpecSign, cdVersion, Howmany) values (910000 + :p * 3 + :k, 960000 + mod(:p + :k + 7, 50), 0, 0, 3);
      k = k + 1;
    end
    p = p + 1;
  end
end)";

// The same lines by one query: the demand, its explosion along every path
// and the rests, written in one insert.
const char *const kPlainLines =
    R"(insert into MoveList (cdDocum, cdMain, cdMsh, MshRate, HowmanyVisible, DocHowmanyVisible,
  Howmany_Want, LinePos)
with recursive T as (
    select L.cdMain, sum(L.Howmany) as Q, 1 as IsRoot, 0 as Lvl from MoveList L where L.cdDocum = 990001
      group by L.cdMain
    union all
    select S.cdMain2, T.Q * S.Howmany, 0, T.Lvl + 1 from T
      join SpecRef S on S.cdMain1 = T.cdMain and S.cdSpecSign = 0 and S.Howmany > 0 and S.cdVersion = 0
      where T.Lvl < 64),
  N as (select cdMain, sum(Q) as Need, max(IsRoot) as IsRoot from T group by cdMain)
select 990003, N.cdMain, M.cdMsh, 1, coalesce(H.HowmanyRest, 0),
       maxvalue(N.Need - maxvalue(coalesce(H.HowmanyRest, 0), 0), 0),
       maxvalue(N.Need - maxvalue(coalesce(H.HowmanyRest, 0), 0), 0), 0
  from N join MainRef M on M.cdMain = N.cdMain
  left join MovelistHowmany H on H.cdMain = N.cdMain and H.cdManufacturer = 0
                             and H.cdClientSelf = iif(N.IsRoot = 1, 1010, 1020))";

} // namespace

int main()
{
    support::prepareEnvironment();
    support::TemporaryDatabase database;
    dbtest::RawConnection db(database.path().toStdString(), "SYSDBA", "");
    db.execute(kFill);

    // Each round replaces the lines of both documents.
    const bench::Ratio ratio = bench::interleavedRatio(
        Rounds,
        [&] {
            return bench::nanoseconds([&] {
                db.select("select count(*) from (select * from CALC_TO_CREATE_ALL (1010, 1020, 1010, 'TODAY', "
                          "'2031-03-04', cast('2031-03-04' as date) + 1, 1, 990002))");
            });
        },
        [&] {
            return bench::nanoseconds([&] {
                db.execute("delete from MoveList where cdDocum = 990003");
                db.execute(kPlainLines);
            });
        });
    const auto lines = [&](int doc) {
        return std::stoi(db.select("select count(*) from MoveList where cdDocum = " + std::to_string(doc))
                             .at(0)
                             .at(0)
                             .value_or("0"));
    };
    const auto total = [&](int doc) {
        return db.select("select cast(sum(DocHowmany) as integer) from MoveList where cdDocum = " + std::to_string(doc))
            .at(0)
            .at(0)
            .value_or("?");
    };
    const int calcLines = lines(990002);
    const int sqlLines = lines(990003);
    std::printf("products: %d, composition rows: %d\n", kProducts, kProducts * 10);
    std::printf("CALC_TO_CREATE_ALL: %d lines, need %s; recursive query and insert: %d lines, need %s\n", calcLines,
                total(990002).c_str(), sqlLines, total(990003).c_str());
    bench::printRatio("calc_vs_sql", ratio, "CALC_TO_CREATE_ALL", "recursive query and insert");
    std::printf("RESULT calc_vs_sql=%.2f\n", ratio.median);
    return calcLines == sqlLines && total(990002) == total(990003) ? 0 : 1;
}
