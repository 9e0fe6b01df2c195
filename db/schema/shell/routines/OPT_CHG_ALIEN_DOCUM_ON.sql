SET TERM ^ ;

/* The "another author's documents" switch: on (1) when only a document's
   author or an administrator may delete it. It is the setting
   ZOBRAN/Rights/OPT_CHG_ALIEN_DOCUM of every firm and everyone (firm 1004,
   user 0), which only administrators write; the generator of the same name,
   which only the owner may still change, turns it on too, so that a
   database that had it set keeps its rule. */
CREATE OR ALTER FUNCTION OPT_CHG_ALIEN_DOCUM_ON RETURNS SMALLINT
AS
DECLARE V VARCHAR(255);
BEGIN
  IF (GEN_ID(OPT_CHG_ALIEN_DOCUM, 0) <> 0) THEN
    RETURN 1;
  V = NULL;
  SELECT FIRST 1 VALSTR FROM OPTIONS_CONSTS
    WHERE UPPER(KEYIDENT) = 'OPT_CHG_ALIEN_DOCUM' AND APPLICATION = 'ZOBRAN' AND UPPER(SECTION) = 'RIGHTS'
      AND CDCLIENTSELF = 1004 AND CDCLIENTUSER = 0
    ORDER BY DATESTART DESC
    INTO :V;
  IF (TRIM(COALESCE(V, '')) NOT IN ('', '0')) THEN
    RETURN 1;
  RETURN 0;
END^

SET TERM ; ^
