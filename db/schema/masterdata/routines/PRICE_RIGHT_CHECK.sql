SET TERM ^ ;

/* Right 85 (changing an item's prices) for the session's user; the
   owner and the administrators pass. */
CREATE OR ALTER PROCEDURE PRICE_RIGHT_CHECK
AS
BEGIN
  IF (SESSION_MAY_ADMINISTER() = 0 AND NOT EXISTS (
        SELECT 1 FROM CLIENTDOLIST L WHERE L.CDCLIENT = SESSION_USER_KEY() AND L.CDDO = 85)) THEN
    EXCEPTION E_PRICE_RIGHT;
END^

SET TERM ; ^
