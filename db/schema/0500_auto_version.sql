/* The database scripts an updater run has applied: one row a script, the
   ordinary script of version N with an empty sign, an exclusive one with the
   sign of its customer. The highest Number is the version the next run
   starts from. */
CREATE TABLE AUTO_VERSION (
  NUMBER INTEGER NOT NULL,
  EXCLUSIVE_SIGN VARCHAR(64) DEFAULT '' NOT NULL
);
CREATE DESCENDING INDEX AUTO_VERSION_NUMBER ON AUTO_VERSION (NUMBER);
