/* The reference export's demo definitions under "\Справочники\" and one
   load of clients from erpdesk-import/clients.dbf (25 clients, which the
   build writes beside the program). Keys 8970-8979. */
INSERT INTO RO_OPTIONS (CDRO_OPTIONS, NAME, FILENAME, QUERYPATH, ORD, QUERY_TYPE, B)
  VALUES (8970, 'Клиенты', 'clients', '\Справочники\', 1, 0,
'select C.CDCLIENT, C.CLIENT as NAME, D.INN, D.KPP, D.ADDRESS
from CLIENTREF C
join CLIENTDETAILREF D on D.CDCLIENT = C.CDCLIENT
where C.CDSIGNCLIENT = 2 and coalesce(D.INN, '''') <> ''''
order by C.CLIENT');
INSERT INTO RO_OPTIONS (CDRO_OPTIONS, NAME, FILENAME, QUERYPATH, ORD, QUERY_TYPE, B)
  VALUES (8971, 'Товары с ценами и остатками', 'goods', '\Справочники\', 2, 0,
'select M.CDMAIN, M.OBOZN, M.ARTICUL, #P.PRICE1, #P.PRICERETAIL, &P.HOWMANYREST, P.CDCLIENTSELF
from MAINREF M
join MOVELISTHOWMANY P on P.CDMAIN = M.CDMAIN
order by M.OBOZN');
INSERT INTO RO_OPTIONS (CDRO_OPTIONS, NAME, FILENAME, QUERYPATH, ORD, QUERY_TYPE, B)
  VALUES (8972, 'Документы периода', 'documents', '\Справочники\Документы\', 1, 0,
'select D.CDDOCUM, D.CDSIGNDOCUM, D.DOCNUMBER, D.DOCDATE, D.CDCLIENT, #D.SUMMADOCUM, D.COMMENT
from DOCUMREF D
where D.DOCDATE between :FROMDATE and :TODATE and D.CDCLIENTSELF = :CDCLIENTSELF
order by D.DOCDATE, D.CDDOCUM');
INSERT INTO RO_OPTIONS (CDRO_OPTIONS, NAME, FILENAME, QUERYPATH, ORD, QUERY_TYPE, B)
  VALUES (8975, 'Клиенты из DBF', 'clients', 'erpdesk-import/', 1, 1,
'execute procedure RO_LOAD_CLIENT (:NAME, :INN, :KPP, :ADDRESS)');
COMMIT;

SET GENERATOR GEN_RO_OPTIONS TO 9000;
COMMIT;
