/* Payment orders for the demo report "Платёжное поручение", dated on the day
   the database is built so that they fall into the working period the
   program starts with. Keys 200-249 belong to the report demo rows. */
INSERT INTO DOCUMREF (CDDOCUM, CDSIGNDOCUM, DOCNUMBER, DOCDATE, CDCLIENTSELF, CDCLIENT, SUMMADOCUM, COMMENT)
  VALUES (200, 5, '101', 'TODAY', 1010, 1030, 125430.50, 'Оплата по счёту № 17 за товары, в т. ч. НДС 20 %');
INSERT INTO DOCUMREF (CDDOCUM, CDSIGNDOCUM, DOCNUMBER, DOCDATE, CDCLIENTSELF, CDCLIENT, SUMMADOCUM, COMMENT)
  VALUES (201, 5, '102', 'TODAY', 1010, 1011, 2000, 'Возврат займа по договору № 3, НДС не облагается');
INSERT INTO DOCUMREF (CDDOCUM, CDSIGNDOCUM, DOCNUMBER, DOCDATE, CDCLIENTSELF, CDCLIENT, SUMMADOCUM, COMMENT)
  VALUES (202, 5, '7', 'TODAY', 1011, 1030, 48000.01, 'Предоплата по договору поставки № 12, в т. ч. НДС 20 %');
COMMIT;

/* New documents are numbered above every demo key; the generator only moves up. */
SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE TOP INTEGER;
BEGIN
  SELECT MAX(CDDOCUM) FROM DOCUMREF INTO :TOP;
  IF (GEN_ID(GEN_DOCUMREF, 0) < COALESCE(TOP, 0)) THEN
    TOP = GEN_ID(GEN_DOCUMREF, COALESCE(TOP, 0) - GEN_ID(GEN_DOCUMREF, 0));
END^
SET TERM ; ^
COMMIT;
