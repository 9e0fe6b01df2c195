SET TERM ^ ;

/* The stock on a date reads the lines alone: each line carries its
   document's date, firm, type and state (the line triggers keep them), so a
   firm's rest is one pass over its lines without a look-up of the document
   per line, and one item's rest (a count's new line, its system quantity)
   goes by the item's index instead of through every document of the firm. */



/* The stock of a firm's goods (base units) at the end of the day of TODATE,
   the day's every document included, from what the stock counts: incoming
   (type 1) and outgoing (type 2) invoices in state 60, outgoing invoices
   being written off (state 80), applied counts (type 9 in state 30) by
   counted less system quantity. One item (CDMAININ), a group or a subgroup
   narrow it (0: any); services (group 1) keep no stock. EXCLUDEDOCUM (0:
   none) is left out, so that a count reads the stock without itself. Only
   items whose rest is not 0 are returned. */
CREATE OR ALTER PROCEDURE STOCK_REST_ON_DATE (TODATE DATE, CDCLIENTSELFIN INTEGER, CDMAININ INTEGER,
                                              CDSIGNIN INTEGER, CDSIGNSUBIN INTEGER, EXCLUDEDOCUM INTEGER)
RETURNS (CDMAIN INTEGER, HOWMANY DOUBLE PRECISION)
AS
DECLARE DAYAFTER DATE;
DECLARE ONEMAIN INTEGER;
DECLARE EXCLUDED INTEGER;
DECLARE SIGNIN INTEGER;
DECLARE SIGNSUBIN INTEGER;
BEGIN
  IF (TODATE IS NULL) THEN
    EXIT;
  /* Dialect 1 dates carry a time: the day's start, whatever time was given. */
  DAYAFTER = CAST(EXTRACT(YEAR FROM TODATE) || '-' || EXTRACT(MONTH FROM TODATE) || '-'
                  || EXTRACT(DAY FROM TODATE) AS DATE) + 1;
  ONEMAIN = COALESCE(CDMAININ, 0);
  EXCLUDED = COALESCE(EXCLUDEDOCUM, 0);
  SIGNIN = COALESCE(CDSIGNIN, 0);
  SIGNSUBIN = COALESCE(CDSIGNSUBIN, 0);
  IF (ONEMAIN <> 0) THEN
  BEGIN
    IF (NOT EXISTS (SELECT 1 FROM MAINREF M
                      WHERE M.CDMAIN = :ONEMAIN AND M.CDSIGN <> 1
                        AND (:SIGNIN = 0 OR M.CDSIGN = :SIGNIN)
                        AND (:SIGNSUBIN = 0 OR M.CDSIGNSUB = :SIGNSUBIN))) THEN
      EXIT;
    CDMAIN = ONEMAIN;
    HOWMANY = NULL;
    SELECT SUM(CASE WHEN L.CDSIGNDOCUM = 1 THEN L.HOWMANY
                    WHEN L.CDSIGNDOCUM = 2 THEN -L.HOWMANY
                    ELSE L.HOWMANY - L.DOCHOWMANY END)
      FROM MOVELIST L
      WHERE L.CDMAIN = :ONEMAIN AND L.CDCLIENTSELF = :CDCLIENTSELFIN AND L.DOCDATE < :DAYAFTER
        AND ((L.CDSIGNDOCUM IN (1, 2) AND L.CDSIGNSTATE = 60) OR (L.CDSIGNDOCUM = 2 AND L.CDSIGNSTATE = 80)
             OR (L.CDSIGNDOCUM = 9 AND L.CDSIGNSTATE = 30))
        AND L.CDDOCUM <> :EXCLUDED
      INTO :HOWMANY;
    IF (COALESCE(HOWMANY, 0) <> 0) THEN
      SUSPEND;
    EXIT;
  END
  /* The lines are summed first and the goods card is read once an item, not
     once a line: a firm's year holds ten lines an item and more. */
  FOR SELECT L.CDMAIN,
             SUM(CASE WHEN L.CDSIGNDOCUM = 1 THEN L.HOWMANY
                      WHEN L.CDSIGNDOCUM = 2 THEN -L.HOWMANY
                      ELSE L.HOWMANY - L.DOCHOWMANY END)
        FROM MOVELIST L
        WHERE L.CDCLIENTSELF = :CDCLIENTSELFIN AND L.DOCDATE < :DAYAFTER
          AND ((L.CDSIGNDOCUM IN (1, 2) AND L.CDSIGNSTATE = 60) OR (L.CDSIGNDOCUM = 2 AND L.CDSIGNSTATE = 80)
               OR (L.CDSIGNDOCUM = 9 AND L.CDSIGNSTATE = 30))
          AND L.CDDOCUM <> :EXCLUDED
          AND L.CDMAIN <> 0
        GROUP BY L.CDMAIN
        INTO :CDMAIN, :HOWMANY
  DO
    IF (HOWMANY <> 0 AND EXISTS (SELECT 1 FROM MAINREF M
                                   WHERE M.CDMAIN = :CDMAIN AND M.CDSIGN <> 1
                                     AND (:SIGNIN = 0 OR M.CDSIGN = :SIGNIN)
                                     AND (:SIGNSUBIN = 0 OR M.CDSIGNSUB = :SIGNSUBIN))) THEN
      SUSPEND;
END^

SET TERM ; ^
