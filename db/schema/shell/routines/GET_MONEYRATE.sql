SET TERM ^ ;

/* A currency's rate on a date (a date text, as the clients have always
   passed it), read from the new date column: the latest rate set on or before it; no row when the currency
   has none yet. */
CREATE OR ALTER PROCEDURE GET_MONEYRATE (CDMONEY INTEGER, ONDATE VARCHAR(40))
RETURNS (RATE DOUBLE PRECISION)
AS
DECLARE D DATE;
BEGIN
  D = COALESCE(DATE_OF_TEXT(ONDATE), CAST('TODAY' AS DATE));
  FOR SELECT FIRST 1 RATE FROM MONEYRATE
    WHERE CDMONEY = :CDMONEY AND DATEMONEYRATE <= :D
    ORDER BY DATEMONEYRATE DESC
    INTO :RATE
  DO
    SUSPEND;
END^

SET TERM ; ^
