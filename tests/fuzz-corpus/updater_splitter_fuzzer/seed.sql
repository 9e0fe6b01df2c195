set term ^ ;
create procedure p as begin exit; end^
set term ; ^
insert into t values ('a;b', q'{x;}');
/* c; */ -- d;
commit;
