SET TERM ^ ;

/* Fills the lines of the calculation CDDOCUM: the demand is the open
   quantity of the customer orders (type 116, not in states 180 and 210)
   and the wanted quantity of the sales plans (type 146) of the firm and
   its departments, delivered from T2 up to before T2NEXT (the delivery
   date, else the document's), times KKOR; it is exploded with the planner
   (due at T2) so that each item is one node of the summed quantity. One
   line per item: HOWMANY what the finished-goods store CDCLIENTSTORE holds
   (of an ordered product) or the main store CDCLIENTSTOREMAIN (of a part
   or material), DOCHOWMANY and HOWMANY_WANT the need less that, not below
   0. The old lines are replaced in the caller's transaction; a row per
   line comes back. */
CREATE OR ALTER PROCEDURE CALC_TO_CREATE_ALL (CDCLIENTPRANEL INTEGER, CDCLIENTSTOREMAIN INTEGER, CDCLIENTSTORE INTEGER,
                                     T1 DATE, T2 DATE, T2NEXT DATE, KKOR DOUBLE PRECISION, CDDOCUM INTEGER)
RETURNS (CDMOVE INTEGER, CDMAIN INTEGER, NEED DOUBLE PRECISION, HOWMANY DOUBLE PRECISION,
         DOCHOWMANY DOUBLE PRECISION)
AS
DECLARE LIST INTEGER = 0;
DECLARE K DOUBLE PRECISION;
DECLARE H INTEGER;
DECLARE ISROOT INTEGER;
DECLARE STOREPRODUCT INTEGER;
DECLARE STOREPART INTEGER;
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
    EXECUTE PROCEDURE ZTC_EXPLODE (:LIST, 0, 0);

    /* Jobs backwards from the delivery: a product ordered with nothing to
       make it from builds none, and a list that cannot be planned stops
       here, not in the lines. */
    SELECT HOURS FROM ZTC_HOURS(:T2) INTO :DUE;
    FOR SELECT N.HANDLE, R.HOWMANY FROM ZTC_NODE N JOIN ZTC_ROOT R ON R.CDMAIN = N.CDMAIN WHERE N.ISROOT = 1
        INTO :H, :Q
    DO
    BEGIN
      NJ = ACREATE_JOBS_START(:LIST, :H, :COUNTER, 0, :DUE, :Q);
      COUNTER = COUNTER + NJ;
    END

    DELETE FROM MOVELIST WHERE CDDOCUM = :CDDOCUM;
    /* A line's unit and its store's rest come with its node: two lookups a
       line in statements of their own cost as much as the line's insert. */
    STOREPRODUCT = COALESCE(CDCLIENTSTORE, 0);
    STOREPART = COALESCE(CDCLIENTSTOREMAIN, 0);
    FOR SELECT N.HANDLE, N.CDMAIN, N.ISROOT, M.CDMSH,
               (SELECT COALESCE(SUM(MH.HOWMANYREST), 0) FROM MOVELISTHOWMANY MH
                  WHERE MH.CDMAIN = N.CDMAIN AND MH.CDCLIENTSELF = IIF(N.ISROOT = 1, :STOREPRODUCT, :STOREPART)
                    AND IIF(N.ISROOT = 1, :STOREPRODUCT, :STOREPART) <> 0)
          FROM ZTC_NODE N JOIN MAINREF M ON M.CDMAIN = N.CDMAIN
          ORDER BY N.ISROOT DESC, N.LVL, M.OBOZN
          INTO :H, :CDMAIN, :ISROOT, :MSH, :HOWMANY
    DO
    BEGIN
      NEED = AGETHOWMANY(:H);
      DOCHOWMANY = NEED - IIF(HOWMANY > 0, HOWMANY, 0);
      IF (DOCHOWMANY < 0) THEN
        DOCHOWMANY = 0;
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
END^

SET TERM ; ^
