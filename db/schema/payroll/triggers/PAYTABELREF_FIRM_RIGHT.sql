SET TERM ^ ;

/* A sheet, a department's period values and its pay base are that
   department's firm's rows: the user needs its payroll right. A sheet's lines go
   with their sheet's firm. */
CREATE TRIGGER PAYTABELREF_FIRM_RIGHT FOR PAYTABELREF ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 32000
AS
BEGIN
  EXECUTE PROCEDURE PAYROLL_FIRMS_RIGHT(OLD.CDCLIENTSELF, NEW.CDCLIENTSELF);
END^

SET TERM ; ^
