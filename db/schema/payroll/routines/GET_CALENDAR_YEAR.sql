SET TERM ^ ;

/* The year's figures of a calendar: the twelve months (CDITEM 0), then the
   quarters (1), the halves (2) and the year (3). Working days are those of
   kinds 1 and 2. */
CREATE OR ALTER PROCEDURE GET_CALENDAR_YEAR (CDCALENDAR INTEGER)
RETURNS (PERIODNAME VARCHAR(30), CALENDARDAYS INTEGER, WORKDAYS INTEGER, REST_DAYS INTEGER,
         WORKHOURS DOUBLE PRECISION, CDITEM INTEGER)
AS
DECLARE M INTEGER;
DECLARE P INTEGER;
DECLARE FROMMONTH INTEGER;
DECLARE TOMONTH INTEGER;
BEGIN
  /* CDITEM 0: months 1..12; 1: quarters; 2: halves; 3: the year. */
  CDITEM = 0;
  WHILE (CDITEM <= 3) DO
  BEGIN
    P = 1;
    WHILE ((CDITEM = 0 AND P <= 12) OR (CDITEM = 1 AND P <= 4) OR (CDITEM = 2 AND P <= 2) OR (CDITEM = 3 AND P = 1)) DO
    BEGIN
      IF (CDITEM = 0) THEN
      BEGIN
        FROMMONTH = P;
        TOMONTH = P;
        PERIODNAME = CASE P WHEN 1 THEN 'Январь' WHEN 2 THEN 'Февраль' WHEN 3 THEN 'Март' WHEN 4 THEN 'Апрель'
                       WHEN 5 THEN 'Май' WHEN 6 THEN 'Июнь' WHEN 7 THEN 'Июль' WHEN 8 THEN 'Август'
                       WHEN 9 THEN 'Сентябрь' WHEN 10 THEN 'Октябрь' WHEN 11 THEN 'Ноябрь' ELSE 'Декабрь' END;
      END
      ELSE IF (CDITEM = 1) THEN
      BEGIN
        FROMMONTH = P * 3 - 2;
        TOMONTH = P * 3;
        PERIODNAME = P || ' квартал';
      END
      ELSE IF (CDITEM = 2) THEN
      BEGIN
        FROMMONTH = P * 6 - 5;
        TOMONTH = P * 6;
        PERIODNAME = P || ' полугодие';
      END
      ELSE
      BEGIN
        FROMMONTH = 1;
        TOMONTH = 12;
        PERIODNAME = 'Год';
      END
      SELECT COUNT(*),
             COALESCE(SUM(CASE WHEN L.CDDAYKIND IN (1, 2) THEN 1 ELSE 0 END), 0),
             COALESCE(SUM(CASE WHEN L.CDDAYKIND IN (1, 2) THEN 0 ELSE 1 END), 0),
             COALESCE(SUM(L.HOURS), 0)
        FROM CALENDARLIST L
        WHERE L.CDCALENDAR = :CDCALENDAR
          AND EXTRACT(MONTH FROM L.CALENDARDATE) BETWEEN :FROMMONTH AND :TOMONTH
        INTO :CALENDARDAYS, :WORKDAYS, :REST_DAYS, :WORKHOURS;
      SUSPEND;
      P = P + 1;
    END
    CDITEM = CDITEM + 1;
  END
END^

SET TERM ; ^
