CREATE GENERATOR GEN_JOB_ROUTE;

CREATE GENERATOR GEN_JOB_PLAN_RUN;

CREATE EXCEPTION E_JOB_DUPLICATE 'Дублирование элементов в колекции.';

CREATE EXCEPTION E_JOB_PLAN 'Ошибка планирования работ';

/* The database scripts an updater run has applied: one row a script, the
   ordinary script of version N with an empty sign, an exclusive one with the
   sign of its customer. The highest Number is the version the next run
   starts from. */
CREATE TABLE AUTO_VERSION (
  NUMBER INTEGER NOT NULL,
  EXCLUSIVE_SIGN VARCHAR(64) DEFAULT '' NOT NULL
);
CREATE DESCENDING INDEX AUTO_VERSION_NUMBER ON AUTO_VERSION (NUMBER);

/* How far a numbered script came when it stopped before its end: its first
   STATEMENTS statements are committed, FINGERPRINT stands for their text. The
   updater writes the row in the transaction of each of the script's commits,
   resumes a retry after them (refusing a script whose committed part was
   edited since) and removes the row when the script goes into AUTO_VERSION.
   The updater creates the table in a database built without it. */
CREATE TABLE AUTO_VERSION_PROGRESS (
  NUMBER INTEGER NOT NULL,
  EXCLUSIVE_SIGN VARCHAR(64) DEFAULT '' NOT NULL,
  STATEMENTS INTEGER NOT NULL,
  FINGERPRINT VARCHAR(16) NOT NULL,
  CONSTRAINT AUTO_VERSION_PROGRESS_PK PRIMARY KEY (NUMBER, EXCLUSIVE_SIGN)
);

/* Production planning of the development database on top of jobsudf: a
   routing (JOB_ROUTE), the groups of interchangeable equipment
   (JOB_EQUIP_GROUP) and the free hours of each piece of equipment per day
   (JOB_EQUIP_FREE) go in; JOB_PLAN_BUILD plans every root of the routing
   backwards from a due hour, reserves the jobs' hours and writes the jobs
   into JOB_PLAN under a run number. Hours are counted on one axis; a day
   starts at a multiple of 24. */

/* One use of a node: a root when PARENT_ID is null, else a child of the row
   PARENT_ID with the quantity HOWMANY for that parent. Rows with the same
   (CDMAIN, CDOPERTECH, CDCLIENT, SUBKEY) are one node to the planner.
   Parents come before their children. */
CREATE TABLE JOB_ROUTE (
  ID INTEGER NOT NULL,
  PARENT_ID INTEGER,
  CDMAIN INTEGER NOT NULL,
  SUBKEY INTEGER DEFAULT 0 NOT NULL,
  CDCLIENT INTEGER DEFAULT 0 NOT NULL,
  HOWMANY DOUBLE PRECISION DEFAULT 0 NOT NULL,
  CDOPERTECH INTEGER DEFAULT 0 NOT NULL,
  CDMAINEQUIP INTEGER DEFAULT 0 NOT NULL,
  CDTARIF INTEGER DEFAULT 0 NOT NULL,
  NORMTIME DOUBLE PRECISION DEFAULT 0 NOT NULL,
  CONSTRAINT PK_JOB_ROUTE PRIMARY KEY (ID),
  CONSTRAINT FK_JOB_ROUTE_PARENT FOREIGN KEY (PARENT_ID) REFERENCES JOB_ROUTE (ID) ON DELETE CASCADE,
  CONSTRAINT CHK_JOB_ROUTE_ORDER CHECK (PARENT_ID IS NULL OR PARENT_ID < ID)
);

CREATE TABLE JOB_EQUIP_GROUP (
  CDMAINEQUIP INTEGER NOT NULL,
  CDGROUP INTEGER NOT NULL,
  NAME VARCHAR(40) DEFAULT '' NOT NULL,
  /* the planner tells groups apart by the first 10 characters */
  CONSTRAINT PK_JOB_EQUIP_GROUP PRIMARY KEY (CDMAINEQUIP, CDGROUP, NAME)
);

CREATE TABLE JOB_EQUIP_FREE (
  CDMAINEQUIP INTEGER NOT NULL,
  DAY_HOUR DOUBLE PRECISION NOT NULL,
  FREEHOURS DOUBLE PRECISION NOT NULL,
  CONSTRAINT PK_JOB_EQUIP_FREE PRIMARY KEY (CDMAINEQUIP, DAY_HOUR)
);

CREATE TABLE JOB_PLAN (
  RUN_ID INTEGER NOT NULL,
  NUMBER INTEGER NOT NULL,
  PARENT_NUMBER INTEGER NOT NULL,
  JOB_LEVEL INTEGER NOT NULL,
  CDMAIN INTEGER NOT NULL,
  CDOPERTECH INTEGER NOT NULL,
  CDCLIENT INTEGER NOT NULL,
  MAIN_EQUIP INTEGER NOT NULL,
  CUR_EQUIP INTEGER NOT NULL,
  START_HOUR DOUBLE PRECISION NOT NULL,
  REAL_HOUR DOUBLE PRECISION NOT NULL,
  QUANTITY DOUBLE PRECISION NOT NULL,
  NORMTIME DOUBLE PRECISION NOT NULL,
  CONSTRAINT PK_JOB_PLAN PRIMARY KEY (RUN_ID, NUMBER)
);

/* Which planner node a routing row went into, for the rows below it. */
CREATE GLOBAL TEMPORARY TABLE JOB_ROUTE_HANDLE (
  ID INTEGER NOT NULL,
  HANDLE INTEGER NOT NULL,
  CONSTRAINT PK_JOB_ROUTE_HANDLE PRIMARY KEY (ID)
) ON COMMIT DELETE ROWS;
