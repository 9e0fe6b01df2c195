/* Demo clients of the client list: suppliers and buyers (ООО, АО, ИП)
   with their details, regions and bank accounts, subdivisions of every firm,
   employees without a login and private persons. Keys 4001-4099 belong to
   these rows. */

INSERT INTO REGIONREF (CDREGION, REGION) VALUES (1, 'Москва');
INSERT INTO REGIONREF (CDREGION, REGION) VALUES (2, 'Московская область');
INSERT INTO REGIONREF (CDREGION, REGION) VALUES (3, 'Тверская область');
INSERT INTO REGIONREF (CDREGION, REGION) VALUES (4, 'Санкт-Петербург');
INSERT INTO REGIONREF (CDREGION, REGION) VALUES (5, 'Ленинградская область');
INSERT INTO REGIONREF (CDREGION, REGION) VALUES (6, 'Нижегородская область');
COMMIT;

/* The shell's demo firms and subdivisions get their details. */
UPDATE CLIENTREF SET CLIENTLONG = 'Акционерное общество «Северная звезда»', WHATDO = 'Оптовая торговля' WHERE CDCLIENT = 1004;
UPDATE CLIENTREF SET CLIENTLONG = 'Общество с ограниченной ответственностью «Ромашка»', WHATDO = 'Розничная торговля', CATEGORY = 'Основная', STATE = 'Действует' WHERE CDCLIENT = 1010;
UPDATE CLIENTREF SET CLIENTLONG = 'Общество с ограниченной ответственностью «Василёк»', WHATDO = 'Производство', CATEGORY = 'Основная', STATE = 'Действует' WHERE CDCLIENT = 1011;
UPDATE CLIENTREF SET CDSHOPSIGN = 1 WHERE CDCLIENT IN (1020, 1023);
UPDATE CLIENTREF SET CDSHOPSIGN = 4 WHERE CDCLIENT IN (1021, 1022);
UPDATE CLIENTDETAILREF SET CDREGION = 1, ADRESSJUR = 'г. Москва, ул. Тверская, д. 5', ADRESSFACT = 'г. Москва, ул. Тверская, д. 5', PHONE = '+7 495 100-00-01', EMAIL = 'office@sev-zvezda.ru', BOSSFIO = 'Звездин И. И.' WHERE CDCLIENT = 1004;
UPDATE CLIENTDETAILREF SET CDREGION = 1, ADRESSJUR = 'г. Москва, ул. Садовая, д. 1', ADRESSFACT = 'г. Москва, ул. Садовая, д. 1', PHONE = '+7 495 100-00-02', EMAIL = 'info@romashka.ru', BOSSFIO = 'Ромашкин П. П.' WHERE CDCLIENT = 1010;
UPDATE CLIENTDETAILREF SET CDREGION = 3, ADRESSJUR = 'г. Тверь, пр. Победы, д. 12', ADRESSFACT = 'г. Тверь, пр. Победы, д. 12', PHONE = '+7 4822 10-00-03', EMAIL = 'info@vasilek.ru', BOSSFIO = 'Васильков С. С.' WHERE CDCLIENT = 1011;
UPDATE CLIENTDETAILREF SET CDREGION = 1, ADRESSJUR = 'г. Москва, Варшавское ш., д. 40', ADRESSFACT = 'г. Москва, Варшавское ш., д. 40', PHONE = '+7 495 200-40-40', KPP = '772601001', BOSSFIO = 'Поставкин Г. Г.' WHERE CDCLIENT = 1030;
UPDATE CLIENTDETAILREF SET CDREGION = 2, ADRESSFACT = 'г. Подольск, ул. Ленина, д. 3, кв. 7', PHONE = '+7 916 000-10-31' WHERE CDCLIENT = 1031;
COMMIT;

/* Outside legal entities. */
INSERT INTO CLIENTREF (CDCLIENT, CLIENT, CLIENTSHORT, CLIENTLONG, CDSIGNCLIENT, CDCLIENTPARENT, CDCLIENTGROUP, WHATDO, CATEGORY, STATE)
  VALUES (4001, 'ООО «Торговый дом Волга»', 'ТД Волга', 'Общество с ограниченной ответственностью «Торговый дом Волга»', 2, 0, 2, 'Оптовая торговля', 'Поставщик', 'Действует');
UPDATE CLIENTDETAILREF SET INN = '5260001012', KPP = '526001001', CDREGION = 6, ADRESSJUR = 'г. Нижний Новгород, ул. Рождественская, д. 10', ADRESSFACT = 'г. Нижний Новгород, ул. Рождественская, д. 10',
  PHONE = '+7 900 400-10-20', EMAIL = 'info4001@example.ru', BOSSFIO = 'Волгин А. А.' WHERE CDCLIENT = 4001;
INSERT INTO CLIENTREF (CDCLIENT, CLIENT, CLIENTSHORT, CLIENTLONG, CDSIGNCLIENT, CDCLIENTPARENT, CDCLIENTGROUP, WHATDO, CATEGORY, STATE)
  VALUES (4002, 'АО «Мельница»', 'Мельница', 'Акционерное общество «Мельница»', 2, 0, 2, 'Производство муки', 'Поставщик', 'Действует');
UPDATE CLIENTDETAILREF SET INN = '6901002011', KPP = '690101001', CDREGION = 3, ADRESSJUR = 'г. Тверь, ул. Мельничная, д. 2', ADRESSFACT = 'г. Тверь, ул. Мельничная, д. 2',
  PHONE = '+7 900 401-11-21', EMAIL = 'info4002@example.ru', BOSSFIO = 'Мельников Б. Б.' WHERE CDCLIENT = 4002;
INSERT INTO CLIENTREF (CDCLIENT, CLIENT, CLIENTSHORT, CLIENTLONG, CDSIGNCLIENT, CDCLIENTPARENT, CDCLIENTGROUP, WHATDO, CATEGORY, STATE)
  VALUES (4003, 'ООО «Хлебный край»', 'Хлебный край', 'Общество с ограниченной ответственностью «Хлебный край»', 2, 0, 2, 'Хлебопечение', 'Поставщик', 'Действует');
UPDATE CLIENTDETAILREF SET INN = '5001003010', KPP = '500101001', CDREGION = 2, ADRESSJUR = 'г. Химки, ул. Заводская, д. 7', ADRESSFACT = 'г. Химки, ул. Заводская, д. 7',
  PHONE = '+7 900 402-12-22', EMAIL = 'info4003@example.ru', BOSSFIO = 'Хлебников В. В.' WHERE CDCLIENT = 4003;
INSERT INTO CLIENTREF (CDCLIENT, CLIENT, CLIENTSHORT, CLIENTLONG, CDSIGNCLIENT, CDCLIENTPARENT, CDCLIENTGROUP, WHATDO, CATEGORY, STATE)
  VALUES (4004, 'ООО «Невская упаковка»', 'Невская упаковка', 'Общество с ограниченной ответственностью «Невская упаковка»', 2, 0, 2, 'Производство тары', 'Поставщик', 'Действует');
UPDATE CLIENTDETAILREF SET INN = '7810004013', KPP = '781001001', CDREGION = 4, ADRESSJUR = 'г. Санкт-Петербург, Невский пр., д. 100', ADRESSFACT = 'г. Санкт-Петербург, Невский пр., д. 100',
  PHONE = '+7 900 403-13-23', EMAIL = 'info4004@example.ru', BOSSFIO = 'Невский Г. Г.' WHERE CDCLIENT = 4004;
INSERT INTO CLIENTREF (CDCLIENT, CLIENT, CLIENTSHORT, CLIENTLONG, CDSIGNCLIENT, CDCLIENTPARENT, CDCLIENTGROUP, WHATDO, CATEGORY, STATE)
  VALUES (4005, 'АО «Молочный завод»', 'Молочный завод', 'Акционерное общество «Молочный завод»', 2, 0, 2, 'Молочное производство', 'Поставщик', 'Действует');
UPDATE CLIENTDETAILREF SET INN = '4710005018', KPP = '471001001', CDREGION = 5, ADRESSJUR = 'г. Гатчина, ул. Молочная, д. 1', ADRESSFACT = 'г. Гатчина, ул. Молочная, д. 1',
  PHONE = '+7 900 404-14-24', EMAIL = 'info4005@example.ru', BOSSFIO = 'Молоков Д. Д.' WHERE CDCLIENT = 4005;
INSERT INTO CLIENTREF (CDCLIENT, CLIENT, CLIENTSHORT, CLIENTLONG, CDSIGNCLIENT, CDCLIENTPARENT, CDCLIENTGROUP, WHATDO, CATEGORY, STATE)
  VALUES (4006, 'ООО «Фруктовый сад»', 'Фруктовый сад', 'Общество с ограниченной ответственностью «Фруктовый сад»', 2, 0, 2, 'Оптовая торговля фруктами', 'Поставщик', 'Действует');
UPDATE CLIENTDETAILREF SET INN = '7720006016', KPP = '772001001', CDREGION = 1, ADRESSJUR = 'г. Москва, ул. Садовническая, д. 15', ADRESSFACT = 'г. Москва, ул. Садовническая, д. 15',
  PHONE = '+7 900 405-15-25', EMAIL = 'info4006@example.ru', BOSSFIO = 'Садовников Е. Е.' WHERE CDCLIENT = 4006;
INSERT INTO CLIENTREF (CDCLIENT, CLIENT, CLIENTSHORT, CLIENTLONG, CDSIGNCLIENT, CDCLIENTPARENT, CDCLIENTGROUP, WHATDO, CATEGORY, STATE)
  VALUES (4007, 'ООО «Магазин у дома»', 'Магазин у дома', 'Общество с ограниченной ответственностью «Магазин у дома»', 2, 0, 1, 'Розничная торговля', 'Покупатель', 'Действует');
UPDATE CLIENTDETAILREF SET INN = '7730007019', KPP = '773001001', CDREGION = 1, ADRESSJUR = 'г. Москва, ул. Профсоюзная, д. 22', ADRESSFACT = 'г. Москва, ул. Профсоюзная, д. 22',
  PHONE = '+7 900 406-16-26', EMAIL = 'info4007@example.ru', BOSSFIO = 'Домов Ж. Ж.' WHERE CDCLIENT = 4007;
INSERT INTO CLIENTREF (CDCLIENT, CLIENT, CLIENTSHORT, CLIENTLONG, CDSIGNCLIENT, CDCLIENTPARENT, CDCLIENTGROUP, WHATDO, CATEGORY, STATE)
  VALUES (4008, 'АО «Сеть Продукты»', 'Сеть Продукты', 'Акционерное общество «Сеть Продукты»', 2, 0, 1, 'Розничная сеть', 'Покупатель', 'Действует');
UPDATE CLIENTDETAILREF SET INN = '7740008011', KPP = '774001001', CDREGION = 1, ADRESSJUR = 'г. Москва, Ленинский пр., д. 60', ADRESSFACT = 'г. Москва, Ленинский пр., д. 60',
  PHONE = '+7 900 407-17-27', EMAIL = 'info4008@example.ru', BOSSFIO = 'Продуктов З. З.' WHERE CDCLIENT = 4008;
INSERT INTO CLIENTREF (CDCLIENT, CLIENT, CLIENTSHORT, CLIENTLONG, CDSIGNCLIENT, CDCLIENTPARENT, CDCLIENTGROUP, WHATDO, CATEGORY, STATE)
  VALUES (4009, 'ООО «Кафе Берёзка»', 'Кафе Берёзка', 'Общество с ограниченной ответственностью «Кафе Берёзка»', 2, 0, 1, 'Общественное питание', 'Покупатель', 'Действует');
UPDATE CLIENTDETAILREF SET INN = '6950009010', KPP = '695001001', CDREGION = 3, ADRESSJUR = 'г. Тверь, ул. Советская, д. 30', ADRESSFACT = 'г. Тверь, ул. Советская, д. 30',
  PHONE = '+7 900 408-18-28', EMAIL = 'info4009@example.ru', BOSSFIO = 'Берёзкин И. И.' WHERE CDCLIENT = 4009;
INSERT INTO CLIENTREF (CDCLIENT, CLIENT, CLIENTSHORT, CLIENTLONG, CDSIGNCLIENT, CDCLIENTPARENT, CDCLIENTGROUP, WHATDO, CATEGORY, STATE)
  VALUES (4010, 'ООО «Северный рынок»', 'Северный рынок', 'Общество с ограниченной ответственностью «Северный рынок»', 2, 0, 1, 'Оптово-розничная торговля', 'Покупатель', 'Действует');
UPDATE CLIENTDETAILREF SET INN = '7800010018', KPP = '780001001', CDREGION = 4, ADRESSJUR = 'г. Санкт-Петербург, ул. Северная, д. 4', ADRESSFACT = 'г. Санкт-Петербург, ул. Северная, д. 4',
  PHONE = '+7 900 409-19-29', EMAIL = 'info4010@example.ru', BOSSFIO = 'Северов К. К.' WHERE CDCLIENT = 4010;
INSERT INTO CLIENTREF (CDCLIENT, CLIENT, CLIENTSHORT, CLIENTLONG, CDSIGNCLIENT, CDCLIENTPARENT, CDCLIENTGROUP, WHATDO, CATEGORY, STATE)
  VALUES (4011, 'АО «Транспортная компания»', 'Транспортная компания', 'Акционерное общество «Транспортная компания»', 2, 0, 1, 'Грузоперевозки', 'Услуги', 'Действует');
UPDATE CLIENTDETAILREF SET INN = '5020011017', KPP = '502001001', CDREGION = 2, ADRESSJUR = 'г. Люберцы, Октябрьский пр., д. 200', ADRESSFACT = 'г. Люберцы, Октябрьский пр., д. 200',
  PHONE = '+7 900 410-20-30', EMAIL = 'info4011@example.ru', BOSSFIO = 'Возов Л. Л.' WHERE CDCLIENT = 4011;
INSERT INTO CLIENTREF (CDCLIENT, CLIENT, CLIENTSHORT, CLIENTLONG, CDSIGNCLIENT, CDCLIENTPARENT, CDCLIENTGROUP, WHATDO, CATEGORY, STATE)
  VALUES (4012, 'ООО «Школьное питание»', 'Школьное питание', 'Общество с ограниченной ответственностью «Школьное питание»', 2, 0, 1, 'Организация питания', 'Покупатель', 'Действует');
UPDATE CLIENTDETAILREF SET INN = '5250012015', KPP = '525001001', CDREGION = 6, ADRESSJUR = 'г. Нижний Новгород, ул. Школьная, д. 8', ADRESSFACT = 'г. Нижний Новгород, ул. Школьная, д. 8',
  PHONE = '+7 900 411-21-31', EMAIL = 'info4012@example.ru', BOSSFIO = 'Кашин М. М.' WHERE CDCLIENT = 4012;

/* Sole proprietors: a twelve-digit INN and no KPP. */
INSERT INTO CLIENTREF (CDCLIENT, CLIENT, CLIENTSHORT, CLIENTLONG, CDSIGNCLIENT, CDCLIENTPARENT, CDCLIENTGROUP, WHATDO, STATE)
  VALUES (4013, 'ИП Кузнецов Сергей Иванович', 'ИП Кузнецов', 'Индивидуальный предприниматель Кузнецов Сергей Иванович', 2, 0, 1, 'Ремонт оборудования', 'Действует');
UPDATE CLIENTDETAILREF SET INN = '771012345630', CDREGION = 1, ADRESSJUR = 'г. Москва, ул. Кузнецкий мост, д. 3', ADRESSFACT = 'г. Москва, ул. Кузнецкий мост, д. 3', PHONE = '+7 901 500-00-10'
  WHERE CDCLIENT = 4013;
INSERT INTO CLIENTREF (CDCLIENT, CLIENT, CLIENTSHORT, CLIENTLONG, CDSIGNCLIENT, CDCLIENTPARENT, CDCLIENTGROUP, WHATDO, STATE)
  VALUES (4014, 'ИП Петрова Анна Викторовна', 'ИП Петрова', 'Индивидуальный предприниматель Петрова Анна Викторовна', 2, 0, 1, 'Розничная торговля', 'Действует');
UPDATE CLIENTDETAILREF SET INN = '690123456781', CDREGION = 3, ADRESSJUR = 'г. Тверь, ул. Новая, д. 11', ADRESSFACT = 'г. Тверь, ул. Новая, д. 11', PHONE = '+7 901 501-00-11'
  WHERE CDCLIENT = 4014;
INSERT INTO CLIENTREF (CDCLIENT, CLIENT, CLIENTSHORT, CLIENTLONG, CDSIGNCLIENT, CDCLIENTPARENT, CDCLIENTGROUP, WHATDO, STATE)
  VALUES (4015, 'ИП Сидоров Олег Павлович', 'ИП Сидоров', 'Индивидуальный предприниматель Сидоров Олег Павлович', 2, 0, 1, 'Грузоперевозки', 'Действует');
UPDATE CLIENTDETAILREF SET INN = '780123456724', CDREGION = 4, ADRESSJUR = 'г. Санкт-Петербург, ул. Садовая, д. 50', ADRESSFACT = 'г. Санкт-Петербург, ул. Садовая, д. 50', PHONE = '+7 901 502-00-12'
  WHERE CDCLIENT = 4015;
INSERT INTO CLIENTREF (CDCLIENT, CLIENT, CLIENTSHORT, CLIENTLONG, CDSIGNCLIENT, CDCLIENTPARENT, CDCLIENTGROUP, WHATDO, STATE)
  VALUES (4016, 'ИП Ковалёва Ирина Юрьевна', 'ИП Ковалёва', 'Индивидуальный предприниматель Ковалёва Ирина Юрьевна', 2, 0, 1, 'Пошив одежды', 'Действует');
UPDATE CLIENTDETAILREF SET INN = '520123456791', CDREGION = 6, ADRESSJUR = 'г. Нижний Новгород, ул. Большая Покровская, д. 5', ADRESSFACT = 'г. Нижний Новгород, ул. Большая Покровская, д. 5', PHONE = '+7 901 503-00-13'
  WHERE CDCLIENT = 4016;
COMMIT;

/* Subdivisions of the firms: warehouses, shops, workshops, departments. */
INSERT INTO CLIENTREF (CDCLIENT, CLIENT, CLIENTSHORT, CDSIGNCLIENT, CDCLIENTPARENT, CDSHOPSIGN) VALUES (4031, 'Магазин «На Садовой»', 'Магазин «На Садовой»', 4, 1010, 2);
INSERT INTO CLIENTREF (CDCLIENT, CLIENT, CLIENTSHORT, CDSIGNCLIENT, CDCLIENTPARENT, CDSHOPSIGN) VALUES (4032, 'Цех фасовки', 'Цех фасовки', 4, 1010, 3);
INSERT INTO CLIENTREF (CDCLIENT, CLIENT, CLIENTSHORT, CDSIGNCLIENT, CDCLIENTPARENT, CDSHOPSIGN) VALUES (4033, 'Отдел снабжения', 'Отдел снабжения', 4, 1010, 4);
INSERT INTO CLIENTREF (CDCLIENT, CLIENT, CLIENTSHORT, CDSIGNCLIENT, CDCLIENTPARENT, CDSHOPSIGN) VALUES (4034, 'Магазин «Тверской»', 'Магазин «Тверской»', 4, 1011, 2);
INSERT INTO CLIENTREF (CDCLIENT, CLIENT, CLIENTSHORT, CDSIGNCLIENT, CDCLIENTPARENT, CDSHOPSIGN) VALUES (4035, 'Цех упаковки', 'Цех упаковки', 4, 1011, 3);
INSERT INTO CLIENTREF (CDCLIENT, CLIENT, CLIENTSHORT, CDSIGNCLIENT, CDCLIENTPARENT, CDSHOPSIGN) VALUES (4036, 'Склад «Главный»', 'Склад «Главный»', 4, 1004, 1);
INSERT INTO CLIENTREF (CDCLIENT, CLIENT, CLIENTSHORT, CDSIGNCLIENT, CDCLIENTPARENT, CDSHOPSIGN) VALUES (4037, 'Отдел кадров', 'Отдел кадров', 4, 1004, 4);
/* A department of a warehouse: the subdivisions of a firm reach down the chain. */
INSERT INTO CLIENTREF (CDCLIENT, CLIENT, CLIENTSHORT, CDSIGNCLIENT, CDCLIENTPARENT, CDSHOPSIGN) VALUES (4038, 'Участок приёмки', 'Участок приёмки', 4, 1020, 4);
COMMIT;

/* Employees who do not log in. */
INSERT INTO CLIENTREF (CDCLIENT, CLIENT, CLIENTSHORT, CDSIGNCLIENT, CDCLIENTPARENT, WHATDO) VALUES (4051, 'Иванов Иван Иванович', 'Иванов И. И.', 1, 1010, 'Менеджер');
INSERT INTO CLIENTREF (CDCLIENT, CLIENT, CLIENTSHORT, CDSIGNCLIENT, CDCLIENTPARENT, WHATDO) VALUES (4052, 'Петров Пётр Петрович', 'Петров П. П.', 1, 1010, 'Водитель');
INSERT INTO CLIENTREF (CDCLIENT, CLIENT, CLIENTSHORT, CDSIGNCLIENT, CDCLIENTPARENT, WHATDO) VALUES (4053, 'Сергеева Светлана Андреевна', 'Сергеева С. А.', 1, 1011, 'Кассир');
INSERT INTO CLIENTREF (CDCLIENT, CLIENT, CLIENTSHORT, CDSIGNCLIENT, CDCLIENTPARENT, WHATDO) VALUES (4054, 'Николаев Николай Николаевич', 'Николаев Н. Н.', 1, 1011, 'Технолог');
INSERT INTO CLIENTREF (CDCLIENT, CLIENT, CLIENTSHORT, CDSIGNCLIENT, CDCLIENTPARENT, WHATDO) VALUES (4055, 'Алексеева Алла Борисовна', 'Алексеева А. Б.', 1, 1004, 'Экономист');
INSERT INTO CLIENTREF (CDCLIENT, CLIENT, CLIENTSHORT, CDSIGNCLIENT, CDCLIENTPARENT, WHATDO) VALUES (4056, 'Фёдоров Фёдор Ильич', 'Фёдоров Ф. И.', 1, 1004, 'Юрист');

/* Private persons. */
INSERT INTO CLIENTREF (CDCLIENT, CLIENT, CLIENTSHORT, CDSIGNCLIENT, CDCLIENTPARENT, CDCLIENTGROUP) VALUES (4071, 'Морозова Елена Сергеевна', 'Морозова Е. С.', 12, 0, 1);
UPDATE CLIENTDETAILREF SET INN = '770100030080', CDREGION = 1, ADRESSFACT = 'г. Москва, ул. Зимняя, д. 1, кв. 10', PHONE = '+7 903 600-30-00', DISCOUNTCARDID = '2004071' WHERE CDCLIENT = 4071;
INSERT INTO CLIENTREF (CDCLIENT, CLIENT, CLIENTSHORT, CDSIGNCLIENT, CDCLIENTPARENT, CDCLIENTGROUP) VALUES (4072, 'Зайцев Андрей Олегович', 'Зайцев А. О.', 12, 0, 1);
UPDATE CLIENTDETAILREF SET INN = '770200040004', CDREGION = 2, ADRESSFACT = 'г. Мытищи, ул. Лесная, д. 4, кв. 2', PHONE = '+7 903 601-31-00', DISCOUNTCARDID = '2004072' WHERE CDCLIENT = 4072;
INSERT INTO CLIENTREF (CDCLIENT, CLIENT, CLIENTSHORT, CDSIGNCLIENT, CDCLIENTPARENT, CDCLIENTGROUP) VALUES (4073, 'Лебедева Ольга Петровна', 'Лебедева О. П.', 12, 0, 1);
UPDATE CLIENTDETAILREF SET INN = '770300050038', CDREGION = 3, ADRESSFACT = 'г. Тверь, ул. Речная, д. 9, кв. 15', PHONE = '+7 903 602-32-00', DISCOUNTCARDID = '2004073' WHERE CDCLIENT = 4073;
INSERT INTO CLIENTREF (CDCLIENT, CLIENT, CLIENTSHORT, CDSIGNCLIENT, CDCLIENTPARENT, CDCLIENTGROUP) VALUES (4074, 'Соколов Михаил Юрьевич', 'Соколов М. Ю.', 12, 0, 1);
UPDATE CLIENTDETAILREF SET INN = '770400060061', CDREGION = 4, ADRESSFACT = 'г. Санкт-Петербург, ул. Птичья, д. 7, кв. 3', PHONE = '+7 903 603-33-00', DISCOUNTCARDID = '2004074' WHERE CDCLIENT = 4074;
INSERT INTO CLIENTREF (CDCLIENT, CLIENT, CLIENTSHORT, CDSIGNCLIENT, CDCLIENTPARENT, CDCLIENTGROUP) VALUES (4075, 'Волкова Татьяна Игоревна', 'Волкова Т. И.', 12, 0, 1);
UPDATE CLIENTDETAILREF SET INN = '770500070095', CDREGION = 6, ADRESSFACT = 'г. Нижний Новгород, ул. Лесная, д. 2, кв. 44', PHONE = '+7 903 604-34-00', DISCOUNTCARDID = '2004075' WHERE CDCLIENT = 4075;
INSERT INTO CLIENTREF (CDCLIENT, CLIENT, CLIENTSHORT, CDSIGNCLIENT, CDCLIENTPARENT, CDCLIENTGROUP) VALUES (4076, 'Орлов Денис Викторович', 'Орлов Д. В.', 12, 0, 1);
UPDATE CLIENTDETAILREF SET INN = '770600080019', CDREGION = 1, ADRESSFACT = 'г. Москва, ул. Высокая, д. 12, кв. 8', PHONE = '+7 903 605-35-00', DISCOUNTCARDID = '2004076' WHERE CDCLIENT = 4076;
COMMIT;

/* Bank accounts; the first of each client is its main one. */
INSERT INTO ACCOUNT (CDACCOUNT, CDCLIENT, ACCOUNT, BANK, CORACCOUNT, CITY, BIK, CDACCOUNTSIGN)
  VALUES (4001, 4001, '40702811000000004001', 'ПАО «Первый банк»', '30101810400000000225', 'Москва', '044525225', 1);
INSERT INTO ACCOUNT (CDACCOUNT, CDCLIENT, ACCOUNT, BANK, CORACCOUNT, CITY, BIK, CDACCOUNTSIGN)
  VALUES (4002, 4001, '40702812000000004002', 'АО «Тверской банк»', '30101810500000000777', 'Тверь', '042809777', 0);
INSERT INTO ACCOUNT (CDACCOUNT, CDCLIENT, ACCOUNT, BANK, CORACCOUNT, CITY, BIK, CDACCOUNTSIGN)
  VALUES (4003, 4002, '40702813000000004003', 'АО «Тверской банк»', '30101810500000000777', 'Тверь', '042809777', 1);
INSERT INTO ACCOUNT (CDACCOUNT, CDCLIENT, ACCOUNT, BANK, CORACCOUNT, CITY, BIK, CDACCOUNTSIGN)
  VALUES (4004, 4003, '40702814000000004004', 'ПАО «Невский банк»', '30101810900000000790', 'Санкт-Петербург', '044030790', 1);
INSERT INTO ACCOUNT (CDACCOUNT, CDCLIENT, ACCOUNT, BANK, CORACCOUNT, CITY, BIK, CDACCOUNTSIGN)
  VALUES (4005, 4004, '40702815000000004005', 'АО «Волжский банк»', '30101810900000000603', 'Нижний Новгород', '042202603', 1);
INSERT INTO ACCOUNT (CDACCOUNT, CDCLIENT, ACCOUNT, BANK, CORACCOUNT, CITY, BIK, CDACCOUNTSIGN)
  VALUES (4006, 4005, '40702816000000004006', 'ПАО «Первый банк»', '30101810400000000225', 'Москва', '044525225', 1);
INSERT INTO ACCOUNT (CDACCOUNT, CDCLIENT, ACCOUNT, BANK, CORACCOUNT, CITY, BIK, CDACCOUNTSIGN)
  VALUES (4007, 4005, '40702817000000004007', 'АО «Тверской банк»', '30101810500000000777', 'Тверь', '042809777', 0);
INSERT INTO ACCOUNT (CDACCOUNT, CDCLIENT, ACCOUNT, BANK, CORACCOUNT, CITY, BIK, CDACCOUNTSIGN)
  VALUES (4008, 4006, '40702818000000004008', 'АО «Тверской банк»', '30101810500000000777', 'Тверь', '042809777', 1);
INSERT INTO ACCOUNT (CDACCOUNT, CDCLIENT, ACCOUNT, BANK, CORACCOUNT, CITY, BIK, CDACCOUNTSIGN)
  VALUES (4009, 4007, '40702819000000004009', 'ПАО «Невский банк»', '30101810900000000790', 'Санкт-Петербург', '044030790', 1);
INSERT INTO ACCOUNT (CDACCOUNT, CDCLIENT, ACCOUNT, BANK, CORACCOUNT, CITY, BIK, CDACCOUNTSIGN)
  VALUES (4010, 4008, '40702820000000004010', 'АО «Волжский банк»', '30101810900000000603', 'Нижний Новгород', '042202603', 1);
INSERT INTO ACCOUNT (CDACCOUNT, CDCLIENT, ACCOUNT, BANK, CORACCOUNT, CITY, BIK, CDACCOUNTSIGN)
  VALUES (4011, 4009, '40702821000000004011', 'ПАО «Первый банк»', '30101810400000000225', 'Москва', '044525225', 1);
INSERT INTO ACCOUNT (CDACCOUNT, CDCLIENT, ACCOUNT, BANK, CORACCOUNT, CITY, BIK, CDACCOUNTSIGN)
  VALUES (4012, 4009, '40702822000000004012', 'АО «Тверской банк»', '30101810500000000777', 'Тверь', '042809777', 0);
INSERT INTO ACCOUNT (CDACCOUNT, CDCLIENT, ACCOUNT, BANK, CORACCOUNT, CITY, BIK, CDACCOUNTSIGN)
  VALUES (4013, 4010, '40702823000000004013', 'АО «Тверской банк»', '30101810500000000777', 'Тверь', '042809777', 1);
INSERT INTO ACCOUNT (CDACCOUNT, CDCLIENT, ACCOUNT, BANK, CORACCOUNT, CITY, BIK, CDACCOUNTSIGN)
  VALUES (4014, 4011, '40702824000000004014', 'ПАО «Невский банк»', '30101810900000000790', 'Санкт-Петербург', '044030790', 1);
INSERT INTO ACCOUNT (CDACCOUNT, CDCLIENT, ACCOUNT, BANK, CORACCOUNT, CITY, BIK, CDACCOUNTSIGN)
  VALUES (4015, 4012, '40702825000000004015', 'АО «Волжский банк»', '30101810900000000603', 'Нижний Новгород', '042202603', 1);
INSERT INTO ACCOUNT (CDACCOUNT, CDCLIENT, ACCOUNT, BANK, CORACCOUNT, CITY, BIK, CDACCOUNTSIGN)
  VALUES (4016, 4013, '40702826000000004016', 'ПАО «Первый банк»', '30101810400000000225', 'Москва', '044525225', 1);
INSERT INTO ACCOUNT (CDACCOUNT, CDCLIENT, ACCOUNT, BANK, CORACCOUNT, CITY, BIK, CDACCOUNTSIGN)
  VALUES (4017, 4014, '40702827000000004017', 'АО «Тверской банк»', '30101810500000000777', 'Тверь', '042809777', 1);
INSERT INTO ACCOUNT (CDACCOUNT, CDCLIENT, ACCOUNT, BANK, CORACCOUNT, CITY, BIK, CDACCOUNTSIGN)
  VALUES (4018, 4015, '40702828000000004018', 'ПАО «Невский банк»', '30101810900000000790', 'Санкт-Петербург', '044030790', 1);
INSERT INTO ACCOUNT (CDACCOUNT, CDCLIENT, ACCOUNT, BANK, CORACCOUNT, CITY, BIK, CDACCOUNTSIGN)
  VALUES (4019, 4016, '40702829000000004019', 'АО «Волжский банк»', '30101810900000000603', 'Нижний Новгород', '042202603', 1);
COMMIT;


/* The administrator may merge clients (right 4). */
INSERT INTO CLIENTDOLIST (CDCLIENT, CDDO, CDON) VALUES (1101, 4, 0);
COMMIT;
