SET TERM ^ ;

/* The income tax of 13 per cent of a base, in whole roubles (50 kopecks
   and more up, as the tax is withheld and declared); none of a base that is
   not above 0. The calculation and the payslip's check share it. The base
   is taken to the kopeck and multiplied exactly, so that a tax of exactly
   half a rouble is not lost to a binary fraction. */
CREATE OR ALTER FUNCTION PAY_INCOME_TAX13 (ABASE DOUBLE PRECISION) RETURNS DOUBLE PRECISION
AS
DECLARE B NUMERIC(18, 2);
BEGIN
  IF (COALESCE(ABASE, 0) <= 0) THEN
    RETURN 0;
  B = ABASE;
  RETURN ROUND(B * 13 / 100, 0);
END^

SET TERM ; ^
