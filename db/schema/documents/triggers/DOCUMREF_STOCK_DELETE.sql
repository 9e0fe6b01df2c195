SET TERM ^ ;

/* The stock triggers count the inventory counts too: a count's line moves
   the stock by its counted less its system quantity, so a change of either
   refills the figures. */
CREATE TRIGGER DOCUMREF_STOCK_DELETE FOR DOCUMREF
ACTIVE BEFORE DELETE POSITION 50
AS
BEGIN
  IF (OLD.CDSIGNDOCUM IN (1, 2, 9)) THEN
    RDB$SET_CONTEXT('USER_TRANSACTION', 'STOCK_SELF_' || OLD.CDDOCUM, OLD.CDCLIENTSELF);
END^

SET TERM ; ^
