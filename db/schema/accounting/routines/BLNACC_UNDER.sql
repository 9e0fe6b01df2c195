SET TERM ^ ;

/* What the cash summary statement reads: an account's debit turnover by
   day against each credited account (REPORT_KASSA_VED1) and its credit
   turnover by day against each debited account (REPORT_KASSA_JRN1), the
   account taken with its sub-accounts ("50" is 50, 50.01, 50.02 …) and
   moves between them left out, over the firm and its departments, the stop
   day whole; and the debit and credit totals of an account before a date
   (CALCULATE_SALDO_IN_M). */


/* Whether an account text is the account or one of its sub-accounts. */
CREATE OR ALTER FUNCTION BLNACC_UNDER (ACC VARCHAR(40), TOP VARCHAR(40)) RETURNS SMALLINT
AS
BEGIN
  IF (TRIM(COALESCE(TOP, '')) = '') THEN
    RETURN 0;
  IF (ACC = TRIM(TOP) OR ACC STARTING WITH TRIM(TOP) || '.') THEN
    RETURN 1;
  RETURN 0;
END^

SET TERM ; ^
