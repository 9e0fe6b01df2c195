SET TERM ^ ;

/* New sections and copies are for the administrators only. */
CREATE OR ALTER PROCEDURE OPTIONS_CHECK_ADMIN
AS
BEGIN
  IF (SESSION_IS_ADMIN() = 0 AND CURRENT_USER <> 'SYSDBA') THEN
    EXCEPTION E_OPTIONS_COPY 'Настройки меняет и копирует только администратор';
END^

SET TERM ; ^
