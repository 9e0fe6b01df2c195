SET TERM ^ ;

/* A client's balance is on the accounts of settlements with clients, as
   the chart marks them ("Используется в расчётах с клиентами"): a posting
   half that names the client on the firm's own cash desk or bank account
   is no debt of the client's. Restated whole from its last body, with the
   same reading along the index of client, firm and account; the mark is
   looked up once per firm and account after the halves are summed. */
CREATE OR ALTER PROCEDURE SALDOCLIENT_POST (CDCLIENT INTEGER, CDCLIENTSELFIN INTEGER, ALLFLAG INTEGER, FCHILD INTEGER,
                                   FCHILDCLIENT INTEGER)
RETURNS (BLNACC VARCHAR(40), CDCLIENTSELF INTEGER, CLIENTSELF VARCHAR(150), DEBET DOUBLE PRECISION,
         CREDIT DOUBLE PRECISION, DEBETSALDO DOUBLE PRECISION, CREDITSALDO DOUBLE PRECISION)
AS
DECLARE R DOUBLE PRECISION;
BEGIN
  /* The client's own halves are summed along the index of client, firm
     and account, which gives them in group order with no sort; only its
     departments (with FCHILDCLIENT 1) go through the tree. The few sums per
     firm and account keep only the settlement accounts of the chart the
     firm works by, then fold into the firm rows. */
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
        WHERE EXISTS (SELECT 1 FROM BLNACCREF B
                        WHERE B.CDCLIENTSELF = BLNACC_CHART_FIRM(X.CDCLIENTSELF) AND B.BLNACC = X.BLNACC
                          AND B.CDINFO = 1)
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

SET TERM ; ^
