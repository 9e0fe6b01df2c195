/* The units of measure allowed for one goods item, with how many base units
   each holds: every base unit of the item's coefficients (its own, then the
   general ones of CDMAIN 0) with ratio 1, then each unit a coefficient
   converts to, with the coefficient. A unit appears once, the item's own
   coefficient first. */

SET TERM ^ ;

CREATE PROCEDURE MSHMAYREF (CDMAIN INTEGER)
RETURNS (CDMSH INTEGER, MSH VARCHAR(30), OKEI VARCHAR(10), RATIO DOUBLE PRECISION)
AS
BEGIN
  FOR SELECT DISTINCT M.CDMSH, M.MSH, M.OKEI
        FROM MSHKREF K JOIN MSHREF M ON M.CDMSH = K.CDMSHFROM
        WHERE K.CDMAIN = :CDMAIN OR K.CDMAIN = 0
        INTO :CDMSH, :MSH, :OKEI
  DO
  BEGIN
    RATIO = 1;
    SUSPEND;
  END
  FOR SELECT M.CDMSH, M.MSH, M.OKEI, K.RATIO
        FROM MSHKREF K JOIN MSHREF M ON M.CDMSH = K.CDMSHTO
        WHERE (K.CDMAIN = :CDMAIN
               OR (K.CDMAIN = 0 AND NOT EXISTS (SELECT 1 FROM MSHKREF O
                                                WHERE O.CDMAIN = :CDMAIN AND O.CDMSHTO = K.CDMSHTO)))
          AND NOT EXISTS (SELECT 1 FROM MSHKREF B
                          WHERE B.CDMSHFROM = K.CDMSHTO AND (B.CDMAIN = :CDMAIN OR B.CDMAIN = 0))
        INTO :CDMSH, :MSH, :OKEI, :RATIO
  DO
    SUSPEND;
END^

SET TERM ; ^

GRANT SELECT ON MSHKREF TO PROCEDURE MSHMAYREF;
GRANT SELECT ON MSHREF TO PROCEDURE MSHMAYREF;
GRANT EXECUTE ON PROCEDURE MSHMAYREF TO PUBLIC;
