/* Additional fields: named text values users define for a table without
   changing it. Which fields a table has are settings (section ADDFIELDS, key
   the table's name, one row per field); their values are kept here by table,
   field and firm with the date they were written, and reached only through
   GET_ADD_FIELDS and SET_ADD_FIELDS. Names and values travel joined by the
   character with code 24, as the client joins them. */

/* The key fields of the keyed tables, by table name; a row per table. */
CREATE TABLE OBJ$KEY_GENS (
  TABLE_NAME VARCHAR(31) NOT NULL,
  PRIMARYKEYS VARCHAR(255),
  CONSTRAINT PK_OBJ$KEY_GENS PRIMARY KEY (TABLE_NAME)
);

CREATE TABLE ADD_FIELD_VALUES (
  TABLE_NAME VARCHAR(63) NOT NULL,
  FIELD_NAME VARCHAR(255) NOT NULL,
  CDCLIENTSELF INTEGER NOT NULL,
  DATEVALUE DATE NOT NULL,
  FIELD_VALUE VARCHAR(1000),
  CONSTRAINT PK_ADD_FIELD_VALUES PRIMARY KEY (TABLE_NAME, FIELD_NAME, CDCLIENTSELF, DATEVALUE)
);
