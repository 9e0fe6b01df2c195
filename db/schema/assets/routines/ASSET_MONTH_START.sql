SET TERM ^ ;

/* The first day of a date's month (the time of day dropped). */
CREATE OR ALTER PROCEDURE ASSET_MONTH_START (D DATE)
RETURNS (M DATE)
AS
BEGIN
  M = CAST(EXTRACT(YEAR FROM D) || '-' || EXTRACT(MONTH FROM D) || '-01' AS DATE);
  SUSPEND;
END^

SET TERM ; ^
