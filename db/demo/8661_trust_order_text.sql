/* The demo power of attorney's work order names its date as the card shows
   dates (dd.mm.yyyy), not in the engine's own text form. */
UPDATE DOCUMREF SET DOCUMENT = '№ 14 от ' || LPAD(EXTRACT(DAY FROM DOCDATE), 2, '0') || '.'
                               || LPAD(EXTRACT(MONTH FROM DOCDATE), 2, '0') || '.' || EXTRACT(YEAR FROM DOCDATE)
  WHERE CDSIGNDOCUM = 61 AND DOCNUMBER = 'Д-7';
COMMIT;
