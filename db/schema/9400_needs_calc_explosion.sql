/* The needs calculation over a thousand products spent nearly all its time
   in the explosion: reading its working tables whole (the items once for
   every node exploded, the roots once for every item) and sorting each
   node's composition rows apart. The roots get an index on the item, a
   node's composition rows lead the join to the items (found by their key)
   and come in their order from an index of the item and the row. What the
   explosion makes is unchanged; so are the calculation's lines, which now
   take their unit and rest with their node. */

CREATE INDEX IX_ZTC_ROOT_MAIN ON ZTC_ROOT (CDMAIN);
CREATE INDEX IX_SPECREF_MAIN1_SPEC ON SPECREF (CDMAIN1, CDSPEC);
COMMIT;

SET TERM ^ ;

/* Explodes the roots of ZTC_ROOT into the planning list LIST: every item
   reached through the compositions in force (SPECREF of CDSPECSIGN 0; a
   root's rows of its version and of every version, a part's of its default
   version) becomes a node of the list, one per item and maker, so that an
   item used twice is one node of the summed quantity. With BYMAKER 1 an
   item's maker is the composition row's firm, else DEFAULTMAKER; with 0
   every node is made by 0. Items without composition enter with operation
   -1: they are materials and build no job. The edges are inserted level by
   level, a parent's level being final before its children are inserted, so
   that a node's quantity is complete before its parts take theirs from it.
   Fills ZTC_ITEM and ZTC_NODE. */
ALTER PROCEDURE ZTC_EXPLODE (LIST INTEGER, DEFAULTMAKER INTEGER, BYMAKER INTEGER)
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
  /* Every item reached, at its deepest level, in one statement: a root's
     version is the root's, a part's its default one. A loop in the
     compositions stops at level 64 and is refused by the planner below. */
  INSERT INTO ZTC_ITEM (CDMAIN, LVL, CDVERSION, MADE)
    WITH RECURSIVE T AS (
        SELECT R.CDMAIN, 0 AS LVL, R.CDVERSION FROM ZTC_ROOT R
        UNION ALL
        SELECT S.CDMAIN2, T.LVL + 1, MR.CDCREATEVERSIONDEFAULT
          FROM T
          JOIN SPECREF S ON S.CDMAIN1 = T.CDMAIN AND S.CDSPECSIGN = 0 AND S.HOWMANY > 0
                        AND S.CDVERSION IN (0, T.CDVERSION)
          JOIN MAINREF MR ON MR.CDMAIN = S.CDMAIN2
          WHERE T.LVL < 64)
    SELECT T.CDMAIN, MAX(T.LVL),
           COALESCE((SELECT FIRST 1 R.CDVERSION FROM ZTC_ROOT R WHERE R.CDMAIN = T.CDMAIN),
                    (SELECT MR.CDCREATEVERSIONDEFAULT FROM MAINREF MR WHERE MR.CDMAIN = T.CDMAIN), 0),
           0
      FROM T GROUP BY T.CDMAIN;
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
      /* The node is complete: every parent of its item lies above it. */
      Q = AGETHOWMANY(:PH);
      /* The node's own rows first, each item then by its key (joined the
         other way round, the working table was read whole for every node),
         in the rows' order as the index of item and row holds it (a sort a
         node cost more than all the rest of its explosion). */
      FOR SELECT S.CDMAIN2, S.HOWMANY, S.CDCLIENTSELF, I.MADE, I.LVL
            FROM SPECREF S LEFT JOIN ZTC_ITEM I ON I.CDMAIN = S.CDMAIN2
            WHERE S.CDMAIN1 = :M AND S.CDSPECSIGN = 0 AND S.HOWMANY > 0 AND S.CDVERSION IN (0, :V)
              AND I.CDMAIN IS NOT NULL
            ORDER BY S.CDMAIN1, S.CDSPEC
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
END^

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
ALTER PROCEDURE CALC_TO_CREATE_ALL (CDCLIENTPRANEL INTEGER, CDCLIENTSTOREMAIN INTEGER, CDCLIENTSTORE INTEGER,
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
COMMIT;
