/* Words of the demo currencies for amounts in words. */
UPDATE MONEYREF SET ITEM1 = 'доллар', ITEM2TO4 = 'доллара', ITEMOVER4 = 'долларов',
  POINTITEM1 = 'цент', POINTITEM2TO4 = 'цента', POINTITEMOVER4 = 'центов'
WHERE CDMONEY = 2;
UPDATE MONEYREF SET ITEM1 = 'евро', ITEM2TO4 = 'евро', ITEMOVER4 = 'евро',
  POINTITEM1 = 'евроцент', POINTITEM2TO4 = 'евроцента', POINTITEMOVER4 = 'евроцентов'
WHERE CDMONEY = 3;
COMMIT;
