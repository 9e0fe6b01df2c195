SET TERM ^ ;

/* Firm rights on the asset tables of 6500_asset_register.sql, which comes
   before the firm-right procedures (6910): a card is written under its
   firm's right before and after the write, and the asset's pledges,
   precious materials, history and mileage under their card's firm. */
CREATE TRIGGER EQUIPREF_FIRM_RIGHT FOR EQUIPREF
ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 32000
AS
BEGIN
  EXECUTE PROCEDURE ROW_FIRMS_RIGHT(OLD.CDCLIENTSELF, NEW.CDCLIENTSELF, NULL);
END^

SET TERM ; ^
