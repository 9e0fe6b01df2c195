SET TERM ^ ;

/* Every asset document with lines keeps its header sum from them, the act
   of putting into operation (105) and the sale (112) too, which were left
   at 0,00 in the journals. An act's line is worth the cost of the card it
   makes (price and added cost, times the quantity), written also as the
   line's sum; a sale is summed as the sales documents are, its lines' sums
   with VAT, in the national currency and in the document's, with its VAT.
   The depreciation document (117) has no lines: its sum is its postings'
   (ASSET_DOCUMS_RECOUNT). ASSET_DOCUM_SUM, MOVELIST_ASSET_SUMS,
   DOCUMREF_ASSET_SUMS and ASSET_SUMS_ON_COMMIT are restated whole. */
CREATE OR ALTER FUNCTION ASSET_DOCUM_SUM (CDDOCUM INTEGER, CDSIGNDOCUM INTEGER) RETURNS DOUBLE PRECISION
AS
DECLARE S DOUBLE PRECISION;
BEGIN
  IF (CDSIGNDOCUM = 112) THEN
    SELECT ROUND(COALESCE(SUM(COALESCE(L.SUMMAVISIBLE, 0) * COALESCE(NULLIF(L.MONEYRATE, 0), 1)), 0), 2)
      FROM MOVELIST L WHERE L.CDDOCUM = :CDDOCUM
      INTO :S;
  ELSE
    SELECT ROUND(COALESCE(SUM(CASE :CDSIGNDOCUM
                                WHEN 108 THEN COALESCE(L.PRICESCFVISIBLE, 0) - COALESCE(L.PRICEVISIBLE, 0)
                                WHEN 105 THEN COALESCE(L.PRICEVISIBLE, 0) + COALESCE(L.PRICESCFVISIBLE, 0)
                                ELSE COALESCE(L.PRICEVISIBLE, 0) END * COALESCE(L.HOWMANYVISIBLE, 0)), 0), 2)
      FROM MOVELIST L WHERE L.CDDOCUM = :CDDOCUM
      INTO :S;
  RETURN S;
END^

SET TERM ; ^
