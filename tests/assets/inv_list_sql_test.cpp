// The inventory card register's list against its former body (kept below,
// as it was before only the names and row addresses were sorted): the same
// rows, columns and order for every kind of list, on the demo cards and a
// few made to tell the order apart (equal names entered against the order
// of their cards, a name with leading blanks, a card without a name) and
// the filters (liquidated, conserved, without a business operation, group
// members).
#include "tests/db/raw_client.h"
#include "tests/support/database_test.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const char *const FormerList =
    R"sql(CREATE PROCEDURE SELECT_INVLIST_BEFORE (IN_CDCLIENTSELF INTEGER, IN_CDSIGNINV INTEGER, IN_CDSIGNINVGR INTEGER, PLIQ INTEGER,
                                 PECON INTEGER, PCONSERV INTEGER, PGROUP INTEGER)
RETURNS (
  SORTNAMED VARCHAR(254), CDMAIN INTEGER, OBOZN VARCHAR(200), NAMED VARCHAR(200), DATEINTRO DATE,
  CDMSH INTEGER, CDMSHMAIN INTEGER, MSH VARCHAR(1), COSTBALANS DOUBLE PRECISION, COST_VIRGIN DOUBLE PRECISION,
  RESTSUM DOUBLE PRECISION, USEFULLTIME DOUBLE PRECISION, USEFULLTIMEINMONTHS INTEGER, CLIENT VARCHAR(100),
  CDSIGNINV INTEGER, DATELIQUID DATE, MAF VARCHAR(100), FLAGCONS VARCHAR(1), CONSDATE DATE,
  CDECONOMY INTEGER, DEBET VARCHAR(40), CREDIT VARCHAR(40), WEARBU2002 DOUBLE PRECISION,
  WEARNUSTART DOUBLE PRECISION, CDMAINGROUP INTEGER, CDCLIENT INTEGER, CDCLIENTMAF INTEGER,
  MOBSIGN VARCHAR(30), MOBGROUP VARCHAR(30), PLACE VARCHAR(60), CDBLNACC VARCHAR(40), CORPUS VARCHAR(60),
  CDEQUIPKIND INTEGER, CDAMOR INTEGER, CONSGROUP VARCHAR(60), TIMEFREE DOUBLE PRECISION,
  NORMAM DOUBLE PRECISION, AMOR VARCHAR(6), SHOP_TMP VARCHAR(60), CODEOKOF VARCHAR(30),
  CLIENTSHORT VARCHAR(40), REPAIRDATE DATE, MODEL VARCHAR(60), SERIALNUM VARCHAR(100),
  KIND_CREDIT INTEGER, METAL DOUBLE PRECISION, CDOS_GROUP INTEGER, OSGROUP VARCHAR(60))
AS
BEGIN
  FOR SELECT CAST(TRIM(COALESCE(M.NAMED, '')) AS VARCHAR(254)), E.CDMAIN,
             CAST(M.OBOZN AS VARCHAR(200)), M.NAMED, E.DATEINTRO, M.CDMSH, M.CDMSH, '',
             E.COSTBALANS, E.COST_VIRGIN, E.RESTSUM, E.USEFULLTIMEINMONTHS / 12.0, E.USEFULLTIMEINMONTHS,
             CAST(C.CLIENT AS VARCHAR(100)), E.CDSIGNINV, E.DATELIQUID,
             CAST((SELECT P.CLIENT FROM CLIENTREF P WHERE P.CDCLIENT = E.CDCLIENTMAF AND E.CDCLIENTMAF <> 0) AS VARCHAR(100)),
             E.FLAGCONS, E.CONSDATE, E.CDECONOMY, E.CDBLNACC, E.ACCOUNT, E.WEARBU2002, E.WEARNUSTART,
             E.CDMAINGROUP, E.CDCLIENT, E.CDCLIENTMAF, E.MOBSIGN, E.MOBGROUP, E.PLACE, E.CDBLNACC, E.CORPUS,
             E.CDEQUIPKIND, E.CDAMOR, E.CONSGROUP, E.TIMEFREE, A.NORMAM, CAST(A.AMOR AS VARCHAR(6)), E.SHOP_TMP,
             E.CODEOKOF, CAST(C.CLIENTSHORT AS VARCHAR(40)), E.REPAIRDATE, E.MODEL, E.SERIALNUM,
             E.KIND_CREDIT, E.METAL, E.CDOS_GROUPREF, G.NAME
        FROM SELECT_CDCLIENTSELF(:IN_CDCLIENTSELF, 1) S
        JOIN EQUIPREF E ON E.CDCLIENT = S.CDCLIENTSELF
        JOIN MAINREF M ON M.CDMAIN = E.CDMAIN
        JOIN CLIENTREF C ON C.CDCLIENT = E.CDCLIENT
        LEFT JOIN AMORREF A ON A.CDAMOR = E.CDAMOR
        LEFT JOIN OS_GROUPREF G ON G.CDOS_GROUP = E.CDOS_GROUPREF
        WHERE (E.CDSIGNINV = :IN_CDSIGNINV OR E.CDSIGNINV = :IN_CDSIGNINVGR)
          AND (COALESCE(:PLIQ, 0) = 0 OR (:PLIQ = 2 AND E.DATELIQUID IS NULL) OR (:PLIQ = 1 AND E.DATELIQUID IS NOT NULL))
          AND (COALESCE(:PECON, 0) = 0 OR E.CDECONOMY = 0)
          AND (COALESCE(:PCONSERV, 0) = 0 OR E.FLAGCONS = 'Y')
          AND (COALESCE(:PGROUP, 0) = 1 OR E.CDMAINGROUP = 0 OR E.CDMAINGROUP = E.CDMAIN)
        ORDER BY 1, E.CDMAIN
      INTO :SORTNAMED, :CDMAIN, :OBOZN, :NAMED, :DATEINTRO, :CDMSH, :CDMSHMAIN, :MSH, :COSTBALANS, :COST_VIRGIN,
           :RESTSUM, :USEFULLTIME, :USEFULLTIMEINMONTHS, :CLIENT, :CDSIGNINV, :DATELIQUID, :MAF, :FLAGCONS,
           :CONSDATE, :CDECONOMY, :DEBET, :CREDIT, :WEARBU2002, :WEARNUSTART, :CDMAINGROUP, :CDCLIENT,
           :CDCLIENTMAF, :MOBSIGN, :MOBGROUP, :PLACE, :CDBLNACC, :CORPUS, :CDEQUIPKIND, :CDAMOR, :CONSGROUP,
           :TIMEFREE, :NORMAM, :AMOR, :SHOP_TMP, :CODEOKOF, :CLIENTSHORT, :REPAIRDATE, :MODEL, :SERIALNUM,
           :KIND_CREDIT, :METAL, :CDOS_GROUP, :OSGROUP
  DO
    SUSPEND;
END)sql";

// Cards of ООО «Ромашка» (1010) in Цех фасовки (4032) and Бухгалтерия (1021):
// equal names whose cards are entered from the highest key down, a name
// behind blanks, a card without a name, a conserved one, one with a
// business operation, a liquidated one and a group card with a member.
const char *const Fill = R"sql(execute block as
declare i integer = 0;
begin
  while (i < 4) do
  begin
    insert into MainRef (cdMain, Main, Obozn, Named, cdSign, cdMsh)
      values (970010 - :i, 'Стол', 'Стол', 'ИН-СТОЛ', 245, 796);
    insert into EquipRef (cdMain, cdSignInv, cdClient, cdAmor, CostBalans, Cost_Virgin, UsefullTimeInMonths, DateIntro)
      values (970010 - :i, 0, iif(:i < 2, 4032, 1021), 2, 100 + :i, 100 + :i, 60, '2024-01-01');
    i = i + 1;
  end
  insert into MainRef (cdMain, Main, Obozn, Named, cdSign, cdMsh) values (970020, 'Шкаф', 'Шкаф', '  ИН-ШКАФ', 245, 796);
  insert into EquipRef (cdMain, cdSignInv, cdClient, cdClientMAF, cdAmor, CostBalans, Cost_Virgin, UsefullTimeInMonths,
                        DateIntro, FlagCons, ConsDate)
    values (970020, 0, 4032, 4051, 2, 200, 200, 60, '2024-01-01', 'Y', '2025-01-01');
  insert into MainRef (cdMain, Main, Obozn, cdSign, cdMsh) values (970021, 'Без номера', 'Без номера', 245, 796);
  insert into EquipRef (cdMain, cdSignInv, cdClient, cdAmor, cdEconomy, CostBalans, Cost_Virgin, UsefullTimeInMonths,
                        DateIntro)
    values (970021, 0, 1021, 2, 0, 300, 300, 60, '2024-01-01');
  insert into MainRef (cdMain, Main, Obozn, Named, cdSign, cdMsh) values (970022, 'Пресс', 'Пресс', 'ИН-ПРЕСС', 245, 796);
  insert into EquipRef (cdMain, cdSignInv, cdClient, cdAmor, CostBalans, Cost_Virgin, UsefullTimeInMonths, DateIntro,
                        DateLiquid)
    values (970022, 0, 4032, 2, 400, 400, 60, '2024-01-01', '2025-06-30');
  insert into MainRef (cdMain, Main, Obozn, Named, cdSign, cdMsh) values (970030, 'Линия', 'Линия', 'ИН-ЛИНИЯ', 245, 796);
  insert into EquipRef (cdMain, cdSignInv, cdClient, cdAmor, cdMainGroup, CostBalans, Cost_Virgin, UsefullTimeInMonths,
                        DateIntro)
    values (970030, 100, 4032, 2, 970030, 500, 500, 60, '2024-01-01');
  insert into MainRef (cdMain, Main, Obozn, Named, cdSign, cdMsh) values (970031, 'Конвейер', 'Конвейер', 'ИН-ЛИНИЯ', 245, 796);
  insert into EquipRef (cdMain, cdSignInv, cdClient, cdAmor, cdMainGroup, CostBalans, Cost_Virgin, UsefullTimeInMonths,
                        DateIntro)
    values (970031, 0, 4032, 2, 970030, 600, 600, 60, '2024-01-01');
end)sql";

using Rows = std::vector<dbtest::RawConnection::Row>;

class InvListSqlTest : public support::FreshDatabaseTest
{
public:
    void SetUp() override
    {
        m_db = std::make_unique<dbtest::RawConnection>(databasePath().toStdString(), "SYSDBA", "");
        m_db->execute(Fill);
        m_db->execute(FormerList);
        for (const char *table : {"EQUIPREF", "MAINREF", "CLIENTREF", "AMORREF", "OS_GROUPREF"})
            m_db->execute(std::string("grant select on ") + table + " to procedure SELECT_INVLIST_BEFORE");
        m_db->execute("grant execute on procedure SELECT_CDCLIENTSELF to procedure SELECT_INVLIST_BEFORE");
    }

    Rows list(const std::string &procedure, const std::string &arguments)
    {
        return m_db->select("select * from " + procedure + " (" + arguments + ")");
    }

    std::unique_ptr<dbtest::RawConnection> m_db;
};

TEST_F(InvListSqlTest, EveryListGivesTheFormerRowsInTheFormerOrder)
{
    // firm, kind, group kind, liquidated, without operation, conserved, members
    const char *const cases[] = {
        "1010, 0, 100, 2, 0, 0, 0",             // the register's opening list
        "1010, 0, 100, 0, 0, 0, 1",             // every card with the group members
        "1010, 0, 100, 1, 0, 0, 0",             // liquidated only
        "1010, 0, 100, 0, 1, 0, 0",             // without a business operation
        "1010, 0, 100, 0, 0, 1, 0",             // conserved only
        "1011, 2, 102, 0, 0, 0, 0",             // the other firm's low-value items
        "1021, 1, 101, null, null, null, null", // a department, unset filters
        "4032, 0, 100, 2, 0, 0, 1",
    };
    for (const char *arguments : cases) {
        const Rows former = list("SELECT_INVLIST_BEFORE", arguments);
        const Rows now = list("SELECT_INVLIST", arguments);
        EXPECT_FALSE(former.empty()) << arguments;
        EXPECT_EQ(now, former) << arguments;
    }
}

TEST_F(InvListSqlTest, EqualNamesFollowTheirCards)
{
    const Rows rows = m_db->select("select CDMAIN, SORTNAMED from SELECT_INVLIST (1010, 0, 100, 0, 0, 0, 0) "
                                   "where NAMED = 'ИН-СТОЛ' or CDMAIN in (970020, 970021)");
    const std::vector<std::string> expected{"970021", "970007", "970008", "970009", "970010", "970020"};
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i][0].value_or(""), expected[i]) << i;
    EXPECT_EQ(rows[0][1].value_or("null"), "");        // no name sorts first, as an empty one
    EXPECT_EQ(rows[5][1].value_or("null"), "ИН-ШКАФ"); // the blanks do not count
}

} // namespace
