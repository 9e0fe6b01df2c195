/* Monthly pay periods 2020-2030, two foreign currencies with a few rates,
   and the administrators' login as keeper of these references. */

SET TERM ^ ;
EXECUTE BLOCK
AS
DECLARE Y INTEGER;
DECLARE M INTEGER;
DECLARE D DATE;
BEGIN
  Y = 2020;
  WHILE (Y <= 2030) DO
  BEGIN
    M = 1;
    WHILE (M <= 12) DO
    BEGIN
      D = CAST(Y || '-' || M || '-1' AS DATE);
      INSERT INTO PERIODREF (CDPERIOD, FROMDATE, TODATE, NAME)
        VALUES (GEN_ID(GEN_PERIODREF, 1), :D, DATEADD(-1 DAY TO DATEADD(1 MONTH TO :D)),
                TRIM(CASE :M WHEN 1 THEN 'Январь' WHEN 2 THEN 'Февраль' WHEN 3 THEN 'Март' WHEN 4 THEN 'Апрель'
                             WHEN 5 THEN 'Май' WHEN 6 THEN 'Июнь' WHEN 7 THEN 'Июль' WHEN 8 THEN 'Август'
                             WHEN 9 THEN 'Сентябрь' WHEN 10 THEN 'Октябрь' WHEN 11 THEN 'Ноябрь'
                             ELSE 'Декабрь' END) || ' ' || :Y);
      M = M + 1;
    END
    Y = Y + 1;
  END
END^
SET TERM ; ^

INSERT INTO MONEYREF (CDMONEY, MONEY, MONEYSHORT, CODE) VALUES (2, 'Доллар США', 'долл.', '840');
INSERT INTO MONEYREF (CDMONEY, MONEY, MONEYSHORT, CODE) VALUES (3, 'Евро', 'евро', '978');
COMMIT;
INSERT INTO MONEYRATE (CDMONEY, RATEDATE, RATE) VALUES (2, '2024-01-01', 89.69);
INSERT INTO MONEYRATE (CDMONEY, RATEDATE, RATE) VALUES (2, '2025-01-01', 101.68);
INSERT INTO MONEYRATE (CDMONEY, RATEDATE, RATE) VALUES (3, '2024-01-01', 99.19);
INSERT INTO MONEYRATE (CDMONEY, RATEDATE, RATE) VALUES (3, '2025-01-01', 106.1);

GRANT ALL ON PERIODREF TO ZIR_ADMIN;
GRANT ALL ON MONEYREF TO ZIR_ADMIN;
GRANT ALL ON MONEYRATE TO ZIR_ADMIN;
