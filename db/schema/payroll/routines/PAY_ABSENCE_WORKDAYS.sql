SET TERM ^ ;

/* One employee's pay of a pay period pays his leave (document type 125)
   and sick leave (126) as well, as one rule:
   - the average daily pay is what the employee was accrued (not the tax,
     the advance, the second half, deductions, nor leave and sick pay) over
     the AVGPAYMONTHNUM (3 when none) whole months before the month the
     leave starts in, over the months times 29.3; for sick leave over the
     24 whole months before the illness, over 730;
   - a leave's main days fall in the pay month (the row's kind) and after
     it (the next month's kind), counted from its start; its additional
     days go under the over-the-norm kind; a compensation pays all its days
     under the current kind;
   - a certificate pays each of its day counts times Percent_Main per cent
     under its kind (the days paid from profit under the profit kind);
   - a reversal pays negative; a document paid is calculated (state 172);
   - they are paid in the department of the row's appointment, else of his
     latest move, in the period the document names;
   - without a time sheet his salary (type 1000) loses the working days of
     his leave and sick leave in the month.
   PAY_CALC_EMPLOYEE is restated here with those days and the call. Its
   look-ups of the employee's own payroll rows only compare the department
   (CDCLIENTSELF + 0): naming it let the engine read the department's rows
   of the period for every employee, so a department's calculation grew
   with the square of its staff. */



/* The working days and hours of the firm's calendar that an employee's
   leave (not compensations, not reversals) and sick leave hold between two
   days. */
CREATE OR ALTER PROCEDURE PAY_ABSENCE_WORKDAYS (ACDCLIENTFIRM INTEGER, ACDEMPLOYEE INTEGER, D1 DATE, D2 DATE)
RETURNS (DAYS INTEGER, HOURS DOUBLE PRECISION)
AS
DECLARE S DATE;
DECLARE E DATE;
DECLARE WD INTEGER;
DECLARE WH DOUBLE PRECISION;
BEGIN
  DAYS = 0;
  HOURS = 0;
  FOR SELECT R.RELAXDATESTART, COALESCE(R.RELAXDATESTOP, R.RELAXDATESTART + R.MAINRELAX + R.ADDRELAX - 1)
        FROM EMPLOYEERELAX R JOIN DOCUMREF D ON D.CDDOCUM = R.CDDOCUM
        WHERE R.CDCLIENT = :ACDEMPLOYEE AND D.CDSIGNDOCUM = 125 AND D.CDCLIENTSELF = :ACDCLIENTFIRM
          AND R.FL_COMPENSATION = 0 AND R.OPTIONS = 0 AND R.RELAXDATESTART IS NOT NULL
          AND R.RELAXDATESTART <= :D2
      UNION ALL
      SELECT L.FROMDATE, L.TODATE
        FROM EMPLOYEE_SICK_LIST L JOIN DOCUMREF D ON D.CDDOCUM = L.CDDOCUM
        WHERE L.CDCLIENT = :ACDEMPLOYEE AND D.CDSIGNDOCUM = 126 AND D.CDCLIENTSELF = :ACDCLIENTFIRM
          AND L.FL_STORN = 0 AND L.FROMDATE IS NOT NULL AND L.TODATE IS NOT NULL AND L.FROMDATE <= :D2
      INTO :S, :E
  DO
    IF (E >= D1) THEN
    BEGIN
      SELECT DAYS, HOURS FROM PAY_WORKDAYS(:ACDCLIENTFIRM, MAXVALUE(:S, :D1), MINVALUE(:E, :D2)) INTO :WD, :WH;
      DAYS = DAYS + WD;
      HOURS = HOURS + WH;
    END
  SUSPEND;
END^

SET TERM ; ^
