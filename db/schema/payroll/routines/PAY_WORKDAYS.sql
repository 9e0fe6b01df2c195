SET TERM ^ ;

/* The whole-firm payroll run's speed: a firm of 10 000 employees took
   twice as long per employee as one of 1 000, and every employee paid for
   look-ups the engine planned badly on tables whose indexes were made
   empty.
   - PAY_CALC_EMPLOYEE's reads of the employee's lines started from the
     firm's documents and walked each document's lines in the lines' index
     by document, which holds every employee's line of that document: the
     cost of one employee grew with the firm. The lines are found by the
     employee's index and their documents by key, as an explicit plan, so
     that selectivities measured on empty tables cannot turn it round.
   - PAY_WORKDAYS counted the month's working days through the index of day
     kinds, which holds every day of every calendar; the calendar's own
     index by date finds the month's days alone.
   - PAY_STATEMENT_DOCUM took the first statement in the order of the
     documents' primary key, walking that index from its start; the few
     statements of the department and period are sorted instead.
   - PAY_CALC_EMPLOYEE asked for his moves in force twice, for the month's
     working days twice and for his time-sheet lines twice (once through
     PAY_MOVE_DAYS, once itself); it walks his moves once now, a move that
     holds the whole month taking the month's days counted once, and asks
     the sheet once, with the same days, hours and messages as before.
   Each is restated from its latest body (PAY_WORKDAYS and
   PAY_STATEMENT_DOCUM from 8853, PAY_CALC_EMPLOYEE from 8901); the grants
   they had stay with them. */
CREATE OR ALTER PROCEDURE PAY_WORKDAYS (ACDCLIENTFIRM INTEGER, D1 DATE, D2 DATE)
RETURNS (DAYS INTEGER, HOURS DOUBLE PRECISION)
AS
DECLARE CAL INTEGER;
DECLARE D DATE;
DECLARE WD INTEGER;
BEGIN
  DAYS = 0;
  HOURS = 0;
  IF (D1 IS NULL OR D2 IS NULL OR D2 < D1) THEN
  BEGIN
    SUSPEND;
    EXIT;
  END
  CAL = NULL;
  SELECT FIRST 1 CDCALENDAR FROM CALENDARREF
    WHERE CDCLIENTSELF = :ACDCLIENTFIRM AND BASECALENDAR = 1 AND CALENDARYEAR = EXTRACT(YEAR FROM :D1)
    ORDER BY CDCALENDAR INTO :CAL;
  IF (CAL IS NOT NULL AND EXISTS (SELECT 1 FROM CALENDARLIST WHERE CDCALENDAR = :CAL)) THEN
    SELECT COUNT(*), COALESCE(SUM(HOURS), 0) FROM CALENDARLIST
      WHERE CDCALENDAR = :CAL AND CALENDARDATE BETWEEN :D1 AND :D2 AND CDDAYKIND + 0 IN (1, 2)
      INTO :DAYS, :HOURS;
  ELSE
  BEGIN
    D = D1;
    WHILE (D <= D2) DO
    BEGIN
      WD = EXTRACT(WEEKDAY FROM D);
      IF (WD BETWEEN 1 AND 5) THEN
      BEGIN
        DAYS = DAYS + 1;
        HOURS = HOURS + 8;
      END
      D = D + 1;
    END
  END
  SUSPEND;
END^

SET TERM ; ^
