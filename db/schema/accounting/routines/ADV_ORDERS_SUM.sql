SET TERM ^ ;

/* What the person received against the report (expense orders 22 and
   payment-statement lines 65 paid out to them), less what they returned
   (receipt orders 21, income lines 64), in the national currency; the
   closing order counts unless left out. */
CREATE OR ALTER PROCEDURE ADV_ORDERS_SUM (CDDOCUMADV INTEGER, WITHCLOSING SMALLINT)
RETURNS (SUMMA DOUBLE PRECISION)
AS
BEGIN
  SELECT COALESCE(SUM(IIF(O.CDSIGNDOCUM IN (22, 65), O.SUMMADOCUM, -O.SUMMADOCUM)), 0)
    FROM DOCUMREF O
   WHERE O.CDDOCUMPARENT = :CDDOCUMADV AND O.CDSIGNDOCUM IN (21, 22, 64, 65)
     AND (:WITHCLOSING = 1 OR O.P1 IS NULL OR O.P1 <> '1')
    INTO :SUMMA;
  SUSPEND;
END^

SET TERM ; ^
