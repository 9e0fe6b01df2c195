SET TERM ^ ;

/* A payroll statement takes its pay rows with it: left behind they would
   point at no document and still count in the month (no foreign key ties
   PAYROLL to DOCUMREF). One with fixed pay is refused whole: its fixing is
   cancelled first. */
CREATE TRIGGER DOCUMREF_PAYROLL_ROWS FOR DOCUMREF
ACTIVE BEFORE DELETE POSITION 21
AS
DECLARE N INTEGER;
BEGIN
  IF (OLD.CDSIGNDOCUM <> 124 OR OLD.CDDOCUM = 0) THEN
    EXIT;
  SELECT COUNT(*) FROM PAYROLL WHERE CDDOCUM = OLD.CDDOCUM AND PAYED <> 0 INTO :N;
  IF (N > 0) THEN
    EXCEPTION E_PAY_STATEMENT_FIXED 'Расчетная ведомость не удалена: в ней зафиксированных строк зарплаты ' || :N
      || ' (сначала отмените фиксацию ЗП)';
  DELETE FROM PAYROLL WHERE CDDOCUM = OLD.CDDOCUM;
END^

SET TERM ; ^
