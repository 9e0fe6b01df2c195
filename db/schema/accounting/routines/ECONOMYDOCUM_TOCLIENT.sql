SET TERM ^ ;

/* Hands the money of a statement line over to another client: a pair of
   operations on the line by the template given (else the line's own), the
   sum reversed for the line's client and the same sum for the new one, so it
   leaves the one balance and reaches the other. The accounts given replace
   the template's; empty ones keep them. A line without any operation has
   nothing to hand over. */
CREATE OR ALTER PROCEDURE ECONOMYDOCUM_TOCLIENT (
  CDDOCUM INTEGER, DEBET VARCHAR(40), CREDIT VARCHAR(40), CDECONOMY INTEGER, CDCLIENTNEW INTEGER,
  SUMMA DOUBLE PRECISION)
AS
DECLARE CLIENT INTEGER;
DECLARE FIRM INTEGER;
DECLARE DDATE DATE;
DECLARE E INTEGER;
DECLARE R DOUBLE PRECISION;
DECLARE N VARCHAR(30);
BEGIN
  CLIENT = NULL;
  SELECT CDCLIENT, CDCLIENTSELF, DOCDATE, CDECONOMY, IIF(COALESCE(MONEYRATE, 0) = 0, 1, MONEYRATE), DOCNUMBER
    FROM DOCUMREF WHERE CDDOCUM = :CDDOCUM
    INTO :CLIENT, :FIRM, :DDATE, :E, :R, :N;
  IF (CLIENT IS NULL) THEN
    EXCEPTION E_CASH_ORDER 'Нет документа с кодом ' || COALESCE(:CDDOCUM, 'NULL');
  IF (NOT EXISTS (SELECT 1 FROM ECONOMYDOCUM WHERE CDDOCUM = :CDDOCUM)) THEN
    EXCEPTION E_CASH_ORDER 'У строки выписки № ' || COALESCE(TRIM(:N), '') || ' (код ' || :CDDOCUM
                           || ') нет хозяйственной операции: передавать нечего';
  IF (COALESCE(CDCLIENTNEW, 0) = 0) THEN
    EXCEPTION E_CASH_ORDER 'Не указан клиент, которому передаются средства';
  IF (COALESCE(CDECONOMY, 0) <> 0) THEN
    E = CDECONOMY;
  DEBET = NULLIF(TRIM(COALESCE(DEBET, '')), '');
  CREDIT = NULLIF(TRIM(COALESCE(CREDIT, '')), '');
  INSERT INTO ECONOMYDOCUM (CDECONOMYDOCUM, CDDOCUM, CDECONOMY, SUMMA, SUMMAPREV, SUMMAVISIBLE, CDCLIENT,
                            CDCLIENTSELF, DOCDATE, DEBET, CREDIT)
    VALUES (GEN_ID(GEN_ECONOMYDOCUM, 1), :CDDOCUM, :E, -:SUMMA, -:SUMMA, -:SUMMA / :R, :CLIENT, :FIRM, :DDATE,
            :DEBET, :CREDIT);
  INSERT INTO ECONOMYDOCUM (CDECONOMYDOCUM, CDDOCUM, CDECONOMY, SUMMA, SUMMAPREV, SUMMAVISIBLE, CDCLIENT,
                            CDCLIENTSELF, DOCDATE, DEBET, CREDIT)
    VALUES (GEN_ID(GEN_ECONOMYDOCUM, 1), :CDDOCUM, :E, :SUMMA, :SUMMA, :SUMMA / :R, :CDCLIENTNEW, :FIRM, :DDATE,
            :DEBET, :CREDIT);
END^

SET TERM ; ^
