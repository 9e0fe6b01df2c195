/* Grants narrowed to what the rules need.

   - The stock figures of MOVELISTHOWMANY are derived from the posted lines:
     the groups keep SELECT, and only the routines that already write or
     read the table (its fill procedures and the triggers of the lines)
     write it. A routine added later that writes it gets its own GRANT.
   - The "another author's documents" switch is a protected setting now
     (OPT_CHG_ALIEN_DOCUM_ON): the generator's USAGE, which let any group
     login flip it for everyone outside any transaction, goes.

   A stored database whose group logins already hold these grants loses them
   here too (GROUP_RIGHTS and each group login), not only PUBLIC. */

SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE T SMALLINT;
DECLARE N VARCHAR(31);
DECLARE P CHAR(1);
DECLARE W VARCHAR(80);
DECLARE L VARCHAR(31);
DECLARE S VARCHAR(300);
BEGIN
  FOR SELECT T, N, P FROM (
        SELECT CAST(0 AS SMALLINT) AS T, CAST('MOVELISTHOWMANY' AS VARCHAR(31)) AS N, CAST('I' AS CHAR(1)) AS P
          FROM RDB$DATABASE
        UNION ALL SELECT 0, 'MOVELISTHOWMANY', 'U' FROM RDB$DATABASE
        UNION ALL SELECT 0, 'MOVELISTHOWMANY', 'D' FROM RDB$DATABASE
        UNION ALL SELECT 14, 'OPT_CHG_ALIEN_DOCUM', 'G' FROM RDB$DATABASE) R
      INTO :T, :N, :P
  DO
  BEGIN
    S = DECODE(P, 'I', 'INSERT', 'U', 'UPDATE', 'D', 'DELETE', 'G', 'USAGE') || ' ON '
        || DECODE(T, 0, '', 14, 'GENERATOR ') || N || ' FROM ';
    DELETE FROM GROUP_RIGHTS WHERE OBJECT_TYPE = :T AND OBJECT_NAME = :N AND PRIVILEGE = :P;
    FOR SELECT DISTINCT TRIM(RDB$USER) FROM RDB$USER_PRIVILEGES
      WHERE RDB$RELATION_NAME = :N AND RDB$PRIVILEGE = :P AND RDB$USER_TYPE = 8
        AND (RDB$USER = 'PUBLIC' OR RDB$USER IN (SELECT UPPER(TRIM(GROUPLOGIN)) FROM USERGROUPREF))
      INTO :L
    DO
      EXECUTE STATEMENT 'REVOKE ' || S || L;
  END

  /* The writers: every routine the engine knows to use the table. */
  FOR SELECT DISTINCT TRIM(RDB$DEPENDENT_NAME),
                      DECODE(RDB$DEPENDENT_TYPE, 2, 'TRIGGER ', 5, 'PROCEDURE ', 15, 'FUNCTION ')
    FROM RDB$DEPENDENCIES
    WHERE RDB$DEPENDED_ON_NAME = 'MOVELISTHOWMANY' AND RDB$DEPENDED_ON_TYPE = 0
      AND RDB$DEPENDENT_TYPE IN (2, 5, 15)
    INTO :N, :W
  DO
    EXECUTE STATEMENT 'GRANT SELECT, INSERT, UPDATE, DELETE ON MOVELISTHOWMANY TO ' || W || N;
END^
SET TERM ; ^
COMMIT;
