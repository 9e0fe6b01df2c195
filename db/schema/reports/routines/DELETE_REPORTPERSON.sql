SET TERM ^ ;

/* Deletes a person row of that firm only: a key of another firm's row, or
   of any other table, deletes nothing. */
CREATE OR ALTER PROCEDURE DELETE_REPORTPERSON (CDOPTIONS INTEGER, CDFIRM INTEGER)
AS
BEGIN
  DELETE FROM REPORTPERSON WHERE CDREPORTPERSON = :CDOPTIONS AND CDFIRM = :CDFIRM;
END^

SET TERM ; ^
