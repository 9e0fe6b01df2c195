SET TERM ^ ;

/* A payment statement's line belongs to its statement through DocumLink (the
   line from, the statement to, link kind 6): the statement lists its lines
   and counts its sum by that link, and an advance report finds the
   statement of an attached line by it. A line's parent is the statement
   when it is written under it, but attaching the line to an advance report
   (or detaching it again) changes only its parent: the line stays in its
   statement. Only a line put under another statement moves there. A
   statement deleted takes its lines with it, wherever they are attached. */
CREATE OR ALTER PROCEDURE WARVED_SUM_REFRESH (CDDOCUM INTEGER)
AS
BEGIN
  IF (COALESCE(CDDOCUM, 0) = 0) THEN
    EXIT;
  UPDATE DOCUMREF W
     SET SUMMADOCUMVISIBLE = (SELECT COALESCE(SUM(L.SUMMADOCUMVISIBLE), 0)
                                FROM DOCUMLINK K JOIN DOCUMREF L ON L.CDDOCUM = K.CDDOCUMFROM
                               WHERE K.CDDOCUMTO = W.CDDOCUM AND K.CDSIGNLINK = 6
                                 AND L.CDSIGNDOCUM IN (64, 65))
   WHERE W.CDDOCUM = :CDDOCUM AND W.CDSIGNDOCUM = 63;
END^

SET TERM ; ^
