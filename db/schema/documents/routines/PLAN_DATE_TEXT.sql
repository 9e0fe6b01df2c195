SET TERM ^ ;

/* A date as the lists show it: dd.mm.yyyy. */
CREATE OR ALTER PROCEDURE PLAN_DATE_TEXT (D DATE)
RETURNS (T VARCHAR(10))
AS
BEGIN
  T = NULL;
  IF (D IS NOT NULL) THEN
    T = LPAD(EXTRACT(DAY FROM D), 2, '0') || '.' || LPAD(EXTRACT(MONTH FROM D), 2, '0') || '.'
        || EXTRACT(YEAR FROM D);
  SUSPEND;
END^

SET TERM ; ^
