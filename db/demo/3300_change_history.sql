/* A change history to look at: the journal's demo document 100 (П-101)
   created and changed by the accountant and the administrator, goods item
   5 changed twice, and the demo users' logins and prints over the current
   month, with the administrator's action at 23:58 on the last day of the
   previous month and his login at 00:00 of the first day of this one (the
   working period sees the second only). */

/* The demo's own loading of its documents is no one's action. */
DELETE FROM DOINFO WHERE CDCLIENTDO = 0;
COMMIT;

SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE T DATE;
DECLARE F DATE;
DECLARE UADMIN VARCHAR(60);
DECLARE UBUH VARCHAR(60);
DECLARE USTORE VARCHAR(60);
BEGIN
  T = CAST('TODAY' AS DATE);
  F = T - EXTRACT(DAY FROM T) + 1;
  UADMIN = 'администратор (192.168.1.10)';
  UBUH = 'бухгалтер (192.168.1.21)';
  USTORE = 'кладовщик (192.168.1.33)';

  /* In the order the actions happened, so the log's order is the time's. */
  INSERT INTO DOINFO (DATETIME, IP, CDDO, CD1, COMMENT, CDCLIENTDO)
    VALUES (:F - 2.0 / 1440, :UADMIN, 5, 101, 'Печать в конце месяца', 1101);
  INSERT INTO DOINFO (DATETIME, IP, CDDO, COMMENT, CDCLIENTDO)
    VALUES (:F, :UADMIN, 6, 'Вход в полночь', 1101);
  INSERT INTO DOINFO (DATETIME, IP, CDDO, CDCLIENTDO) VALUES (:F + 540.0 / 1440, :UBUH, 6, 1102);
  INSERT INTO DOINFO (DATETIME, IP, CDDO, CDCLIENTDO) VALUES (:F + 545.0 / 1440, :USTORE, 6, 1103);
  INSERT INTO DOINFO (DATETIME, IP, CDDO, CD1, CD2, CD3, COMMENT, CDCLIENTDO)
    VALUES (:F + 555.0 / 1440, :UBUH, 1, 100, 1, 1010, '№ П-101', 1102);
  INSERT INTO DOINFO (DATETIME, IP, CDDO, CD1, CD2, CD3, COMMENT, CDCLIENTDO)
    VALUES (:F + 602.0 / 1440, :UBUH, 2, 100, 1, 1010, 'Сумма 12 000,00 -> 12 500,00', 1102);
  INSERT INTO DOINFO (DATETIME, IP, CDDO, CD5, COMMENT, CDCLIENTDO)
    VALUES (:F + 870.0 / 1440, :UBUH, 4, 5, 'Цена 110,00 -> 120,00', 1102);
  INSERT INTO DOINFO (DATETIME, IP, CDDO, CDCLIENTDO) VALUES (:T + 480.0 / 1440, :UADMIN, 6, 1101);
  INSERT INTO DOINFO (DATETIME, IP, CDDO, CDCLIENTDO) VALUES (:T + 500.0 / 1440, :UBUH, 6, 1102);
  INSERT INTO DOINFO (DATETIME, IP, CDDO, CD1, CD2, CD3, COMMENT, CDCLIENTDO)
    VALUES (:T + 545.0 / 1440, :UADMIN, 2, 100, 1, 1010, 'Проведён', 1101);
  INSERT INTO DOINFO (DATETIME, IP, CDDO, CD1, COMMENT, CDCLIENTDO)
    VALUES (:T + 550.0 / 1440, :UADMIN, 5, 100, 'Приходная накладная', 1101);
  INSERT INTO DOINFO (DATETIME, IP, CDDO, CD5, COMMENT, CDCLIENTDO)
    VALUES (:T + 600.0 / 1440, :UADMIN, 4, 5, 'Единица измерения: шт', 1101);
END^
SET TERM ; ^
COMMIT;
