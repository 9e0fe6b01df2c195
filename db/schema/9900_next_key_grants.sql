/* Runs after every other script: NEXT_KEY may read the registry and advance
   each registered generator for whoever calls it, so logins other than the
   database's owner (the groups' logins on a server) get their keys too.
   Callers need only EXECUTE on the procedure, never the generators. */

GRANT SELECT ON KEY_GENERATORS TO PROCEDURE NEXT_KEY;
GRANT USAGE ON EXCEPTION E_NEXT_KEY_UNKNOWN_TABLE TO PROCEDURE NEXT_KEY;
GRANT EXECUTE ON PROCEDURE NEXT_KEY TO PUBLIC;

SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE GEN VARCHAR(31);
BEGIN
  FOR SELECT TRIM(G.RDB$GENERATOR_NAME)
        FROM KEY_GENERATORS K
        JOIN RDB$GENERATORS G ON G.RDB$GENERATOR_NAME = K.GENERATOR_NAME
        INTO :GEN
  DO
    EXECUTE STATEMENT 'GRANT USAGE ON GENERATOR ' || GEN || ' TO PROCEDURE NEXT_KEY';
END^
SET TERM ; ^
