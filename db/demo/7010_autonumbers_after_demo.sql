/* ООО «Ромашка»'s numbering continues after the demo documents' own numbers
   (П-712 and Р-714 are the highest), so the first new invoice does not take
   the number of one already in the journal. */
UPDATE DOCUM_AUTONUMBERS SET NUMBER = 800
  WHERE CDCLIENT = 1010 AND CDSIGNDOCUM = 1 AND START_YEAR = EXTRACT(YEAR FROM CAST('NOW' AS DATE));
UPDATE DOCUM_AUTONUMBERS SET NUMBER = 800
  WHERE CDCLIENT = 1010 AND CDSIGNDOCUM = 2 AND START_YEAR = EXTRACT(YEAR FROM CAST('NOW' AS DATE));
COMMIT;
