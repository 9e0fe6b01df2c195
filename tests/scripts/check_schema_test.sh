#!/usr/bin/env bash
# scripts/check-schema on small schema trees: a tree that defines every
# object once passes; a routine defined in two files, a file named for
# another routine, a table or constraint defined twice, a column added by
# ALTER TABLE and a numbered script of the old layout each fail, naming both
# files where there are two.
set -euo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# tree NAME: one subsystem with a table, a procedure, a trigger, a view and a
# computed script, each defined once.
tree() {
    local t=$work/$1/db/schema
    mkdir -p "$t/shell/routines" "$t/shell/triggers" "$t/documents/routines" "$t/computed"
    cat >"$t/shell/tables.sql" <<'SQL'
/* CREATE TABLE IN_A_COMMENT (A INTEGER) does not count. */
CREATE GENERATOR GEN_CLIENTREF;
CREATE EXCEPTION E_CLIENT 'CREATE TABLE IN_A_TEXT (A INTEGER); does not count';
CREATE TABLE CLIENTREF (
  CDCLIENT INTEGER NOT NULL,
  CONSTRAINT PK_CLIENTREF PRIMARY KEY (CDCLIENT)
);
CREATE INDEX IX_CLIENTREF ON CLIENTREF (CDCLIENT);
ALTER TABLE CLIENTREF ADD CONSTRAINT UQ_CLIENTREF UNIQUE (CDCLIENT);
SQL
    printf "INSERT INTO CLIENTREF (CDCLIENT) VALUES (0);\nCOMMIT;\n" >"$t/shell/rows.sql"
    printf "GRANT SELECT ON CLIENTREF TO PUBLIC;\n" >"$t/shell/grants.sql"
    cat >"$t/shell/routines/NEXT_CLIENT.sql" <<'SQL'
SET TERM ^ ;
/* The next key. */
CREATE OR ALTER PROCEDURE NEXT_CLIENT RETURNS (RES INTEGER)
AS
BEGIN
  EXECUTE STATEMENT 'CREATE PROCEDURE NOT_READ AS BEGIN END' ;
  RES = GEN_ID(GEN_CLIENTREF, 1);
  SUSPEND;
END^
SET TERM ; ^
SQL
    printf 'SET TERM ^ ;\nCREATE TRIGGER CLIENTREF_BI FOR CLIENTREF BEFORE INSERT AS BEGIN END^\nSET TERM ; ^\n' \
        >"$t/shell/triggers/CLIENTREF_BI.sql"
    printf 'CREATE VIEW CLIENT_KEYS (CDCLIENT) AS SELECT CDCLIENT FROM CLIENTREF;\n' \
        >"$t/shell/routines/CLIENT_KEYS.sql"
    printf 'GRANT SELECT ON CLIENT_KEYS TO PUBLIC;\n' >"$t/computed/9900_grants.sql"
    echo "$t"
}

# expect NAME STATUS PATTERN...: the checker's exit status and lines of its output.
expect() {
    local name=$1 status=$2 out rc=0
    shift 2
    out=$("$check" "$work/$name" 2>&1) || rc=$?
    if [ "$rc" -ne "$status" ]; then
        echo "$name: exit status $rc, expected $status; output:"
        echo "$out"
        failed=1
        return
    fi
    for pattern in "$@"; do
        if ! grep -qF -- "$pattern" <<<"$out"; then
            echo "$name: no line with \"$pattern\" in:"
            echo "$out"
            failed=1
        fi
    done
}

tree clean >/dev/null
expect clean 0

# The same procedure in a second subsystem's file, as an ALTER: a restatement.
t=$(tree routine_twice)
printf 'SET TERM ^ ;\nALTER PROCEDURE NEXT_CLIENT RETURNS (RES INTEGER) AS BEGIN RES = 2; SUSPEND; END^\nSET TERM ; ^\n' \
    >"$t/documents/routines/NEXT_CLIENT.sql"
expect routine_twice 1 \
    'PROCEDURE NEXT_CLIENT is defined twice: db/schema/documents/routines/NEXT_CLIENT.sql:2 and db/schema/shell/routines/NEXT_CLIENT.sql:3'

# A second routine in a routine's file counts twice over: two routines in one
# file, and the second one's own file restating it.
t=$(tree two_in_one)
cat "$t/shell/routines/NEXT_CLIENT.sql" >>"$t/shell/routines/CLIENT_KEYS.sql"
expect two_in_one 1 'db/schema/shell/routines/CLIENT_KEYS.sql: holds 2 routines, not one' \
    'PROCEDURE NEXT_CLIENT is defined twice: db/schema/shell/routines/CLIENT_KEYS.sql:'

# A file named for another routine than the one it holds.
t=$(tree misnamed)
mv "$t/shell/routines/NEXT_CLIENT.sql" "$t/shell/routines/NEXT_KEY.sql"
expect misnamed 1 'db/schema/shell/routines/NEXT_KEY.sql: defines PROCEDURE NEXT_CLIENT: the file is named for another routine'

# A trigger among the procedures, and a procedure among the triggers.
t=$(tree wrong_folder)
mv "$t/shell/triggers/CLIENTREF_BI.sql" "$t/shell/routines/CLIENTREF_BI.sql"
expect wrong_folder 1 'db/schema/shell/routines/CLIENTREF_BI.sql: holds TRIGGER CLIENTREF_BI, which does not belong in routines/'

# Tables, generators, exceptions, indexes and named constraints: once each.
t=$(tree objects_twice)
cat >"$t/documents/tables.sql" <<'SQL'
CREATE TABLE CLIENTREF (CDCLIENT INTEGER);
CREATE SEQUENCE GEN_CLIENTREF;
CREATE EXCEPTION E_CLIENT 'again';
CREATE UNIQUE INDEX IX_CLIENTREF ON CLIENTREF (CDCLIENT);
ALTER TABLE CLIENTREF ADD CONSTRAINT PK_CLIENTREF PRIMARY KEY (CDCLIENT);
SQL
expect objects_twice 1 \
    'TABLE CLIENTREF is defined twice: db/schema/documents/tables.sql:1 and db/schema/shell/tables.sql:4' \
    'GENERATOR GEN_CLIENTREF is defined twice: db/schema/documents/tables.sql:2 and db/schema/shell/tables.sql:2' \
    'EXCEPTION E_CLIENT is defined twice: db/schema/documents/tables.sql:3 and db/schema/shell/tables.sql:3' \
    'INDEX IX_CLIENTREF is defined twice: db/schema/documents/tables.sql:4 and db/schema/shell/tables.sql:8' \
    'CONSTRAINT PK_CLIENTREF is defined twice: db/schema/documents/tables.sql:5 and db/schema/shell/tables.sql:4'

# A column added or changed after its table: it belongs in the CREATE TABLE.
t=$(tree column_added)
printf 'ALTER TABLE CLIENTREF ADD CLIENT VARCHAR(150);\nALTER TABLE CLIENTREF ALTER CDCLIENT TYPE BIGINT;\n' \
    >"$t/documents/tables.sql"
expect column_added 1 \
    'db/schema/documents/tables.sql:1: adds column CLIENTREF.CLIENT by ALTER TABLE: it goes into its CREATE TABLE' \
    'db/schema/documents/tables.sql:2: changes table CLIENTREF'

# A server library's declarations hold only its own functions.
t=$(tree external)
mkdir -p "$t/serverlib/external"
cat >"$t/serverlib/external/textudfplus.sql" <<'SQL'
DECLARE EXTERNAL FUNCTION ACATSTR CSTRING(5000), CSTRING(5000) RETURNS CSTRING(5000)
  ENTRY_POINT 'ACATSTR' MODULE_NAME 'textudfplus';
DECLARE EXTERNAL FUNCTION AJOB_INFO INTEGER RETURNS INTEGER BY VALUE
  ENTRY_POINT 'AJOB_INFO' MODULE_NAME 'jobsudf';
CREATE TABLE UDF_NOTES (A INTEGER);
SQL
expect external 1 \
    'db/schema/serverlib/external/textudfplus.sql:3: declares AJOB_INFO of another library than textudfplus' \
    'db/schema/serverlib/external/textudfplus.sql:5: holds what is no external function'

# A numbered script of the old layout, and a file of no known kind.
t=$(tree old_layout)
printf 'GRANT SELECT ON CLIENTREF TO PUBLIC;\n' >"$t/9350_bill_line_executed.sql"
printf 'x\n' >"$t/shell/notes.txt"
expect old_layout 1 \
    'db/schema/9350_bill_line_executed.sql: not a file of the schema layout (a numbered script of the old layout' \
    'db/schema/shell/notes.txt: not a file of the schema layout'

if [ "$failed" -ne 0 ]; then
    exit 1
fi
echo "check_schema_test: all cases passed"
