/* An employee's accrual lines are read by employee in every calculation
   (his lines of a period, the salary lines per cents are taken of, his
   planned advance), mostly with the period inside an OR that no index on
   the period can serve: without an index of their own the engine read the
   lines of all the firm's documents for each employee, so a firm's
   calculation grew with the square of its staff. */
CREATE INDEX IX_CLIENTDOCLIST_CLIENT ON CLIENTDOCLIST (CDCLIENT);
COMMIT;
