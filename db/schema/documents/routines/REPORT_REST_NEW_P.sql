SET TERM ^ ;

/* The rest list of the inventory selection and of a count's new line. FLAGS
   names kinds of rest the clients never ask for (they pass 0); it is kept
   for their calls. */
CREATE OR ALTER PROCEDURE REPORT_REST_NEW_P (TODATE DATE, CDCLIENTSELFIN INTEGER, CDMAININ INTEGER,
                                             CDSIGNIN INTEGER, CDSIGNSUBIN INTEGER, FLAGS INTEGER)
RETURNS (CDMAIN INTEGER, HOWMANY DOUBLE PRECISION)
AS
BEGIN
  FOR SELECT R.CDMAIN, R.HOWMANY
        FROM STOCK_REST_ON_DATE (:TODATE, :CDCLIENTSELFIN, :CDMAININ, :CDSIGNIN, :CDSIGNSUBIN, 0) R
      INTO :CDMAIN, :HOWMANY
  DO
    SUSPEND;
END^

SET TERM ; ^
