/* A client's balance and its breakdown read faster, with the same rows:
   the balance sums the client's own posting halves along the index of
   client, firm and account before it folds them into firm rows, and the
   breakdown reads each document's remainder by its key instead of walking
   the client's departments for every document. Both restated whole. */

SET TERM ^ ;

/* The client's balance: per firm row and account the debit and credit
   turnover of the client's posting halves (the client's departments too
   with FCHILDCLIENT 1) and the remainder as a debit or a credit. ALLFLAG 0
   leaves out accounts whose remainder is zero. A payment link's pairs post
   both sides on each linked document, so they change no remainder; they are
   left out, or every payment would count twice in each turnover. */
ALTER PROCEDURE SALDOCLIENT_POST (CDCLIENT INTEGER, CDCLIENTSELFIN INTEGER, ALLFLAG INTEGER, FCHILD INTEGER,
                                   FCHILDCLIENT INTEGER)
RETURNS (BLNACC VARCHAR(40), CDCLIENTSELF INTEGER, CLIENTSELF VARCHAR(150), DEBET DOUBLE PRECISION,
         CREDIT DOUBLE PRECISION, DEBETSALDO DOUBLE PRECISION, CREDITSALDO DOUBLE PRECISION)
AS
DECLARE R DOUBLE PRECISION;
BEGIN
  /* The client's own halves are summed along the index of client, firm
     and account, which gives them in group order with no sort; only its
     departments (with FCHILDCLIENT 1) go through the tree. The few sums per
     firm and account then fold into the firm rows. */
  FOR SELECT F.ROWFIRM, X.BLNACC, SUM(X.DEBET), SUM(X.CREDIT)
        FROM (SELECT P.CDCLIENTSELF, P.BLNACC, SUM(IIF(P.CDPOSTSIGN = 1, P.SUMMA, 0)) AS DEBET,
                     SUM(IIF(P.CDPOSTSIGN = 0, P.SUMMA, 0)) AS CREDIT
                FROM ECONOMYPOST P
                WHERE P.CDCLIENT = :CDCLIENT AND P.CDECONOMYLINK = 0
                GROUP BY P.CDCLIENTSELF, P.BLNACC
              UNION ALL
              SELECT P.CDCLIENTSELF, P.BLNACC, SUM(IIF(P.CDPOSTSIGN = 1, P.SUMMA, 0)),
                     SUM(IIF(P.CDPOSTSIGN = 0, P.SUMMA, 0))
                FROM SELECT_CDCLIENTSELF (:CDCLIENT, COALESCE(:FCHILDCLIENT, 0)) CL
                JOIN ECONOMYPOST P ON P.CDCLIENT = CL.CDCLIENTSELF
                WHERE CL.CDCLIENTSELF <> :CDCLIENT AND P.CDECONOMYLINK = 0
                GROUP BY P.CDCLIENTSELF, P.BLNACC) X
        JOIN SALDOCLIENT_FIRMS (:CDCLIENTSELFIN, :FCHILD) F ON F.CDCLIENTSELF = X.CDCLIENTSELF
        GROUP BY F.ROWFIRM, X.BLNACC
        INTO :CDCLIENTSELF, :BLNACC, :DEBET, :CREDIT
  DO
  BEGIN
    DEBET = ROUND(DEBET, 2);
    CREDIT = ROUND(CREDIT, 2);
    R = ROUND(DEBET - CREDIT, 2);
    IF (COALESCE(ALLFLAG, 0) <> 0 OR R <> 0) THEN
    BEGIN
      DEBETSALDO = IIF(R > 0, R, 0);
      CREDITSALDO = IIF(R < 0, -R, 0);
      CLIENTSELF = NULL;
      SELECT CLIENT FROM CLIENTREF WHERE CDCLIENT = :CDCLIENTSELF INTO :CLIENTSELF;
      SUSPEND;
    END
  END
END^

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
ALTER PROCEDURE SELECT_DECODE_SALDO_POST (CDCLIENT INTEGER, CDCLIENTSELFIN INTEGER, BLNACCIN VARCHAR(40),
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
BEGIN
  BLNACCIN = TRIM(COALESCE(BLNACCIN, ''));
  DECODEACC = COALESCE(DECODEACC, 2);
  /* In date order, sorted on the document's key and sums only: a sort of
     the whole row, with its names and comments, cost the breakdown more than
     reading them. */
  FOR SELECT Y.DOC, Y.DEBET, Y.CREDIT FROM (
      SELECT X.DOC, SUM(IIF(X.CDPOSTSIGN = 1, X.SUMMA, 0)) AS DEBET, SUM(IIF(X.CDPOSTSIGN = 0, X.SUMMA, 0)) AS CREDIT
        FROM (SELECT IIF(P.CDDOCUMSELF <> 0, P.CDDOCUMSELF, P.CDDOCUM) AS DOC, P.CDPOSTSIGN, P.SUMMA
                FROM SELECT_CDCLIENTSELF (:CDCLIENT, COALESCE(:FCHILDCLIENT, 0)) CL
                JOIN ECONOMYPOST P ON P.CDCLIENT = CL.CDCLIENTSELF
                JOIN SALDOCLIENT_FIRMS (:CDCLIENTSELFIN, :FCHILD) F ON F.CDCLIENTSELF = P.CDCLIENTSELF
                WHERE P.BLNACC = :BLNACCIN AND P.CDECONOMYLINK = 0) X
        GROUP BY X.DOC
        HAVING :DECODEACC = 2
            OR (:DECODEACC = 0 AND SUM(IIF(X.CDPOSTSIGN = 1, 1, 0)) > 0)
            OR (:DECODEACC = 1 AND SUM(IIF(X.CDPOSTSIGN = 0, 1, 0)) > 0)) Y
      LEFT JOIN DOCUMREF O ON O.CDDOCUM = Y.DOC
      ORDER BY O.DOCDATE, Y.DOC
        INTO :CDDOCUM, :DEBET, :CREDIT
  DO
  BEGIN
    /* The client's own remainder by its key; the departments' tree is
       walked only when they count, not once for every document. */
    SELECT ROUND(COALESCE(SUM(S.DEBET - S.CREDIT), 0), 2) FROM ECONOMYDOCUMSALDO S
      WHERE S.CDDOCUM = :CDDOCUM AND S.BLNACC = :BLNACCIN
        AND (S.CDCLIENT = :CDCLIENT
             OR (:FCHILDCLIENT = 1
                 AND S.CDCLIENT IN (SELECT CL.CDCLIENTSELF FROM SELECT_CDCLIENTSELF (:CDCLIENT, 1) CL)))
      INTO :R;
    IF (COALESCE(ALLDOC, 0) <> 0 OR R <> 0) THEN
    BEGIN
      DEBET = ROUND(DEBET, 2);
      CREDIT = ROUND(CREDIT, 2);
      DEBETSALDO = IIF(R > 0, R, 0);
      CREDITSALDO = IIF(R < 0, -R, 0);
      SELECT D.DOCNUMBER, D.CDSIGNDOCUM, D.DOCDATE, D.COMMENT, D.SUMMADOCUM, S.NAME, D.CDCLIENTSELF, D.CDCLIENT,
             F.CLIENT, C.CLIENT, COALESCE(D.CDDOCUMDOG, 0), COALESCE(D.CDDOCUMPARENT, 0)
        FROM DOCUMREF D
        LEFT JOIN SIGNDOCUMREF S ON S.CDSIGNDOCUM = D.CDSIGNDOCUM
        LEFT JOIN CLIENTREF F ON F.CDCLIENT = D.CDCLIENTSELF
        LEFT JOIN CLIENTREF C ON C.CDCLIENT = D.CDCLIENT
        WHERE D.CDDOCUM = :CDDOCUM
        INTO :DOCNUMBER, :CDSIGNDOCUM, :DOCDATE, :COMMENT, :SUMMA, :SIGNDOCUM, :CDCLIENTSELFOUT, :CDCLIENTOUT,
             :CLIENTSELFOUT, :CLIENTOUT, :CDDOCUMDOG, :PARENT;
      /* The bills the document was made from or that were made from it. */
      SELECT LIST(TRIM(COALESCE(B.DOCNUMBER, '')), ', ') FROM DOCUMREF B
        WHERE B.CDSIGNDOCUM = 3 AND B.CDDOCUM <> :CDDOCUM
          AND (B.CDDOCUMPARENT = :CDDOCUM OR B.CDDOCUM = :PARENT)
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
COMMIT;
