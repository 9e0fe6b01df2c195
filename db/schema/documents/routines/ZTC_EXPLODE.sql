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
CREATE OR ALTER PROCEDURE ZTC_EXPLODE (LIST INTEGER, DEFAULTMAKER INTEGER, BYMAKER INTEGER)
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

SET TERM ; ^
