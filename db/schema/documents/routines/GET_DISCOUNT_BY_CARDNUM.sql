SET TERM ^ ;

/* The discount of a card: the per cent of the client the card number is
   registered for, 0 for a number nobody holds. The client and the third
   argument are the callers' context and do not narrow the search. */
CREATE OR ALTER PROCEDURE GET_DISCOUNT_BY_CARDNUM (CARDNUM VARCHAR(255), CDCLIENTIN INTEGER, P3 INTEGER)
RETURNS (DISCOUNT DOUBLE PRECISION)
AS
BEGIN
  DISCOUNT = 0;
  IF (COALESCE(TRIM(CARDNUM), '') <> '') THEN
    SELECT FIRST 1 COALESCE(D.DISCOUNT_PERCENT, 0) FROM CLIENTDETAILREF D
      WHERE D.DISCOUNTCARDID = TRIM(:CARDNUM)
      ORDER BY D.CDCLIENT
      INTO :DISCOUNT;
  SUSPEND;
END^

SET TERM ; ^
