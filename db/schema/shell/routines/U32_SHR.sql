SET TERM ^ ;

CREATE OR ALTER FUNCTION U32_SHR (X INTEGER, N INTEGER) RETURNS INTEGER
AS
DECLARE M INTEGER;
BEGIN
  IF (N = 0) THEN
    RETURN X;
  M = N - 1; /* in dialect 1 arithmetic yields a double: bit functions need it back */
  RETURN BIN_AND(BIN_SHR(X, N), BIN_SHR(2147483647, M));
END^

SET TERM ; ^
