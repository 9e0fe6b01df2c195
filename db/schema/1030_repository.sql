/* Named text blobs per user: window, grid and report-menu layouts as XML.
   One row per user and name; the client reads and writes them under its own
   user key. */

CREATE TABLE OBJ$REPOSITORY (
  NAME VARCHAR(255) NOT NULL,
  CDCLIENTUSER INTEGER NOT NULL,
  BODY BLOB SUB_TYPE TEXT,
  CONSTRAINT PK_OBJ$REPOSITORY PRIMARY KEY (NAME, CDCLIENTUSER)
);
CREATE INDEX IX_OBJ$REPOSITORY_USER ON OBJ$REPOSITORY (CDCLIENTUSER);

CREATE EXCEPTION E_REPOSITORY_USER 'Нельзя менять экранные настройки другого пользователя';

SET TERM ^ ;

/* A session that has a user may write only that user's blobs (an
   administrator any user's), so that two users on one server never
   overwrite each other's layouts. */
CREATE TRIGGER OBJ$REPOSITORY_BIU FOR OBJ$REPOSITORY
ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
DECLARE U INTEGER;
BEGIN
  U = SESSION_USER_KEY();
  IF (U <> 0 AND NEW.CDCLIENTUSER <> U AND SESSION_IS_ADMIN() = 0) THEN
    EXCEPTION E_REPOSITORY_USER;
END^

SET TERM ; ^

GRANT ALL ON OBJ$REPOSITORY TO PUBLIC;
GRANT USAGE ON EXCEPTION E_REPOSITORY_USER TO PUBLIC;
