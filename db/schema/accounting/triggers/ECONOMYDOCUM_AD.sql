SET TERM ^ ;

/* Deleting depreciation of many assets stays linear. A deleted operation
   recounted its whole document's balance, and a firm's depreciation
   document of a month holds an operation per asset, so deleting a month of
   ten thousand assets recounted a document of forty thousand postings ten
   thousand times. The operations' delete trigger now leaves the balance to
   the writer while the transaction's ECONOMY_SALDO_DEFER is '1', as
   ECONOMYDOCUM_POSTS_MAKE already does, and the history's deletion defers
   and recounts the depreciation documents of its months once at its end
   (a selectable procedure that writes is always read whole); so do the tax
   correction and the postings' rewriting. The four are restated whole. */
CREATE TRIGGER ECONOMYDOCUM_AD FOR ECONOMYDOCUM ACTIVE AFTER DELETE POSITION 0
AS
BEGIN
  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'ECONOMY_SALDO_DEFER') IS NOT DISTINCT FROM '1') THEN
    EXIT;
  EXECUTE PROCEDURE ECONOMYDOCUMSALDO_RECALC_V2 (OLD.CDDOCUM, 0);
  IF (OLD.CDDOCUMUSE <> 0 AND OLD.CDDOCUMUSE <> OLD.CDDOCUM) THEN
    EXECUTE PROCEDURE ECONOMYDOCUMSALDO_RECALC_V2 (OLD.CDDOCUMUSE, 0);
END^

SET TERM ; ^
