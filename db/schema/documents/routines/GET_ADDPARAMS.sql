SET TERM ^ ;

/* The parameters of a document (CDMOVEIN 0) or line by the kinds PARAMLIST
   names (whole numbers apart by blanks or commas: "1 11"): PS0 the first
   kind's, PS1 the second's, and so on. A word that is not a number keeps
   its place and reads empty; the list is never run as SQL. */
CREATE OR ALTER PROCEDURE GET_ADDPARAMS (CDDOCUMIN INTEGER, CDMOVEIN INTEGER, PARAMLIST VARCHAR(1000))
RETURNS (
  PS0 VARCHAR(255),
  PS1 VARCHAR(255),
  PS2 VARCHAR(255),
  PS3 VARCHAR(255),
  PS4 VARCHAR(255),
  PS5 VARCHAR(255),
  PS6 VARCHAR(255),
  PS7 VARCHAR(255),
  PS8 VARCHAR(255),
  PS9 VARCHAR(255))
AS
DECLARE I INTEGER = 1;
DECLARE N INTEGER;
DECLARE C VARCHAR(1);
DECLARE WORD VARCHAR(1000) = '';
DECLARE SLOT INTEGER = 0;
DECLARE KIND INTEGER;
DECLARE V VARCHAR(255);
BEGIN
  N = CHAR_LENGTH(COALESCE(PARAMLIST, ''));
  WHILE (I <= N + 1 AND SLOT < 10) DO
  BEGIN
    C = IIF(I <= N, SUBSTRING(PARAMLIST FROM I FOR 1), ' ');
    IF (C IN (' ', ',', ';', ASCII_CHAR(9))) THEN
    BEGIN
      IF (WORD <> '') THEN
      BEGIN
        KIND = 0;
        IF (WORD SIMILAR TO '[0-9]{1,9}') THEN
          KIND = CAST(WORD AS INTEGER);
        V = NULL;
        IF (KIND <> 0) THEN
          SELECT PARAMVALUE FROM DOCUMPARAMLIST
            WHERE CDDOCUM = :CDDOCUMIN AND CDMOVE = COALESCE(:CDMOVEIN, 0) AND KIND = :KIND
            INTO :V;
        IF (SLOT = 0) THEN PS0 = V;
        ELSE IF (SLOT = 1) THEN PS1 = V;
        ELSE IF (SLOT = 2) THEN PS2 = V;
        ELSE IF (SLOT = 3) THEN PS3 = V;
        ELSE IF (SLOT = 4) THEN PS4 = V;
        ELSE IF (SLOT = 5) THEN PS5 = V;
        ELSE IF (SLOT = 6) THEN PS6 = V;
        ELSE IF (SLOT = 7) THEN PS7 = V;
        ELSE IF (SLOT = 8) THEN PS8 = V;
        ELSE IF (SLOT = 9) THEN PS9 = V;
        SLOT = SLOT + 1;
        WORD = '';
      END
    END
    ELSE
      WORD = WORD || C;
    I = I + 1;
  END
  SUSPEND;
END^

SET TERM ; ^
