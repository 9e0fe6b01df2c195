SET TERM ^ ;

/* What a line has left: its quantity less what its child lines took, an
   incoming child (a dismantling's write-off, of negative quantity) by its
   opposite sign. */
CREATE TRIGGER MOVELIST_OWN_REST FOR MOVELIST
ACTIVE BEFORE INSERT OR UPDATE POSITION 6
AS
BEGIN
  IF (INSERTING) THEN
    NEW.REST = NEW.HOWMANY;
  ELSE IF (NEW.HOWMANY IS DISTINCT FROM OLD.HOWMANY) THEN
    NEW.REST = NEW.HOWMANY - COALESCE((SELECT SUM(IIF(C.CDSIGNDOCUM = 1, -C.HOWMANY, C.HOWMANY)) FROM MOVELIST C
                                       WHERE C.CDMOVEPARENT = NEW.CDMOVE AND C.CDMOVE <> NEW.CDMOVE), 0);
END^

SET TERM ; ^
