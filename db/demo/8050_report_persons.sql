/* Signatories of the demo firms' printed forms: the director and the chief
   accountant of every report, who authorised and handed over goods, and a
   recipient on the supplier's side. The payment order (report 57) has its
   own chief accountant at ООО «Ромашка». */
INSERT INTO REPORTPERSON (CDREPORTPERSON, CDFIRM, CDREPORT, CDROLE, CLIENT, DOLGNOST, ORD, FROMDATE)
  VALUES (1, 1010, 0, 1, 'Ромашкин Иван Петрович', 'Генеральный директор', 'Приказ № 1 от 10.01.2020', '10.01.2020');
INSERT INTO REPORTPERSON (CDREPORTPERSON, CDFIRM, CDREPORT, CDROLE, CLIENT, DOLGNOST, ORD, FROMDATE)
  VALUES (2, 1010, 0, 2, 'Бухгалтерова Мария Ивановна', 'Главный бухгалтер', 'Приказ № 2 от 10.01.2020', '10.01.2020');
INSERT INTO REPORTPERSON (CDREPORTPERSON, CDFIRM, CDREPORT, CDROLE, CLIENT, DOLGNOST, ORD, FROMDATE)
  VALUES (3, 1010, 57, 2, 'Счётова Анна Сергеевна', 'Зам. главного бухгалтера', 'Доверенность № 7 от 01.02.2024', '01.02.2024');
INSERT INTO REPORTPERSON (CDREPORTPERSON, CDFIRM, CDREPORT, CDROLE, CLIENT, DOLGNOST, ORD, FROMDATE)
  VALUES (4, 1010, 0, 3, 'Кладовщиков Пётр Сергеевич', 'Заведующий складом', NULL, '10.01.2020');
INSERT INTO REPORTPERSON (CDREPORTPERSON, CDFIRM, CDREPORT, CDROLE, CLIENT, DOLGNOST, ORD, FROMDATE)
  VALUES (5, 1010, 0, 4, 'Кладовщиков Пётр Сергеевич', 'Заведующий складом', NULL, '10.01.2020');
INSERT INTO REPORTPERSON (CDREPORTPERSON, CDFIRM, CDREPORT, CDROLE, CLIENT, DOLGNOST, ORD, FROMDATE, TODATE)
  VALUES (6, 1010, 0, 1, 'Прежнев Олег Викторович', 'Генеральный директор', 'Приказ № 1 от 15.03.2015', '15.03.2015', '09.01.2020');
INSERT INTO REPORTPERSON (CDREPORTPERSON, CDFIRM, CDREPORT, CDROLE, CLIENT, DOLGNOST, ORD, FROMDATE)
  VALUES (7, 1011, 0, 1, 'Васильков Сергей Николаевич', 'Директор', 'Приказ № 1-к от 01.06.2021', '01.06.2021');
INSERT INTO REPORTPERSON (CDREPORTPERSON, CDFIRM, CDREPORT, CDROLE, CLIENT, DOLGNOST, ORD, FROMDATE)
  VALUES (8, 1011, 0, 2, 'Цветкова Елена Андреевна', 'Главный бухгалтер', 'Приказ № 2-к от 01.06.2021', '01.06.2021');
INSERT INTO REPORTPERSON (CDREPORTPERSON, CDFIRM, CDREPORT, CDROLE, CLIENT, DOLGNOST, ORD, FROMDATE)
  VALUES (9, 1030, 0, 5, 'Поставкин Андрей Ильич', 'Экспедитор', 'Доверенность № 15', '01.01.2022');
INSERT INTO REPORTPERSON (CDREPORTPERSON, CDFIRM, CDREPORT, CDROLE, CLIENT, DOLGNOST, ORD, FROMDATE)
  VALUES (10, 1030, 0, 6, 'Приёмова Ирина Олеговна', 'Товаровед', 'Доверенность № 16', '01.01.2022');
SET GENERATOR GEN_REPORTPERSON TO 10;
COMMIT;
