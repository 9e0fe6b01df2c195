SET TERM ^ ;

/* The author's rule for every delete of a document, through DOCUMDELETE
   or not. */
CREATE OR ALTER PROCEDURE DOCUM_AUTHOR_CHECK (AUTHOR INTEGER)
AS
BEGIN
  IF (COALESCE(AUTHOR, 0) <> 0 AND AUTHOR <> SESSION_USER_KEY() AND SESSION_MAY_ADMINISTER() = 0
      AND OPT_CHG_ALIEN_DOCUM_ON() = 1) THEN
    EXCEPTION E_DOCUM_DELETE 'Документ не удалён: это документ другого пользователя';
END^

SET TERM ; ^
