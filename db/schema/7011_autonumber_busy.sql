/* Two sessions saving unnumbered documents of one firm and type at once take
   their numbers from the same counter row: the second meets the first's
   uncommitted change. It is told so in plain words, and that repeating the
   save is enough, instead of the engine's update conflict. */

CREATE EXCEPTION E_DOCUM_NUMBER_BUSY 'Номер документа сейчас берёт другой пользователь, сохраняющий документ того же вида той же фирмы. Повторите сохранение: введённые данные не потеряны.';
COMMIT;

SET TERM ^ ;

/* The next number of a firm's document type for a year, taken in the
   caller's transaction (a rolled-back document gives it back). The firm of a
   subdivision numbers its documents; a type may number from another's row
   (AUTONUMFROMSIGN). Empty when the type is not auto-numbered or the firm has
   no row for the year. A counter row another session is changing raises
   E_DOCUM_NUMBER_BUSY naming the type and the firm. */
ALTER PROCEDURE DOCUM_AUTONUMBER_NEXT (CDSIGNDOCUM INTEGER, CDCLIENTSELF INTEGER, DOCDATE DATE)
RETURNS (DOCNUMBER VARCHAR(30))
AS
DECLARE FL INTEGER;
DECLARE FROMSIGN INTEGER;
DECLARE FIRM INTEGER;
DECLARE S INTEGER;
DECLARE P INTEGER;
DECLARE N INTEGER;
DECLARE L VARCHAR(10);
DECLARE TYPENAME VARCHAR(100);
DECLARE FIRMNAME VARCHAR(150);
BEGIN
  DOCNUMBER = NULL;
  FL = 0;
  FROMSIGN = 0;
  SELECT FLAUTONUM, AUTONUMFROMSIGN, NAME FROM SIGNDOCUMREF WHERE CDSIGNDOCUM = :CDSIGNDOCUM
    INTO :FL, :FROMSIGN, :TYPENAME;
  IF (COALESCE(FL, 0) <> 1) THEN
    EXIT;
  IF (COALESCE(FROMSIGN, 0) <> 0) THEN
    CDSIGNDOCUM = FROMSIGN;
  FIRM = CDCLIENTSELF;
  S = NULL;
  SELECT CDSIGNCLIENT, CDCLIENTPARENT FROM CLIENTREF WHERE CDCLIENT = :CDCLIENTSELF INTO :S, :P;
  IF (S = 4 AND COALESCE(P, 0) <> 0) THEN
    FIRM = P;
  N = NULL;
  BEGIN
    UPDATE DOCUM_AUTONUMBERS SET NUMBER = NUMBER + 1
      WHERE CDSIGNDOCUM = :CDSIGNDOCUM AND CDCLIENT = :FIRM
        AND START_YEAR = EXTRACT(YEAR FROM COALESCE(:DOCDATE, CAST('NOW' AS DATE)))
      RETURNING NUMBER, LIT INTO :N, :L;
    WHEN GDSCODE LOCK_CONFLICT, GDSCODE UPDATE_CONFLICT, GDSCODE DEADLOCK DO
    BEGIN
      SELECT CLIENT FROM CLIENTREF WHERE CDCLIENT = :FIRM INTO :FIRMNAME;
      EXCEPTION E_DOCUM_NUMBER_BUSY 'Номер документа «' || TRIM(COALESCE(:TYPENAME, :CDSIGNDOCUM))
        || '» фирмы «' || TRIM(COALESCE(:FIRMNAME, :FIRM))
        || '» сейчас берёт другой пользователь, сохраняющий такой же документ. '
        || 'Повторите сохранение: введённые данные не потеряны.';
    END
  END
  IF (N IS NOT NULL) THEN
    DOCNUMBER = TRIM(COALESCE(L, '')) || N;
END^

SET TERM ; ^
COMMIT;

GRANT USAGE ON EXCEPTION E_DOCUM_NUMBER_BUSY TO PROCEDURE DOCUM_AUTONUMBER_NEXT;
GRANT USAGE ON EXCEPTION E_DOCUM_NUMBER_BUSY TO PUBLIC;
COMMIT;
