SET TERM ^ ;

/* A time sheet's fill marks the days of its employees' leave (document
   type 125, not compensations, not reversals) and sick leave (126, not
   reversals) with each row's day sign (4 leave, 5 sick when the row names
   none), on the lines the fill keeps (not those made by hand), so a sheet
   filled before the leave was entered shows it after the next fill and the
   pay calculation reads those days as not worked. The sick sign is never
   typed into a sheet: it comes from here only.
   FILLTABEL is restated here with the marking. */
CREATE OR ALTER PROCEDURE PAYTABEL_MARK_ABSENCES (ACDPAYTABEL INTEGER)
AS
DECLARE F DATE;
DECLARE T DATE;
DECLARE EMP INTEGER;
DECLARE S INTEGER;
DECLARE A DATE;
DECLARE B DATE;
DECLARE DF INTEGER;
DECLARE DT INTEGER;
BEGIN
  SELECT P.FROMDATE, P.TODATE FROM PAYTABELREF R
    JOIN PERIODREF P ON P.CDPERIOD = R.CDPERIOD
    WHERE R.CDPAYTABEL = :ACDPAYTABEL INTO :F, :T;
  IF (F IS NULL OR T IS NULL) THEN
    EXIT;
  /* By employee of the sheet, so each reads only his own absences by the
     employee's index, however many years the tables hold. */
  FOR SELECT DISTINCT CDEMPLOYEE FROM PAYTABELLIST
        WHERE CDPAYTABEL = :ACDPAYTABEL AND FL_MANUAL = 0
        INTO :EMP
  DO
  FOR SELECT X.SIGN, X.A, X.B FROM (
        SELECT IIF(R.CDPAYDAYSIGN > 0, R.CDPAYDAYSIGN, 4) AS SIGN, R.RELAXDATESTART AS A,
               COALESCE(R.RELAXDATESTOP, R.RELAXDATESTART + R.MAINRELAX + R.ADDRELAX - 1) AS B
          FROM EMPLOYEERELAX R JOIN DOCUMREF D ON D.CDDOCUM = R.CDDOCUM
          WHERE R.CDCLIENT = :EMP AND R.RELAXDATESTART <= :T
            AND D.CDSIGNDOCUM = 125 AND R.FL_COMPENSATION = 0 AND R.OPTIONS = 0
        UNION ALL
        SELECT IIF(L.CDPAYDAYSIGN > 0, L.CDPAYDAYSIGN, 5), L.FROMDATE, L.TODATE
          FROM EMPLOYEE_SICK_LIST L JOIN DOCUMREF D ON D.CDDOCUM = L.CDDOCUM
          WHERE L.CDCLIENT = :EMP AND L.FROMDATE <= :T AND L.TODATE IS NOT NULL
            AND D.CDSIGNDOCUM = 126 AND L.FL_STORN = 0) X
      WHERE X.B >= :F
      ORDER BY X.A
      INTO :S, :A, :B
  DO
  BEGIN
    /* A line's day N is the period's N-th day, as its lines are made. */
    DF = MAXVALUE(:A, :F) - :F + 1;
    DT = MINVALUE(:B, :T) - :F + 1;
    UPDATE PAYTABELLIST SET
      D01 = IIF(1 BETWEEN :DF AND :DT, :S, D01),
      D02 = IIF(2 BETWEEN :DF AND :DT, :S, D02),
      D03 = IIF(3 BETWEEN :DF AND :DT, :S, D03),
      D04 = IIF(4 BETWEEN :DF AND :DT, :S, D04),
      D05 = IIF(5 BETWEEN :DF AND :DT, :S, D05),
      D06 = IIF(6 BETWEEN :DF AND :DT, :S, D06),
      D07 = IIF(7 BETWEEN :DF AND :DT, :S, D07),
      D08 = IIF(8 BETWEEN :DF AND :DT, :S, D08),
      D09 = IIF(9 BETWEEN :DF AND :DT, :S, D09),
      D10 = IIF(10 BETWEEN :DF AND :DT, :S, D10),
      D11 = IIF(11 BETWEEN :DF AND :DT, :S, D11),
      D12 = IIF(12 BETWEEN :DF AND :DT, :S, D12),
      D13 = IIF(13 BETWEEN :DF AND :DT, :S, D13),
      D14 = IIF(14 BETWEEN :DF AND :DT, :S, D14),
      D15 = IIF(15 BETWEEN :DF AND :DT, :S, D15),
      D16 = IIF(16 BETWEEN :DF AND :DT, :S, D16),
      D17 = IIF(17 BETWEEN :DF AND :DT, :S, D17),
      D18 = IIF(18 BETWEEN :DF AND :DT, :S, D18),
      D19 = IIF(19 BETWEEN :DF AND :DT, :S, D19),
      D20 = IIF(20 BETWEEN :DF AND :DT, :S, D20),
      D21 = IIF(21 BETWEEN :DF AND :DT, :S, D21),
      D22 = IIF(22 BETWEEN :DF AND :DT, :S, D22),
      D23 = IIF(23 BETWEEN :DF AND :DT, :S, D23),
      D24 = IIF(24 BETWEEN :DF AND :DT, :S, D24),
      D25 = IIF(25 BETWEEN :DF AND :DT, :S, D25),
      D26 = IIF(26 BETWEEN :DF AND :DT, :S, D26),
      D27 = IIF(27 BETWEEN :DF AND :DT, :S, D27),
      D28 = IIF(28 BETWEEN :DF AND :DT, :S, D28),
      D29 = IIF(29 BETWEEN :DF AND :DT, :S, D29),
      D30 = IIF(30 BETWEEN :DF AND :DT, :S, D30),
      D31 = IIF(31 BETWEEN :DF AND :DT, :S, D31)
      WHERE CDPAYTABEL = :ACDPAYTABEL AND CDEMPLOYEE = :EMP AND FL_MANUAL = 0;
  END
END^

SET TERM ; ^
