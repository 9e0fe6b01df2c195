SET TERM ^ ;

/* The start of a payroll calculation of a firm (or of one of its
   subdivisions or employees: the firm above it counts): holds the firm's
   row until the caller's transaction ends, so that a second calculation of
   the same firm answers at once that it is busy instead of meeting the
   first one's rows half-way. */
CREATE OR ALTER PROCEDURE PAY_CALC_BEGIN (ACDCLIENTSELF INTEGER)
AS
DECLARE F INTEGER;
DECLARE P INTEGER;
DECLARE S INTEGER;
DECLARE N INTEGER;
BEGIN
  F = ACDCLIENTSELF;
  N = 0;
  WHILE (N < 32) DO
  BEGIN
    P = NULL;
    S = NULL;
    SELECT CDCLIENTPARENT, CDSIGNCLIENT FROM CLIENTREF WHERE CDCLIENT = :F INTO :P, :S;
    IF (S = 3 OR COALESCE(P, 0) = 0 OR P = F) THEN
      LEAVE;
    F = P;
    N = N + 1;
  END
  IF (COALESCE(F, 0) = 0) THEN
    EXIT;
  /* Only who may calculate what was asked holds its firm. */
  EXECUTE PROCEDURE CHECK_PAYROLL_RIGHT(:ACDCLIENTSELF);
  BEGIN
    UPDATE OR INSERT INTO PAY_CALC_RUNS (CDCLIENTFIRM, CDCLIENTUSER, STARTED)
      VALUES (:F, SESSION_USER_KEY(), CAST('NOW' AS DATE))
      MATCHING (CDCLIENTFIRM);
    WHEN GDSCODE LOCK_CONFLICT, GDSCODE UPDATE_CONFLICT, GDSCODE DEADLOCK, GDSCODE NO_DUP,
         GDSCODE UNIQUE_KEY_VIOLATION DO
      EXCEPTION E_PAY_CALC_BUSY;
  END
END^

SET TERM ; ^
