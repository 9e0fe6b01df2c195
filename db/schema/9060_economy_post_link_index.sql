/* The payment-link index of the posting halves holds only the halves of a
   link. Nearly every half has link 0, so an index of the plain column gave
   the optimizer (which on a fresh database knows no selectivity) an equal
   match for every "CDECONOMYLINK = 0" filter: each rewrite of an
   operation's postings, each firm of a balance read the whole index into a
   bitmap, and a month of depreciation of ten thousand assets did so ten
   thousand times over a growing table. Keyed on NULLIF(CDECONOMYLINK, 0),
   the index serves the look-up of a link's halves and none of those
   filters. */

DROP INDEX IX_ECONOMYPOST_LINK;
COMMIT;
CREATE INDEX IX_ECONOMYPOST_LINK ON ECONOMYPOST COMPUTED BY (NULLIF(CDECONOMYLINK, 0));
COMMIT;

SET TERM ^ ;

/* Drops the payment links between two operations with their payment
   postings; the operations' own payment fields are the caller's. The
   halves are found through the link index's own expression. */
ALTER PROCEDURE ECONOMYLINK_DROP (CDECONOMYDOCUM1 INTEGER, CDECONOMYDOCUM2 INTEGER)
AS
DECLARE L INTEGER;
BEGIN
  FOR SELECT CDECONOMYLINK FROM ECONOMYLINK
        WHERE (CDECONOMYDOCUM1 = :CDECONOMYDOCUM1 AND CDECONOMYDOCUM2 = :CDECONOMYDOCUM2)
           OR (CDECONOMYDOCUM1 = :CDECONOMYDOCUM2 AND CDECONOMYDOCUM2 = :CDECONOMYDOCUM1)
        INTO :L
  DO
  BEGIN
    DELETE FROM ECONOMYPOST WHERE NULLIF(CDECONOMYLINK, 0) = :L;
    DELETE FROM ECONOMYLINK WHERE CDECONOMYLINK = :L;
  END
END^

SET TERM ; ^
COMMIT;
