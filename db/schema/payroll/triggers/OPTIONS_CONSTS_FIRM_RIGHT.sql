SET TERM ^ ;

/* Settings: the owner and the administrators write any (the shared scopes
   keep their own triggers); anyone else needs a proven user, and a firm's
   settings for everyone (user 0) the firm's right. */
CREATE TRIGGER OPTIONS_CONSTS_FIRM_RIGHT FOR OPTIONS_CONSTS
ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 32000
AS
BEGIN
  IF (SESSION_MAY_ADMINISTER() = 1) THEN
    EXIT;
  IF (SESSION_USER_KEY() = 0) THEN
    EXCEPTION E_OPTIONS 'Настройка не записана: пользователь сеанса не подтверждён, войдите заново';
  IF (OLD.CDCLIENTUSER = 0) THEN
    EXECUTE PROCEDURE CHECK_FIRM_RIGHT(OLD.CDCLIENTSELF);
  IF (NEW.CDCLIENTUSER = 0 AND (OLD.CDCLIENTUSER IS DISTINCT FROM 0
                                OR NEW.CDCLIENTSELF IS DISTINCT FROM OLD.CDCLIENTSELF)) THEN
    EXECUTE PROCEDURE CHECK_FIRM_RIGHT(NEW.CDCLIENTSELF);
END^

SET TERM ; ^
