SET TERM ^ ;

/* Pay is written only by holders of the payroll right (1003) of the row's
   firm, department or warehouse (FIRM_RIGHT_HELD), whatever program writes.
   A firm the user has no right to at all is refused as every firm write is;
   a row of no firm (0) takes the payroll right of any firm; NULL (OLD of an
   insert, NEW of a delete) passes. A firm allowed once is answered for
   the rest of the transaction from SESSION_FIRM_RIGHTS, under the key
   -1 - firm beside the firm rights' own, so that a calculation writing
   its rows by the thousand costs one look-up a row. */
CREATE OR ALTER PROCEDURE CHECK_PAYROLL_RIGHT (CDCLIENTSELF INTEGER)
AS
DECLARE NAME VARCHAR(150);
DECLARE RIGHTNAME VARCHAR(150);
DECLARE HELD SMALLINT;
BEGIN
  IF (CDCLIENTSELF IS NULL) THEN
    EXIT;
  IF (EXISTS (SELECT 1 FROM SESSION_FIRM_RIGHTS WHERE CDCLIENTSELF = -1 - :CDCLIENTSELF AND ALLOWED = 1)) THEN
    EXIT;
  HELD = 0;
  IF (CDCLIENTSELF = 0) THEN
  BEGIN
    IF (SESSION_MAY_ADMINISTER() = 1
        OR EXISTS (SELECT 1 FROM CLIENTDOLIST WHERE CDCLIENT = SESSION_USER_KEY() AND CDDO = 1003)) THEN
      HELD = 1;
  END
  ELSE
  BEGIN
    EXECUTE PROCEDURE CHECK_FIRM_RIGHT(:CDCLIENTSELF);
    HELD = FIRM_RIGHT_HELD(1003, :CDCLIENTSELF);
  END
  IF (HELD = 1) THEN
  BEGIN
    UPDATE OR INSERT INTO SESSION_FIRM_RIGHTS (CDCLIENTSELF, ALLOWED) VALUES (-1 - :CDCLIENTSELF, 1)
      MATCHING (CDCLIENTSELF);
    EXIT;
  END
  NAME = NULL;
  SELECT CLIENT FROM CLIENTREF WHERE CDCLIENT = :CDCLIENTSELF INTO :NAME;
  RIGHTNAME = NULL;
  SELECT WHATDO FROM DOREF WHERE CDDO = 1003 INTO :RIGHTNAME;
  IF (SESSION_USER_KEY() = 0) THEN
    EXCEPTION E_PAYROLL_RIGHT 'Зарплата не записана: пользователь сеанса не подтверждён, войдите заново';
  IF (CDCLIENTSELF = 0) THEN
    EXCEPTION E_PAYROLL_RIGHT 'Зарплата не записана: нет права «' || TRIM(COALESCE(RIGHTNAME, 'Изменение расчёта зарплаты'))
                              || '» ни на одну фирму';
  EXCEPTION E_PAYROLL_RIGHT 'Зарплата не записана: нет права «' || TRIM(COALESCE(RIGHTNAME, 'Изменение расчёта зарплаты'))
                            || '» на «' || COALESCE(TRIM(NAME), CDCLIENTSELF) || '»';
END^

SET TERM ; ^
