SET TERM ^ ;

/* 32-bit unsigned arithmetic for SHA-256. Dialect 1 has no BIGINT, so words
   are held in signed INTEGERs and every sum is wrapped back into them. */
CREATE OR ALTER FUNCTION U32_WRAP (S DOUBLE PRECISION) RETURNS INTEGER
AS
BEGIN
  S = S - 4294967296 * FLOOR((S + 2147483648) / 4294967296);
  RETURN CAST(S AS INTEGER);
END^

SET TERM ; ^
