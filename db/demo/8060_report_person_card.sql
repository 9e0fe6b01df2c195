/* The demo signatories that are the firm's own employees name them by key,
   as the client card's persons tab chooses them; ООО «Ромашка» also has a
   recipient for every report and the administrator's own "Сдал", the cash
   orders their cashier. */
UPDATE REPORTPERSON R
  SET CDCLIENT = (SELECT FIRST 1 C.CDCLIENT FROM CLIENTREF C
                  WHERE C.CLIENT = R.CLIENT AND C.CDSIGNCLIENT IN (1, 12) ORDER BY C.CDCLIENT)
  WHERE EXISTS (SELECT 1 FROM CLIENTREF C WHERE C.CLIENT = R.CLIENT AND C.CDSIGNCLIENT IN (1, 12));
INSERT INTO REPORTPERSON (CDREPORTPERSON, CDFIRM, CDREPORT, CDROLE, CDCLIENT, DOLGNOST, ORD, FROMDATE)
  VALUES (11, 1010, 0, 6, 4051, 'Кладовщик', 'Приказ № 12 от 01.02.2023', '01.02.2023');
INSERT INTO REPORTPERSON (CDREPORTPERSON, CDFIRM, CDREPORT, CDROLE, CDCLIENT, DOLGNOST, ORD, FROMDATE, CDUSER)
  VALUES (12, 1010, 0, 5, 1104, 'Кассир', NULL, '01.01.2024', 1101);
/* The cash orders (reports 6300 and 6301) are signed by the firm's cashier,
   who takes the money in (role 6) or hands it out (role 4), not by the
   storekeeper and the recipient of the goods forms. */
INSERT INTO REPORTPERSON (CDREPORTPERSON, CDFIRM, CDREPORT, CDROLE, CDCLIENT, DOLGNOST, ORD, FROMDATE)
  VALUES (13, 1010, 6300, 6, 1104, 'Кассир', NULL, '10.01.2020');
INSERT INTO REPORTPERSON (CDREPORTPERSON, CDFIRM, CDREPORT, CDROLE, CDCLIENT, DOLGNOST, ORD, FROMDATE)
  VALUES (14, 1010, 6301, 4, 1104, 'Кассир', NULL, '10.01.2020');
SET GENERATOR GEN_REPORTPERSON TO 14;
COMMIT;
