SET TERM ^ ;

/* A card belongs to the firm of its department: the department's parent
   chain up to the first firm (sign 3), or the department itself when it is
   the firm (its writer's right to that firm is checked by
   6995_asset_firm_rights.sql, after the firm-right procedures exist). */
CREATE OR ALTER PROCEDURE EQUIP_FIRM_OF (CDCLIENT INTEGER)
RETURNS (CDCLIENTSELF INTEGER)
AS
DECLARE S INTEGER;
DECLARE P INTEGER;
DECLARE N INTEGER = 0;
BEGIN
  CDCLIENTSELF = COALESCE(CDCLIENT, 0);
  WHILE (CDCLIENTSELF <> 0 AND N < 32) DO
  BEGIN
    S = NULL;
    P = NULL;
    SELECT CDSIGNCLIENT, CDCLIENTPARENT FROM CLIENTREF WHERE CDCLIENT = :CDCLIENTSELF INTO :S, :P;
    IF (S IS DISTINCT FROM 4 OR COALESCE(P, 0) = 0) THEN
      LEAVE;
    CDCLIENTSELF = P;
    N = N + 1;
  END
  SUSPEND;
END^

SET TERM ; ^
