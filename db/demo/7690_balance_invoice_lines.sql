/* Lines for the client-balance demo's invoices, so that their sums follow
   their lines as every trade invoice's do: each is one service line at 20 %
   VAT inside the price (a service moves no stock, so every rest stays what
   it was). The headers are set as the other demo invoices' are; the sums
   themselves come from the lines when the transaction commits. */

SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE D INTEGER;
DECLARE A DOUBLE PRECISION;
DECLARE V DOUBLE PRECISION;
BEGIN
  FOR SELECT CDDOCUM, SUMMADOCUM FROM DOCUMREF
        WHERE CDDOCUM IN (760, 762, 764, 766, 768, 775)
          AND NOT EXISTS (SELECT 1 FROM MOVELIST L WHERE L.CDDOCUM = DOCUMREF.CDDOCUM)
      INTO :D, :A
  DO
  BEGIN
    V = ROUND(A * 20 / 120, 2);
    INSERT INTO MOVELIST (CDDOCUM, CDMAIN, CDMSH, MSHRATE, DOCHOWMANYVISIBLE, HOWMANYVISIBLE, PRICEVISIBLE,
                          PRICEBASEVISIBLE, PRICESCFVISIBLE, NDS_P, NDSVISIBLE, SUMMAVISIBLE, SUMMASCFVISIBLE,
                          SUMMNDSVISIBLE, CDMONEY, MONEYRATE, LINEPOS, OPTIONS, CDECONOMY)
      SELECT :D, CDMAIN, CDMSH, 1, 1, 1, :A, :A, :A - :V, 20, :V, :A, :A - :V, :V, 1, 1, 1, 256, 0
        FROM MAINREF WHERE CDMAIN = 10293;
  END
  UPDATE DOCUMREF SET NDS_P = 20, CDMONEY = 1, MONEYRATE = 1, OPTIONS = 256, REALDATE = DOCDATE,
      SUMMADOCUMPREV = (SELECT SUM(L.SUMMASCFVISIBLE) FROM MOVELIST L WHERE L.CDDOCUM = DOCUMREF.CDDOCUM)
    WHERE CDDOCUM IN (760, 762, 764, 766, 768, 775);
END^
SET TERM ; ^
COMMIT;
