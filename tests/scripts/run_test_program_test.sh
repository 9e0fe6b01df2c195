#!/usr/bin/env bash
# cmake/run_test_program.sh with fake test programs that print what a gtest
# program prints: the runner keeps the program's status, names every failed
# case with its output and the case a crash ended in, leaves passed cases out
# of what it prints, and keeps the whole output in the log.
set -euo pipefail
runner=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# program NAME BODY: a fake test program whose output is BODY's.
program() {
    printf '#!/usr/bin/env bash\n%s\n' "$2" >"$work/$1"
    chmod +x "$work/$1"
}
program passes 'echo "[ RUN      ] S.A"; echo "quiet"; echo "[       OK ] S.A (1 ms)"; echo "[  PASSED  ] 1 test."'
program fails 'echo "[ RUN      ] S.Good"; echo "good noise"; echo "[       OK ] S.Good (1 ms)"
echo "[ RUN      ] S.Bad"; echo "x.cpp:7: Failure"; echo "[  FAILED  ] S.Bad (2 ms)"
echo "[ RUN      ] S.Skip"; echo "skip noise"; echo "[  SKIPPED ] S.Skip (0 ms)"
echo "[  FAILED  ] 1 test, listed below:"; echo "[  FAILED  ] S.Bad"; exit 1'
program crashes 'echo "[ RUN      ] S.Good"; echo "[       OK ] S.Good (1 ms)"
echo "[ RUN      ] S.Crash"; echo "last words"; kill -SEGV $$'

# expect NAME PROGRAM STATUS PRINTED NOT_PRINTED: the runner ends with STATUS,
# prints every line of PRINTED (|-separated) and none of NOT_PRINTED.
expect() {
    local name=$1 prog=$2 status=$3 printed=$4 absent=$5 rc=0 out line
    out=$(bash "$runner" "$work/$prog" "$work/logs/$prog.log" 2>/dev/null) || rc=$?
    local problems=()
    [ "$rc" -eq "$status" ] || problems+=("status $rc, expected $status")
    IFS='|' read -r -a lines <<<"$printed"
    for line in "${lines[@]}"; do
        grep -qF -- "$line" <<<"$out" || problems+=("missing: $line")
    done
    if [ -n "$absent" ]; then
        IFS='|' read -r -a lines <<<"$absent"
        for line in "${lines[@]}"; do
            ! grep -qF -- "$line" <<<"$out" || problems+=("printed: $line")
        done
    fi
    grep -q '^\[ RUN      \]' "$work/logs/$prog.log" || problems+=("no whole output in the log")
    if [ ${#problems[@]} -gt 0 ]; then
        echo "$name: ${problems[*]}"
        echo "$out"
        failed=1
    fi
}

expect "a passing program" passes 0 "[  PASSED  ] 1 test." "quiet"
expect "a failed case" fails 1 \
    "[ RUN      ] S.Bad|x.cpp:7: Failure|[  FAILED  ] S.Bad (2 ms)|[  FAILED  ] S.Bad|status 1" \
    "good noise|S.Good|skip noise"
expect "a crash inside a case" crashes 139 \
    "[ RUN      ] S.Crash|last words|the program ended inside S.Crash|status 139" \
    "S.Good"
exit $failed
