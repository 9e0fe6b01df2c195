/* Search conditions of the colour reference's filter dialog: the dialog
   offers these rows instead of the list's own fields. */
INSERT INTO FILTERCOND (IDENTCODE, ORD, FIELDRUS, FIELDANG, STRFIELD) VALUES ('VodkaColorRef', 1, 'Код', 'CDCOLOR', 'N');
INSERT INTO FILTERCOND (IDENTCODE, ORD, FIELDRUS, FIELDANG, STRFIELD) VALUES ('VodkaColorRef', 2, 'Цвет', 'COLOR', 'Y');
COMMIT;
