SET TERM ^ ;

/* The types the money cards write: their national-currency sums follow
   what the card shows times the rate, as GET_DOCUM sums a goods document's
   lines. */
CREATE OR ALTER FUNCTION IS_MONEY_DOCUM_TYPE (CDSIGNDOCUM INTEGER) RETURNS SMALLINT
AS
BEGIN
  RETURN IIF(CDSIGNDOCUM IN (5, 21, 22, 23, 24, 25, 49, 50, 60, 62, 63, 64, 65), 1, 0);
END^

SET TERM ; ^
