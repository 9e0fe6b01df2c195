SET TERM ^ ;

/* A document leaving the writing-off states gives its goods back: its
   operations are united (they split again when it returns, through the
   lines' copies of the state). */
CREATE TRIGGER DOCUMREF_CHAIN FOR DOCUMREF
ACTIVE AFTER UPDATE POSITION 45
AS
BEGIN
  IF (NEW.CDSIGNDOCUM = 2 AND OLD.CDSIGNSTATE IN (60, 80) AND NEW.CDSIGNSTATE NOT IN (60, 80)) THEN
    EXECUTE PROCEDURE UNITE_MOVELIST (NEW.CDDOCUM, NEW.CDSIGNSTATE, 0);
END^

SET TERM ; ^
