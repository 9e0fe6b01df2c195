SET TERM ^ ;

/* The clean-up of gone attachments' bindings meets more than lock and update
   conflicts when several logins of one name run it at once: a row another
   login's committed clean-up erased between this one's read and its delete
   fails with "cannot update erased record". Whatever stops the courtesy
   delete of one stale row leaves that row to the next login; the login
   itself, its own binding and every other row go on as before. */
CREATE OR ALTER PROCEDURE SESSION_BIND (CDCLIENT INTEGER)
AS
DECLARE NOW_ DATE;
DECLARE OWNER SMALLINT;
DECLARE GONE DOUBLE PRECISION;
BEGIN
  NOW_ = CAST('NOW' AS DATE);
  OWNER = SESSION_IS_OWNER();
  IN AUTONOMOUS TRANSACTION DO
  BEGIN
    FOR SELECT B.ATTACHMENT_ID FROM SESSION_BINDINGS B
        WHERE (B.DBLOGIN = CURRENT_USER OR :OWNER = 1) AND B.ATTACHMENT_ID <> CURRENT_CONNECTION
          AND NOT EXISTS (SELECT 1 FROM MON$ATTACHMENTS A WHERE A.MON$ATTACHMENT_ID = B.ATTACHMENT_ID)
        INTO :GONE
    DO
    BEGIN
      DELETE FROM SESSION_BINDINGS WHERE ATTACHMENT_ID = :GONE;
      WHEN ANY DO
      BEGIN
      END
    END
    IF (COALESCE(CDCLIENT, 0) = 0) THEN
      DELETE FROM SESSION_BINDINGS WHERE ATTACHMENT_ID = CURRENT_CONNECTION;
    ELSE
      UPDATE OR INSERT INTO SESSION_BINDINGS (ATTACHMENT_ID, CDCLIENT, DBLOGIN, BOUND_AT)
        VALUES (CURRENT_CONNECTION, :CDCLIENT, CURRENT_USER, :NOW_)
        MATCHING (ATTACHMENT_ID);
  END
  /* Firm rights the transaction looked up belonged to the previous user. */
  DELETE FROM SESSION_FIRM_RIGHTS;
END^

SET TERM ; ^
