SET TERM ^ ;

/* What a line of a bill, a customer order or a supply order has executed is
   only what the documents issued from it hold. The card writes its lines
   with that column empty or as shown, and the amounts trigger took an empty
   one for the whole quantity: a new line looked executed, and the bill
   issued nothing. The line's own write now keeps the counted figure,
   whatever the card sent; the count itself is one procedure for both. */



/* What the documents issued from a line hold: its executing lines (each
   with the rest of its operation, when an outgoing invoice wrote it off in
   several fact lines), bills in state 210 left out. */
CREATE OR ALTER PROCEDURE MOVELIST_DONE (CDMOVESRC INTEGER)
RETURNS (DONE DOUBLE PRECISION)
AS
BEGIN
  DONE = 0;
  IF (COALESCE(CDMOVESRC, 0) <> 0) THEN
    SELECT COALESCE(SUM(COALESCE(L.HOWMANYVISIBLE, 0)
                        + COALESCE((SELECT SUM(P.HOWMANYVISIBLE) FROM MOVELIST P
                                    WHERE P.CDMOVEPOST = L.CDMOVE AND P.CDMOVE <> L.CDMOVE), 0)), 0)
      FROM MOVELIST L
      WHERE L.CDMOVETO = :CDMOVESRC AND L.CDMOVE <> :CDMOVESRC
        AND (COALESCE(L.CDMOVEPOST, 0) = 0 OR L.CDMOVEPOST = L.CDMOVE)
        AND NOT (L.CDSIGNDOCUM = 3 AND L.CDSIGNSTATE = 210)
      INTO :DONE;
  SUSPEND;
END^

SET TERM ; ^
