/* The ground every later script stands on: the one-row table that single
   values and generator values are selected from, and new keys per table. */

CREATE TABLE JOBS_EMPTY (
  ID INTEGER NOT NULL,
  CONSTRAINT PK_JOBS_EMPTY PRIMARY KEY (ID)
);
INSERT INTO JOBS_EMPTY (ID) VALUES (1);

/* Which generator hands out the keys of which table. Table names are kept in
   upper case; a later script registers each table it creates:
     CREATE GENERATOR GEN_CLIENTREF;
     INSERT INTO KEY_GENERATORS (TABLE_NAME, GENERATOR_NAME) VALUES ('CLIENTREF', 'GEN_CLIENTREF'); */
CREATE TABLE KEY_GENERATORS (
  TABLE_NAME VARCHAR(31) NOT NULL,
  GENERATOR_NAME VARCHAR(31) NOT NULL,
  CONSTRAINT PK_KEY_GENERATORS PRIMARY KEY (TABLE_NAME)
);

CREATE EXCEPTION E_NEXT_KEY_UNKNOWN_TABLE 'Нет генератора ключей для таблицы';

SET TERM ^ ;

/* A new key for a table, executed or selected:
     EXECUTE PROCEDURE NEXT_KEY 'ClientRef'
     SELECT RES FROM NEXT_KEY('ClientRef')
   The generator's name comes from KEY_GENERATORS and is checked against the
   system tables, never taken from the caller. */
CREATE PROCEDURE NEXT_KEY (TABLE_NAME VARCHAR(31))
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
  EXECUTE STATEMENT 'SELECT GEN_ID(' || TRIM(GEN) || ', 1) FROM RDB$DATABASE' INTO :RES;
  SUSPEND;
END^

SET TERM ; ^
