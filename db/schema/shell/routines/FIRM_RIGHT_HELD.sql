SET TERM ^ ;

/* The one rule of a firm right, for the database's checks and the clients'
   windows alike: the session's user holds a right of kind CDDO (NULL: any
   kind but the date limit 90, whose CDON counts days) on the client itself,
   on every client (0), or on what a subdivision or warehouse belongs to, up
   to its firm. The owner and the administrators hold every right. */
CREATE OR ALTER FUNCTION FIRM_RIGHT_HELD (CDDO INTEGER, CDCLIENTSELF INTEGER) RETURNS SMALLINT
AS
DECLARE U INTEGER;
DECLARE C INTEGER;
DECLARE P INTEGER;
DECLARE S INTEGER;
DECLARE DEPTH INTEGER;
BEGIN
  IF (SESSION_MAY_ADMINISTER() = 1) THEN
    RETURN 1;
  U = SESSION_USER_KEY();
  IF (U = 0 OR CDCLIENTSELF IS NULL) THEN
    RETURN 0;
  /* Up from a subdivision to what it belongs to, to the first firm; a loop
     in the parents ends on depth. */
  C = CDCLIENTSELF;
  DEPTH = 0;
  WHILE (C IS NOT NULL AND DEPTH < 32) DO
  BEGIN
    IF (CDDO IS NULL) THEN
    BEGIN
      IF (EXISTS (SELECT 1 FROM CLIENTDOLIST L
                  WHERE L.CDCLIENT = :U AND L.CDON IN (:C, 0) AND L.CDDO <> 90)) THEN
        RETURN 1;
    END
    ELSE IF (EXISTS (SELECT 1 FROM CLIENTDOLIST L
                     WHERE L.CDCLIENT = :U AND L.CDDO = :CDDO AND L.CDON IN (:C, 0))) THEN
      RETURN 1;
    IF (C = 0) THEN
      RETURN 0;
    S = NULL;
    P = NULL;
    SELECT CDSIGNCLIENT, CDCLIENTPARENT FROM CLIENTREF WHERE CDCLIENT = :C INTO :S, :P;
    IF (S = 4 AND P IS DISTINCT FROM C AND P <> 0) THEN
      C = P;
    ELSE
      C = NULL;
    DEPTH = DEPTH + 1;
  END
  RETURN 0;
END^

SET TERM ; ^
