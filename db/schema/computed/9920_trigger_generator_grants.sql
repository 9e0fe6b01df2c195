/* Runs after 9900 and 9910: a table's triggers may advance the generators
   they draw their keys from, whoever writes the table. The engine checks a
   generator's USAGE when it compiles a trigger that names it, even where
   the statement supplies the key, so without this no group login could add
   a row to a reference whose generator the groups may not use. The grant
   goes to the trigger, never to the groups: a login still cannot move a
   generator by hand. Every generator a table's trigger depends on is
   granted, so triggers of later scripts need nothing of their own as long
   as this one runs after them. */

SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE TRG VARCHAR(31);
DECLARE GEN VARCHAR(31);
BEGIN
  FOR SELECT DISTINCT TRIM(T.RDB$TRIGGER_NAME), TRIM(D.RDB$DEPENDED_ON_NAME)
        FROM RDB$TRIGGERS T
        JOIN RDB$DEPENDENCIES D ON D.RDB$DEPENDENT_NAME = T.RDB$TRIGGER_NAME AND D.RDB$DEPENDENT_TYPE = 2
        JOIN RDB$GENERATORS G ON G.RDB$GENERATOR_NAME = D.RDB$DEPENDED_ON_NAME
        WHERE D.RDB$DEPENDED_ON_TYPE = 14 AND T.RDB$RELATION_NAME IS NOT NULL
          AND COALESCE(T.RDB$SYSTEM_FLAG, 0) = 0 AND COALESCE(G.RDB$SYSTEM_FLAG, 0) = 0
          AND NOT EXISTS (SELECT 1 FROM RDB$USER_PRIVILEGES P
                          WHERE P.RDB$USER = T.RDB$TRIGGER_NAME AND P.RDB$USER_TYPE = 2
                            AND P.RDB$RELATION_NAME = D.RDB$DEPENDED_ON_NAME AND P.RDB$OBJECT_TYPE = 14
                            AND P.RDB$PRIVILEGE = 'G')
        INTO :TRG, :GEN
  DO
    EXECUTE STATEMENT 'GRANT USAGE ON GENERATOR ' || GEN || ' TO TRIGGER ' || TRG;
END^
SET TERM ; ^
COMMIT;
