#!/usr/bin/env bash
# report-catalogue --list refuses a list that names two files under one key
# before it touches the database; one file in several groups under one key
# is the list's normal form and reads on.
set -euo pipefail
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

printf '7|ReportMnu|0||10|a.xml|A\n7|PlatCMain|0||10|a.xml|A\n8|ReportMnu|0||20|b.xml|B\n8|PayRollMain|0||10|c.xml|C\n' \
    >"$work/twice.list"
rc=0
out=$("$tool" "$work/none.fdb" --list "$work/twice.list" 2>&1) || rc=$?
if [ "$rc" -ne 1 ] || ! grep -q "twice.list:4: ключ 8 уже занят файлом b.xml" <<<"$out"; then
    echo "FAIL: a key naming two files: status $rc, said: $out"
    failed=1
fi

# The same file under one key in two groups passes the list and fails only
# at the missing database.
printf '7|ReportMnu|0||10|a.xml|A\n7|PlatCMain|0||10|a.xml|A\n' >"$work/groups.list"
rc=0
out=$("$tool" "$work/none.fdb" --list "$work/groups.list" 2>&1) || rc=$?
if grep -q "уже занят" <<<"$out"; then
    echo "FAIL: one file in two groups refused: $out"
    failed=1
fi
exit $failed
