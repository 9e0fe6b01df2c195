SET TERM ^ ;

/* One action of the session's user. The login is the user's own (the
   database login when no user is set, as for the owner's scripts); the
   address comes from the server for a remote client and is absent for an
   embedded one. */
CREATE OR ALTER PROCEDURE LOG_ACTION (CDDO INTEGER, CD1 INTEGER, CD2 INTEGER, CD3 INTEGER, CD4 INTEGER, CD5 INTEGER,
                             ACOMMENT VARCHAR(100))
AS
DECLARE U INTEGER;
DECLARE LOGIN VARCHAR(60);
DECLARE ADDR VARCHAR(60);
BEGIN
  U = SESSION_USER_KEY();
  LOGIN = NULL;
  IF (U <> 0) THEN
    SELECT TRIM(LOG) FROM CLIENTREF WHERE CDCLIENT = :U INTO :LOGIN;
  IF (COALESCE(LOGIN, '') = '') THEN
    LOGIN = TRIM(CURRENT_USER);
  ADDR = RDB$GET_CONTEXT('SYSTEM', 'CLIENT_ADDRESS');
  IF (COALESCE(ADDR, '') <> '') THEN
    LOGIN = SUBSTRING(LOGIN || ' (' || ADDR || ')' FROM 1 FOR 60);
  INSERT INTO DOINFO (IP, CDDO, CD1, CD2, CD3, CD4, CD5, COMMENT, CDCLIENTDO)
    VALUES (:LOGIN, :CDDO, :CD1, :CD2, :CD3, :CD4, :CD5, :ACOMMENT, :U);
END^

SET TERM ; ^
