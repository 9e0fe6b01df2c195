/* One user logging in from two machines at once: both tries count on the
   same LOGIN_FAILURES row in autonomous transactions, which take the
   caller's NO WAIT, so the second failed at once (a key violation when both
   inserted, an update conflict or "cannot update erased record" when one
   reset the count while the other raised it) and the login was refused.
   The other try commits within moments: start the autonomous transaction
   again, at least 200 times and for at least five seconds (a busy server
   can hold the other try longer than 200 quick retries last), and only then
   let the error through. */

SET TERM ^ ;

ALTER PROCEDURE LOGIN_TRY_BEGIN (LOGINNAME VARCHAR(255))
RETURNS (LOCKED_UNTIL DATE, FAILURES INTEGER)
AS
DECLARE K VARCHAR(255);
DECLARE NOW_ DATE;
DECLARE WAITSEC DOUBLE PRECISION;
DECLARE NEWLOCK DATE;
DECLARE REFUSED SMALLINT;
DECLARE TRIES INTEGER;
DECLARE GIVEUP DATE;
BEGIN
  K = UPPER(TRIM(COALESCE(LOGINNAME, '')));
  NOW_ = CAST('NOW' AS DATE);
  TRIES = 0;
  GIVEUP = NOW_ + 5.0 / 86400;
  WHILE (1 = 1) DO
  BEGIN
    REFUSED = 0;
    LOCKED_UNTIL = NULL;
    FAILURES = 0;
    TRIES = TRIES + 1;
    BEGIN
      IN AUTONOMOUS TRANSACTION DO
      BEGIN
        SELECT FAILURES, LOCKED_UNTIL FROM LOGIN_FAILURES WHERE LOGINKEY = :K
          INTO :FAILURES, :LOCKED_UNTIL;
        FAILURES = COALESCE(FAILURES, 0);
        IF (LOCKED_UNTIL IS NOT NULL AND LOCKED_UNTIL > NOW_) THEN
        BEGIN
          INSERT INTO LOGIN_REFUSALS (CDREFUSAL, LOGINNAME, REFUSED_AT, FAILURES, LOCKED_UNTIL, REMOTE_ADDRESS)
            VALUES (GEN_ID(GEN_LOGIN_REFUSALS, 1), :K, :NOW_, :FAILURES, :LOCKED_UNTIL,
                    RDB$GET_CONTEXT('SYSTEM', 'CLIENT_ADDRESS'));
          REFUSED = 1;
        END
        ELSE
        BEGIN
          FAILURES = FAILURES + 1;
          NEWLOCK = NULL;
          IF (FAILURES >= 5) THEN
          BEGIN
            WAITSEC = POWER(2, MINVALUE(FAILURES - 5, 10));
            IF (WAITSEC > 900) THEN
              WAITSEC = 900;
            NEWLOCK = NOW_ + WAITSEC / 86400;
          END
          UPDATE OR INSERT INTO LOGIN_FAILURES (LOGINKEY, FAILURES, LAST_TRY, LOCKED_UNTIL)
            VALUES (:K, :FAILURES, :NOW_, :NEWLOCK)
            MATCHING (LOGINKEY);
        END
      END
      LEAVE;
      WHEN ANY DO
        IF (TRIES >= 200 AND CAST('NOW' AS DATE) > GIVEUP) THEN
          EXCEPTION;
    END
  END
  IF (REFUSED = 0) THEN
    LOCKED_UNTIL = NULL;
  SUSPEND;
END^

ALTER PROCEDURE LOGIN_TRY_SUCCEEDED (LOGINNAME VARCHAR(255))
AS
DECLARE TRIES INTEGER;
DECLARE GIVEUP DATE;
BEGIN
  TRIES = 0;
  GIVEUP = CAST('NOW' AS DATE) + 5.0 / 86400;
  WHILE (1 = 1) DO
  BEGIN
    TRIES = TRIES + 1;
    BEGIN
      IN AUTONOMOUS TRANSACTION DO
        DELETE FROM LOGIN_FAILURES WHERE LOGINKEY = UPPER(TRIM(COALESCE(:LOGINNAME, '')));
      LEAVE;
      WHEN ANY DO
        IF (TRIES >= 200 AND CAST('NOW' AS DATE) > GIVEUP) THEN
          EXCEPTION;
    END
  END
END^

SET TERM ; ^
