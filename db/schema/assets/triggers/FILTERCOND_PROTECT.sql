SET TERM ^ ;

/* The saved search conditions are SQL fragments the search dialogs put into
   their queries: everyone reads them, only the administrators' group (or the
   database owner) writes them, whatever client writes. */
CREATE TRIGGER FILTERCOND_PROTECT FOR FILTERCOND
ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 5
AS
BEGIN
  IF (SESSION_MAY_ADMINISTER() = 0) THEN
    EXCEPTION E_PROTECTED_ROW 'Условия отбора может изменить только администратор';
END^

SET TERM ; ^
