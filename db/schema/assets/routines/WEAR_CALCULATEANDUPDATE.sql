SET TERM ^ ;

/* Depreciation to the end of the useful life and no further: the linear
   method's last month takes the remainder the rounded months left (book
   and tax alike), and a low-value item (kind 2) is written off whole in
   its first month. A month past the life makes no operation of nothing.
   A conserved asset is charged for the month of its conservation and not
   for the months it spends conserved (from the first day of the month
   after its conservation to its de-conservation), whenever the months are
   run, and its life ends as many months later. Money is kept in kopecks.
   WEAR_CALCULATEANDUPDATE is restated whole from its latest body. */
CREATE OR ALTER PROCEDURE WEAR_CALCULATEANDUPDATE (DTWEAR DATE, DTWEAREND DATE, CDMAIN INTEGER, CDSIGNINV INTEGER,
                                          CDCLIENTSELF INTEGER)
AS
DECLARE FIRSTMONTH DATE;
DECLARE MSTART DATE;
DECLARE LASTMONTH DATE;
DECLARE MEND DATE;
DECLARE M INTEGER;
DECLARE FIRM INTEGER;
DECLARE LASTFIRM INTEGER;
DECLARE FIRMDOC INTEGER;
DECLARE DOC INTEGER;
DECLARE CL INTEGER;
DECLARE MAF INTEGER;
DECLARE ECON INTEGER;
DECLARE ACC VARCHAR(40);
DECLARE KC INTEGER;
DECLARE OSG INTEGER;
DECLARE SN VARCHAR(10);
DECLARE LIFE INTEGER;
DECLARE COST DOUBLE PRECISION;
DECLARE REST DOUBLE PRECISION;
DECLARE WEARNU DOUBLE PRECISION;
DECLARE COEF DOUBLE PRECISION;
DECLARE OLDCOEF DOUBLE PRECISION;
DECLARE CALC CHAR(1);
DECLARE CALCNU CHAR(1);
DECLARE CAR CHAR(1);
DECLARE NORM DOUBLE PRECISION;
DECLARE OLDROW INTEGER;
DECLARE P_TAX DOUBLE PRECISION;
DECLARE P_BOOK DOUBLE PRECISION;
DECLARE P_WEAR DOUBLE PRECISION;
DECLARE P_WEARBU DOUBLE PRECISION;
DECLARE P_RUNALL DOUBLE PRECISION;
DECLARE RUN DOUBLE PRECISION;
DECLARE BOOK DOUBLE PRECISION;
DECLARE TAX DOUBLE PRECISION;
DECLARE K INTEGER;
DECLARE PREVMONTH DATE;
DECLARE P_KEY INTEGER;
DECLARE KIND INTEGER;
DECLARE INTRO DATE;
DECLARE TIMEFREE DOUBLE PRECISION;
DECLARE CONSFROM DATE;
DECLARE CONSTO DATE;
DECLARE CONSFLAG CHAR(1);
DECLARE CONSM INTEGER;
DECLARE WORKM INTEGER;
DECLARE THISM INTEGER;
DECLARE OFFM INTEGER;
DECLARE LASTM INTEGER;
DECLARE N INTEGER;
DECLARE POST SMALLINT;
BEGIN
  IF (DTWEAR IS NULL) THEN
    EXCEPTION E_ASSET_CALC 'Не задан месяц начисления амортизации';
  SELECT M FROM ASSET_MONTH_START(:DTWEAR) INTO :FIRSTMONTH;
  SELECT M FROM ASSET_MONTH_START(COALESCE(:DTWEAREND, :DTWEAR)) INTO :LASTMONTH;
  IF (LASTMONTH < FIRSTMONTH) THEN
    EXCEPTION E_ASSET_CALC 'Конец периода начисления раньше его начала';
  /* Each operation would recount its whole document; the documents are
     recounted once at the end instead. */
  RDB$SET_CONTEXT('USER_TRANSACTION', 'ECONOMY_SALDO_DEFER', '1');
  MSTART = FIRSTMONTH;
  WHILE (MSTART <= LASTMONTH) DO
  BEGIN
    MEND = DATEADD(1 MONTH TO MSTART) - 1;
    PREVMONTH = DATEADD(-1 MONTH TO MSTART);
    LASTFIRM = NULL;
    FOR SELECT E.CDMAIN, E.CDCLIENTSELF, E.CDCLIENT, E.CDCLIENTMAF, E.CDECONOMY, E.CDBLNACC, E.KIND_CREDIT,
               E.CDOS_GROUPREF, E.STATENUM, E.USEFULLTIMEINMONTHS, E.COSTBALANS, E.RESTSUM, E.WEARNUSTART,
               E.COEFFICIENT, E.OLD_COEFFICIENT, E.ISCALCULATED, E.ISCALCULATED_NU, E.ISCAR, COALESCE(A.NORMAM, 0),
               O.CDEQUIPCOST, P.CDEQUIPCOST, P.SUMAMDED, P.OLD_SUMAMDED, P.WEAR, P.WEAR_BU, P.RUNALL,
               E.CDSIGNINV, E.DATEINTRO, E.TIMEFREE, E.CONSDATE, E.DECONSDATE, E.FLAGCONS
          FROM EQUIPREF E
          LEFT JOIN AMORREF A ON A.CDAMOR = E.CDAMOR
          LEFT JOIN EQUIPCOSTLIST O ON O.CDMAIN = E.CDMAIN AND O.COSTDATE = :MSTART
          LEFT JOIN EQUIPCOSTLIST P ON P.CDMAIN = E.CDMAIN AND P.COSTDATE = :PREVMONTH
          WHERE (:CDMAIN = -1 OR E.CDMAIN = :CDMAIN)
            AND (:CDSIGNINV = -1 OR E.CDSIGNINV = :CDSIGNINV) AND E.CDSIGNINV IN (0, 1, 2)
            AND (:CDCLIENTSELF = -1 OR E.CDCLIENTSELF = :CDCLIENTSELF)
            AND E.DATEINTRO < :MSTART AND (E.DATELIQUID IS NULL OR E.DATELIQUID >= :MSTART)
          ORDER BY E.CDCLIENTSELF, E.CDMAIN
        INTO :M, :FIRM, :CL, :MAF, :ECON, :ACC, :KC, :OSG, :SN, :LIFE, :COST, :REST, :WEARNU, :COEF, :OLDCOEF,
             :CALC, :CALCNU, :CAR, :NORM, :OLDROW, :P_KEY, :P_TAX, :P_BOOK, :P_WEAR, :P_WEARBU, :P_RUNALL,
             :KIND, :INTRO, :TIMEFREE, :CONSFROM, :CONSTO, :CONSFLAG
    DO
    BEGIN
      /* A month calculated again replaces the old one with its operation. */
      IF (OLDROW IS NOT NULL) THEN
      BEGIN
        DELETE FROM ECONOMYDOCUM WHERE CDEQUIPCOST = :OLDROW;
        DELETE FROM EQUIPCOSTLIST WHERE CDEQUIPCOST = :OLDROW;
      END
      /* The conservation in months: CONSM is the month of the conservation,
         the last one charged; WORKM the first month in operation again (the
         month of a de-conservation on its first day, else the one after),
         unknown while the asset is still conserved; OFFM the conserved
         months before this one. A de-conservation dated before the
         conservation belongs to an earlier one. */
      THISM = EXTRACT(YEAR FROM MSTART) * 12 + EXTRACT(MONTH FROM MSTART);
      OFFM = 0;
      IF (CONSFROM IS NULL) THEN
      BEGIN
        IF (CONSFLAG = 'Y') THEN
          OFFM = -1;
      END
      ELSE
      BEGIN
        CONSM = EXTRACT(YEAR FROM CONSFROM) * 12 + EXTRACT(MONTH FROM CONSFROM);
        WORKM = NULL;
        IF (CONSTO IS NOT NULL AND CONSTO >= CONSFROM) THEN
          WORKM = EXTRACT(YEAR FROM (CONSTO - 1)) * 12 + EXTRACT(MONTH FROM (CONSTO - 1)) + 1;
        ELSE IF (CONSFLAG <> 'Y') THEN
          WORKM = CONSM + 1;
        IF (THISM > CONSM AND (WORKM IS NULL OR THISM < WORKM)) THEN
          OFFM = -1;
        ELSE IF (WORKM IS NOT NULL AND THISM >= WORKM) THEN
          OFFM = MAXVALUE(WORKM - CONSM - 1, 0);
      END
      /* A conserved month is not charged: no history row, no operation. */
      IF (OFFM >= 0) THEN
      BEGIN
        /* The month before came with the asset; a gap in the history sends
           the look-up further back. */
        IF (P_KEY IS NULL) THEN
        BEGIN
          P_TAX = 0;
          P_BOOK = 0;
          P_WEAR = WEARNU;
          P_WEARBU = REST;
          P_RUNALL = 0;
          SELECT FIRST 1 SUMAMDED, OLD_SUMAMDED, WEAR, WEAR_BU, RUNALL FROM EQUIPCOSTLIST
            WHERE CDMAIN = :M AND COSTDATE + 0 < :PREVMONTH ORDER BY COSTDATE DESC
            INTO :P_TAX, :P_BOOK, :P_WEAR, :P_WEARBU, :P_RUNALL;
        END
        RUN = 0;
        IF (CAR = 'Y') THEN
          SELECT RUNMONTH FROM CARSRUNMONTH WHERE CDMAIN = :M AND RUNDATE = :MSTART INTO :RUN;
        /* The month of the life this one is: the first is the month after
           the one of putting into operation; the months out of operation
           (before 2002, and a conservation that is over) do not count. */
        N = THISM - (EXTRACT(YEAR FROM INTRO) * 12 + EXTRACT(MONTH FROM INTRO))
            - CAST(COALESCE(TIMEFREE, 0) AS INTEGER) - OFFM;
        /* A low-value item is written off whole in its first month. */
        LASTM = IIF(KIND = 2, 1, LIFE);
        BOOK = 0;
        TAX = 0;
        IF (KIND = 2) THEN
        BEGIN
          BOOK = COST - P_WEARBU;
          TAX = COST - P_WEAR;
        END
        ELSE IF (CAR = 'Y' AND NORM > 0) THEN
        BEGIN
          BOOK = COST * NORM / 100 * RUN / 1000;
          TAX = BOOK;
        END
        ELSE IF (LIFE > 0) THEN
        BEGIN
          BOOK = COST / LIFE * OLDCOEF;
          TAX = COST / LIFE * COEF;
          /* The linear method ends with the life: its last month takes what
             the rounded months left, so no month past it carries any. */
          IF (N >= LIFE) THEN
          BEGIN
            IF (OLDCOEF > 0) THEN BOOK = COST - P_WEARBU;
            IF (COEF > 0) THEN TAX = COST - P_WEAR;
          END
        END
        IF (CALC <> 'Y') THEN BOOK = 0;
        IF (CALCNU <> 'Y') THEN TAX = 0;
        BOOK = ROUND(MAXVALUE(MINVALUE(BOOK, COST - P_WEARBU), 0), 2);
        TAX = ROUND(MAXVALUE(MINVALUE(TAX, COST - P_WEAR), 0), 2);
        /* A month that charges nothing (past the life, say) keeps its
           history row (the monthly lists read the residual value from it)
           but makes no operation of 0. */
        POST = IIF(ECON <> 0 AND (BOOK <> 0 OR TAX <> 0), 1, 0);
        DOC = 0;
        IF (POST = 1) THEN
        BEGIN
          IF (LASTFIRM IS DISTINCT FROM FIRM) THEN
          BEGIN
            SELECT CDDOCUM FROM ASSET_MONTH_DOCUM(:FIRM, :MEND) INTO :FIRMDOC;
            LASTFIRM = FIRM;
          END
          DOC = FIRMDOC;
        END
        K = GEN_ID(GEN_EQUIPCOSTLIST, 1);
        INSERT INTO EQUIPCOSTLIST (CDEQUIPCOST, CDMAIN, COSTDATE, COSTBALANS, SUMAM, SUMAMDED, OLD_SUMAMDED, COSTREST,
                                   WEAR, SUMAM_BU, COSTREST_BU, WEAR_BU, CDCLIENT, CDCLIENTMAF, CDECONOMY, CDDOCUM,
                                   CDBLNACC, KIND_CREDIT, CDOS_GROUP, RUNMONTH, RUNALL, STATENUM, USEFULLTIMEINMONTHS)
          VALUES (:K, :M, :MSTART, :COST, :TAX, ROUND(:P_TAX + :TAX, 2), ROUND(:P_BOOK + :BOOK, 2),
                  ROUND(:COST - (:P_WEAR + :TAX), 2), ROUND(:P_WEAR + :TAX, 2), :BOOK,
                  ROUND(:COST - (:P_WEARBU + :BOOK), 2), ROUND(:P_WEARBU + :BOOK, 2), :CL, :MAF, :ECON, :DOC,
                  :ACC, :KC, :OSG, :RUN, :P_RUNALL + :RUN, :SN, :LIFE);
        IF (POST = 1) THEN
          INSERT INTO ECONOMYDOCUM (CDDOCUM, CDECONOMY, CDCLIENTSELF, CDCLIENT, DOCDATE, SUMMA, SUMMAVISIBLE,
                                    CDSIGNDOCUM, CDMAIN, CDEQUIPCOST)
            VALUES (:DOC, :ECON, :FIRM, :FIRM, :MEND, :BOOK, :BOOK, 117, :M, :K);
      END
    END
    MSTART = DATEADD(1 MONTH TO MSTART);
  END
  RDB$SET_CONTEXT('USER_TRANSACTION', 'ECONOMY_SALDO_DEFER', NULL);
  EXECUTE PROCEDURE ASSET_DOCUMS_RECOUNT (:FIRSTMONTH, DATEADD(1 MONTH TO :LASTMONTH) - 1);
END^

SET TERM ; ^
