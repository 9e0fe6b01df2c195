SET TERM ^ ;

/* A password proved wrong: one more failure; from the fifth in a row the
   login closes for 2^(failures - 5) seconds, at most a quarter of an hour.
   Concurrent failures queue on the row, each adding its own one. */
CREATE OR ALTER PROCEDURE LOGIN_TRY_FAILED (LOGINNAME VARCHAR(255))
AS
DECLARE K VARCHAR(255);
DECLARE NOW_ DATE;
DECLARE N INTEGER;
DECLARE WAITSEC DOUBLE PRECISION;
DECLARE NEWLOCK DATE;
DECLARE TRIES INTEGER;
DECLARE GIVEUP DATE;
BEGIN
  K = UPPER(TRIM(COALESCE(LOGINNAME, '')));
  NOW_ = CAST('NOW' AS DATE);
  TRIES = 0;
  GIVEUP = NOW_ + 5.0 / 86400;
  WHILE (1 = 1) DO
  BEGIN
    TRIES = TRIES + 1;
    BEGIN
      IN AUTONOMOUS TRANSACTION DO
      BEGIN
        N = NULL;
        SELECT FAILURES FROM LOGIN_FAILURES WHERE LOGINKEY = :K WITH LOCK INTO :N;
        N = COALESCE(N, 0) + 1;
        NEWLOCK = NULL;
        IF (N >= 5) THEN
        BEGIN
          WAITSEC = POWER(2, MINVALUE(N - 5, 10));
          IF (WAITSEC > 900) THEN
            WAITSEC = 900;
          NEWLOCK = NOW_ + WAITSEC / 86400;
        END
        UPDATE OR INSERT INTO LOGIN_FAILURES (LOGINKEY, FAILURES, LAST_TRY, LOCKED_UNTIL)
          VALUES (:K, :N, :NOW_, :NEWLOCK)
          MATCHING (LOGINKEY);
      END
      LEAVE;
      WHEN ANY DO
        IF (TRIES >= 200 AND CAST('NOW' AS DATE) > GIVEUP) THEN
          EXCEPTION;
    END
  END
END^

SET TERM ; ^
