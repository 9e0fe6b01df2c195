SET TERM ^ ;

/* A month's first day. (The history's dates are compared as "COSTDATE +
   0" where a card is looked up: the card's key alone finds its few months,
   where the date index would walk every card's month.) */
CREATE OR ALTER PROCEDURE ASSET_REPORT_MONTH (D DATE)
RETURNS (M DATE)
AS
BEGIN
  M = D - EXTRACT(DAY FROM D) + 1;
  SUSPEND;
END^

SET TERM ; ^
