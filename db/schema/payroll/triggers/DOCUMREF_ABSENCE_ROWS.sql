SET TERM ^ ;

/* A leave order or a sick-leave certificate takes its EMPLOYEERELAX or
   EMPLOYEE_SICK_LIST rows with it: left behind with the key of a document no
   longer there, they would still mark the employee's days. Rows of key 0
   belong to no document (the employee card's own) and are never touched. */
CREATE TRIGGER DOCUMREF_ABSENCE_ROWS FOR DOCUMREF
ACTIVE AFTER DELETE POSITION 0
AS
BEGIN
  IF (OLD.CDDOCUM <> 0) THEN
  BEGIN
    DELETE FROM EMPLOYEERELAX WHERE CDDOCUM = OLD.CDDOCUM;
    DELETE FROM EMPLOYEE_SICK_LIST WHERE CDDOCUM = OLD.CDDOCUM;
  END
END^

SET TERM ; ^
