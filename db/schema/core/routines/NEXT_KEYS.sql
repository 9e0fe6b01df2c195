SET TERM ^ ;

/* A block of consecutive keys for a table in one call: a card adding
   thousands of lines at once (an inventory count loaded from its list)
   draws them together instead of one committed call a line. The generator
   moves by the block in one step, so no other session gets a key of it.
   Its rights are granted with NEXT_KEY's (9900_next_key_grants.sql). */
CREATE OR ALTER PROCEDURE NEXT_KEYS (TABLE_NAME VARCHAR(31), HOWMANY INTEGER)
RETURNS (RES INTEGER)
AS
DECLARE VARIABLE GEN VARCHAR(31);
DECLARE VARIABLE N INTEGER;
BEGIN
  GEN = NULL;
  SELECT G.RDB$GENERATOR_NAME
    FROM KEY_GENERATORS K
    JOIN RDB$GENERATORS G ON G.RDB$GENERATOR_NAME = K.GENERATOR_NAME
    WHERE K.TABLE_NAME = UPPER(TRIM(:TABLE_NAME))
    INTO :GEN;
  IF (GEN IS NULL) THEN
    EXCEPTION E_NEXT_KEY_UNKNOWN_TABLE 'Нет генератора ключей для таблицы ' || COALESCE(:TABLE_NAME, 'NULL');
  N = COALESCE(HOWMANY, 1);
  IF (N < 1) THEN
    N = 1;
  /* The first key of the block. */
  EXECUTE STATEMENT 'SELECT GEN_ID(' || TRIM(GEN) || ', ' || N || ') - ' || (N - 1) || ' FROM RDB$DATABASE'
    WITH CALLER PRIVILEGES INTO :RES;
  SUSPEND;
END^

SET TERM ; ^
