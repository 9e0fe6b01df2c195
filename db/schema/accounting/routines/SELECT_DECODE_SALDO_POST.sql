SET TERM ^ ;

/* The breakdown of a client's balance reads each document once: its own
   columns come with the key it is sorted by (a narrow sort still, no names
   or bills), the kind of document and the firm and client names are looked
   up again only when they change from the row before, the bills are found
   through the parent index alone (the kind of document is not an index
   there: as one it made every row read the whole list of bills), and the
   remainder is read by the full key when the client's departments do not
   count. The rows are those of the restatement before. */



/* The documents behind one account of a client's balance: a row per
   document with postings of the client on the account (a posting half
   counts for the document it is posted on, CDDOCUMSELF when it names one,
   as the documents' remainders count it) on the side asked for (DECODEACC
   0 debit, 1 credit, 2 either), its turnover there and its own remainder on
   the account from ECONOMYDOCUMSALDO, so that the rows' remainders add up
   to the balance row. ALLDOC 0 leaves out settled documents. The last two
   inputs are the caller's constants (every caller passes 0 and 1). The
   payment links' pairs stay out, as in the balance. The rows come by
   document date. */
CREATE OR ALTER PROCEDURE SELECT_DECODE_SALDO_POST (CDCLIENT INTEGER, CDCLIENTSELFIN INTEGER, BLNACCIN VARCHAR(40),
                                           ALLDOC INTEGER, FCHILD INTEGER, DECODEACC INTEGER,
                                           FCHILDCLIENT INTEGER, FLAGS INTEGER, MODE INTEGER)
RETURNS (CDDOCUM INTEGER, DOCNUMBER VARCHAR(30), CDSIGNDOCUM INTEGER, DOCDATE DATE, COMMENT VARCHAR(255),
         SUMMA DOUBLE PRECISION, SIGNDOCUM VARCHAR(100), DEBET DOUBLE PRECISION, CREDIT DOUBLE PRECISION,
         DEBETSALDO DOUBLE PRECISION, CREDITSALDO DOUBLE PRECISION, CDCLIENTSELFOUT INTEGER, CDCLIENTOUT INTEGER,
         CLIENTSELFOUT VARCHAR(150), CLIENTOUT VARCHAR(150), BILLS VARCHAR(255), DOGOVNAMED VARCHAR(100),
         CDDOCUMDOG INTEGER)
AS
DECLARE R DOUBLE PRECISION;
DECLARE PARENT INTEGER;
DECLARE LASTSIGN INTEGER = -1;
DECLARE LASTSELF INTEGER = -1;
DECLARE LASTCLIENT INTEGER = -1;
DECLARE CHILDREN INTEGER;
BEGIN
  BLNACCIN = TRIM(COALESCE(BLNACCIN, ''));
  DECODEACC = COALESCE(DECODEACC, 2);
  CHILDREN = COALESCE(FCHILDCLIENT, 0);
  /* In date order; the document's own columns ride along in the sort, its
     names are looked up after it. */
  FOR SELECT Y.DOC, Y.DEBET, Y.CREDIT, O.DOCNUMBER, O.CDSIGNDOCUM, O.DOCDATE, O.COMMENT, O.SUMMADOCUM,
             O.CDCLIENTSELF, O.CDCLIENT, COALESCE(O.CDDOCUMDOG, 0), COALESCE(O.CDDOCUMPARENT, 0)
        FROM (
      SELECT X.DOC, SUM(IIF(X.CDPOSTSIGN = 1, X.SUMMA, 0)) AS DEBET, SUM(IIF(X.CDPOSTSIGN = 0, X.SUMMA, 0)) AS CREDIT
        FROM (SELECT IIF(P.CDDOCUMSELF <> 0, P.CDDOCUMSELF, P.CDDOCUM) AS DOC, P.CDPOSTSIGN, P.SUMMA
                FROM SELECT_CDCLIENTSELF (:CDCLIENT, :CHILDREN) CL
                JOIN ECONOMYPOST P ON P.CDCLIENT = CL.CDCLIENTSELF
                JOIN SALDOCLIENT_FIRMS (:CDCLIENTSELFIN, :FCHILD) F ON F.CDCLIENTSELF = P.CDCLIENTSELF
                WHERE P.BLNACC = :BLNACCIN AND P.CDECONOMYLINK = 0) X
        GROUP BY X.DOC
        HAVING :DECODEACC = 2
            OR (:DECODEACC = 0 AND SUM(IIF(X.CDPOSTSIGN = 1, 1, 0)) > 0)
            OR (:DECODEACC = 1 AND SUM(IIF(X.CDPOSTSIGN = 0, 1, 0)) > 0)) Y
      LEFT JOIN DOCUMREF O ON O.CDDOCUM = Y.DOC
      ORDER BY O.DOCDATE, Y.DOC
        INTO :CDDOCUM, :DEBET, :CREDIT, :DOCNUMBER, :CDSIGNDOCUM, :DOCDATE, :COMMENT, :SUMMA, :CDCLIENTSELFOUT,
             :CDCLIENTOUT, :CDDOCUMDOG, :PARENT
  DO
  BEGIN
    /* The client's own remainder by its full key; its departments' only
       when they count. */
    IF (CHILDREN = 1) THEN
      SELECT ROUND(COALESCE(SUM(S.DEBET - S.CREDIT), 0), 2) FROM ECONOMYDOCUMSALDO S
        WHERE S.CDDOCUM = :CDDOCUM AND S.BLNACC = :BLNACCIN
          AND S.CDCLIENT IN (SELECT CL.CDCLIENTSELF FROM SELECT_CDCLIENTSELF (:CDCLIENT, 1) CL)
        INTO :R;
    ELSE
      SELECT ROUND(COALESCE(SUM(S.DEBET - S.CREDIT), 0), 2) FROM ECONOMYDOCUMSALDO S
        WHERE S.CDDOCUM = :CDDOCUM AND S.BLNACC = :BLNACCIN AND S.CDCLIENT = :CDCLIENT
        INTO :R;
    IF (COALESCE(ALLDOC, 0) <> 0 OR R <> 0) THEN
    BEGIN
      DEBET = ROUND(DEBET, 2);
      CREDIT = ROUND(CREDIT, 2);
      DEBETSALDO = IIF(R > 0, R, 0);
      CREDITSALDO = IIF(R < 0, -R, 0);
      /* A client's documents are mostly of a few kinds and of one firm and
         client: each name is read when its key changes. */
      IF (CDSIGNDOCUM IS DISTINCT FROM LASTSIGN) THEN
      BEGIN
        SIGNDOCUM = NULL;
        SELECT S.NAME FROM SIGNDOCUMREF S WHERE S.CDSIGNDOCUM = :CDSIGNDOCUM INTO :SIGNDOCUM;
        LASTSIGN = CDSIGNDOCUM;
      END
      IF (CDCLIENTSELFOUT IS DISTINCT FROM LASTSELF) THEN
      BEGIN
        CLIENTSELFOUT = NULL;
        SELECT C.CLIENT FROM CLIENTREF C WHERE C.CDCLIENT = :CDCLIENTSELFOUT INTO :CLIENTSELFOUT;
        LASTSELF = CDCLIENTSELFOUT;
      END
      IF (CDCLIENTOUT IS DISTINCT FROM LASTCLIENT) THEN
      BEGIN
        CLIENTOUT = NULL;
        SELECT C.CLIENT FROM CLIENTREF C WHERE C.CDCLIENT = :CDCLIENTOUT INTO :CLIENTOUT;
        LASTCLIENT = CDCLIENTOUT;
      END
      /* The bills the document was made from or that were made from it (a
         document without a parent was made from none). */
      IF (PARENT <> 0) THEN
        SELECT LIST(TRIM(COALESCE(B.DOCNUMBER, '')), ', ') FROM DOCUMREF B
          WHERE B.CDSIGNDOCUM + 0 = 3 AND B.CDDOCUM <> :CDDOCUM
            AND (B.CDDOCUMPARENT = :CDDOCUM OR B.CDDOCUM = :PARENT)
          INTO :BILLS;
      ELSE
        SELECT LIST(TRIM(COALESCE(B.DOCNUMBER, '')), ', ') FROM DOCUMREF B
          WHERE B.CDDOCUMPARENT = :CDDOCUM AND B.CDSIGNDOCUM + 0 = 3 AND B.CDDOCUM <> :CDDOCUM
          INTO :BILLS;
      DOGOVNAMED = NULL;
      IF (CDDOCUMDOG <> 0) THEN
        SELECT '№ ' || TRIM(COALESCE(G.DOCNUMBER, '')) FROM DOCUMREF G WHERE G.CDDOCUM = :CDDOCUMDOG
          INTO :DOGOVNAMED;
      SUSPEND;
    END
  END
END^

SET TERM ; ^
