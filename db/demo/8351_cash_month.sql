/* A month of cash on 50.01 in ООО «Ромашка»: an opening balance received
   the day before the month, then every third day of the month up to today
   cash from a buyer (template 15), and on the days between an advance to
   the cashier (16) or wages (18). Each order carries its operation, whose
   postings the cash summary statement reads. */
SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE T DATE;
DECLARE D DATE;
DECLARE K INTEGER;
DECLARE I INTEGER = 0;
DECLARE S DOUBLE PRECISION;
BEGIN
  T = CAST('TODAY' AS DATE);
  D = T - EXTRACT(DAY FROM T);
  K = GEN_ID(GEN_DOCUMREF, 1);
  INSERT INTO DOCUMREF (CDDOCUM, CDSIGNDOCUM, DOCNUMBER, DOCDATE, REALDATE, CDCLIENTSELF, CDCLIENT, CDCLIENTUSER,
                        CDCLIENTEMPLOYEE, CDECONOMY, CDMONEY, MONEYRATE, SUMMADOCUMVISIBLE, COMMENT)
    VALUES (:K, 21, 'К-0', :D, :D, 1010, 1030, 1104, 1104, 15, 1, 1, 20000, 'Остаток кассы на начало месяца');
  INSERT INTO ECONOMYDOCUM (CDDOCUM, CDECONOMY, SUMMA, COMMENT) VALUES (:K, 15, 20000, 'Остаток на начало');
  D = D + 1;
  WHILE (D <= T) DO
  BEGIN
    I = I + 1;
    K = GEN_ID(GEN_DOCUMREF, 1);
    IF (MOD(I, 3) = 1) THEN
    BEGIN
      S = 3000 + 250 * I;
      INSERT INTO DOCUMREF (CDDOCUM, CDSIGNDOCUM, DOCNUMBER, DOCDATE, REALDATE, CDCLIENTSELF, CDCLIENT, CDCLIENTUSER,
                            CDCLIENTEMPLOYEE, CDECONOMY, CDMONEY, MONEYRATE, SUMMADOCUMVISIBLE, COMMENT)
        VALUES (:K, 21, 'К-' || :I, :D, :D, 1010, 1030, 1104, 1104, 15, 1, 1, :S, 'Выручка наличными');
      INSERT INTO ECONOMYDOCUM (CDDOCUM, CDECONOMY, SUMMA, COMMENT) VALUES (:K, 15, :S, 'Выручка');
    END
    ELSE
    BEGIN
      S = IIF(MOD(I, 3) = 2, 1200, 2500);
      INSERT INTO DOCUMREF (CDDOCUM, CDSIGNDOCUM, DOCNUMBER, DOCDATE, REALDATE, CDCLIENTSELF, CDCLIENT, CDCLIENTUSER,
                            CDCLIENTEMPLOYEE, CDECONOMY, CDMONEY, MONEYRATE, SUMMADOCUMVISIBLE, COMMENT)
        VALUES (:K, 22, 'Р-' || :I, :D, :D, 1010, 1104, 1104, 1104, IIF(MOD(:I, 3) = 2, 16, 18), 1, 1, :S,
                IIF(MOD(:I, 3) = 2, 'Под отчёт', 'Заработная плата'));
      INSERT INTO ECONOMYDOCUM (CDDOCUM, CDECONOMY, SUMMA, COMMENT)
        VALUES (:K, IIF(MOD(:I, 3) = 2, 16, 18), :S, 'Выдача');
    END
    D = D + 1;
  END
END^
SET TERM ; ^
COMMIT;
