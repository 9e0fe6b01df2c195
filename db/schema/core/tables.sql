CREATE EXCEPTION E_NEXT_KEY_UNKNOWN_TABLE 'Нет генератора ключей для таблицы';

/* The ground every later script stands on: the one-row table that single
   values and generator values are selected from, and new keys per table. */
CREATE TABLE JOBS_EMPTY (
  ID INTEGER NOT NULL,
  CONSTRAINT PK_JOBS_EMPTY PRIMARY KEY (ID)
);

/* Which generator hands out the keys of which table. Table names are kept in
   upper case; a later script registers each table it creates:
     CREATE GENERATOR GEN_CLIENTREF;
     INSERT INTO KEY_GENERATORS (TABLE_NAME, GENERATOR_NAME) VALUES ('CLIENTREF', 'GEN_CLIENTREF'); */
CREATE TABLE KEY_GENERATORS (
  TABLE_NAME VARCHAR(31) NOT NULL,
  GENERATOR_NAME VARCHAR(31) NOT NULL,
  CONSTRAINT PK_KEY_GENERATORS PRIMARY KEY (TABLE_NAME)
);
