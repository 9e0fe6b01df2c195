SET TERM ^ ;

/* The firm's depreciation document of a month (its last day), made when
   missing. */
CREATE OR ALTER PROCEDURE ASSET_MONTH_DOCUM (CDCLIENTSELF INTEGER, MEND DATE)
RETURNS (CDDOCUM INTEGER)
AS
BEGIN
  CDDOCUM = NULL;
  SELECT FIRST 1 CDDOCUM FROM DOCUMREF
    WHERE CDSIGNDOCUM = 117 AND DOCDATE = :MEND AND CDCLIENTSELF = :CDCLIENTSELF
    INTO :CDDOCUM;
  IF (CDDOCUM IS NULL) THEN
  BEGIN
    CDDOCUM = GEN_ID(GEN_DOCUMREF, 1);
    /* Prepared when run: later scripts give the documents NOT NULL columns
       whose defaults a statement compiled here would not know. */
    EXECUTE STATEMENT ('INSERT INTO DOCUMREF (CDDOCUM, CDSIGNDOCUM, DOCNUMBER, DOCDATE, REALDATE, CDCLIENTSELF, '
                       || 'CDCLIENT, COMMENT) VALUES (?, 117, ?, ?, ?, ?, ?, ?)')
      (:CDDOCUM, EXTRACT(MONTH FROM :MEND) || '/' || EXTRACT(YEAR FROM :MEND), :MEND, :MEND, :CDCLIENTSELF,
       :CDCLIENTSELF, 'Начисление амортизации');
  END
  SUSPEND;
END^

SET TERM ; ^
