SET TERM ^ ;

/* The year's 13 per cent tax base of an employee in a firm, from January to
   the end of a period: the taxed accruals (less the part of each that its
   deduction code frees, material aid up to its yearly limit) and the
   loaded taxed-income accumulation (347), less the standard deductions and
   the loaded deduction accumulations (469 children, 472 the employee);
   with the tax withheld over those months and over those before the
   period. The calculation and the payslip's check share it. */
CREATE OR ALTER PROCEDURE PAY_TAX13_BASE (ACDCLIENTFIRM INTEGER, ACDEMPLOYEE INTEGER, ACDPERIOD INTEGER)
RETURNS (INCOME DOUBLE PRECISION, FREED DOUBLE PRECISION, DEDUCTED DOUBLE PRECISION, BASE DOUBLE PRECISION,
         WITHHELD DOUBLE PRECISION, WITHHELD_BEFORE DOUBLE PRECISION)
AS
DECLARE F DATE;
DECLARE T DATE;
DECLARE Y1 DATE;
BEGIN
  SELECT FROMDATE, TODATE FROM PERIODREF WHERE CDPERIOD = :ACDPERIOD INTO :F, :T;
  IF (F IS NULL) THEN
    F = CAST('TODAY' AS DATE);
  IF (T IS NULL) THEN
    T = F;
  Y1 = CAST(EXTRACT(YEAR FROM F) || '-01-01' AS DATE);
  SELECT COALESCE(SUM(IIF((R.CDTYPEOFPAY = 10 AND R.CDTAXCODE <> 0) OR R.CDKINDOFPAY = 347, R.SUMMAPAY, 0)), 0),
         COALESCE(SUM(IIF(R.CDTYPEOFPAY = 10 AND R.CDTAXCODE <> 0, R.DEDUCT_SUMMA, 0)), 0),
         COALESCE(SUM(IIF((R.CODE_DEDUCT <> 0 AND R.CDTAXCODE = 0 AND R.CDTYPEOFPAY <> 10)
                          OR R.CDKINDOFPAY IN (469, 472), R.SUMMAPAY, 0)), 0),
         COALESCE(SUM(IIF(R.CDKINDOFPAY = 215, R.SUMMAPAY, 0)), 0),
         COALESCE(SUM(IIF(R.CDKINDOFPAY = 215 AND R.DATESTART < :F, R.SUMMAPAY, 0)), 0)
    FROM PAYROLL R
    WHERE R.CDCLIENT = :ACDEMPLOYEE AND R.CDCLIENTFIRM = :ACDCLIENTFIRM AND R.DATESTART >= :Y1 AND R.DATESTART <= :T
    INTO :INCOME, :FREED, :DEDUCTED, :WITHHELD, :WITHHELD_BEFORE;
  BASE = MAXVALUE(INCOME - FREED - DEDUCTED, 0);
  SUSPEND;
END^

SET TERM ; ^
