SET TERM ^ ;

/* Sets a user's password from its plain text, trimmed as the client's
   coding trims it. For the database owner's own scripts; the programs use
   the coded form below. */
CREATE OR ALTER PROCEDURE USER_SET_PASSWORD (CDCLIENT INTEGER, PASSWORD VARCHAR(2000))
AS
BEGIN
  EXECUTE PROCEDURE USER_STORE_PASSWORD (:CDCLIENT, TRIM(CAST(COALESCE(:PASSWORD, '') AS VARCHAR(2000) CHARACTER SET OCTETS)));
END^

SET TERM ; ^
