SET TERM ^ ;

/* A line from which an outgoing line was made keeps it: deleting it would
   leave the outgoing line pointing nowhere and the rests wrong. */
CREATE TRIGGER MOVELIST_KEEP_PARENT FOR MOVELIST
ACTIVE BEFORE DELETE POSITION 5
AS
BEGIN
  IF (EXISTS (SELECT 1 FROM MOVELIST C WHERE C.CDMOVEPARENT = OLD.CDMOVE AND C.CDDOCUM <> OLD.CDDOCUM)) THEN
    EXCEPTION E_MOVELIST_USED;
END^

SET TERM ; ^
