#!/usr/bin/env bash
# run_test_program.sh PROGRAM LOG [ARGUMENTS...]: runs all cases of one test
# program in one process (ERP_CTEST_PER_PROGRAM) with its whole output in LOG.
# On failure it prints what CTest's log needs to name the fault: the output
# of each failed case with its name, the case the program was inside when it
# crashed or left, and gtest's list of failed cases; passed cases are left
# out so the log stays short.
set -uo pipefail
program=$1
log=$2
shift 2
mkdir -p "$(dirname "$log")"
rc=0
"$program" "$@" >"$log" 2>&1 || rc=$?
if [ "$rc" -eq 0 ]; then
  grep -E '^\[  (PASSED  |SKIPPED )\] [0-9]+ test' "$log" || true
  exit 0
fi
awk '
  function flush() { for (i = 1; i <= n; i++) print held[i]; n = 0 }
  /^\[ RUN      \] / { current = $4; n = 0; held[++n] = $0; next }
  current != "" && /^\[       OK \] / && $4 == current { current = ""; n = 0; next }
  current != "" && /^\[  SKIPPED \] / && $4 == current { current = ""; n = 0; next }
  current != "" && /^\[  FAILED  \] / && $4 == current { held[++n] = $0; flush(); current = ""; next }
  current != "" { held[++n] = $0; next }
  /^\[----------\]/ { next }
  { print }
  END {
    if (current != "") {
      flush()
      print "[  ENDED   ] the program ended inside " current
    }
  }
' "$log"
echo "$(basename "$program") exited with status $rc; its whole output is in $log"
exit "$rc"
