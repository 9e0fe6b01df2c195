/* The sums of a trade document's header follow its lines: the journal lists
   DOCUMREF.SUMMADOCUM, so whatever writes lines (the cards, the copying and
   loading procedures, a script) leaves the header's sums right. The lines'
   triggers only note the touched documents; the sums are counted once per
   document when the transaction commits, so a save of many lines updates
   its header once (and the change history gets one entry, not one a line),
   and a rolled-back save changes no sum. Only incoming and outgoing
   invoices (types 1 and 2) are counted, as their stock is: other documents
   keep the sums their own cards write. */

/* The journal's and the cards' sum columns; another piece of work may have
   added them already. */
EXECUTE PROCEDURE INVOICE_ADD_COLUMN ('DOCUMREF', 'SUMMADOCUMVISIBLE', 'DOUBLE PRECISION DEFAULT 0 NOT NULL');
COMMIT;
EXECUTE PROCEDURE INVOICE_ADD_COLUMN ('DOCUMREF', 'NDS', 'DOUBLE PRECISION DEFAULT 0 NOT NULL');
COMMIT;
EXECUTE PROCEDURE INVOICE_ADD_COLUMN ('DOCUMREF', 'PROD', 'DOUBLE PRECISION DEFAULT 0 NOT NULL');
COMMIT;
DROP PROCEDURE INVOICE_ADD_COLUMN;
COMMIT;

/* The documents whose lines the current transaction changed. */
CREATE GLOBAL TEMPORARY TABLE DOCUM_SUMS_PENDING (
  CDDOCUM INTEGER NOT NULL,
  CONSTRAINT PK_DOCUM_SUMS_PENDING PRIMARY KEY (CDDOCUM)
) ON COMMIT DELETE ROWS;
COMMIT;

SET TERM ^ ;

/* A line's change that moves no amount (its position, comment, accounts)
   leaves the sums as they are. */
CREATE TRIGGER MOVELIST_DOCUM_SUMS FOR MOVELIST
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 60
AS
BEGIN
  IF (UPDATING) THEN
    IF (NEW.CDDOCUM = OLD.CDDOCUM AND NEW.SUMMA IS NOT DISTINCT FROM OLD.SUMMA
        AND NEW.SUMMNDS IS NOT DISTINCT FROM OLD.SUMMNDS AND NEW.SUMMPROD IS NOT DISTINCT FROM OLD.SUMMPROD
        AND NEW.MONEYRATE IS NOT DISTINCT FROM OLD.MONEYRATE) THEN
      EXIT;
  IF (NOT INSERTING) THEN
    UPDATE OR INSERT INTO DOCUM_SUMS_PENDING (CDDOCUM) VALUES (OLD.CDDOCUM) MATCHING (CDDOCUM);
  IF (NOT DELETING) THEN
    UPDATE OR INSERT INTO DOCUM_SUMS_PENDING (CDDOCUM) VALUES (NEW.CDDOCUM) MATCHING (CDDOCUM);
END^

/* The sums in the national currency (a line's amounts are in the
   document's currency at the line's rate) and in the document's own. A
   header whose sums are already right is not written, so an unchanged
   document gets no change-history entry. A failure here fails the commit,
   and the saving card rolls back with its changes kept. */
CREATE TRIGGER DOCUM_SUMS_ON_COMMIT
ACTIVE ON TRANSACTION COMMIT POSITION 0
AS
DECLARE D INTEGER;
DECLARE S DOUBLE PRECISION;
DECLARE SV DOUBLE PRECISION;
DECLARE N DOUBLE PRECISION;
DECLARE P DOUBLE PRECISION;
DECLARE SEEN INTEGER = 0;
BEGIN
  FOR SELECT CDDOCUM FROM DOCUM_SUMS_PENDING INTO :D
  DO
  BEGIN
    SEEN = 1;
    SELECT COALESCE(SUM(L.SUMMA * L.MONEYRATE), 0), COALESCE(SUM(L.SUMMAVISIBLE), 0),
           COALESCE(SUM(L.SUMMNDS * L.MONEYRATE), 0), COALESCE(SUM(L.SUMMPROD * L.MONEYRATE), 0)
      FROM MOVELIST L WHERE L.CDDOCUM = :D
      INTO :S, :SV, :N, :P;
    UPDATE DOCUMREF SET SUMMADOCUM = :S, SUMMADOCUMVISIBLE = :SV, NDS = :N, PROD = :P
      WHERE CDDOCUM = :D AND CDSIGNDOCUM IN (1, 2)
        AND (SUMMADOCUM IS DISTINCT FROM :S OR SUMMADOCUMVISIBLE IS DISTINCT FROM :SV
             OR NDS IS DISTINCT FROM :N OR PROD IS DISTINCT FROM :P);
  END
  /* A commit that keeps its transaction (commit retaining) starts afresh;
     the many read-only commits that noted nothing write nothing. */
  IF (SEEN = 1) THEN
    DELETE FROM DOCUM_SUMS_PENDING;
END^

SET TERM ; ^
COMMIT;

GRANT SELECT, INSERT, UPDATE, DELETE ON DOCUM_SUMS_PENDING TO PUBLIC;
GRANT SELECT, INSERT, UPDATE, DELETE ON DOCUM_SUMS_PENDING TO TRIGGER MOVELIST_DOCUM_SUMS;
GRANT SELECT, DELETE ON DOCUM_SUMS_PENDING TO TRIGGER DOCUM_SUMS_ON_COMMIT;
GRANT SELECT ON MOVELIST TO TRIGGER DOCUM_SUMS_ON_COMMIT;
GRANT SELECT, UPDATE ON DOCUMREF TO TRIGGER DOCUM_SUMS_ON_COMMIT;
COMMIT;
