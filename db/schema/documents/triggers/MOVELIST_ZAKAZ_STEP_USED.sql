SET TERM ^ ;

/* A step that manufacturing or a transfer fulfils stays, and so does its
   product: deleting it would leave those lines pointing at nothing. */
CREATE TRIGGER MOVELIST_ZAKAZ_STEP_USED FOR MOVELIST
ACTIVE BEFORE DELETE POSITION 4
AS
DECLARE ITEMNAME VARCHAR(255);
BEGIN
  IF (OLD.CDSIGNDOCUM = 151) THEN
    IF (EXISTS (SELECT 1 FROM MOVELIST F WHERE F.CDMOVETO = OLD.CDMOVE AND F.CDSIGNDOCUM IN (1, 2))) THEN
    BEGIN
      ITEMNAME = NULL;
      SELECT TRIM(OBOZN) FROM MAINREF WHERE CDMAIN = OLD.CDMAIN INTO :ITEMNAME;
      EXCEPTION E_ZAKAZTOCREATE 'Ступень «' || COALESCE(:ITEMNAME, OLD.CDMAIN)
        || '» заказа-наряда не удалена: по ней уже созданы изготовления или передачи';
    END
END^

SET TERM ; ^
