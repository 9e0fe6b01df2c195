SET TERM ^ ;

/* The firm of a client and, for a department or warehouse (sign 4), the
   department itself: IDFIRM the nearest firm (sign 3) up the parent chain,
   IDSTORE the department or 0. A client that is neither answers itself as
   the firm. Always one row. */
CREATE OR ALTER PROCEDURE GET_FIRMSTORE (CDCLIENT INTEGER)
RETURNS (IDFIRM INTEGER, IDSTORE INTEGER)
AS
DECLARE SIGN INTEGER;
DECLARE PARENT INTEGER;
DECLARE CUR INTEGER;
DECLARE DEPTH INTEGER;
BEGIN
  IDFIRM = COALESCE(CDCLIENT, 0);
  IDSTORE = 0;
  SIGN = NULL;
  SELECT CDSIGNCLIENT, CDCLIENTPARENT FROM CLIENTREF WHERE CDCLIENT = :CDCLIENT INTO :SIGN, :PARENT;
  IF (SIGN = 4) THEN
  BEGIN
    IDSTORE = CDCLIENT;
    CUR = PARENT;
    DEPTH = 0;
    /* A department below a department: up to the firm, never round a loop. */
    WHILE (CUR IS NOT NULL AND CUR <> 0 AND DEPTH < 64) DO
    BEGIN
      SIGN = NULL;
      PARENT = NULL;
      SELECT CDSIGNCLIENT, CDCLIENTPARENT FROM CLIENTREF WHERE CDCLIENT = :CUR INTO :SIGN, :PARENT;
      IF (SIGN IS NULL OR SIGN <> 4) THEN
        BREAK;
      CUR = PARENT;
      DEPTH = DEPTH + 1;
    END
    IDFIRM = COALESCE(CUR, 0);
  END
  SUSPEND;
END^

SET TERM ; ^
