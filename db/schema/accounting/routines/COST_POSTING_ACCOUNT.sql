SET TERM ^ ;

/* The cost-posting load's check of one file line. The file names accounts
   as the chart does without its delimiter (debit "2001" is "20.01", "26" is
   "26"), the debit analytic account by the characters that follow the debit
   account in the chart's analytic code ("001" under "20.01" is
   "20.01.001"). The line is taken by the template of the department's firm
   (else of every firm, 1004) valid on the date whose first posting line
   posts that debit, with that analytic account, against that credit;
   ERROR is then its name. Otherwise FLERROR 1 and ERROR says what is
   missing. FLCREATE 1 makes what is missing (accounts in the firm's chart,
   the analytic account, a one-line template of the firm) and answers with
   the new template; templates are shared by every firm, so only an
   administrator may have them made, anyone else is answered with the
   refusal as the line's error. CDSHOP is the department the operation is
   used for, CDSHOP_TMP the analytic account's name. */
CREATE OR ALTER FUNCTION COST_POSTING_ACCOUNT (FILEACC VARCHAR(40)) RETURNS VARCHAR(40)
AS
DECLARE A VARCHAR(40);
BEGIN
  A = TRIM(COALESCE(FILEACC, ''));
  IF (CHAR_LENGTH(A) <= 2) THEN
    RETURN A;
  RETURN SUBSTRING(A FROM 1 FOR 2) || '.' || TRIM(SUBSTRING(A FROM 3));
END^

SET TERM ; ^
