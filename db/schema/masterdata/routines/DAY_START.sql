SET TERM ^ ;

/* The midnight that starts a moment's day: the planning rows hold days, and
   in dialect 1 a DATE keeps its time. */
CREATE OR ALTER FUNCTION DAY_START (T TIMESTAMP) RETURNS TIMESTAMP
AS
BEGIN
  RETURN DATEADD(DATEDIFF(DAY FROM TIMESTAMP '1900-01-01 00:00:00' TO T) DAY TO TIMESTAMP '1900-01-01 00:00:00');
END^

SET TERM ; ^
