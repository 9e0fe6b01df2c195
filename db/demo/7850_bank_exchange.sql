/* The bank-client exchange: the import switched on, the export's layout and
   description of each demo firm's account (the descriptions lie beside the
   program, in erpdesk-bank/), and the fixed-width layout for the rest. */
INSERT INTO OPTIONS_CONSTS (APPLICATION, SECTION, KEYIDENT, VALSTR, DESCRIPTION)
  VALUES ('ZOBRAN', 'General', 'Bank_Import', '1', 'Импорт из банк-клиента');
INSERT INTO OPTIONS_CONSTS (APPLICATION, SECTION, KEYIDENT, VALSTR, DESCRIPTION)
  VALUES ('ZOBRAN', 'General', 'PlatExportBank', 'Сбербанк', 'Формат выгрузки платежек по умолчанию');
INSERT INTO OPTIONS_CONSTS (APPLICATION, SECTION, KEYIDENT, VALSTR, DESCRIPTION)
  VALUES ('ZOBRAN', 'General', 'PathExport', 'platexport-sber.txt', 'Описание выгрузки платежек по умолчанию');
INSERT INTO OPTIONS_CONSTS (APPLICATION, SECTION, KEYIDENT, VALSTR, CDCLIENTSELF, DESCRIPTION)
  VALUES ('ZOBRAN', 'BANK', 'PlatExportBank2', '1', 1010, 'Формат выгрузки: счет ООО «Ромашка»');
INSERT INTO OPTIONS_CONSTS (APPLICATION, SECTION, KEYIDENT, VALSTR, CDCLIENTSELF, DESCRIPTION)
  VALUES ('ZOBRAN', 'BANK', '2', 'platexport-1.txt', 1010, 'Описание выгрузки: счет ООО «Ромашка»');
INSERT INTO OPTIONS_CONSTS (APPLICATION, SECTION, KEYIDENT, VALSTR, CDCLIENTSELF, DESCRIPTION)
  VALUES ('ZOBRAN', 'BANK', 'PlatExportBank3', '2', 1011, 'Формат выгрузки: счет ООО «Василёк»');
INSERT INTO OPTIONS_CONSTS (APPLICATION, SECTION, KEYIDENT, VALSTR, CDCLIENTSELF, DESCRIPTION)
  VALUES ('ZOBRAN', 'BANK', '3', 'platexport-2.txt', 1011, 'Описание выгрузки: счет ООО «Василёк»');
COMMIT;
