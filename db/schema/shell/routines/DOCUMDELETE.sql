SET TERM ^ ;

/* A statement goes with its lines and their postings (a bank statement
   with 24 and 25, a payment statement with 64 and 65); other documents'
   children are only let go, as before, and so are the documents made under
   it as a contract (an order, an invoice or a payment of the contract): none
   is left pointing at a document that is gone. */
CREATE OR ALTER PROCEDURE DOCUMDELETE (CDDOCUM INTEGER)
AS
DECLARE AUTHOR INTEGER;
DECLARE S INTEGER;
DECLARE K INTEGER;
BEGIN
  AUTHOR = NULL;
  SELECT CDCLIENTUSER, CDSIGNDOCUM FROM DOCUMREF WHERE CDDOCUM = :CDDOCUM INTO :AUTHOR, :S;
  IF (AUTHOR IS NULL) THEN
    EXCEPTION E_DOCUM_DELETE 'Документ не удалён: документа ' || COALESCE(:CDDOCUM, 'NULL') || ' нет';
  EXECUTE PROCEDURE DOCUM_AUTHOR_CHECK(:AUTHOR);
  /* The kinds it takes with it (SIGNDOCUMCHILD): a work order's products
     are nothing without it, and a product whose steps manufacturing
     fulfils refuses, so the order stays. */
  FOR SELECT D.CDDOCUM FROM SIGNDOCUMCHILD C
        JOIN DOCUMREF D ON D.CDDOCUMPARENT = :CDDOCUM AND D.CDSIGNDOCUM = C.CDSIGNDOCUMCHILD
        WHERE C.CDSIGNDOCUM = :S
        INTO :K
  DO
    DELETE FROM DOCUMREF WHERE CDDOCUM = :K;
  FOR SELECT D.CDDOCUM FROM SIGNDOCUMCHILD C
        JOIN DOCUMLINK L ON L.CDDOCUMTO = :CDDOCUM AND L.CDSIGNLINK = C.CDSIGNLINK
        JOIN DOCUMREF D ON D.CDDOCUM = L.CDDOCUMFROM AND D.CDSIGNDOCUM = C.CDSIGNDOCUMCHILD
        WHERE C.CDSIGNDOCUM = :S AND C.CDSIGNLINK IS NOT NULL
        INTO :K
  DO
    DELETE FROM DOCUMREF WHERE CDDOCUM = :K;
  UPDATE DOCUMREF SET CDDOCUMPARENT = 0 WHERE CDDOCUMPARENT = :CDDOCUM;
  UPDATE DOCUMREF SET CDDOCUMDOG = 0 WHERE CDDOCUMDOG = :CDDOCUM AND CDDOCUM <> :CDDOCUM;
  DELETE FROM DOCUMREF WHERE CDDOCUM = :CDDOCUM;
END^

SET TERM ; ^
