/* The payroll clerk's month in ООО «Ромашка» (the accountant, README):
   her right to the firm reaches its departments and warehouses (the
   schema), the setting to calculate in her other firm too, the hourly
   tariff of time workers, the income-tax code of the premium kinds, and a
   card account of every employee of the firm, which the bank files list. */

INSERT INTO OPTIONS_CONSTS (APPLICATION, SECTION, KEYIDENT, VALSTR, CDCLIENTSELF, DESCRIPTION)
  VALUES ('ZOBRAN', 'Display_Modes', 'CALC_PAYROLL', '1', 1011, 'Расчет зарплаты в программе');

/* "Оплата по тарифу" is the tariff of time workers (a rate below 1000): by the hour. */
UPDATE KINDOFPAYREF SET CDPAYCALCMETHOD = 4 WHERE CDKINDOFPAY = 7730;

/* Every accrual of labour is income 2000, as the salary: the tariffs and
   rates, the allowances, the premiums (of the premium lists too), piece
   work and its premiums; the leave pay 2012. Left untaxed: the state
   benefits (maternity, child care and birth), the planned advance (paid
   as 208, never accrued under its own kind) and the marks of piece-work
   and road-sheet totals, which pay nothing themselves. */
UPDATE KINDOFPAYREF SET CDTAXCODE = 2000
  WHERE CDKINDOFPAY IN (111, 116, 165, 169, 175, 249, 251, 273, 286, 287, 374, 382, 473, 1024,
                        8860, 8861, 8862, 8863, 8864, 8865)
    AND COALESCE(CDTAXCODE, 0) = 0;
UPDATE KINDOFPAYREF SET CDTAXCODE = 2012 WHERE CDKINDOFPAY = 4 AND COALESCE(CDTAXCODE, 0) = 0;
COMMIT;

UPDATE EMPLOYEEREF E SET E.ACCMAESTRO = '676200000000' || LPAD(E.CDCLIENT, 4, '0'), E.FL_ACCBANK_PAYMENT = 1
  WHERE COALESCE(TRIM(E.ACCMAESTRO), '') = ''
    AND EXISTS (SELECT 1 FROM EMPLOYEEMOVE M JOIN CLIENTREF W ON W.CDCLIENT = M.CDCLIENTWHERE
                WHERE M.CDCLIENT = E.CDCLIENT AND (W.CDCLIENTPARENT = 1010 OR W.CDCLIENT = 1010));
COMMIT;
