SET TERM ^ ;

/* The firm whose chart a client works with: a subdivision (sign 4) uses its
   firm's, the organisation as a whole (1004) the standard chart of firm 0.
   The walk up the parent tree is bounded: a cycle there ends at the client
   reached last. */
CREATE OR ALTER FUNCTION BLNACC_CHART_FIRM (CDCLIENT INTEGER) RETURNS INTEGER
AS
DECLARE VARIABLE C INTEGER;
DECLARE VARIABLE S INTEGER;
DECLARE VARIABLE P INTEGER;
DECLARE VARIABLE I INTEGER = 0;
BEGIN
  C = COALESCE(CDCLIENT, 0);
  WHILE (I < 16) DO
  BEGIN
    IF (C = 1004 OR C = 0) THEN
      RETURN 0;
    S = NULL;
    P = NULL;
    SELECT CDSIGNCLIENT, CDCLIENTPARENT FROM CLIENTREF WHERE CDCLIENT = :C INTO :S, :P;
    IF (S IS DISTINCT FROM 4 OR COALESCE(P, 0) = 0) THEN
      RETURN C;
    C = P;
    I = I + 1;
  END
  RETURN C;
END^

SET TERM ; ^
