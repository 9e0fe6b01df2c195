SET TERM ^ ;

/* The unique constraint stays the guard against two sessions; this gives
   the user the document's number instead of the constraint's name. */
CREATE TRIGGER DOCUMLINK_ONCE FOR DOCUMLINK
ACTIVE BEFORE INSERT OR UPDATE POSITION 10
AS
DECLARE N VARCHAR(30);
BEGIN
  IF (EXISTS (SELECT 1 FROM DOCUMLINK L
              WHERE L.CDDOCUMFROM = NEW.CDDOCUMFROM AND L.CDDOCUMTO = NEW.CDDOCUMTO
                AND L.CDSIGNLINK = NEW.CDSIGNLINK AND L.CDDOCUMLINK <> NEW.CDDOCUMLINK)) THEN
  BEGIN
    N = NULL;
    SELECT DOCNUMBER FROM DOCUMREF WHERE CDDOCUM = NEW.CDDOCUMFROM INTO :N;
    EXCEPTION E_DOCUMLINK_TWICE 'Документ № ' || COALESCE(TRIM(N), NEW.CDDOCUMFROM)
                                || ' уже связан с этим документом';
  END
END^

SET TERM ; ^
