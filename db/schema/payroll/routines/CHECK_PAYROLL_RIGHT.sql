SET TERM ^ ;

/* Pay is written only by holders of the payroll right (1003) of the row's
   firm, department or warehouse (FIRM_RIGHT_HELD), whatever program writes.
   A firm the user has no right to at all is refused as every firm write is;
   a row of no firm (0) takes the payroll right of any firm; NULL (OLD of an
   insert, NEW of a delete) passes. */
CREATE OR ALTER PROCEDURE CHECK_PAYROLL_RIGHT (CDCLIENTSELF INTEGER)
AS
DECLARE NAME VARCHAR(150);
DECLARE RIGHTNAME VARCHAR(150);
BEGIN
  IF (CDCLIENTSELF IS NULL) THEN
    EXIT;
  IF (CDCLIENTSELF = 0) THEN
  BEGIN
    IF (SESSION_MAY_ADMINISTER() = 1
        OR EXISTS (SELECT 1 FROM CLIENTDOLIST WHERE CDCLIENT = SESSION_USER_KEY() AND CDDO = 1003)) THEN
      EXIT;
  END
  ELSE
  BEGIN
    EXECUTE PROCEDURE CHECK_FIRM_RIGHT(:CDCLIENTSELF);
    IF (FIRM_RIGHT_HELD(1003, :CDCLIENTSELF) = 1) THEN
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
