SET TERM ^ ;

/* A firm's persons are the firm's rows; the rows of every user need right
   91 for the firm (or administration), and a user's own rows are written
   by that user alone. */
CREATE TRIGGER REPORTPERSON_FIRM_RIGHT FOR REPORTPERSON
ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 32000
AS
DECLARE U INTEGER;
DECLARE SHARED SMALLINT;
DECLARE OTHERS SMALLINT;
BEGIN
  EXECUTE PROCEDURE CLIENT_FIRM_RIGHT(OLD.CDFIRM, NEW.CDFIRM);
  IF (SESSION_MAY_ADMINISTER() = 1) THEN
    EXIT;
  U = SESSION_USER_KEY();
  SHARED = 0;
  OTHERS = 0;
  IF (NOT INSERTING) THEN
  BEGIN
    IF (OLD.CDUSER = 0) THEN SHARED = 1;
    ELSE IF (OLD.CDUSER <> U) THEN OTHERS = 1;
  END
  IF (NOT DELETING) THEN
  BEGIN
    IF (NEW.CDUSER = 0) THEN SHARED = 1;
    ELSE IF (NEW.CDUSER <> U) THEN OTHERS = 1;
  END
  IF (OTHERS = 1) THEN
    EXCEPTION E_REPORTPERSON_RIGHT 'Ответственных лиц другого пользователя меняет только он сам';
  IF (SHARED = 1) THEN
  BEGIN
    IF (NOT EXISTS (SELECT 1 FROM CLIENTDOLIST L
                    WHERE L.CDCLIENT = :U AND L.CDDO = 91
                      AND (L.CDON = 0 OR L.CDON = OLD.CDFIRM OR L.CDON = NEW.CDFIRM))) THEN
      EXCEPTION E_REPORTPERSON_RIGHT 'Нет права менять ответственных лиц фирмы для всех пользователей';
  END
END^

SET TERM ; ^
