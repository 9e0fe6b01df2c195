/* The register's group card takes a responsible person and the
   depreciation operation; the members follow it through the group trigger. */
UPDATE EQUIPREF SET CDCLIENTMAF = 4052, CDECONOMY = 6540 WHERE CDMAIN = 6530;
COMMIT;
