SET TERM ^ ;

/* The grants of GROUP_RIGHTS to one login. The login becomes part of the
   statement, so only a plain identifier passes. */
CREATE OR ALTER PROCEDURE GRANT_GROUP_RIGHTS_TO (GROUPLOGIN VARCHAR(31))
AS
DECLARE L VARCHAR(31);
DECLARE T SMALLINT;
DECLARE N VARCHAR(31);
DECLARE P CHAR(1);
DECLARE S VARCHAR(200);
BEGIN
  L = UPPER(TRIM(COALESCE(GROUPLOGIN, '')));
  IF (L = '' OR L = 'PUBLIC' OR L NOT SIMILAR TO '[A-Z][A-Z0-9_$]*') THEN
    EXCEPTION E_GROUP_LOGIN 'Неверное имя входа группы: ' || COALESCE(:GROUPLOGIN, 'NULL');
  FOR SELECT OBJECT_TYPE, TRIM(OBJECT_NAME), PRIVILEGE FROM GROUP_RIGHTS INTO :T, :N, :P
  DO
  BEGIN
    S = 'GRANT ' || DECODE(P, 'S', 'SELECT', 'I', 'INSERT', 'U', 'UPDATE', 'D', 'DELETE', 'R', 'REFERENCES',
                           'X', 'EXECUTE', 'G', 'USAGE')
        || ' ON ' || DECODE(T, 0, '', 5, 'PROCEDURE ', 7, 'EXCEPTION ', 14, 'GENERATOR ', 15, 'FUNCTION ')
        || N || ' TO ' || L;
    EXECUTE STATEMENT S;
  END
END^

SET TERM ; ^
