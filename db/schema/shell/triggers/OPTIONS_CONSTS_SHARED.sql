SET TERM ^ ;

/* Settings: the templates of firm 0 and user 0 and the definitions of the
   additional fields (section ADDFIELDS) are every firm's (1004's are
   protected since the group rights came). A firm's own settings stay with
   the users who keep them, a user's own with their rule. */
CREATE TRIGGER OPTIONS_CONSTS_SHARED FOR OPTIONS_CONSTS
ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 32000
AS
BEGIN
  IF ((OLD.CDCLIENTSELF = 0 AND OLD.CDCLIENTUSER = 0) OR UPPER(OLD.SECTION) = 'ADDFIELDS'
      OR (NEW.CDCLIENTSELF = 0 AND NEW.CDCLIENTUSER = 0) OR UPPER(NEW.SECTION) = 'ADDFIELDS') THEN
    EXECUTE PROCEDURE SHARED_WRITE_CHECK('Шаблоны настроек и дополнительные поля');
END^

SET TERM ; ^
