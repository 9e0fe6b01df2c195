/* The sum of an asset document follows its lines: the journal lists
   DOCUMREF.SUMMADOCUM, and the cards never compute it, so the lines any
   writer leaves (the cards, "Добавить список" through
   ADD_OS_MOVELIST_INVCARD, a script) give the header its sum. It is the
   lines' balance cost (the price times the quantity); a change of cost
   (108) sums the change, the new cost less the old. Both header sums are
   written, in the national currency the assets are kept in.
   The lines' triggers only note the touched documents; the sums are
   counted once per document when the transaction commits, so a save of
   many lines updates its header once (with one change-history entry), and
   a rolled-back save changes nothing. A header written with a sum of its
   own (a card that read it before its lines changed) gets the counted one. */

SET TERM ^ ;

CREATE FUNCTION ASSET_DOCUM_SUM (CDDOCUM INTEGER, CDSIGNDOCUM INTEGER) RETURNS DOUBLE PRECISION
AS
DECLARE S DOUBLE PRECISION;
BEGIN
  SELECT ROUND(COALESCE(SUM(IIF(:CDSIGNDOCUM = 108,
                                COALESCE(L.PRICESCFVISIBLE, 0) - COALESCE(L.PRICEVISIBLE, 0),
                                COALESCE(L.PRICEVISIBLE, 0)) * COALESCE(L.HOWMANYVISIBLE, 0)), 0), 2)
    FROM MOVELIST L WHERE L.CDDOCUM = :CDDOCUM
    INTO :S;
  RETURN S;
END^

SET TERM ; ^
COMMIT;

/* The asset documents whose lines the current transaction changed. */
CREATE GLOBAL TEMPORARY TABLE ASSET_SUMS_PENDING (
  CDDOCUM INTEGER NOT NULL,
  CONSTRAINT PK_ASSET_SUMS_PENDING PRIMARY KEY (CDDOCUM)
) ON COMMIT DELETE ROWS;
COMMIT;

SET TERM ^ ;

/* A line's change that moves no amount (its comment, operation, accounts)
   leaves the sum as it is. The line carries its header's type
   (MOVELIST_HEADER). */
CREATE TRIGGER MOVELIST_ASSET_SUMS FOR MOVELIST
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 61
AS
BEGIN
  IF (UPDATING) THEN
    IF (NEW.CDDOCUM = OLD.CDDOCUM AND NEW.PRICEVISIBLE IS NOT DISTINCT FROM OLD.PRICEVISIBLE
        AND NEW.PRICESCFVISIBLE IS NOT DISTINCT FROM OLD.PRICESCFVISIBLE
        AND NEW.HOWMANYVISIBLE IS NOT DISTINCT FROM OLD.HOWMANYVISIBLE) THEN
      EXIT;
  IF (NOT INSERTING AND OLD.CDSIGNDOCUM IN (106, 108, 109, 110, 111, 113)) THEN
    UPDATE OR INSERT INTO ASSET_SUMS_PENDING (CDDOCUM) VALUES (OLD.CDDOCUM) MATCHING (CDDOCUM);
  IF (NOT DELETING AND NEW.CDSIGNDOCUM IN (106, 108, 109, 110, 111, 113)) THEN
    UPDATE OR INSERT INTO ASSET_SUMS_PENDING (CDDOCUM) VALUES (NEW.CDDOCUM) MATCHING (CDDOCUM);
END^

/* The header's own write keeps the counted sum. */
CREATE TRIGGER DOCUMREF_ASSET_SUMS FOR DOCUMREF
ACTIVE BEFORE INSERT OR UPDATE POSITION 12
AS
DECLARE S DOUBLE PRECISION;
BEGIN
  IF (NEW.CDSIGNDOCUM NOT IN (106, 108, 109, 110, 111, 113)) THEN
    EXIT;
  S = ASSET_DOCUM_SUM(NEW.CDDOCUM, NEW.CDSIGNDOCUM);
  NEW.SUMMADOCUM = S;
  NEW.SUMMADOCUMVISIBLE = S;
END^

/* A header whose sum is right already is not written again, so an
   unchanged document gets no change-history entry. A failure here fails
   the commit, and the saving card rolls back with its changes kept. */
CREATE TRIGGER ASSET_SUMS_ON_COMMIT
ACTIVE ON TRANSACTION COMMIT POSITION 1
AS
DECLARE D INTEGER;
DECLARE T INTEGER;
DECLARE S DOUBLE PRECISION;
DECLARE SEEN INTEGER = 0;
BEGIN
  FOR SELECT P.CDDOCUM, R.CDSIGNDOCUM FROM ASSET_SUMS_PENDING P LEFT JOIN DOCUMREF R ON R.CDDOCUM = P.CDDOCUM
    INTO :D, :T
  DO
  BEGIN
    SEEN = 1;
    /* A deleted document has no header to write. */
    IF (T IS NULL) THEN
      CONTINUE;
    S = ASSET_DOCUM_SUM(:D, :T);
    UPDATE DOCUMREF SET SUMMADOCUM = :S, SUMMADOCUMVISIBLE = :S
      WHERE CDDOCUM = :D AND (SUMMADOCUM IS DISTINCT FROM :S OR SUMMADOCUMVISIBLE IS DISTINCT FROM :S);
  END
  /* A commit that keeps its transaction (commit retaining) starts afresh. */
  IF (SEEN = 1) THEN
    DELETE FROM ASSET_SUMS_PENDING;
END^

SET TERM ; ^
COMMIT;

GRANT SELECT ON MOVELIST TO FUNCTION ASSET_DOCUM_SUM;
GRANT SELECT, INSERT, UPDATE, DELETE ON ASSET_SUMS_PENDING TO PUBLIC;
GRANT SELECT, INSERT, UPDATE, DELETE ON ASSET_SUMS_PENDING TO TRIGGER MOVELIST_ASSET_SUMS;
GRANT EXECUTE ON FUNCTION ASSET_DOCUM_SUM TO TRIGGER DOCUMREF_ASSET_SUMS;
GRANT EXECUTE ON FUNCTION ASSET_DOCUM_SUM TO TRIGGER ASSET_SUMS_ON_COMMIT;
GRANT SELECT, DELETE ON ASSET_SUMS_PENDING TO TRIGGER ASSET_SUMS_ON_COMMIT;
GRANT SELECT, UPDATE ON DOCUMREF TO TRIGGER ASSET_SUMS_ON_COMMIT;
GRANT EXECUTE ON FUNCTION ASSET_DOCUM_SUM TO PUBLIC;
COMMIT;
