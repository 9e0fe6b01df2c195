/* The client card's demo rows: ООО «Ромашка» (1010) filled in completely,
   the supplier ООО «Торговый дом Волга» (4001) with two accounts of which
   one can be merged into the other, a membership with its relation, and the
   vehicles of the transport company (4011). */

UPDATE CLIENTREF SET CLIENTLONG = 'Общество с ограниченной ответственностью «Ромашка»', WHATDO = 'Оптовая и розничная торговля',
  CATEGORY = 'Собственная фирма', STATE = 'Действует' WHERE CDCLIENT = 1010;
UPDATE CLIENTDETAILREF SET ADRESSPOST = '125009, г. Москва, ул. Садовая, д. 1', OKONH = '71100', OKPO = '12345678',
  OKATO = '45286575000', MASTERINN = '770100201120', MAINACCOUNTERFIO = 'Счётова Г. В.', CDGOODSIN = 1010,
  CDGOODSOUT = 1010, CDSALER = 1010, AUTOPRICEFACTOR = 5, COMMENT = 'Основная торговая фирма группы',
  COMMENT_BIG = 'Основная торговая фирма группы. Склады: «Центральный», «Южный»; магазин «На Садовой».',
  OPT_LIC_NUMBER = 'ОП-77-0001', OPT_LIC_DATE = '2025-01-15', OPT_LIC_WHODISTR = 'Департамент торговли г. Москвы',
  ROZN_LIC_NUMBER = 'РЗ-77-0002', ROZN_LIC_DATE = '2025-02-01', ROZN_LIC_WHODISTR = 'Департамент торговли г. Москвы',
  AKC_LIC_SER = 'АС', AKC_LIC_NUMBER = '000123', AKC_LIC_WHODISTR = 'Управление ФНС по г. Москве',
  AKC_LIC_DISTRDATE = '2025-03-01', AKC_LIC_DATE = '2027-03-01'
  WHERE CDCLIENT = 1010;
UPDATE CLIENTDETAILREF SET INN = '7701002011', KPP = '770101001' WHERE CDCLIENT = 1010 AND INN IS NULL;

/* The firm's second account, at the Tver bank; the first stays its main one. */
UPDATE ACCOUNT SET CDBANK = 1 WHERE CDACCOUNT = 2;
UPDATE ACCOUNT SET CDBANK = 2 WHERE CDACCOUNT = 3202;

/* The supplier's two accounts: the Tver one is the one to merge away. */
UPDATE ACCOUNT SET CDBANK = 1 WHERE CDACCOUNT = 4001;
UPDATE ACCOUNT SET CDBANK = 2 WHERE CDACCOUNT = 4002;

/* Stock of ООО «Ромашка» is looked for in its central warehouse, then its
   shop, then (hidden, opened further) the southern warehouse. */
INSERT INTO CLIENTSRESTLIST (CDCLIENTSREST, CDCLIENTSELF, CDCLIENTREST, NUM, KPRICE, OPTIONS) VALUES (1, 1010, 1020, 1, 1, 0);
INSERT INTO CLIENTSRESTLIST (CDCLIENTSREST, CDCLIENTSELF, CDCLIENTREST, NUM, KPRICE, OPTIONS) VALUES (2, 1010, 4031, 2, 1, 0);
INSERT INTO CLIENTSRESTLIST (CDCLIENTSREST, CDCLIENTSELF, CDCLIENTREST, NUM, KPRICE, OPTIONS) VALUES (3, 1010, 1023, 3, 1.05, 3);

/* This year's numbers of its incoming and outgoing invoices. */
INSERT INTO DOCUM_AUTONUMBERS (CDSIGNDOCUM, CDCLIENT, START_YEAR, NUMBER, LIT)
  VALUES (1, 1010, EXTRACT(YEAR FROM CAST('NOW' AS DATE)), 100, 'П-');
INSERT INTO DOCUM_AUTONUMBERS (CDSIGNDOCUM, CDCLIENT, START_YEAR, NUMBER, LIT)
  VALUES (2, 1010, EXTRACT(YEAR FROM CAST('NOW' AS DATE)), 200, 'Р-');

/* The shop ООО «Магазин у дома» belongs to the network АО «Сеть Продукты»
   as a franchisee. */
UPDATE OR INSERT INTO RELATIONREF (CDRELATION, RELATION) VALUES (10, 'Франчайзи') MATCHING (CDRELATION);
INSERT INTO CLIENTLIST (CDCLIENTLIST, CDCLIENT1, CDCLIENT2, OPTIONS, COMMENT) VALUES (10, 4008, 4007, 0, 'Договор франчайзинга');
INSERT INTO CLIENTLISTRELATION (CDCLIENTLISTRELATION, CDCLIENTLIST, CDRELATION) VALUES (1, 10, 10);

INSERT INTO AUTOLIST (CDAUTOLIST, CDCLIENT, STATENUMBER, MARKMODEL, PRICE, DRIVER, MADE_YEAR)
  VALUES (1, 4011, 'А123ВС77', 'ГАЗ-3302 «Газель»', 1500, 'Смирнов В. А.', 2019);
INSERT INTO AUTOLIST (CDAUTOLIST, CDCLIENT, STATENUMBER, MARKMODEL, PRICE, DRIVER, MADE_YEAR)
  VALUES (2, 4011, 'В456ОР77', 'КАМАЗ-5320', 4200, 'Ершов П. Н.', 2016);

/* The demo administrator may give duplicate INNs and edit every user's
   report persons. */
INSERT INTO CLIENTDOLIST (CDCLIENT, CDDO, CDON) VALUES (1101, 18, 0);
INSERT INTO CLIENTDOLIST (CDCLIENT, CDDO, CDON) VALUES (1101, 91, 0);
COMMIT;
