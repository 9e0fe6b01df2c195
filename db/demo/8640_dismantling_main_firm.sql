/* Writing desks (14400) in the main demo firm ООО «Ромашка» (1010) too: a
   new dismantling takes the journal's firm, and the administrator's
   journals open on 1010, so the desks to dismantle are there without the
   firm changed by hand. Priced as the firm's price list has them (6000),
   posted (state 60). */

SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE D INTEGER;
DECLARE U INTEGER;
BEGIN
  D = GEN_ID(GEN_DOCUMREF, 1);
  INSERT INTO DOCUMREF (CDDOCUM, CDSIGNDOCUM, CDSIGNSTATE, DOCNUMBER, DOCDATE, REALDATE, CDCLIENTSELF, CDCLIENT,
                        COMMENT, CDMONEY, MONEYRATE, UPDATESTATE, CDCLIENTUSER, OPTIONS)
    VALUES (:D, 1, 60, 'ВО-8640', 'TODAY', 'TODAY', 1010, 1023, 'Ввод остатков столов', 1, 1, 0, 1101, 256);
  SELECT CDMSH FROM MAINREF WHERE CDMAIN = 14400 INTO :U;
  INSERT INTO MOVELIST (CDDOCUM, CDMAIN, CDMSH, MSHRATE, DOCHOWMANYVISIBLE, HOWMANYVISIBLE, PRICEVISIBLE,
                        PRICEBASEVISIBLE, PRICESCFVISIBLE, NDS_P, NDSVISIBLE, SUMMAVISIBLE, SUMMASCFVISIBLE,
                        SUMMNDSVISIBLE, CDMONEY, MONEYRATE, LINEPOS, OPTIONS, CDECONOMY, CDCREATEVERSION)
    VALUES (:D, 14400, :U, 1, 3, 3, 6000, 6000, 5000, 20, 1000, 18000, 15000, 3000, 1, 1, 1, 256, 0, 1);
END^
SET TERM ; ^
COMMIT;
