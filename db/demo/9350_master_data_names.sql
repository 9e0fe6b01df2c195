/* Names the references show once per thing.

   Units: the database starts with four units of its own (1 шт, 2 упак,
   3 кг, 4 г, a pack of 12 pieces between the first two), and the demo goods
   use the classifier's units under their classifier codes (796 шт, 778 упак,
   166 кг, 163 г). Both sets stay, the demo's lines and coefficients name
   either; the database's own four carry their full names, so that the units
   list shows each short name once.

   Workshops: the piece-work loads find a workshop of the firm by its name,
   which is its workshop code ("467", "195", "15"), so the name stays the
   code; the full name and the comment say what the workshop is. */

UPDATE MSHREF SET MSH = 'штука' WHERE CDMSH = 1;
UPDATE MSHREF SET MSH = 'упаковка' WHERE CDMSH = 2;
UPDATE MSHREF SET MSH = 'килограмм' WHERE CDMSH = 3;
UPDATE MSHREF SET MSH = 'грамм' WHERE CDMSH = 4;
COMMIT;

UPDATE CLIENTREF SET CLIENTLONG = 'Цех 467 (сдельные наряды)' WHERE CDCLIENT = 8860;
UPDATE CLIENTREF SET CLIENTLONG = 'Цех 195 (сдельные наряды)' WHERE CDCLIENT = 8861;
UPDATE CLIENTREF SET CLIENTLONG = 'Автотранспортный цех 15 (путевые листы)' WHERE CDCLIENT = 8862;
UPDATE CLIENTDETAILREF SET COMMENT = 'Код цеха в файлах сдельных нарядов: 467 (в нарядах «67»)' WHERE CDCLIENT = 8860;
UPDATE CLIENTDETAILREF SET COMMENT = 'Код цеха в файлах сдельных нарядов: 195 (в нарядах «31»)' WHERE CDCLIENT = 8861;
UPDATE CLIENTDETAILREF SET COMMENT = 'Код автотранспортного цеха в путевых листах: 15' WHERE CDCLIENT = 8862;
COMMIT;
