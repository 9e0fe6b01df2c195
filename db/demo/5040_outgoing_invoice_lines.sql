/* Lines for the journal's demo outgoing invoices, so that their sums follow
   their lines as every trade invoice's do and the first line edit in a card
   does not reset them. The lines add up to the sums the journal showed, at
   20 % VAT inside the price, each line's VAT rounded to the kopeck and the
   lines' VAT adding up to the VAT the header had: Ромашка sells the bread
   and kvass it received, the warehouses drinks from their opening balances,
   and the departments, which keep no stock, services. The invoices keep
   their state, which moves no stock, so every rest stays what the incoming
   invoices made it (but Р-202's, which the stock card's demo ships once its
   lines are linked). The headers are set as the incoming ones are (VAT rate,
   roubles, VAT inside the price, handed over on their date), with the sum
   without VAT from the lines; the sums themselves come from the lines when
   the transaction commits. */

SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE D INTEGER;
DECLARE M INTEGER;
DECLARE N INTEGER;
DECLARE Q DOUBLE PRECISION;
DECLARE P DOUBLE PRECISION;
DECLARE A DOUBLE PRECISION;
DECLARE V DOUBLE PRECISION;
BEGIN
  FOR SELECT D, N, M, Q, P FROM (
        SELECT 103 AS D, 1 AS N, 1 AS M, 20.0 AS Q, 120.00 AS P FROM RDB$DATABASE
        UNION ALL SELECT 103, 2, 2, 13, 500.00 FROM RDB$DATABASE
        UNION ALL SELECT 105, 1, 10293, 2, 760.00 FROM RDB$DATABASE
        UNION ALL SELECT 106, 1, 1, 10, 125.00 FROM RDB$DATABASE
        UNION ALL SELECT 106, 2, 2, 3, 500.00 FROM RDB$DATABASE
        UNION ALL SELECT 114, 1, 10290, 2, 1425.00 FROM RDB$DATABASE
        UNION ALL SELECT 114, 2, 10286, 2, 725.00 FROM RDB$DATABASE
        UNION ALL SELECT 115, 1, 10044, 10, 34.60 FROM RDB$DATABASE
        UNION ALL SELECT 115, 2, 10046, 3, 118.00 FROM RDB$DATABASE
        UNION ALL SELECT 119, 1, 10042, 10, 34.00 FROM RDB$DATABASE
        UNION ALL SELECT 119, 2, 10043, 10, 30.00 FROM RDB$DATABASE) X
      INTO :D, :N, :M, :Q, :P
  DO
  BEGIN
    A = Q * P;
    V = ROUND(A * 20 / 120, 2);
    INSERT INTO MOVELIST (CDDOCUM, CDMAIN, CDMSH, MSHRATE, DOCHOWMANYVISIBLE, HOWMANYVISIBLE, PRICEVISIBLE,
                          PRICEBASEVISIBLE, PRICESCFVISIBLE, NDS_P, NDSVISIBLE, SUMMAVISIBLE, SUMMASCFVISIBLE,
                          SUMMNDSVISIBLE, CDMONEY, MONEYRATE, LINEPOS, OPTIONS, CDECONOMY)
      SELECT :D, CDMAIN, CDMSH, 1, :Q, :Q, :P, :P, ROUND(:P * 100 / 120, 2), 20, ROUND(:P * 20 / 120, 2), :A,
             :A - :V, :V, 1, 1, :N, 256, 0
        FROM MAINREF WHERE CDMAIN = :M;
  END
  UPDATE DOCUMREF SET NDS_P = 20, CDMONEY = 1, MONEYRATE = 1, OPTIONS = 256, REALDATE = DOCDATE,
      SUMMADOCUMPREV = (SELECT SUM(L.SUMMASCFVISIBLE) FROM MOVELIST L WHERE L.CDDOCUM = DOCUMREF.CDDOCUM)
    WHERE CDDOCUM IN (103, 105, 106, 114, 115, 119);
END^
SET TERM ; ^
COMMIT;
