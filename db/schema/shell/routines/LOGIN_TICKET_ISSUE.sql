SET TERM ^ ;

/* A fresh ticket for a user, valid for a minute. The user's own expired
   tickets go as it is issued; the sweep never fails a login: a ticket
   another login is sweeping at the same moment stays for the next one, and
   an expired ticket left over is harmless (it is refused). */
CREATE OR ALTER PROCEDURE LOGIN_TICKET_ISSUE (CDCLIENT INTEGER)
RETURNS (TICKET VARCHAR(64))
AS
DECLARE NOW_ DATE;
BEGIN
  NOW_ = CAST('NOW' AS DATE);
  /* Two version-4 UUIDs: 244 bits from the server's random source. */
  TICKET = LOWER(REPLACE(UUID_TO_CHAR(GEN_UUID()), '-', '')) || LOWER(REPLACE(UUID_TO_CHAR(GEN_UUID()), '-', ''));
  IN AUTONOMOUS TRANSACTION DO
    INSERT INTO LOGIN_TICKETS (TICKET, CDCLIENT, VALID_UNTIL) VALUES (:TICKET, :CDCLIENT, :NOW_ + 60.0 / 86400);
  BEGIN
    IN AUTONOMOUS TRANSACTION DO
      DELETE FROM LOGIN_TICKETS WHERE CDCLIENT = :CDCLIENT AND VALID_UNTIL < :NOW_;
    WHEN ANY DO
    BEGIN
      /* The sweep is housekeeping: the ticket above stands. */
    END
  END
  SUSPEND;
END^

SET TERM ; ^
