SET TERM ^ ;

/* Data every firm shares: administrators only. */
CREATE OR ALTER PROCEDURE SHARED_WRITE_CHECK (WHAT VARCHAR(100))
AS
BEGIN
  IF (SESSION_MAY_ADMINISTER() = 0) THEN
    EXCEPTION E_PROTECTED_ROW COALESCE(WHAT, 'Эти данные') || ' может изменить только администратор';
END^

SET TERM ; ^
