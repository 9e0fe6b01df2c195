SET TERM ^ ;

/* A date from its text: day, month and year in that order with any of the
   separators ". / - ", or a four-digit year first (the engine's own text of
   a date parameter, time of day ignored). Two-digit years are 1950-2049.
   An empty text is NULL; anything else raises E_BAD_DATE_TEXT. */
CREATE OR ALTER FUNCTION DATE_OF_TEXT (T VARCHAR(40)) RETURNS DATE
AS
DECLARE I INTEGER;
DECLARE N INTEGER;
DECLARE C VARCHAR(1);
DECLARE PART INTEGER;
DECLARE DIGITS INTEGER;
DECLARE P1 INTEGER;
DECLARE P2 INTEGER;
DECLARE P3 INTEGER;
DECLARE LEN1 INTEGER;
DECLARE Y INTEGER;
DECLARE M INTEGER;
DECLARE D INTEGER;
DECLARE V INTEGER;
DECLARE R DATE;
BEGIN
  T = TRIM(COALESCE(T, ''));
  IF (T = '') THEN
    RETURN NULL;
  PART = 1;
  DIGITS = 0;
  V = 0;
  LEN1 = 0;
  I = 1;
  N = CHAR_LENGTH(T);
  WHILE (I <= N AND PART <= 3) DO
  BEGIN
    C = SUBSTRING(T FROM I FOR 1);
    IF (C BETWEEN '0' AND '9') THEN
    BEGIN
      IF (DIGITS >= 4) THEN
        EXCEPTION E_BAD_DATE_TEXT 'Неверная дата: ' || T;
      V = V * 10 + ASCII_VAL(C) - 48;
      DIGITS = DIGITS + 1;
    END
    ELSE IF (C IN ('.', '/', '-', ' ') AND DIGITS > 0) THEN
    BEGIN
      IF (PART = 1) THEN BEGIN P1 = V; LEN1 = DIGITS; END
      ELSE IF (PART = 2) THEN P2 = V;
      ELSE P3 = V;
      PART = PART + 1;
      DIGITS = 0;
      V = 0;
    END
    ELSE
      EXCEPTION E_BAD_DATE_TEXT 'Неверная дата: ' || T;
    I = I + 1;
  END
  IF (PART = 3 AND DIGITS > 0) THEN
    P3 = V;
  ELSE IF (PART <= 3) THEN
    EXCEPTION E_BAD_DATE_TEXT 'Неверная дата: ' || T;
  IF (LEN1 = 4) THEN
  BEGIN
    Y = P1; M = P2; D = P3;
  END
  ELSE
  BEGIN
    D = P1; M = P2; Y = P3;
    IF (Y < 50) THEN Y = Y + 2000;
    ELSE IF (Y < 100) THEN Y = Y + 1900;
  END
  IF (M < 1 OR M > 12 OR D < 1 OR D > 31 OR Y < 1 OR Y > 9999) THEN
    EXCEPTION E_BAD_DATE_TEXT 'Неверная дата: ' || T;
  BEGIN
    R = CAST(Y || '-' || M || '-' || D AS DATE);
    WHEN ANY DO
      EXCEPTION E_BAD_DATE_TEXT 'Неверная дата: ' || T;
  END
  RETURN R;
END^

SET TERM ; ^
