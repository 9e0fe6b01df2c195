SET TERM ^ ;

/* NEXT_KEY advances the generator through a dynamic statement, which by
   default runs with the session's rights only: the grants the procedure holds
   (9900_next_key_grants.sql) reach it only when the statement runs with the
   procedure's privileges. */
CREATE OR ALTER PROCEDURE NEXT_KEY (TABLE_NAME VARCHAR(31))
RETURNS (RES INTEGER)
AS
DECLARE VARIABLE GEN VARCHAR(31);
BEGIN
  GEN = NULL;
  SELECT G.RDB$GENERATOR_NAME
    FROM KEY_GENERATORS K
    JOIN RDB$GENERATORS G ON G.RDB$GENERATOR_NAME = K.GENERATOR_NAME
    WHERE K.TABLE_NAME = UPPER(TRIM(:TABLE_NAME))
    INTO :GEN;
  IF (GEN IS NULL) THEN
    EXCEPTION E_NEXT_KEY_UNKNOWN_TABLE 'Нет генератора ключей для таблицы ' || COALESCE(:TABLE_NAME, 'NULL');
  EXECUTE STATEMENT 'SELECT GEN_ID(' || TRIM(GEN) || ', 1) FROM RDB$DATABASE' WITH CALLER PRIVILEGES INTO :RES;
  SUSPEND;
END^

SET TERM ; ^
