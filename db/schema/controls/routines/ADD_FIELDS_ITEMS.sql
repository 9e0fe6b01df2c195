SET TERM ^ ;

/* The items of a text joined by the character with code 24, numbered from
   0; an empty text is one empty item. */
CREATE OR ALTER PROCEDURE ADD_FIELDS_ITEMS (JOINED VARCHAR(8000))
RETURNS (N INTEGER, ITEM VARCHAR(1000))
AS
DECLARE REST VARCHAR(8000);
DECLARE P INTEGER;
BEGIN
  REST = COALESCE(JOINED, '');
  N = 0;
  WHILE (REST IS NOT NULL) DO
  BEGIN
    P = POSITION(ASCII_CHAR(24) IN REST);
    IF (P > 0) THEN
    BEGIN
      ITEM = SUBSTRING(REST FROM 1 FOR P - 1);
      REST = SUBSTRING(REST FROM P + 1);
    END
    ELSE
    BEGIN
      ITEM = REST;
      REST = NULL;
    END
    SUSPEND;
    N = N + 1;
  END
END^

SET TERM ; ^
