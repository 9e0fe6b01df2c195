/* Demo rows of the drink references, and the alcohol mode on, so that the
   main menu shows "Спиртные напитки". */
INSERT INTO VODKA_EXTVIEWREF (CDEXTVIEW, EXTVIEW) VALUES (1, 'Прозрачная жидкость без посторонних включений');
INSERT INTO VODKA_EXTVIEWREF (CDEXTVIEW, EXTVIEW) VALUES (2, 'Прозрачная жидкость с опалесценцией');
INSERT INTO VODKA_COLORREF (CDCOLOR, COLOR) VALUES (1, 'Бесцветная');
INSERT INTO VODKA_COLORREF (CDCOLOR, COLOR) VALUES (2, 'Светло-соломенный');
INSERT INTO VODKA_COLORREF (CDCOLOR, COLOR) VALUES (3, 'Янтарный');
INSERT INTO VODKA_COLORREF (CDCOLOR, COLOR) VALUES (4, 'Тёмно-коричневый');
INSERT INTO VODKA_PROTIVOPOK (CDPROTIVOPOK, PROTIVOPOK) VALUES (2, 'Беременность и кормление грудью');
INSERT INTO VODKA_PROTIVOPOK (CDPROTIVOPOK, PROTIVOPOK) VALUES (3, 'Лицам до 18 лет');
INSERT INTO OPTIONS_CONSTS (APPLICATION, SECTION, KEYIDENT, VALSTR, DESCRIPTION) VALUES ('ZOBRAN', 'General', 'VODKA', '1', 'Режим спиртных напитков');
COMMIT;
