/* Loading asset cards asks for each line whether its inventory number is
   already in the register; without an index on it every question read all
   the assets' goods rows. */
CREATE INDEX IX_MAINREF_NAMED ON MAINREF (NAMED);
COMMIT;
