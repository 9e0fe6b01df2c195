/* The template sections' own rows (firm 0, user 0, no key), which the copy
   window offers as targets, a template section "Kassa" whose keys carry a
   pick list and an edit mask, and the cashier's own till settings, which an
   administrator may copy to others. */
INSERT INTO OPTIONS_CONSTS (APPLICATION, SECTION, KEYIDENT, CDCLIENTSELF, DESCRIPTION)
  VALUES ('ZOBRAN', 'General', '', 0, 'Общие настройки');
INSERT INTO OPTIONS_CONSTS (APPLICATION, SECTION, KEYIDENT, CDCLIENTSELF, DESCRIPTION)
  VALUES ('ZOBRAN', 'Kassa', '', 0, 'Кассовый аппарат');
INSERT INTO OPTIONS_CONSTS (APPLICATION, SECTION, KEYIDENT, CDCLIENTSELF, DESCRIPTION, VALUEFORMAT)
  VALUES ('ZOBRAN', 'Kassa', 'Port', 0, 'Порт кассового аппарата',
          'PICKLIST_COM1' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'COM2' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'COM3');
INSERT INTO OPTIONS_CONSTS (APPLICATION, SECTION, KEYIDENT, CDCLIENTSELF, DESCRIPTION, VALUEFORMAT)
  VALUES ('ZOBRAN', 'Kassa', 'Number', 0, 'Номер кассы', 'SIMPLE_999;0;_');
INSERT INTO OPTIONS_CONSTS (APPLICATION, SECTION, KEYIDENT, CDCLIENTSELF, DESCRIPTION)
  VALUES ('ZOBRAN', 'Kassa', '', 1004, 'Кассовый аппарат');
INSERT INTO OPTIONS_CONSTS (APPLICATION, SECTION, KEYIDENT, VALSTR, CDCLIENTSELF, CDCLIENTUSER, USERNAME)
  VALUES ('ZOBRAN', 'Kassa', 'Port', 'COM2', 1010, 1104, 'Кассирова Ольга Николаевна');
INSERT INTO OPTIONS_CONSTS (APPLICATION, SECTION, KEYIDENT, VALSTR, CDCLIENTSELF, CDCLIENTUSER, USERNAME)
  VALUES ('ZOBRAN', 'Kassa', 'Number', '2', 1010, 1104, 'Кассирова Ольга Николаевна');
COMMIT;
