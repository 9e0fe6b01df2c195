/* The contact card captions its follow-ups with DATETIMEFORMAT in a
   statement of its own, not inside a procedure: the users need the right to
   call it (9910 hands it on to the group logins). */
GRANT EXECUTE ON FUNCTION DATETIMEFORMAT TO PUBLIC;
COMMIT;
