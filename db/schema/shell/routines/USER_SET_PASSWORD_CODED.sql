SET TERM ^ ;

/* The same from the client's coded text: a user changes their own password,
   an administrator any user's. */
CREATE OR ALTER PROCEDURE USER_SET_PASSWORD_CODED (CDCLIENT INTEGER, PSW VARCHAR(4000))
AS
BEGIN
  IF (CURRENT_USER <> 'SYSDBA' AND SESSION_IS_ADMIN() = 0
      AND COALESCE(CDCLIENT, 0) <> SESSION_USER_KEY()) THEN
    EXCEPTION E_USER_PASSWORD 'Пароль не изменён: нет права менять пароль другого пользователя';
  EXECUTE PROCEDURE USER_STORE_PASSWORD (:CDCLIENT, PSW_DECODE(:PSW));
END^

SET TERM ; ^
