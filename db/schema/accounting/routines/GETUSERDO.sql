SET TERM ^ ;

/* RIGHTS 1 when the session's user holds right CDDO on CDON (a row for
   CDON itself, or for every object with CDON 0), else 0; always one row.
   FLAG is kept for the callers' signature and changes nothing. */
CREATE OR ALTER PROCEDURE GETUSERDO (CDON INTEGER, CDDO INTEGER, FLAG INTEGER)
RETURNS (RIGHTS INTEGER)
AS
DECLARE U INTEGER;
BEGIN
  U = SESSION_USER_KEY();
  RIGHTS = 0;
  IF (EXISTS (SELECT 1 FROM CLIENTDOLIST L
              WHERE L.CDCLIENT = :U AND L.CDDO = :CDDO AND (L.CDON = :CDON OR L.CDON = 0))) THEN
    RIGHTS = 1;
  SUSPEND;
END^

SET TERM ; ^
