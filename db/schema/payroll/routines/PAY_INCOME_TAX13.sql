SET TERM ^ ;

/* The income tax of 13 per cent of a base, in kopecks; none of a base
   that is not above 0. The calculation and the payslip's check share it. */
CREATE OR ALTER FUNCTION PAY_INCOME_TAX13 (ABASE DOUBLE PRECISION) RETURNS DOUBLE PRECISION
AS
BEGIN
  IF (COALESCE(ABASE, 0) <= 0) THEN
    RETURN 0;
  RETURN ROUND(ABASE * 0.13, 2);
END^

SET TERM ; ^
