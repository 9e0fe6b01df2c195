// The needs calculation and its explosion over a composition of several
// levels: parts shared by two products, a sub-part under both parts,
// materials reached on three levels, a product's version rows, rows not in
// force, and the stores' rests. The lines are checked against needs worked
// out by hand, and the calculation and the explosion against their former
// bodies (kept below, as they were before the explosion read its working
// tables by key), which must give the same lines, rows and nodes.
#include "tests/db/raw_client.h"
#include "tests/support/database_test.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each item gets its greatest depth as its level, and the loop works level by level: AGETHOWMANY
// on a parent is read only after the levels above have added their shares. 980031 hangs directly
// under a product but also under the sub-part, so its level is 3, not 1. A root keeps the version
// it was given, other items take their default, and only composition rows of version 0 or that
// version count. The cap of 64 ends the recursion when a composition loops back on itself. When
// ASRCINS returns a handle already in ZTC_NODE, no second row is added, so RECEIVER stays that of
// the first parent.
const char *const FormerExplode =
    R"sql(CREATE PROCEDURE ZTC_EXPLODE_BEFORE (LIST INTEGER, DEFAULTMAKER INTEGER, BYMAKER INTEGER)
AS
DECLARE L INTEGER;
DECLARE MAXL INTEGER;
DECLARE M INTEGER;
DECLARE C INTEGER;
DECLARE V INTEGER;
DECLARE Q DOUBLE PRECISION;
DECLARE H INTEGER;
DECLARE PH INTEGER;
DECLARE PC INTEGER;
DECLARE CHILD INTEGER;
DECLARE CHILDMAKER INTEGER;
DECLARE ROWMAKER INTEGER;
DECLARE PER DOUBLE PRECISION;
DECLARE OPER INTEGER;
DECLARE CL INTEGER;
BEGIN
  DELETE FROM ZTC_ITEM;
  DELETE FROM ZTC_NODE;
  FOR WITH RECURSIVE T AS (
        SELECT R.CDMAIN, 0 AS LVL, R.CDVERSION FROM ZTC_ROOT R
        UNION ALL
        SELECT S.CDMAIN2, T.LVL + 1, MR.CDCREATEVERSIONDEFAULT
          FROM T
          JOIN SPECREF S ON S.CDMAIN1 = T.CDMAIN AND S.CDSPECSIGN = 0 AND S.HOWMANY > 0
                        AND S.CDVERSION IN (0, T.CDVERSION)
          JOIN MAINREF MR ON MR.CDMAIN = S.CDMAIN2
          WHERE T.LVL < 64)
      SELECT T.CDMAIN, MAX(T.LVL) FROM T GROUP BY T.CDMAIN
      INTO :M, :L
  DO
  BEGIN
    V = NULL;
    SELECT FIRST 1 R.CDVERSION FROM ZTC_ROOT R WHERE R.CDMAIN = :M INTO :V;
    IF (V IS NULL) THEN
      SELECT MR.CDCREATEVERSIONDEFAULT FROM MAINREF MR WHERE MR.CDMAIN = :M INTO :V;
    INSERT INTO ZTC_ITEM (CDMAIN, LVL, CDVERSION, MADE) VALUES (:M, :L, COALESCE(:V, 0), 0);
  END
  UPDATE ZTC_ITEM I SET MADE = 1
    WHERE EXISTS (SELECT 1 FROM SPECREF S WHERE S.CDMAIN1 = I.CDMAIN AND S.CDSPECSIGN = 0 AND S.HOWMANY > 0
                    AND S.CDVERSION IN (0, I.CDVERSION));

  FOR SELECT R.CDMAIN, IIF(:BYMAKER = 1, R.CDCLIENT, 0), R.HOWMANY, IIF(I.MADE = 1, 0, -1)
        FROM ZTC_ROOT R JOIN ZTC_ITEM I ON I.CDMAIN = R.CDMAIN
        INTO :M, :C, :Q, :OPER
  DO
  BEGIN
    H = ASRCINS(:LIST, 0, :M, 0, :C, :Q, :OPER, 0, 0, 0);
    IF (H = 0) THEN
      EXCEPTION E_ZAKAZTOCREATE 'Состав изделия ' || M || ' не принят планировщиком';
    UPDATE OR INSERT INTO ZTC_NODE (HANDLE, CDMAIN, CDCLIENT, RECEIVER, LVL, ISROOT)
      VALUES (:H, :M, :C, 0, 0, 1) MATCHING (HANDLE);
  END

  SELECT COALESCE(MAX(LVL), 0) FROM ZTC_ITEM INTO :MAXL;
  L = 0;
  WHILE (L < MAXL) DO
  BEGIN
    FOR SELECT N.HANDLE, N.CDMAIN, N.CDCLIENT, I.CDVERSION
          FROM ZTC_NODE N JOIN ZTC_ITEM I ON I.CDMAIN = N.CDMAIN
          WHERE I.LVL = :L AND I.MADE = 1
          INTO :PH, :M, :PC, :V
    DO
    BEGIN
      Q = AGETHOWMANY(:PH);
      FOR SELECT S.CDMAIN2, S.HOWMANY, S.CDCLIENTSELF, I.MADE, I.LVL
            FROM SPECREF S JOIN ZTC_ITEM I ON I.CDMAIN = S.CDMAIN2
            WHERE S.CDMAIN1 = :M AND S.CDSPECSIGN = 0 AND S.HOWMANY > 0 AND S.CDVERSION IN (0, :V)
            ORDER BY S.CDSPEC
            INTO :CHILD, :PER, :ROWMAKER, :OPER, :CL
      DO
      BEGIN
        CHILDMAKER = 0;
        IF (BYMAKER = 1) THEN
          CHILDMAKER = IIF(COALESCE(ROWMAKER, 0) <> 0, ROWMAKER, DEFAULTMAKER);
        H = ASRCINS(:LIST, :PH, :CHILD, 0, :CHILDMAKER, :Q * :PER, IIF(:OPER = 1, 0, -1), 0, 0, 0);
        IF (H = 0) THEN
          EXCEPTION E_ZAKAZTOCREATE 'Состав изделия ' || M || ' замкнут сам на себя: планировщик его не принял';
        IF (NOT EXISTS (SELECT 1 FROM ZTC_NODE WHERE HANDLE = :H)) THEN
          INSERT INTO ZTC_NODE (HANDLE, CDMAIN, CDCLIENT, RECEIVER, LVL, ISROOT)
            VALUES (:H, :CHILD, :CHILDMAKER, :PC, :CL, 0);
      END
    END
    L = L + 1;
  END
END)sql";

// Root needs are the undelivered part of the orders (116) plus the wanted quantities of the plans
// (146), summed by item and multiplied by KKOR. The unloading time, or the document date without
// one, must fall in T2 up to but not including T2NEXT. Needs are exploded in full, and rests are
// deducted only when a line is written: products from CDCLIENTSTORE, everything below from
// CDCLIENTSTOREMAIN. A negative rest counts as zero, and a line never drops below zero. It calls
// ZTC_EXPLODE_BEFORE by name, and WHEN ANY frees the planning list before raising the error again.
const char *const FormerCalc =
    R"sql(CREATE PROCEDURE CALC_TO_CREATE_ALL_BEFORE (CDCLIENTPRANEL INTEGER, CDCLIENTSTOREMAIN INTEGER, CDCLIENTSTORE INTEGER,
                                     T1 DATE, T2 DATE, T2NEXT DATE, KKOR DOUBLE PRECISION, CDDOCUM INTEGER)
RETURNS (CDMOVE INTEGER, CDMAIN INTEGER, NEED DOUBLE PRECISION, HOWMANY DOUBLE PRECISION,
         DOCHOWMANY DOUBLE PRECISION)
AS
DECLARE LIST INTEGER = 0;
DECLARE K DOUBLE PRECISION;
DECLARE H INTEGER;
DECLARE ISROOT INTEGER;
DECLARE STORE INTEGER;
DECLARE MSH INTEGER;
DECLARE POS INTEGER = 0;
DECLARE NJ INTEGER;
DECLARE COUNTER INTEGER = 0;
DECLARE DUE DOUBLE PRECISION;
DECLARE Q DOUBLE PRECISION;
DECLARE R INTEGER;
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM DOCUMREF WHERE CDDOCUM = :CDDOCUM AND CDSIGNDOCUM = 160)) THEN
    EXCEPTION E_ZAKAZTOCREATE 'Расчет потребностей не сохранён: нет документа с кодом ' || COALESCE(:CDDOCUM, 'NULL');
  IF (T2 IS NULL OR T2NEXT IS NULL) THEN
    EXCEPTION E_ZAKAZTOCREATE 'Не заданы даты довоза';
  K = COALESCE(KKOR, 1);
  BEGIN
    LIST = ACREATELIST();
    IF (LIST = 0) THEN
      EXCEPTION E_ZAKAZTOCREATE 'Не удалось создать список планирования';
    DELETE FROM ZTC_ROOT;
    INSERT INTO ZTC_ROOT (CDMAIN, CDVERSION, CDCLIENT, HOWMANY)
      SELECT X.CDMAIN, COALESCE(MAX(MR.CDCREATEVERSIONDEFAULT), 0), 0, SUM(X.Q) * :K
        FROM (SELECT L.CDMAIN,
                     L.HOWMANY - COALESCE((SELECT SUM(F.HOWMANY) FROM MOVELIST F
                                           WHERE F.CDMOVETO = L.CDMOVE AND F.CDSIGNDOCUM = 2), 0) AS Q
                FROM DOCUMREF D
                JOIN CLIENTREF C ON C.CDCLIENT = D.CDCLIENTSELF
                JOIN MOVELIST L ON L.CDDOCUM = D.CDDOCUM
                LEFT JOIN MOVEORDERREF MOR ON MOR.CDDOCUM = D.CDDOCUM
                WHERE D.CDSIGNDOCUM = 116 AND D.CDSIGNSTATE NOT IN (180, 210)
                  AND (D.CDCLIENTSELF = :CDCLIENTPRANEL OR C.CDCLIENTPARENT = :CDCLIENTPRANEL)
                  AND COALESCE(MOR.STARTUNLOAD, D.DOCDATE) >= :T2 AND COALESCE(MOR.STARTUNLOAD, D.DOCDATE) < :T2NEXT
              UNION ALL
              SELECT L.CDMAIN, COALESCE(L.HOWMANY_WANT, 0)
                FROM DOCUMREF D
                JOIN CLIENTREF C ON C.CDCLIENT = D.CDCLIENTSELF
                JOIN MOVELIST L ON L.CDDOCUM = D.CDDOCUM
                LEFT JOIN MOVEORDERREF MOR ON MOR.CDDOCUM = D.CDDOCUM
                WHERE D.CDSIGNDOCUM = 146
                  AND (D.CDCLIENTSELF = :CDCLIENTPRANEL OR C.CDCLIENTPARENT = :CDCLIENTPRANEL)
                  AND COALESCE(MOR.STARTUNLOAD, D.DOCDATE) >= :T2 AND COALESCE(MOR.STARTUNLOAD, D.DOCDATE) < :T2NEXT)
             X
        JOIN MAINREF MR ON MR.CDMAIN = X.CDMAIN
        WHERE X.Q > 0 AND X.CDMAIN <> 0
        GROUP BY X.CDMAIN
        HAVING SUM(X.Q) * :K > 0;
    EXECUTE PROCEDURE ZTC_EXPLODE_BEFORE (:LIST, 0, 0);

    SELECT HOURS FROM ZTC_HOURS(:T2) INTO :DUE;
    FOR SELECT N.HANDLE, R.HOWMANY FROM ZTC_NODE N JOIN ZTC_ROOT R ON R.CDMAIN = N.CDMAIN WHERE N.ISROOT = 1
        INTO :H, :Q
    DO
    BEGIN
      NJ = ACREATE_JOBS_START(:LIST, :H, :COUNTER, 0, :DUE, :Q);
      COUNTER = COUNTER + NJ;
    END

    DELETE FROM MOVELIST WHERE CDDOCUM = :CDDOCUM;
    FOR SELECT N.HANDLE, N.CDMAIN, N.ISROOT FROM ZTC_NODE N JOIN MAINREF M ON M.CDMAIN = N.CDMAIN
          ORDER BY N.ISROOT DESC, N.LVL, M.OBOZN
          INTO :H, :CDMAIN, :ISROOT
    DO
    BEGIN
      NEED = AGETHOWMANY(:H);
      STORE = IIF(ISROOT = 1, COALESCE(CDCLIENTSTORE, 0), COALESCE(CDCLIENTSTOREMAIN, 0));
      HOWMANY = 0;
      SELECT COALESCE(SUM(MH.HOWMANYREST), 0) FROM MOVELISTHOWMANY MH
        WHERE MH.CDMAIN = :CDMAIN AND MH.CDCLIENTSELF = :STORE AND :STORE <> 0
        INTO :HOWMANY;
      DOCHOWMANY = NEED - IIF(HOWMANY > 0, HOWMANY, 0);
      IF (DOCHOWMANY < 0) THEN
        DOCHOWMANY = 0;
      MSH = NULL;
      SELECT CDMSH FROM MAINREF WHERE CDMAIN = :CDMAIN INTO :MSH;
      POS = POS + 1;
      CDMOVE = GEN_ID(GEN_MOVELIST, 1);
      INSERT INTO MOVELIST (CDMOVE, CDDOCUM, CDMAIN, CDMSH, MSHRATE, HOWMANYVISIBLE, DOCHOWMANYVISIBLE, HOWMANY_WANT,
                            LINEPOS, CDMONEY, MONEYRATE, OPTIONS)
        VALUES (:CDMOVE, :CDDOCUM, :CDMAIN, COALESCE(:MSH, 0), 1, :HOWMANY, :DOCHOWMANY, :DOCHOWMANY, :POS, 1, 1, 0);
      SUSPEND;
    END

    R = AFREELIST(:LIST);
    LIST = 0;
    WHEN ANY DO
    BEGIN
      IF (LIST <> 0) THEN
        R = AFREELIST(:LIST);
      EXCEPTION;
    END
  END
END)sql";

// Delivery day of the fixture: no demo document is due on it.
const char *const Day = "2031-05-06";

// Items: products 980001 (default version 1 for the second) and 980002,
// parts 980011 and 980012, sub-part 980021, materials 980031 and 980032.
const char *const Fill = R"sql(execute block as
begin
  insert into MainRef (cdMain, Obozn, cdMsh) values (980001, 'Изделие А', 796);
  insert into MainRef (cdMain, Obozn, cdMsh, cdCreateVersionDefault) values (980002, 'Изделие Б', 796, 1);
  insert into MainRef (cdMain, Obozn, cdMsh) values (980011, 'Деталь А', 796);
  insert into MainRef (cdMain, Obozn, cdMsh) values (980012, 'Деталь Б', 796);
  insert into MainRef (cdMain, Obozn, cdMsh) values (980021, 'Узел', 796);
  insert into MainRef (cdMain, Obozn, cdMsh) values (980031, 'Материал А', 166);
  insert into MainRef (cdMain, Obozn, cdMsh) values (980032, 'Материал Б', 166);
  insert into SpecRef (cdMain1, cdMain2, cdSpecSign, cdVersion, Howmany, cdClientSelf) values (980001, 980011, 0, 0, 2, 0);
  insert into SpecRef (cdMain1, cdMain2, cdSpecSign, cdVersion, Howmany, cdClientSelf) values (980001, 980012, 0, 0, 1, 1011);
  insert into SpecRef (cdMain1, cdMain2, cdSpecSign, cdVersion, Howmany, cdClientSelf) values (980001, 980031, 0, 0, 0.5, 0);
  insert into SpecRef (cdMain1, cdMain2, cdSpecSign, cdVersion, Howmany, cdClientSelf) values (980002, 980011, 0, 0, 1, 0);
  insert into SpecRef (cdMain1, cdMain2, cdSpecSign, cdVersion, Howmany, cdClientSelf) values (980002, 980032, 0, 1, 3, 0);
  insert into SpecRef (cdMain1, cdMain2, cdSpecSign, cdVersion, Howmany, cdClientSelf) values (980002, 980012, 0, 2, 4, 0);
  insert into SpecRef (cdMain1, cdMain2, cdSpecSign, cdVersion, Howmany, cdClientSelf) values (980011, 980021, 0, 0, 3, 1011);
  insert into SpecRef (cdMain1, cdMain2, cdSpecSign, cdVersion, Howmany, cdClientSelf) values (980011, 980031, 0, 0, 1, 0);
  insert into SpecRef (cdMain1, cdMain2, cdSpecSign, cdVersion, Howmany, cdClientSelf) values (980011, 980032, 1, 0, 9, 0);
  insert into SpecRef (cdMain1, cdMain2, cdSpecSign, cdVersion, Howmany, cdClientSelf) values (980012, 980021, 0, 0, 1, 0);
  insert into SpecRef (cdMain1, cdMain2, cdSpecSign, cdVersion, Howmany, cdClientSelf) values (980012, 980032, 0, 0, 2, 0);
  insert into SpecRef (cdMain1, cdMain2, cdSpecSign, cdVersion, Howmany, cdClientSelf) values (980012, 980031, 0, 0, 0, 0);
  insert into SpecRef (cdMain1, cdMain2, cdSpecSign, cdVersion, Howmany, cdClientSelf) values (980021, 980031, 0, 0, 2, 0);
  insert into SpecRef (cdMain1, cdMain2, cdSpecSign, cdVersion, Howmany, cdClientSelf) values (980021, 980032, 0, 0, 0.25, 0);
  insert into DocumRef (cdDocum, cdSignDocum, cdSignState, DocNumber, DocDate, cdClientSelf, cdClient)
    values (981001, 116, 0, 'З-1', '2031-05-01', 1010, 4001);
  insert into MoveOrderRef (cdDocum, StartUnload) values (981001, cast('2031-05-06' as date) + 0.5);
  insert into MoveList (cdDocum, cdMain, cdMsh, MshRate, HowmanyVisible, DocHowmanyVisible, LinePos)
    values (981001, 980001, 796, 1, 10, 10, 1);
  insert into MoveList (cdDocum, cdMain, cdMsh, MshRate, HowmanyVisible, DocHowmanyVisible, LinePos)
    values (981001, 980002, 796, 1, 4, 4, 2);
  insert into DocumRef (cdDocum, cdSignDocum, cdSignState, DocNumber, DocDate, cdClientSelf, cdClient)
    values (981002, 146, 0, 'П-1', '2031-05-01', 1010, 0);
  insert into MoveOrderRef (cdDocum, StartUnload) values (981002, cast('2031-05-06' as date) + 0.25);
  insert into MoveList (cdDocum, cdMain, cdMsh, MshRate, HowmanyVisible, DocHowmanyVisible, Howmany_Want, LinePos)
    values (981002, 980001, 796, 1, 0, 0, 5, 1);
  insert into DocumRef (cdDocum, cdSignDocum, cdSignState, DocNumber, DocDate, cdClientSelf, cdClient)
    values (981003, 116, 0, 'З-2', '2031-05-01', 1010, 4001);
  insert into MoveOrderRef (cdDocum, StartUnload) values (981003, cast('2031-05-07' as date) + 0.5);
  insert into MoveList (cdDocum, cdMain, cdMsh, MshRate, HowmanyVisible, DocHowmanyVisible, LinePos)
    values (981003, 980001, 796, 1, 100, 100, 1);
  insert into MovelistHowmany (cdMain, cdClientSelf, HowmanyRest) values (980001, 1010, 5);
  insert into MovelistHowmany (cdMain, cdClientSelf, HowmanyRest) values (980021, 1020, 10);
  insert into MovelistHowmany (cdMain, cdClientSelf, HowmanyRest) values (980021, 1010, 1000);
  insert into DocumRef (cdDocum, cdSignDocum, DocNumber, DocDate, cdClientSelf, cdGoodsOut, cdGoodsIn)
    values (981101, 160, 'Р-1', '2031-05-01', 1010, 1020, 1010);
  insert into DocumRef (cdDocum, cdSignDocum, DocNumber, DocDate, cdClientSelf, cdGoodsOut, cdGoodsIn)
    values (981102, 160, 'Р-2', '2031-05-01', 1010, 1020, 1010);
end)sql";

using Rows = std::vector<dbtest::RawConnection::Row>;

// Puts the former procedures beside the current ones in one database, so that both work on the
// same rows. The helpers take the procedure's name as a parameter, which guarantees that the two
// sides of a comparison differ in nothing but that name and, for the calculation, the document
// written to.
class NeedsCalcTest : public support::FreshDatabaseTest
{
public:
    // GoogleTest calls this before each test on a new fixture object, so the rows and the former
    // procedures are put in place anew for each one.
    void SetUp() override
    {
        m_db = std::make_unique<dbtest::RawConnection>(databasePath().toStdString(), "SYSDBA", "");
        // The two 160 documents, 981101 and 981102, start without lines and exist because the
        // calculation refuses any other kind of document. The orders and the plan are dated
        // 2031-05-01, outside the day asked for, so only StartUnload can bring them in. The
        // sub-part has 10 in store 1020 and 1000 in store 1010: deducting the wrong rest would
        // turn its line of 107 into 0.
        m_db->execute(Fill);
        // Must come before FormerCalc, whose body names ZTC_EXPLODE_BEFORE: Firebird resolves a
        // called procedure when it creates the caller.
        m_db->execute(FormerExplode);
        m_db->execute(FormerCalc);
    }

    // The rows the calculation returns, in its order.
    Rows calculate(const std::string &procedure, int document)
    {
        // The arguments are the panel 1010, the main store 1020, the finished-goods store 1010,
        // T1, then the day and the day after it as a half-open window, a factor of 1 and the
        // document. An unloading at noon on the day is inside, one at noon on the next day
        // outside. There is no ORDER BY, so that the procedure's own order is part of what gets
        // compared. CDMOVE is left out because a generator gives it a new value on each run.
        return m_db->select("select CDMAIN, NEED, HOWMANY, DOCHOWMANY from " + procedure
                            + " (1010, 1020, 1010, '2031-05-01', '" + Day + "', cast('" + Day + "' as date) + 1, 1, "
                            + std::to_string(document) + ")");
    }
    // The lines it wrote, in their order, without their keys.
    Rows lines(int document)
    {
        // The columns are read by position in the tests: 1 is the item, 4 the rest, 5 and 6 the
        // line quantity. CDMOVE and the document code are not selected, since they differ between
        // two documents whose lines are otherwise equal.
        return m_db->select("select LINEPOS, CDMAIN, CDMSH, MSHRATE, HOWMANYVISIBLE, DOCHOWMANYVISIBLE, HOWMANY_WANT "
                            "from MoveList where cdDocum = ? order by LINEPOS",
                            {std::to_string(document)});
    }
    // The explosion's nodes and items for the roots given (item, version,
    // maker, quantity), in one transaction: its working tables last no longer.
    Rows explode(const std::string &procedure, const std::string &roots, int defaultMaker, int byMaker)
    {
        // The roots are spliced into the block as ready statements, so each must end with its own
        // semicolon. Quantities live in the planning list and not in ZTC_NODE, which is why the
        // nodes are read before AFREELIST. Item rows share the node rows' columns: CDCLIENT then
        // carries the version, RECEIVER the MADE flag, and ISROOT and Q are zero. Handles are not
        // returned, and both selects sort explicitly, so the order in which a procedure inserts
        // its rows does not count as a difference.
        return m_db->select(
            "execute block returns (KIND varchar(4), CDMAIN integer, CDCLIENT integer, RECEIVER integer, "
            "LVL integer, ISROOT integer, Q double precision) as declare list integer; declare r integer; begin "
            "list = ACREATELIST(); delete from ZTC_ROOT; "
            + roots + " execute procedure " + procedure + " (:list, " + std::to_string(defaultMaker) + ", "
            + std::to_string(byMaker)
            + "); for select 'node', N.CDMAIN, N.CDCLIENT, N.RECEIVER, N.LVL, N.ISROOT, AGETHOWMANY(N.HANDLE) "
              "from ZTC_NODE N order by N.CDMAIN, N.CDCLIENT, N.RECEIVER into :KIND, :CDMAIN, :CDCLIENT, :RECEIVER, "
              ":LVL, :ISROOT, :Q do suspend; for select 'item', I.CDMAIN, I.CDVERSION, I.MADE, I.LVL, 0, 0 "
              "from ZTC_ITEM I order by I.CDMAIN into :KIND, :CDMAIN, :CDCLIENT, :RECEIVER, :LVL, :ISROOT, :Q "
              "do suspend; r = AFREELIST(:list); end");
    }

    // Null until SetUp opens it. All the helpers go through this one connection, so lines reads
    // over the same connection that calculate wrote on.
    std::unique_ptr<dbtest::RawConnection> m_db;
};

// NULL becomes a number that no expectation holds, so a missing value fails the comparison instead
// of passing for a rest of 0.
double number(const std::optional<std::string> &v)
{
    return v ? std::stod(*v) : -1e300;
}

} // namespace

// Checks the current calculation against fixed numbers, without the former one, so an error common
// to both procedures would still show here.
TEST_F(NeedsCalcTest, LinesAreTheExplodedNeedLessTheRestOfTheirStore)
{
    // The returned rows are dropped: this call is made for the lines it leaves in document 981101,
    // which are read back below.
    calculate("CALC_TO_CREATE_ALL", 981101);
    // item -> need, rest taken, line quantity, worked out by hand: the
    // products 10 + 5 (order and plan of the day) and 4 (the order of the
    // next day is outside); 980002's version 1 rows count, its version 2
    // rows and the rows not in force do not.
    struct Expected
    {
        int item;
        // The whole rest of the item's store, expected in HOWMANYVISIBLE even where it is not zero
        // only for two items.
        double rest;
        // Need less rest, expected both in DOCHOWMANYVISIBLE and in HOWMANY_WANT.
        double quantity;
    };
    // Rests reduce only their own line, not the needs below it. The parts are counted from 15
    // products although the line says 10, and the materials from 117 sub-parts although that line
    // says 107. For 980031 this gives 7.5 + 34 + 234 = 275.5; with 107 it would be 255.5.
    const std::vector<Expected> expected{
        {980001, 5, 10},    // 15 less the 5 of the finished-goods store
        {980002, 0, 4},     //
        {980011, 0, 34},    // 15 * 2 + 4 * 1
        {980012, 0, 15},    // 15 * 1
        {980021, 10, 107},  // 34 * 3 + 15 * 1 = 117 less the 10 of the main store
        {980031, 0, 275.5}, // 15 * 0.5 + 34 * 1 + 117 * 2
        {980032, 0, 71.25}, // 4 * 3 + 15 * 2 + 117 * 0.25
    };
    // Keyed by item so that the quantities are checked whatever the order of the lines; the order
    // has its own checks at the end.
    std::map<int, Expected> byItem;
    for (const Expected &e : expected)
        byItem[e.item] = e;
    const Rows written = lines(981101);
    // Stops the test on a wrong count, because the checks at the end index the lines up to
    // position 4.
    ASSERT_EQ(written.size(), expected.size());
    for (const auto &row : written) {
        // A NULL item becomes 0, which is not among the expected ones, so the next check reports
        // it.
        const int item = std::stoi(row[1].value_or("0"));
        // Must stop the test before byItem is indexed: operator[] would quietly add an entry of
        // zeros for an unknown item.
        ASSERT_EQ(byItem.count(item), 1u) << item;
        EXPECT_DOUBLE_EQ(number(row[4]), byItem[item].rest) << item;
        EXPECT_DOUBLE_EQ(number(row[5]), byItem[item].quantity) << item;
        EXPECT_DOUBLE_EQ(number(row[6]), byItem[item].quantity) << item;
    }
    // Products first, then by level: the sub-part before the materials.
    EXPECT_EQ(written[0][1].value_or(""), "980001");
    EXPECT_EQ(written[1][1].value_or(""), "980002");
    // Position 4 follows from the levels: two products, two parts on level 1, then the sub-part on
    // level 2. The materials come after it although products use them directly, since their
    // deepest use, under the sub-part, puts them on level 3.
    EXPECT_EQ(written[4][1].value_or(""), "980021");
}

// Each procedure writes to a document of its own, because the calculation clears the lines of its
// document first; with a shared one, the second run would wipe out the lines to compare with.
TEST_F(NeedsCalcTest, CalculationGivesTheFormerLinesAndRows)
{
    const Rows former = calculate("CALC_TO_CREATE_ALL_BEFORE", 981101);
    const Rows now = calculate("CALC_TO_CREATE_ALL", 981102);
    // Two products, two parts, the sub-part and two materials. Without this count, two empty
    // results would pass as equal.
    ASSERT_EQ(now.size(), 7u);
    // Compares the values as the text the connection returns, in order and with no tolerance,
    // unlike the hand-worked test.
    EXPECT_EQ(now, former);
    EXPECT_EQ(lines(981102), lines(981101));
    // Run again, each replaces its lines and still agrees.
    EXPECT_EQ(calculate("CALC_TO_CREATE_ALL", 981102), calculate("CALC_TO_CREATE_ALL_BEFORE", 981101));
    // The former procedure deletes the document's lines before writing, so 981101 holds seven
    // again. If the current one only appended, 981102 would hold fourteen and the comparison would
    // fail.
    EXPECT_EQ(lines(981102), lines(981101));
}

// Calls the explosion directly, because FormerCalc passes 0 for both maker arguments and so never
// reaches the choice of makers.
TEST_F(NeedsCalcTest, ExplosionGivesTheFormerNodesAndItems)
{
    struct Case
    {
        const char *name;
        // Complete insert statements for ZTC_ROOT, run inside the block that explode builds.
        std::string roots;
        // Counts only when byMaker is 1, and then only for composition rows that name no maker of
        // their own.
        int defaultMaker;
        int byMaker;
    };
    // In the second case 980012 is asked for twice with different makers: 3 * 1 = 3 from 1011,
    // named in the row under 980001, and 2 * 4 = 8 from the default 1010. Its root version 2 also
    // overrides the default version 1 of 980002. In the third case the default maker 1012 differs
    // from the root's 1010, so a child that took its parent's maker would be noticed. There 980032
    // needs 7 * 2 + 7 * 0.25 = 15.75.
    const std::vector<Case> cases{
        {"two products, one maker",
         "insert into ZTC_ROOT (CDMAIN, CDVERSION, CDCLIENT, HOWMANY) values (980001, 0, 0, 15); "
         "insert into ZTC_ROOT (CDMAIN, CDVERSION, CDCLIENT, HOWMANY) values (980002, 1, 0, 4);",
         0, 0},
        {"by the rows' makers",
         "insert into ZTC_ROOT (CDMAIN, CDVERSION, CDCLIENT, HOWMANY) values (980001, 0, 1010, 3); "
         "insert into ZTC_ROOT (CDMAIN, CDVERSION, CDCLIENT, HOWMANY) values (980002, 2, 1010, 2);",
         1010, 1},
        {"a part alone", "insert into ZTC_ROOT (CDMAIN, CDVERSION, CDCLIENT, HOWMANY) values (980012, 0, 1010, 7);",
         1012, 1},
    };
    for (const Case &c : cases) {
        // Adds the case's name to any failure message, since all the cases fail on the same lines.
        SCOPED_TRACE(c.name);
        const Rows former = explode("ZTC_EXPLODE_BEFORE", c.roots, c.defaultMaker, c.byMaker);
        // Guards the comparison below, which two empty results would satisfy.
        EXPECT_FALSE(former.empty());
        EXPECT_EQ(explode("ZTC_EXPLODE", c.roots, c.defaultMaker, c.byMaker), former);
    }
}
