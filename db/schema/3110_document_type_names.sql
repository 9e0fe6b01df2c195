/* The names of the document types as the cards and journals show them:
   the singular one captions a card, the plural one its journal ("Банк"
   opens the bank statements, "Инвентаризация" the inventory counts), and
   the journal's "Тип док." column and the document types reference read
   them too. The payroll kinds are named as the payroll menu names them. */

UPDATE OR INSERT INTO SIGNDOCUMREF (CDSIGNDOCUM, NAME, NAME_MULTY) VALUES (3, 'Счёт на оплату', 'Счета на оплату') MATCHING (CDSIGNDOCUM);
UPDATE OR INSERT INTO SIGNDOCUMREF (CDSIGNDOCUM, NAME, NAME_MULTY) VALUES (9, 'Инвентаризация', 'Инвентаризации') MATCHING (CDSIGNDOCUM);
UPDATE OR INSERT INTO SIGNDOCUMREF (CDSIGNDOCUM, NAME, NAME_MULTY) VALUES (23, 'Банковская выписка', 'Банковские выписки') MATCHING (CDSIGNDOCUM);
UPDATE OR INSERT INTO SIGNDOCUMREF (CDSIGNDOCUM, NAME, NAME_MULTY) VALUES (24, 'Строчка выписки: приход', 'Строчки выписки: приход') MATCHING (CDSIGNDOCUM);
UPDATE OR INSERT INTO SIGNDOCUMREF (CDSIGNDOCUM, NAME, NAME_MULTY) VALUES (25, 'Строчка выписки: расход', 'Строчки выписки: расход') MATCHING (CDSIGNDOCUM);
UPDATE OR INSERT INTO SIGNDOCUMREF (CDSIGNDOCUM, NAME, NAME_MULTY) VALUES (30, 'Счёт-фактура на аванс', 'Счета-фактуры на аванс') MATCHING (CDSIGNDOCUM);
UPDATE OR INSERT INTO SIGNDOCUMREF (CDSIGNDOCUM, NAME, NAME_MULTY) VALUES (31, 'Счёт-фактура сторно', 'Счета-фактуры сторно') MATCHING (CDSIGNDOCUM);
UPDATE OR INSERT INTO SIGNDOCUMREF (CDSIGNDOCUM, NAME, NAME_MULTY) VALUES (32, 'Счёт-фактура удалённый', 'Счета-фактуры удалённые') MATCHING (CDSIGNDOCUM);
UPDATE OR INSERT INTO SIGNDOCUMREF (CDSIGNDOCUM, NAME, NAME_MULTY) VALUES (40, 'Входящий акт выполненных работ', 'Входящие акты выполненных работ') MATCHING (CDSIGNDOCUM);
UPDATE OR INSERT INTO SIGNDOCUMREF (CDSIGNDOCUM, NAME, NAME_MULTY) VALUES (41, 'Исходящий акт выполненных работ', 'Исходящие акты выполненных работ') MATCHING (CDSIGNDOCUM);
UPDATE OR INSERT INTO SIGNDOCUMREF (CDSIGNDOCUM, NAME, NAME_MULTY) VALUES (45, 'Бухгалтерская справка', 'Бухгалтерские справки') MATCHING (CDSIGNDOCUM);
UPDATE OR INSERT INTO SIGNDOCUMREF (CDSIGNDOCUM, NAME, NAME_MULTY) VALUES (63, 'Платёжная ведомость', 'Платёжные ведомости') MATCHING (CDSIGNDOCUM);
UPDATE OR INSERT INTO SIGNDOCUMREF (CDSIGNDOCUM, NAME, NAME_MULTY) VALUES (65, 'Строчка платёжной ведомости', 'Строчки платёжных ведомостей') MATCHING (CDSIGNDOCUM);
UPDATE OR INSERT INTO SIGNDOCUMREF (CDSIGNDOCUM, NAME, NAME_MULTY) VALUES (80, 'Квитанция', 'Квитанции') MATCHING (CDSIGNDOCUM);
UPDATE OR INSERT INTO SIGNDOCUMREF (CDSIGNDOCUM, NAME, NAME_MULTY) VALUES (81, 'Акт списания', 'Акты списания') MATCHING (CDSIGNDOCUM);
UPDATE OR INSERT INTO SIGNDOCUMREF (CDSIGNDOCUM, NAME, NAME_MULTY) VALUES (85, 'Приход объединенный', 'Приходы объединенные') MATCHING (CDSIGNDOCUM);
UPDATE OR INSERT INTO SIGNDOCUMREF (CDSIGNDOCUM, NAME, NAME_MULTY) VALUES (86, 'Конвейерное изготовление', 'Конвейерные изготовления') MATCHING (CDSIGNDOCUM);
UPDATE OR INSERT INTO SIGNDOCUMREF (CDSIGNDOCUM, NAME, NAME_MULTY) VALUES (114, 'Договор исходящий', 'Договоры исходящие') MATCHING (CDSIGNDOCUM);
UPDATE OR INSERT INTO SIGNDOCUMREF (CDSIGNDOCUM, NAME, NAME_MULTY) VALUES (115, 'Приказ об установлении отпускных цен', 'Приказы об установлении отпускных цен') MATCHING (CDSIGNDOCUM);
UPDATE OR INSERT INTO SIGNDOCUMREF (CDSIGNDOCUM, NAME, NAME_MULTY) VALUES (116, 'Заявка', 'Заявки') MATCHING (CDSIGNDOCUM);
UPDATE OR INSERT INTO SIGNDOCUMREF (CDSIGNDOCUM, NAME, NAME_MULTY) VALUES (118, 'Договор входящий', 'Договоры входящие') MATCHING (CDSIGNDOCUM);
UPDATE OR INSERT INTO SIGNDOCUMREF (CDSIGNDOCUM, NAME, NAME_MULTY) VALUES (119, 'Заказ на поставку', 'Заказы на поставку') MATCHING (CDSIGNDOCUM);
UPDATE OR INSERT INTO SIGNDOCUMREF (CDSIGNDOCUM, NAME, NAME_MULTY) VALUES (140, 'План закупок', 'Планы закупок') MATCHING (CDSIGNDOCUM);
UPDATE OR INSERT INTO SIGNDOCUMREF (CDSIGNDOCUM, NAME, NAME_MULTY) VALUES (141, 'План закупок объединенный', 'Планы закупок объединенные') MATCHING (CDSIGNDOCUM);
UPDATE OR INSERT INTO SIGNDOCUMREF (CDSIGNDOCUM, NAME, NAME_MULTY) VALUES (142, 'План изготовлений', 'Планы изготовлений') MATCHING (CDSIGNDOCUM);
UPDATE OR INSERT INTO SIGNDOCUMREF (CDSIGNDOCUM, NAME, NAME_MULTY) VALUES (143, 'План изготовлений объединенный', 'Планы изготовлений объединенные') MATCHING (CDSIGNDOCUM);
UPDATE OR INSERT INTO SIGNDOCUMREF (CDSIGNDOCUM, NAME, NAME_MULTY) VALUES (144, 'План поступления денег', 'Планы поступления денег') MATCHING (CDSIGNDOCUM);
UPDATE OR INSERT INTO SIGNDOCUMREF (CDSIGNDOCUM, NAME, NAME_MULTY) VALUES (146, 'План продаж', 'Планы продаж') MATCHING (CDSIGNDOCUM);
UPDATE OR INSERT INTO SIGNDOCUMREF (CDSIGNDOCUM, NAME, NAME_MULTY) VALUES (147, 'План продаж объединенный', 'Планы продаж объединенные') MATCHING (CDSIGNDOCUM);
UPDATE OR INSERT INTO SIGNDOCUMREF (CDSIGNDOCUM, NAME, NAME_MULTY) VALUES (148, 'План расхода денег', 'Планы расхода денег') MATCHING (CDSIGNDOCUM);
UPDATE OR INSERT INTO SIGNDOCUMREF (CDSIGNDOCUM, NAME, NAME_MULTY) VALUES (150, 'Заказ-наряд', 'Заказы-наряды') MATCHING (CDSIGNDOCUM);
UPDATE OR INSERT INTO SIGNDOCUMREF (CDSIGNDOCUM, NAME, NAME_MULTY) VALUES (160, 'Расчёт потребностей', 'Расчёты потребностей') MATCHING (CDSIGNDOCUM);
COMMIT;

/* Accruals and deductions by list: the general type and one type a kind
   of pay, each under its own name; the kind without a menu item keeps its
   number. */
UPDATE OR INSERT INTO SIGNDOCUMREF (CDSIGNDOCUM, NAME, NAME_MULTY) VALUES (122, 'Прочие начисления и удержания', 'Прочие начисления и удержания') MATCHING (CDSIGNDOCUM);
UPDATE OR INSERT INTO SIGNDOCUMREF (CDSIGNDOCUM, NAME, NAME_MULTY) VALUES (999, 'Начисления / удержания списком, вид 1', 'Начисления / удержания списком, вид 1') MATCHING (CDSIGNDOCUM);
SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE K INTEGER;
DECLARE N VARCHAR(100);
BEGIN
  FOR SELECT K, N FROM (
        SELECT 1000 AS K, 'Оклады и тарифы' AS N FROM RDB$DATABASE
        UNION ALL SELECT 1001, 'Доплаты за вредность' FROM RDB$DATABASE
        UNION ALL SELECT 1002, 'Доплаты за профмастерство' FROM RDB$DATABASE
        UNION ALL SELECT 1003, 'Пособия на детей' FROM RDB$DATABASE
        UNION ALL SELECT 1004, 'Премия ИТР' FROM RDB$DATABASE
        UNION ALL SELECT 1005, 'Премия повременщикам' FROM RDB$DATABASE
        UNION ALL SELECT 1006, 'Премия сдельщикам' FROM RDB$DATABASE
        UNION ALL SELECT 1007, 'Премия по приказу' FROM RDB$DATABASE
        UNION ALL SELECT 1008, 'Премия по эффективности труда' FROM RDB$DATABASE
        UNION ALL SELECT 1009, 'Премия за прирост объемов производства' FROM RDB$DATABASE
        UNION ALL SELECT 1010, 'Ссуда' FROM RDB$DATABASE
        UNION ALL SELECT 1011, 'Алименты' FROM RDB$DATABASE
        UNION ALL SELECT 1012, 'Исполнительные листы' FROM RDB$DATABASE
        UNION ALL SELECT 1013, 'Начисления по сдельным нарядам' FROM RDB$DATABASE
        UNION ALL SELECT 1014, 'Доплаты неосвобожденным бригадирам' FROM RDB$DATABASE
        UNION ALL SELECT 1015, 'Доплата за сверхурочные' FROM RDB$DATABASE
        UNION ALL SELECT 1016, 'Аванс плановый' FROM RDB$DATABASE
        UNION ALL SELECT 1017, 'Профвзносы' FROM RDB$DATABASE
        UNION ALL SELECT 1018, 'Пособия в ранние сроки беременности' FROM RDB$DATABASE
        UNION ALL SELECT 1019, 'Пособия по уходу за детьми-инвалидами' FROM RDB$DATABASE
        UNION ALL SELECT 1020, 'Вычеты для НДФЛ' FROM RDB$DATABASE
        UNION ALL SELECT 1021, 'Дополнительный облагаемый доход для НДФЛ' FROM RDB$DATABASE
        UNION ALL SELECT 1022, 'Налоговые льготы для ЕСН' FROM RDB$DATABASE
        UNION ALL SELECT 1023, 'Имущественные вычеты' FROM RDB$DATABASE
        UNION ALL SELECT 1024, 'Выплаты ЗП через кассу или банк' FROM RDB$DATABASE
        UNION ALL SELECT 1025, 'Страхование Н/С' FROM RDB$DATABASE
        UNION ALL SELECT 1026, 'Коммандировки' FROM RDB$DATABASE
        UNION ALL SELECT 1027, 'Начисления по путевым листам (АТЦ)' FROM RDB$DATABASE
        UNION ALL SELECT 1028, 'Оплата по окладу с почасовым коэффициентом' FROM RDB$DATABASE) T
      INTO :K, :N
  DO
    UPDATE OR INSERT INTO SIGNDOCUMREF (CDSIGNDOCUM, NAME, NAME_MULTY, ECONOMYDOC)
      VALUES (:K, TRIM(:N), TRIM(:N), 1) MATCHING (CDSIGNDOCUM);
END^
SET TERM ; ^
COMMIT;
