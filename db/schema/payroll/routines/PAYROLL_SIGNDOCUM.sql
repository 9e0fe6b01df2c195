SET TERM ^ ;

/* 1 for the document types that carry pay: the staff list, the accrual and
   deduction documents, the payroll statement, leave orders, sick-leave
   certificates and piece-work orders. Their rows are written only with the
   payroll right (CHECK_PAYROLL_RIGHT). */
CREATE OR ALTER FUNCTION PAYROLL_SIGNDOCUM (CDSIGNDOCUM INTEGER) RETURNS SMALLINT
AS
BEGIN
  IF (CDSIGNDOCUM IN (120, 122, 124, 125, 126, 170, 171) OR CDSIGNDOCUM BETWEEN 999 AND 1028) THEN
    RETURN 1;
  RETURN 0;
END^

SET TERM ; ^
