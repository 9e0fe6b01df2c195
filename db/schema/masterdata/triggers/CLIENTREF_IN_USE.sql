SET TERM ^ ;

/* The foreign keys keep the documents; this says so in words the user
   reads, naming the client and a document. */
CREATE TRIGGER CLIENTREF_IN_USE FOR CLIENTREF
ACTIVE BEFORE DELETE POSITION 10
AS
DECLARE N VARCHAR(30);
BEGIN
  N = NULL;
  SELECT FIRST 1 TRIM(COALESCE(DOCNUMBER, '')) FROM DOCUMREF
    WHERE CDCLIENT = OLD.CDCLIENT OR CDCLIENTSELF = OLD.CDCLIENT
    INTO :N;
  IF (N IS NOT NULL) THEN
    EXCEPTION E_CLIENT_IN_USE 'Клиент «' || OLD.CLIENT || '» указан в документах (№ ' || N
      || ') и не может быть удалён';
END^

SET TERM ; ^
