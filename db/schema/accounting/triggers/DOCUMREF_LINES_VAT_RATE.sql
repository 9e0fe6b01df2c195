SET TERM ^ ;

/* An invoice's header keeps its lines' VAT rate beside their VAT, so that
   what reads the header's rate (a new business operation recounts its VAT
   from it) finds the rate the lines were taxed at: the one rate all its
   lines share, 0 when their rates differ. It follows the lines whenever
   the database writes their sums into the header. */
CREATE TRIGGER DOCUMREF_LINES_VAT_RATE FOR DOCUMREF
ACTIVE BEFORE UPDATE POSITION 20
AS
DECLARE RMIN DOUBLE PRECISION;
DECLARE RMAX DOUBLE PRECISION;
BEGIN
  IF (NEW.CDSIGNDOCUM NOT IN (1, 2)
      OR (NEW.NDS IS NOT DISTINCT FROM OLD.NDS AND NEW.SUMMADOCUM IS NOT DISTINCT FROM OLD.SUMMADOCUM)) THEN
    EXIT;
  SELECT MIN(COALESCE(NDS_P, 0)), MAX(COALESCE(NDS_P, 0)) FROM MOVELIST WHERE CDDOCUM = NEW.CDDOCUM
    INTO :RMIN, :RMAX;
  IF (RMIN IS NOT NULL) THEN
    NEW.NDS_P = IIF(RMIN = RMAX, RMIN, 0);
END^

SET TERM ; ^
