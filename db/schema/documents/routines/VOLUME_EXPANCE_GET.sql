SET TERM ^ ;

/* The correction for a temperature: always one row, KOEF Null when no
   range holds the temperature (or it is Null), so that the caller can say
   so rather than correct by nothing. */
CREATE OR ALTER PROCEDURE VOLUME_EXPANCE_GET (TEMPER DOUBLE PRECISION)
RETURNS (KOEF DOUBLE PRECISION)
AS
BEGIN
  KOEF = NULL;
  IF (TEMPER IS NOT NULL) THEN
    SELECT FIRST 1 KOEF FROM VOLUME_EXPANCE
      WHERE TEMPERFROM <= :TEMPER AND TEMPERTO > :TEMPER
      ORDER BY TEMPERFROM DESC
      INTO :KOEF;
  SUSPEND;
END^

SET TERM ; ^
