SET TERM ^ ;

/* A client goes with everything that is its own: its departments, its
   documents, its contacts and the contacts it is the person of, the defaults
   of business operations for it, the lines it executes, its firm's chart of
   accounts, its rights and settings (accounts, details, groups and the other
   cascading rows go with the client's row). What is another's record and
   only names it, an employee's payroll lines, stays: the client is then
   refused, naming what still refers to it, in words, not the engine's. */
CREATE OR ALTER PROCEDURE DELETE_CLIENT (CDCLIENT INTEGER)
AS
DECLARE PARENT INTEGER;
DECLARE CHILD INTEGER;
DECLARE DOC INTEGER;
DECLARE REL VARCHAR(63);
DECLARE FLD VARCHAR(63);
DECLARE N INTEGER;
DECLARE WHAT VARCHAR(1000);
BEGIN
  IF (CDCLIENT IS NULL OR CDCLIENT IN (0, 1002, 1004, 1005, 1006)) THEN
    EXCEPTION E_DELETE_CLIENT 'Клиент ' || COALESCE(:CDCLIENT, 'NULL') || ' не может быть удалён';
  PARENT = NULL;
  SELECT CDCLIENTPARENT FROM CLIENTREF WHERE CDCLIENT = :CDCLIENT INTO :PARENT;
  IF (PARENT IS NULL) THEN
    EXCEPTION E_DELETE_CLIENT 'Клиент не удалён: клиента ' || :CDCLIENT || ' нет';

  FOR SELECT CDCLIENT FROM CLIENTREF
    WHERE CDCLIENTPARENT = :CDCLIENT AND CDSIGNCLIENT = 4 AND CDCLIENT <> :CDCLIENT
    INTO :CHILD
  DO
    EXECUTE PROCEDURE DELETE_CLIENT(:CHILD);
  UPDATE CLIENTREF SET CDCLIENTPARENT = :PARENT
    WHERE CDCLIENTPARENT = :CDCLIENT AND CDCLIENT <> :CDCLIENT;

  FOR SELECT CDDOCUM FROM DOCUMREF
    WHERE CDCLIENT = :CDCLIENT OR CDCLIENTSELF = :CDCLIENT
    ORDER BY CDDOCUM DESC
    INTO :DOC
  DO
    /* An earlier deletion may have taken a document already. */
    IF (EXISTS (SELECT 1 FROM DOCUMREF WHERE CDDOCUM = :DOC)) THEN
      EXECUTE PROCEDURE DOCUMDELETE(:DOC);

  DELETE FROM CONTACTS WHERE CDCLIENT = :CDCLIENT OR CDCLIENTSELF = :CDCLIENT;
  DELETE FROM CONTACTCLIENTLIST WHERE CDCLIENTFIO = :CDCLIENT;
  DELETE FROM ECONOMYDEFLIST WHERE CDCLIENT = :CDCLIENT OR CDCLIENTSELF = :CDCLIENT OR CDGOODSOUT = :CDCLIENT;
  DELETE FROM MOVE_EXECUTIVE_LIST WHERE CDCLIENT = :CDCLIENT;
  DELETE FROM ANLACCREF WHERE CDCLIENTSELF = :CDCLIENT;
  DELETE FROM BLNACCREF WHERE CDCLIENTSELF = :CDCLIENT;
  /* Right 90 keeps a number of days in CDON, not a firm. */
  DELETE FROM CLIENTDOLIST WHERE CDON = :CDCLIENT AND CDDO <> 90;
  DELETE FROM OPTIONS_CONSTS WHERE CDCLIENTSELF = :CDCLIENT;

  /* What still refers to the client without going with it: every foreign key
     on the client that refuses a deletion, from the database's own list of
     them (names of the system tables, no outside text). */
  WHAT = '';
  FOR SELECT TRIM(RC.RDB$RELATION_NAME), TRIM(S.RDB$FIELD_NAME)
        FROM RDB$RELATION_CONSTRAINTS RC
        JOIN RDB$REF_CONSTRAINTS R ON R.RDB$CONSTRAINT_NAME = RC.RDB$CONSTRAINT_NAME
        JOIN RDB$RELATION_CONSTRAINTS PK ON PK.RDB$CONSTRAINT_NAME = R.RDB$CONST_NAME_UQ
        JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = RC.RDB$INDEX_NAME
        WHERE PK.RDB$RELATION_NAME = 'CLIENTREF' AND RC.RDB$RELATION_NAME <> 'CLIENTREF'
          AND TRIM(R.RDB$DELETE_RULE) NOT IN ('CASCADE', 'SET NULL', 'SET DEFAULT')
        ORDER BY 1, 2
        INTO :REL, :FLD
  DO
  BEGIN
    N = 0;
    EXECUTE STATEMENT ('SELECT COUNT(*) FROM ' || REL || ' WHERE ' || FLD || ' = ?') (:CDCLIENT) INTO :N;
    IF (N > 0) THEN
    BEGIN
      IF (WHAT <> '') THEN
        WHAT = WHAT || ', ';
      WHAT = WHAT || TRIM(DECODE(REL, 'PAYROLL', 'строки расчётных ведомостей', 'DOCUMREF', 'документы',
                                 'CONTACTS', 'контакты', 'CONTACTCLIENTLIST', 'контактные лица',
                                 'ECONOMYDEFLIST', 'настройки хозяйственных операций',
                                 'MOVE_EXECUTIVE_LIST', 'исполнители строк документов',
                                 'ANLACCREF', 'аналитические счета', 'BLNACCREF', 'план счетов',
                                 'записи таблицы ' || REL))
             || ' (' || N || ')';
    END
  END
  IF (WHAT <> '') THEN
    EXCEPTION E_DELETE_CLIENT 'Клиент не удалён: на него ссылаются ' || WHAT;

  DELETE FROM CLIENTREF WHERE CDCLIENT = :CDCLIENT;
END^

SET TERM ; ^
