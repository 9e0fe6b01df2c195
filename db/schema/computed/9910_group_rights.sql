/* Runs after every other script, 9900 included: what the scripts granted
   PUBLIC becomes the group logins' (GROUP_RIGHTS), and PUBLIC, that is the
   connect user and any login that is not a group's, keeps only the first
   login stage. */

SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE T SMALLINT;
DECLARE N VARCHAR(31);
DECLARE P CHAR(1);
DECLARE F VARCHAR(31);
BEGIN
  FOR SELECT RDB$OBJECT_TYPE, TRIM(RDB$RELATION_NAME), TRIM(RDB$PRIVILEGE), TRIM(RDB$FIELD_NAME)
    FROM RDB$USER_PRIVILEGES
    WHERE RDB$USER = 'PUBLIC' AND RDB$OBJECT_TYPE IN (0, 5, 7, 14, 15)
      AND RDB$PRIVILEGE IN ('S', 'I', 'U', 'D', 'R', 'X', 'G')
    INTO :T, :N, :P, :F
  DO
  BEGIN
    IF (NOT ((T = 0 AND N = 'JOBS_EMPTY' AND P = 'S') OR (T = 5 AND N = 'CONNECTINGTOBASE' AND P = 'X'))) THEN
    BEGIN
      UPDATE OR INSERT INTO GROUP_RIGHTS (OBJECT_TYPE, OBJECT_NAME, PRIVILEGE) VALUES (:T, :N, :P)
        MATCHING (OBJECT_TYPE, OBJECT_NAME, PRIVILEGE);
      EXECUTE STATEMENT 'REVOKE ' || DECODE(P, 'S', 'SELECT', 'I', 'INSERT', 'U', 'UPDATE', 'D', 'DELETE',
                                            'R', 'REFERENCES', 'X', 'EXECUTE', 'G', 'USAGE')
        || ' ON ' || DECODE(T, 0, '', 5, 'PROCEDURE ', 7, 'EXCEPTION ', 14, 'GENERATOR ', 15, 'FUNCTION ')
        || N || ' FROM PUBLIC';
    END
  END
END^
SET TERM ; ^
COMMIT;

/* The one-row table the group logins read too. */
INSERT INTO GROUP_RIGHTS (OBJECT_TYPE, OBJECT_NAME, PRIVILEGE) VALUES (0, 'JOBS_EMPTY', 'S');
COMMIT;
EXECUTE PROCEDURE GRANT_GROUP_RIGHTS;
