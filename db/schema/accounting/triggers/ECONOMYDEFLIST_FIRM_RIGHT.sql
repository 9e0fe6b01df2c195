SET TERM ^ ;

/* Firm 0's rules are everyone's; a firm's rules are written by those with
   the right to the firm. */
CREATE TRIGGER ECONOMYDEFLIST_FIRM_RIGHT FOR ECONOMYDEFLIST
ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 32000
AS
BEGIN
  EXECUTE PROCEDURE ROW_FIRMS_RIGHT(OLD.CDCLIENTSELF, NEW.CDCLIENTSELF,
                                    'Хозяйственные операции по умолчанию, общие для всех фирм,');
END^

SET TERM ; ^
