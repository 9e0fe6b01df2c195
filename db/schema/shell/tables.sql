CREATE GENERATOR GEN_CLIENTREF;

CREATE GENERATOR GEN_CLIENTGROUPREF;

CREATE GENERATOR GEN_ACCOUNT;

CREATE GENERATOR GEN_USERGROUPREF;

CREATE EXCEPTION E_PSW_SYMBOL 'EnCodeDecode не верный символ.';

CREATE EXCEPTION E_PSW_LENGTH 'StrToB не верная длинна.';

CREATE EXCEPTION E_SESSION_USER 'Пользователь не может работать под этим подключением';

CREATE EXCEPTION E_USER_PASSWORD 'Пароль не изменён';

CREATE GENERATOR GEN_OPTIONS_CONSTS;

CREATE EXCEPTION E_BAD_DATE_TEXT 'Неверная дата';

CREATE EXCEPTION E_OPTIONS 'Настройка не записана';

CREATE EXCEPTION E_REPOSITORY_USER 'Нельзя менять экранные настройки другого пользователя';

/* What the application data module's shared routines read besides clients
   and rights: document headers, pay periods, currencies and their rates,
   and the switch that keeps users off each other's documents. The business
   subsystems extend these tables with their own columns and hang their
   document lines on DOCUMREF with ON DELETE CASCADE, so that deleting a
   document takes its lines along. */

/* 0: any user may change documents of other users. */
CREATE GENERATOR OPT_CHG_ALIEN_DOCUM;

CREATE GENERATOR GEN_DOCUMREF;

CREATE GENERATOR GEN_PERIODREF;

CREATE GENERATOR GEN_MONEYREF;

CREATE EXCEPTION E_DOCUM_DELETE 'Документ не удалён';

CREATE GENERATOR GEN_FILTERCOND;

/* What the settings editor and the settings copy window read and run. A
   section's own row has an empty KEYIDENT; template rows ("эталонные") are
   those of firm 0 and user 0 and carry the value and key formats of their
   keys. Input parameters that share a name with a result column carry the
   suffix IN; the clients pass them by position. */
CREATE EXCEPTION E_OPTIONS_COPY 'Настройки не скопированы';

CREATE EXCEPTION E_OPTIONS_BUSY 'Настройка не записана: её записывает другой сеанс, повторите запись';

CREATE GENERATOR GEN_LOGIN_REFUSALS;

CREATE EXCEPTION E_LOGIN_LOCKED 'Слишком много неудачных попыток входа';

CREATE EXCEPTION E_LOGIN_HISTORY 'Журнал отказов во входе доступен только администратору';

CREATE EXCEPTION E_GROUP_LOGIN 'Неверное имя входа группы';

CREATE EXCEPTION E_PROTECTED_ROW 'Изменить эту запись может только администратор';

CREATE EXCEPTION E_LOGIN_TICKET 'Пропуск входа недействителен';

CREATE EXCEPTION E_FIRM_RIGHT 'Нет прав на фирму';

/* Clients: every counterparty, own firm, warehouse, department and user is a
   row of CLIENTREF, told apart by its client sign. Rights of users on firms
   live in CLIENTDOLIST. Fixed keys below 10000 are seeded here; new keys come
   from NEXT_KEY, whose generators start above them. */
CREATE TABLE SIGNCLIENTREF (
  CDSIGNCLIENT INTEGER NOT NULL,
  SIGNCLIENT VARCHAR(60) NOT NULL,
  CONSTRAINT PK_SIGNCLIENTREF PRIMARY KEY (CDSIGNCLIENT)
);

CREATE TABLE CLIENTGROUPREF (
  CDCLIENTGROUP INTEGER NOT NULL,
  CLIENTGROUP VARCHAR(100) NOT NULL,
  CDCLIENTGROUPTYPE INTEGER DEFAULT 0 NOT NULL,
  CONSTRAINT PK_CLIENTGROUPREF PRIMARY KEY (CDCLIENTGROUP)
);

/* LOG is the login name of a user (client sign 1); NULL for every other
   client, so that the unique index below only binds users. */
CREATE TABLE CLIENTREF (
  CDCLIENT INTEGER NOT NULL,
  CLIENT VARCHAR(150) NOT NULL,
  CLIENTSHORT VARCHAR(60),
  CDSIGNCLIENT INTEGER DEFAULT 2 NOT NULL,
  CDCLIENTPARENT INTEGER DEFAULT 0 NOT NULL,
  CDCLIENTGROUP INTEGER DEFAULT 0 NOT NULL,
  LOG VARCHAR(31),
  /* The client list: what the list, its three grids and the reference look-ups
   read of clients, their detail rows, regions and subdivision kinds, and the
   procedures behind its kinds, copy and merge. Every client has exactly one
   detail row (a trigger makes it), since the list joins it plainly. */
CLIENTLONG VARCHAR(255),
  CDSHOPSIGN INTEGER DEFAULT 0 NOT NULL,
  WHATDO VARCHAR(255),
  CATEGORY VARCHAR(255),
  STATE VARCHAR(255),
  PSPSERIAL VARCHAR(10),
  PSPSERIALCHAR VARCHAR(10),
  PSPNUM VARCHAR(6),
  PSPDATE DATE,
  PSPWHERE VARCHAR(255),
  DATEBORN DATE,
  CDSIGNCLIENTADD INTEGER DEFAULT 0 NOT NULL,
  CONSTRAINT PK_CLIENTREF PRIMARY KEY (CDCLIENT),
  CONSTRAINT FK_CLIENTREF_SIGN FOREIGN KEY (CDSIGNCLIENT) REFERENCES SIGNCLIENTREF (CDSIGNCLIENT),
  CONSTRAINT FK_CLIENTREF_GROUP FOREIGN KEY (CDCLIENTGROUP) REFERENCES CLIENTGROUPREF (CDCLIENTGROUP)
);
CREATE INDEX IX_CLIENTREF_PARENT ON CLIENTREF (CDCLIENTPARENT);
CREATE INDEX IX_CLIENTREF_SIGN ON CLIENTREF (CDSIGNCLIENT);
CREATE UNIQUE INDEX IX_CLIENTREF_LOG ON CLIENTREF COMPUTED BY (UPPER(TRIM(LOG)));

CREATE TABLE CLIENTDETAILREF (
  CDCLIENT INTEGER NOT NULL,
  CDPRICENUM INTEGER DEFAULT 1 NOT NULL,
  DISCOUNT_PERCENT DOUBLE PRECISION DEFAULT 0 NOT NULL,
  RETAIL_PERCENT DOUBLE PRECISION DEFAULT 0 NOT NULL,
  INN VARCHAR(30),
  KPP VARCHAR(30),
  ADDRESS VARCHAR(255),
  ADRESSJUR VARCHAR(100),
  ADRESSFACT VARCHAR(100),
  PHONE VARCHAR(100),
  EMAIL VARCHAR(100),
  COMMENT VARCHAR(255),
  DISCOUNTCARDID VARCHAR(40),
  BOSSFIO VARCHAR(60),
  CDREGION INTEGER DEFAULT 0 NOT NULL,
  CDCITY INTEGER DEFAULT 0 NOT NULL,
  CDCOUNTRY INTEGER DEFAULT 0 NOT NULL,
  ADRESSPOST VARCHAR(100),
  MASTERINN VARCHAR(12),
  OKONH VARCHAR(20),
  OKPO VARCHAR(20),
  OKATO VARCHAR(20),
  COMMENT_BIG BLOB SUB_TYPE TEXT SEGMENT SIZE 80,
  PHOTO BLOB SUB_TYPE 0 SEGMENT SIZE 80,
  CDGOODSIN INTEGER DEFAULT 0 NOT NULL,
  CDGOODSOUT INTEGER DEFAULT 0 NOT NULL,
  CDSALER INTEGER DEFAULT 0 NOT NULL,
  AUTOPRICEFACTOR DOUBLE PRECISION DEFAULT 0,
  OPT_LIC_NUMBER VARCHAR(30),
  OPT_LIC_DATE TIMESTAMP,
  OPT_LIC_WHODISTR VARCHAR(255),
  ROZN_LIC_NUMBER VARCHAR(30),
  ROZN_LIC_DATE TIMESTAMP,
  ROZN_LIC_WHODISTR VARCHAR(255),
  AKC_LIC_SER VARCHAR(10),
  AKC_LIC_NUMBER VARCHAR(30),
  AKC_LIC_WHODISTR VARCHAR(255),
  AKC_LIC_DISTRDATE TIMESTAMP,
  AKC_LIC_DATE TIMESTAMP,
  MAINACCOUNTERFIO VARCHAR(60),
  FL_INDUSTRIAL_SHOP SMALLINT DEFAULT 0 NOT NULL,
  CDDOLG INTEGER DEFAULT 0 NOT NULL,
  CONSTRAINT PK_CLIENTDETAILREF PRIMARY KEY (CDCLIENT),
  CONSTRAINT FK_CLIENTDETAILREF_CLIENT FOREIGN KEY (CDCLIENT) REFERENCES CLIENTREF (CDCLIENT) ON DELETE CASCADE
);
CREATE INDEX IX_CLIENTDETAILREF_INN ON CLIENTDETAILREF (INN);

/* Bank accounts; CDACCOUNTSIGN 1 marks a client's main account. */
CREATE TABLE ACCOUNT (
  CDACCOUNT INTEGER NOT NULL,
  CDCLIENT INTEGER NOT NULL,
  ACCOUNT VARCHAR(30) NOT NULL,
  BANK VARCHAR(150),
  CORACCOUNT VARCHAR(30),
  CITY VARCHAR(60),
  BIK VARCHAR(9),
  CDACCOUNTSIGN INTEGER DEFAULT 0 NOT NULL,
  /* The second bank name printed on payment orders (a branch, a
   correspondent bank). */
BANK2 VARCHAR(150),
  CDBANK INTEGER DEFAULT 0 NOT NULL,
  CONSTRAINT PK_ACCOUNT PRIMARY KEY (CDACCOUNT),
  CONSTRAINT FK_ACCOUNT_CLIENT FOREIGN KEY (CDCLIENT) REFERENCES CLIENTREF (CDCLIENT) ON DELETE CASCADE
);
CREATE INDEX IX_ACCOUNT_CLIENT ON ACCOUNT (CDCLIENT, CDACCOUNTSIGN);

/* One row grants right CDDO to user CDCLIENT for the firm CDON (0: every
   firm); for right 90 CDON is a number of days instead. */
CREATE TABLE CLIENTDOLIST (
  CDCLIENT INTEGER NOT NULL,
  CDDO INTEGER NOT NULL,
  CDON INTEGER DEFAULT 0 NOT NULL,
  CONSTRAINT PK_CLIENTDOLIST PRIMARY KEY (CDCLIENT, CDDO, CDON),
  CONSTRAINT FK_CLIENTDOLIST_CLIENT FOREIGN KEY (CDCLIENT) REFERENCES CLIENTREF (CDCLIENT) ON DELETE CASCADE
);
/* Firm rights on every write of a firm's rows, whatever the client.

   A user works in the firms CLIENTDOLIST names for them (CDON the firm, 0
   every firm; right 90 counts days, not firms); the owner and the
   administrators work in all. CHECK_FIRM_RIGHT(firm) is the one check: a
   firm-owned table calls it from a BEFORE INSERT OR UPDATE OR DELETE
   trigger with the row's firm (OLD's and NEW's), lines with their
   document's (DOCUM_FIRM_RIGHT), client-owned rows with their client's
   when it is a firm or subdivision (CLIENT_FIRM_RIGHT). The answer for a
   firm is kept for the rest of the transaction in SESSION_FIRM_RIGHTS, so
   a statement writing many rows costs one indexed look-up a row.

   Shared data (the chart of accounts of firm 0, the business-operation
   templates, the settings of firm 0 and user 0, the additional-field
   definitions) take the administrators-only rule of the settings of all
   firms (SHARED_WRITE_CHECK). */
CREATE INDEX IX_CLIENTDOLIST_CLIENT_ON ON CLIENTDOLIST (CDCLIENT, CDON);

/* Users, their groups and the login.

   A user is a client of sign 1 whose CLIENTREF.LOG is the login name. Its
   password is kept only as a salted SHA-256 hash in USERLOGIN, a table no
   login can read: CONNECTINGTOBASE and the password setters reach it through
   their own grants. The client sends the typed password coded by its
   reversible string coding; the key and the two alphabets of that coding are
   installation values kept in LOGIN_CONFIG and must equal the client's.

   After the login the client reconnects under its group's database login and
   calls SET_USER_F, which puts the user's identity into the connection's own
   context (namespace USER_SESSION); the database's procedures read it back
   through SESSION_USER_KEY and SESSION_USER_GROUP, so several users on one
   server never see each other's identity. */
CREATE TABLE LOGIN_CONFIG (
  ID INTEGER NOT NULL,
  CODE_KEY INTEGER NOT NULL,
  CODE_SYMBOLS VARCHAR(16) NOT NULL,
  CODE_FILLER VARCHAR(255) NOT NULL,
  ADMIN_GROUP INTEGER NOT NULL,
  CONSTRAINT PK_LOGIN_CONFIG PRIMARY KEY (ID),
  CONSTRAINT CK_LOGIN_CONFIG_ONE_ROW CHECK (ID = 1),
  CONSTRAINT CK_LOGIN_CONFIG_KEY CHECK (CODE_KEY BETWEEN 0 AND 65535),
  CONSTRAINT CK_LOGIN_CONFIG_SYMBOLS CHECK (CHAR_LENGTH(CODE_SYMBOLS) = 16)
);

CREATE TABLE USERGROUPREF (
  CDUSERGROUP INTEGER NOT NULL,
  USERGROUP VARCHAR(60) NOT NULL,
  GROUPLOGIN VARCHAR(31) NOT NULL,
  GROUPPSW VARCHAR(255) DEFAULT '' NOT NULL,
  CONSTRAINT PK_USERGROUPREF PRIMARY KEY (CDUSERGROUP)
);

CREATE TABLE USERLOGIN (
  CDCLIENT INTEGER NOT NULL,
  CDUSERGROUP INTEGER NOT NULL,
  PSWSALT CHAR(32),
  PSWHASH CHAR(64),
  BLOCKED SMALLINT DEFAULT 0 NOT NULL,
  CONSTRAINT PK_USERLOGIN PRIMARY KEY (CDCLIENT),
  CONSTRAINT FK_USERLOGIN_CLIENT FOREIGN KEY (CDCLIENT) REFERENCES CLIENTREF (CDCLIENT) ON DELETE CASCADE,
  CONSTRAINT FK_USERLOGIN_GROUP FOREIGN KEY (CDUSERGROUP) REFERENCES USERGROUPREF (CDUSERGROUP)
);

CREATE TABLE SHA256_K (
  I INTEGER NOT NULL,
  K INTEGER NOT NULL,
  CONSTRAINT PK_SHA256_K PRIMARY KEY (I)
);

/* Settings kept in the database. A row is addressed by application key,
   section and key, and scoped by firm (1004: every firm; 0: the template
   rows of the settings editor), user (0: everyone), options code and a
   validity period; DATETERMINATE 30.12.1899 means no end. The clients reach
   the table only through the procedures below, which take dates as texts in
   the short date format "dd.mm.yyyy" (or as the engine's own date text). */
CREATE TABLE OPTIONS_CONSTS (
  CDOPTIONS INTEGER NOT NULL,
  APPLICATION VARCHAR(30) NOT NULL,
  SECTION VARCHAR(30) NOT NULL,
  KEYIDENT VARCHAR(30) DEFAULT '' NOT NULL,
  VALSTR VARCHAR(255),
  CDCLIENTSELF INTEGER DEFAULT 1004 NOT NULL,
  CDCLIENTUSER INTEGER DEFAULT 0 NOT NULL,
  USERNAME VARCHAR(150),
  DATESTART DATE DEFAULT '1900-01-01' NOT NULL,
  DATETERMINATE DATE DEFAULT '1899-12-30' NOT NULL,
  OPTIONSCODE INTEGER DEFAULT 0 NOT NULL,
  OPTIONSYS SMALLINT DEFAULT 0 NOT NULL,
  DESCRIPTION VARCHAR(255),
  VALUEFORMAT VARCHAR(255),
  KEYFORMAT VARCHAR(255),
  CONSTRAINT PK_OPTIONS_CONSTS PRIMARY KEY (CDOPTIONS)
);
CREATE INDEX IX_OPTIONS_CONSTS_KEY ON OPTIONS_CONSTS COMPUTED BY (UPPER(KEYIDENT));
CREATE INDEX IX_OPTIONS_CONSTS_USER ON OPTIONS_CONSTS (CDCLIENTUSER);
CREATE UNIQUE INDEX UX_OPTIONS_CONSTS_SCOPE ON OPTIONS_CONSTS COMPUTED BY (
  APPLICATION || ASCII_CHAR(1) || UPPER(SECTION) || ASCII_CHAR(1) || UPPER(KEYIDENT) || ASCII_CHAR(1)
  || CDCLIENTSELF || ASCII_CHAR(1) || CDCLIENTUSER || ASCII_CHAR(1) || OPTIONSCODE || ASCII_CHAR(1)
  || CAST(DATESTART AS VARCHAR(30)));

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

CREATE TABLE DOCUMREF (
  CDDOCUM INTEGER NOT NULL,
  CDDOCUMPARENT INTEGER DEFAULT 0 NOT NULL,
  CDSIGNDOCUM INTEGER NOT NULL,
  CDSIGNSTATE INTEGER DEFAULT 0 NOT NULL,
  DOCNUMBER VARCHAR(30),
  DOCDATE DATE,
  CDCLIENTSELF INTEGER DEFAULT 0 NOT NULL,
  CDCLIENT INTEGER DEFAULT 0 NOT NULL,
  SUMMADOCUM DOUBLE PRECISION DEFAULT 0 NOT NULL,
  CDCLIENTUSER INTEGER DEFAULT 0 NOT NULL,
  OPTIONS INTEGER DEFAULT 0,
  /* The header. OPTIONS holds the calculation switches of the document (bits
   1, 128, 256, 1024), copied into every line. */
CDECONOMY INTEGER DEFAULT 0,
  UPDATESTATE INTEGER DEFAULT 0 NOT NULL,
  CDCLIENTEMPLOYEE INTEGER DEFAULT 0,
  REALDATE DATE,
  DOCUMENT VARCHAR(255),
  REPORTSTATE INTEGER DEFAULT 0,
  DELETESTATE INTEGER DEFAULT 0,
  COMMENT VARCHAR(255),
  USERNAMECOMPLETE VARCHAR(150),
  CDSIGNDETAIL INTEGER DEFAULT 0,
  CDCLIENTDILLER INTEGER DEFAULT 0,
  CDPAYMENTTYPE INTEGER DEFAULT 0,
  CDMONEY INTEGER DEFAULT 1,
  MONEYRATE DOUBLE PRECISION DEFAULT 1,
  PROD_P DOUBLE PRECISION DEFAULT 0,
  FIO VARCHAR(150),
  CDACCOUNTCLIENTSELF INTEGER DEFAULT 0,
  CDGOODSIN INTEGER DEFAULT 0,
  CD1 INTEGER DEFAULT 0,
  PACK VARCHAR(30),
  CDGOODSOUT INTEGER DEFAULT 0,
  CUSTOM_PERCENT DOUBLE PRECISION DEFAULT 0,
  FLPRICECALC INTEGER DEFAULT 1,
  PRICENUM INTEGER DEFAULT 7,
  CDDOCUMDOG INTEGER DEFAULT 0,
  DOCDATE2 DATE,
  DOCNUMBER2 VARCHAR(30),
  /* The sums of a trade document's header follow its lines: the journal lists
   DOCUMREF.SUMMADOCUM, so whatever writes lines (the cards, the copying and
   loading procedures, a script) leaves the header's sums right. The lines'
   triggers only note the touched documents; the sums are counted once per
   document when the transaction commits, so a save of many lines updates
   its header once (and the change history gets one entry, not one a line),
   and a rolled-back save changes no sum. Only incoming and outgoing
   invoices (types 1 and 2) are counted, as their stock is: other documents
   keep the sums their own cards write. */

/* The journal's and the cards' sum columns; another piece of work may have
   added them already. */
SUMMADOCUMVISIBLE DOUBLE PRECISION DEFAULT 0 NOT NULL,
  NDS DOUBLE PRECISION DEFAULT 0 NOT NULL,
  PROD DOUBLE PRECISION DEFAULT 0 NOT NULL,
  SUMMADOCUMPREV DOUBLE PRECISION DEFAULT 0 NOT NULL,
  NDS_P DOUBLE PRECISION DEFAULT 0 NOT NULL,
  CDACCOUNTCLIENT INTEGER DEFAULT 0 NOT NULL,
  CDCLIENTWILL INTEGER DEFAULT 0 NOT NULL,
  CDMAIN INTEGER DEFAULT 0 NOT NULL,
  CDPROD INTEGER DEFAULT 0 NOT NULL,
  FLTEMPDIFFNU INTEGER DEFAULT 0 NOT NULL,
  SUMMADOCUMPREVVISIBLE DOUBLE PRECISION DEFAULT 0 NOT NULL,
  NDSVISIBLE DOUBLE PRECISION DEFAULT 0 NOT NULL,
  PRODVISIBLE DOUBLE PRECISION DEFAULT 0 NOT NULL,
  USERNAME VARCHAR(32),
  CDACCOUNTCLIENTWILL INTEGER DEFAULT 0 NOT NULL,
  CDSTOREGROUP INTEGER DEFAULT 0 NOT NULL,
  CDTHINGGROUP INTEGER DEFAULT 0 NOT NULL,
  P1 VARCHAR(100),
  P2 VARCHAR(100),
  CDPERIOD INTEGER DEFAULT 0 NOT NULL,
  CDRENDER INTEGER DEFAULT 0 NOT NULL,
  CDSIGNSTATEMONEY INTEGER DEFAULT 0 NOT NULL,
  SUMMADILLER DOUBLE PRECISION DEFAULT 0,
  SUMMABASE DOUBLE PRECISION DEFAULT 0,
  SUMMARESTFROM DOUBLE PRECISION DEFAULT 0,
  SUMMARESTTO DOUBLE PRECISION DEFAULT 0,
  SUMMAPAY DOUBLE PRECISION DEFAULT 0,
  CREATEDWHEN DATE,
  SHIPMENT_SUMMA_LIMIT DOUBLE PRECISION,
  QUERYLEVEL INTEGER DEFAULT 0,
  CDUSER_MAIN INTEGER DEFAULT 0,
  CDCLIENTSELFGROUP INTEGER DEFAULT 0,
  CDCLIENTEMPLOYEECOMPLETE INTEGER DEFAULT 0,
  CDCALC INTEGER DEFAULT 0,
  CONSTRAINT PK_DOCUMREF PRIMARY KEY (CDDOCUM)
);
CREATE INDEX IX_DOCUMREF_PARENT ON DOCUMREF (CDDOCUMPARENT);
CREATE INDEX IX_DOCUMREF_SIGN_DATE ON DOCUMREF (CDSIGNDOCUM, DOCDATE);
CREATE INDEX IX_DOCUMREF_SELF_DATE ON DOCUMREF (CDCLIENTSELF, DOCDATE);
CREATE INDEX IX_DOCUMREF_CLIENT ON DOCUMREF (CDCLIENT);
CREATE INDEX IX_DOCUMREF_SIGN_PERIOD ON DOCUMREF (CDSIGNDOCUM, CDPERIOD);
/* A client with documents is never deleted from under them. */
ALTER TABLE DOCUMREF ADD CONSTRAINT FK_DOCUMREF_CLIENT FOREIGN KEY (CDCLIENT) REFERENCES CLIENTREF (CDCLIENT);
ALTER TABLE DOCUMREF ADD CONSTRAINT FK_DOCUMREF_CLIENTSELF FOREIGN KEY (CDCLIENTSELF) REFERENCES CLIENTREF (CDCLIENT);

CREATE TABLE PERIODREF (
  CDPERIOD INTEGER NOT NULL,
  FROMDATE DATE NOT NULL,
  TODATE DATE NOT NULL,
  NAME VARCHAR(60),
  CONSTRAINT PK_PERIODREF PRIMARY KEY (CDPERIOD),
  CONSTRAINT CK_PERIODREF_DATES CHECK (TODATE >= FROMDATE)
);
CREATE INDEX IX_PERIODREF_FROM ON PERIODREF (FROMDATE);

CREATE TABLE MONEYREF (
  CDMONEY INTEGER NOT NULL,
  MONEY VARCHAR(60) NOT NULL,
  MONEYSHORT VARCHAR(10),
  CODE VARCHAR(3),
  /* The words an amount in words uses for a currency: the unit after a number
   ending in 1, in 2-4 and otherwise, and the same for the fraction. */
ITEM1 VARCHAR(30),
  ITEM2TO4 VARCHAR(30),
  ITEMOVER4 VARCHAR(30),
  POINTITEM1 VARCHAR(30),
  POINTITEM2TO4 VARCHAR(30),
  POINTITEMOVER4 VARCHAR(30),
  CONSTRAINT PK_MONEYREF PRIMARY KEY (CDMONEY)
);

CREATE TABLE MONEYRATE (
  CDMONEY INTEGER NOT NULL,
  RATEDATE TIMESTAMP,
  RATE DOUBLE PRECISION NOT NULL,
  CDMONEYRATE INTEGER NOT NULL,
  DATEMONEYRATE TIMESTAMP NOT NULL,
  CONSTRAINT FK_MONEYRATE_MONEY FOREIGN KEY (CDMONEY) REFERENCES MONEYREF (CDMONEY) ON DELETE CASCADE,
  CONSTRAINT CK_MONEYRATE_RATE CHECK (RATE > 0)
);
ALTER TABLE MONEYRATE ADD CONSTRAINT PK_MONEYRATE PRIMARY KEY (CDMONEYRATE);
ALTER TABLE MONEYRATE ADD CONSTRAINT UQ_MONEYRATE_MONEY_DATE UNIQUE (CDMONEY, DATEMONEYRATE);

/* Saved search conditions of the older lists' search dialog: one row per
   searchable field of a list (IDENTCODE), in ORD order: its caption, its SQL
   field expression, the tables and the join condition it needs, and whether
   it is string-like ('Y'). */
CREATE TABLE FILTERCOND (
  CODE INTEGER NOT NULL,
  IDENTCODE VARCHAR(60) NOT NULL,
  ORD INTEGER DEFAULT 0 NOT NULL,
  FIELDRUS VARCHAR(100) NOT NULL,
  FIELDANG VARCHAR(255) NOT NULL,
  STRFIELD CHAR(1) DEFAULT 'N' NOT NULL,
  ADDAND VARCHAR(255),
  CONDTABLES VARCHAR(255),
  DISPLAYWIDTH INTEGER DEFAULT 0 NOT NULL,
  TAG INTEGER DEFAULT 0 NOT NULL,
  CONSTRAINT PK_FILTERCOND PRIMARY KEY (CODE)
);
CREATE INDEX IX_FILTERCOND_IDENT ON FILTERCOND (IDENTCODE, ORD);

/* Failed logins are counted per login name (as typed, ignoring case and
   blanks, known or not, so the count tells nothing about which names
   exist). After five failures in a row every further try is refused
   without looking at the password for a growing interval, 2^(failures - 5)
   seconds up to a quarter of an hour, and each refusal is logged in
   LOGIN_REFUSALS for the administrators. A right password after the
   interval resets the count.

   The counter is written in an autonomous transaction before the password
   is compared, so a caller that rolls back, or runs the login in a
   read-only transaction, gets no answer instead of an uncounted guess. */
CREATE TABLE LOGIN_FAILURES (
  LOGINKEY VARCHAR(255) NOT NULL,
  FAILURES INTEGER DEFAULT 0 NOT NULL,
  LAST_TRY DATE,
  LOCKED_UNTIL DATE,
  CONSTRAINT PK_LOGIN_FAILURES PRIMARY KEY (LOGINKEY)
);

CREATE TABLE LOGIN_REFUSALS (
  CDREFUSAL INTEGER NOT NULL,
  LOGINNAME VARCHAR(255) NOT NULL,
  REFUSED_AT DATE NOT NULL,
  FAILURES INTEGER NOT NULL,
  LOCKED_UNTIL DATE,
  REMOTE_ADDRESS VARCHAR(255),
  CONSTRAINT PK_LOGIN_REFUSALS PRIMARY KEY (CDREFUSAL)
);
CREATE INDEX IX_LOGIN_REFUSALS_AT ON LOGIN_REFUSALS (REFUSED_AT);

/* Who may do what in the database.

   The connect user (the installation's first-stage login) may run
   CONNECTINGTOBASE and read JOBS_EMPTY, nothing else: every other grant
   goes to the group logins named in USERGROUPREF. GROUP_RIGHTS lists those
   grants; 9910_group_rights.sql, which runs last, moves every grant the
   scripts gave PUBLIC into it. GRANT_GROUP_RIGHTS gives them to every group
   login; a group the owner inserts or renames gets them at once, one an
   administrator adds when the owner next runs GRANT_GROUP_RIGHTS (only the
   owner may grant).

   Rows a group login can write but only the administrators' group (or the
   database's owner) may change: users (clients of sign 1 with a login),
   the administrators' group itself, and the settings shared by all firms
   (firm 1004, user 0). The triggers below enforce it whatever the client. */
CREATE TABLE GROUP_RIGHTS (
  OBJECT_TYPE SMALLINT NOT NULL,
  OBJECT_NAME VARCHAR(31) NOT NULL,
  PRIVILEGE CHAR(1) NOT NULL,
  CONSTRAINT PK_GROUP_RIGHTS PRIMARY KEY (OBJECT_TYPE, OBJECT_NAME, PRIVILEGE),
  CONSTRAINT CK_GROUP_RIGHTS_PRIVILEGE CHECK (PRIVILEGE IN ('S', 'I', 'U', 'D', 'R', 'X', 'G')),
  CONSTRAINT CK_GROUP_RIGHTS_TYPE CHECK (OBJECT_TYPE IN (0, 5, 7, 14, 15))
);

/* A session identity the database proves instead of believing.

   Before, SET_USER_F took any user of the connection's group by name and
   SESSION_USER_KEY read a context value the client can set itself, so one
   member of a group could act as another. Now CONNECTINGTOBASE, once the
   password matched, hands out a one-time ticket (256 random bits, valid for
   a minute) kept in LOGIN_TICKETS, which no login can read. The client
   passes it to SET_USER_F(LOGINNAME, TICKET) on its group connection, which
   spends it and binds the user to that attachment (CURRENT_CONNECTION) in
   SESSION_BINDINGS, written only by the login procedures. SESSION_USER_KEY
   reads the binding. A second connection of a client (the report worker
   logs in on its own) asks SESSION_TICKET for a ticket of the user its
   first connection already proved.

   The one-argument SET_USER_F stays for existing callers: for the database
   owner it still binds (the owner may do anything anyway), for everyone
   else it only answers the proven user. The USER_SESSION context values
   stay as an echo for readers of the old names; nothing trusts them.

   Failed logins: a try counted as failed until its password was compared,
   so several machines logging in one name at once pushed the count to five
   with right passwords. The try still writes its row first (the refusal
   while closed, and the row lock the concurrent tries queue on), but only a
   password proved wrong raises the count. */
CREATE TABLE LOGIN_TICKETS (
  TICKET VARCHAR(64) NOT NULL,
  CDCLIENT INTEGER NOT NULL,
  VALID_UNTIL DATE NOT NULL,
  CONSTRAINT PK_LOGIN_TICKETS PRIMARY KEY (TICKET)
);
CREATE INDEX IX_LOGIN_TICKETS_VALID ON LOGIN_TICKETS (VALID_UNTIL);

/* Attachment ids come from the database header's counter and are never
   handed out twice, so a row of a gone attachment binds nobody; SET_USER_F
   removes such rows of its own login (MON$ATTACHMENTS shows a login its own
   attachments) as it binds. */
CREATE TABLE SESSION_BINDINGS (
  ATTACHMENT_ID DOUBLE PRECISION NOT NULL,
  CDCLIENT INTEGER NOT NULL,
  DBLOGIN VARCHAR(31) NOT NULL,
  BOUND_AT DATE NOT NULL,
  CONSTRAINT PK_SESSION_BINDINGS PRIMARY KEY (ATTACHMENT_ID)
);
CREATE INDEX IX_SESSION_BINDINGS_LOGIN ON SESSION_BINDINGS (DBLOGIN);

/* Firm rights looked up in this transaction (CHECK_FIRM_RIGHT keeps them);
   declared here because SESSION_BIND empties them. */
CREATE GLOBAL TEMPORARY TABLE SESSION_FIRM_RIGHTS (
  CDCLIENTSELF INTEGER NOT NULL,
  ALLOWED SMALLINT NOT NULL,
  CONSTRAINT PK_SESSION_FIRM_RIGHTS PRIMARY KEY (CDCLIENTSELF)
) ON COMMIT DELETE ROWS;
