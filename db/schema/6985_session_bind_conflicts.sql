/* Several machines logging in one name at once each clean up the bindings
   of attachments that are gone, and two of them may meet on the same stale
   row: the clean-up is a courtesy, so a row another login is removing at
   that moment is left to it (or to the next login) instead of failing this
   login with an update conflict. Each stale row goes on its own, so one
   conflict keeps no other row. */

SET TERM ^ ;
ALTER PROCEDURE SESSION_BIND (CDCLIENT INTEGER)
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
      WHEN GDSCODE LOCK_CONFLICT, GDSCODE UPDATE_CONFLICT, GDSCODE DEADLOCK DO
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
