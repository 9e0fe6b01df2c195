/* The demo works in the alcohol mode, so that its references ("Спиртные
   напитки") are in the main menu. Read at start-up for firm 0: the row
   shared by every firm. */
INSERT INTO OPTIONS_CONSTS (APPLICATION, SECTION, KEYIDENT, VALSTR, DESCRIPTION)
  VALUES ('ZOBRAN', 'General', 'VODKA', '1', 'Режим спиртных напитков');
COMMIT;
