SET TERM ^ ;

/* A firm the user makes in this transaction is theirs to fill in (its
   detail row, its accounts) until the transaction ends; a later change
   needs a right to it like any firm's. */
CREATE OR ALTER PROCEDURE FIRM_RIGHT_NEW_FIRM (CDCLIENTSELF INTEGER)
AS
BEGIN
  UPDATE OR INSERT INTO SESSION_FIRM_RIGHTS (CDCLIENTSELF, ALLOWED) VALUES (:CDCLIENTSELF, 1)
    MATCHING (CDCLIENTSELF);
END^

SET TERM ; ^
