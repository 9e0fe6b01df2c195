/* The price list copies an item under a key of its own from NEXT_KEY,
   whose generator the users' logins must be allowed to advance. */
GRANT USAGE ON GENERATOR GEN_MAINREF TO PUBLIC;
COMMIT;
