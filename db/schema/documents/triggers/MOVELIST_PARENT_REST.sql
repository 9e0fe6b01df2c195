SET TERM ^ ;

/* The rest of the incoming line a line is written off from. Two sessions
   writing off the same incoming line at once meet on that rest: the later
   one is told to repeat its save instead of the engine's bare conflict. */
CREATE TRIGGER MOVELIST_PARENT_REST FOR MOVELIST
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 7
AS
DECLARE ITEMNAME VARCHAR(255);
BEGIN
  IF (UPDATING) THEN
    IF (NEW.CDMOVEPARENT IS NOT DISTINCT FROM OLD.CDMOVEPARENT AND NEW.HOWMANY IS NOT DISTINCT FROM OLD.HOWMANY
        AND NEW.CDSIGNDOCUM IS NOT DISTINCT FROM OLD.CDSIGNDOCUM) THEN
      EXIT;
  IF (NOT INSERTING) THEN
    IF (COALESCE(OLD.CDMOVEPARENT, 0) <> 0 AND OLD.CDMOVEPARENT <> OLD.CDMOVE) THEN
      UPDATE MOVELIST P SET P.REST = P.HOWMANY - COALESCE((SELECT SUM(IIF(C.CDSIGNDOCUM = 1, -C.HOWMANY, C.HOWMANY))
                                                           FROM MOVELIST C
                                                           WHERE C.CDMOVEPARENT = P.CDMOVE AND C.CDMOVE <> P.CDMOVE), 0)
        WHERE P.CDMOVE = OLD.CDMOVEPARENT;
  IF (NOT DELETING) THEN
    IF (COALESCE(NEW.CDMOVEPARENT, 0) <> 0 AND NEW.CDMOVEPARENT <> NEW.CDMOVE) THEN
      UPDATE MOVELIST P SET P.REST = P.HOWMANY - COALESCE((SELECT SUM(IIF(C.CDSIGNDOCUM = 1, -C.HOWMANY, C.HOWMANY))
                                                           FROM MOVELIST C
                                                           WHERE C.CDMOVEPARENT = P.CDMOVE AND C.CDMOVE <> P.CDMOVE), 0)
        WHERE P.CDMOVE = NEW.CDMOVEPARENT;
  WHEN GDSCODE LOCK_CONFLICT, GDSCODE UPDATE_CONFLICT, GDSCODE DEADLOCK DO
  BEGIN
    ITEMNAME = NULL;
    SELECT FIRST 1 TRIM(OBOZN) FROM MAINREF WHERE CDMAIN = COALESCE(NEW.CDMAIN, OLD.CDMAIN) INTO :ITEMNAME;
    EXCEPTION E_WRITEOFF_BUSY 'Остаток прихода товара «' || COALESCE(:ITEMNAME, COALESCE(NEW.CDMAIN, OLD.CDMAIN))
      || '» сейчас списывает другой пользователь, сохраняющий расход того же товара. '
      || 'Повторите сохранение: введённые данные не потеряны.';
  END
END^

SET TERM ; ^
