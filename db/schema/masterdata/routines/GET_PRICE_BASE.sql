SET TERM ^ ;

/* Base codes of a figures row: 0 the last incoming price, 1 the average
   incoming price, 2 the average price of the rest, 4 the retail price;
   any other code follows no base (-1) and the prices stay as typed. */
CREATE OR ALTER PROCEDURE GET_PRICE_BASE (OPTIONS INTEGER, PRICEIN DOUBLE PRECISION, PRICEINAVERAGE DOUBLE PRECISION,
                                PRICERETAIL DOUBLE PRECISION, PRICEINAVERAGEREST DOUBLE PRECISION)
RETURNS (BASE DOUBLE PRECISION)
AS
DECLARE KIND INTEGER;
BEGIN
  KIND = BIN_AND(COALESCE(OPTIONS, 0), 15);
  BASE = CASE KIND
           WHEN 0 THEN COALESCE(PRICEIN, 0)
           WHEN 1 THEN COALESCE(PRICEINAVERAGE, 0)
           WHEN 2 THEN COALESCE(PRICEINAVERAGEREST, 0)
           WHEN 4 THEN COALESCE(PRICERETAIL, 0)
           ELSE -1
         END;
  SUSPEND;
END^

SET TERM ; ^
