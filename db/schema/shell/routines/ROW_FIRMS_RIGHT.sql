SET TERM ^ ;

/* A row's firm before and after the write (NULL where the row has none:
   OLD of an insert, NEW of a delete). Where SHARED is given, firm 0's rows
   are every firm's and take SHARED_WRITE_CHECK with that text. */
CREATE OR ALTER PROCEDURE ROW_FIRMS_RIGHT (OLDFIRM INTEGER, NEWFIRM INTEGER, SHARED VARCHAR(100))
AS
BEGIN
  IF (SHARED IS NOT NULL AND (OLDFIRM = 0 OR NEWFIRM = 0)) THEN
    EXECUTE PROCEDURE SHARED_WRITE_CHECK(:SHARED);
  /* No firm, or one already allowed in this transaction, is answered here
     without a further call: a payroll run writes its rows by the ten
     thousand. */
  IF (COALESCE(OLDFIRM, 0) <> 0
      AND NOT EXISTS (SELECT 1 FROM SESSION_FIRM_RIGHTS WHERE CDCLIENTSELF = :OLDFIRM AND ALLOWED = 1)) THEN
    EXECUTE PROCEDURE CHECK_FIRM_RIGHT(:OLDFIRM);
  IF (NEWFIRM IS DISTINCT FROM OLDFIRM AND COALESCE(NEWFIRM, 0) <> 0
      AND NOT EXISTS (SELECT 1 FROM SESSION_FIRM_RIGHTS WHERE CDCLIENTSELF = :NEWFIRM AND ALLOWED = 1)) THEN
    EXECUTE PROCEDURE CHECK_FIRM_RIGHT(:NEWFIRM);
END^

SET TERM ; ^
