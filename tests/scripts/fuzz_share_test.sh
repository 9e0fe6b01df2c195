#!/usr/bin/env bash
# scripts/fuzz with fake fuzz targets: the fixed-seed run gives every target
# an equal share of the stage's seconds (at most 90), so the stage keeps its
# length whatever the number of targets; ERP_FUZZ_SECONDS overrides the share;
# the unbounded search gives 90 s a target; a target's failure fails the stage.
set -euo pipefail
fuzz=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
mkdir -p "$work/bin" "$work/build" "$work/fuzzbuild/fuzz"
touch "$work/build/build.ninja" "$work/fuzzbuild/build.ninja"
printf '#!/usr/bin/env bash\necho -n "install ok installed"\n' >"$work/bin/dpkg-query"
printf '#!/usr/bin/env bash\nexit 0\n' >"$work/bin/cmake"
chmod +x "$work/bin/"*

# targets N: N fake targets that log their arguments (the last one fails
# when $work/crash exists).
targets() {
    rm -f "$work/fuzzbuild/fuzz/"* "$work/args.log"
    local names=() i
    for i in $(seq 1 "$1"); do
        names+=("fuzz_t$i")
        cat >"$work/fuzzbuild/fuzz/fuzz_t$i" <<SH
#!/usr/bin/env bash
echo "fuzz_t$i \$*" >>"$work/args.log"
[ "$i" -ne "$1" ] || [ ! -f "$work/crash" ]
SH
        chmod +x "$work/fuzzbuild/fuzz/fuzz_t$i"
    done
    (IFS=';'; echo -n "${names[*]}") >"$work/fuzzbuild/fuzzers.txt"
}

# expect NAME TARGETS SECONDS RUNS [VAR=VALUE...]: every target ran with
# -max_total_time=SECONDS and -runs=RUNS.
expect() {
    local name=$1 n=$2 seconds=$3 runs=$4 rc=0 out
    shift 4
    targets "$n"
    out=$(env PATH="$work/bin:$PATH" ERP_BUILD_DIR="$work/build" ERP_FUZZ_BUILD_DIR="$work/fuzzbuild" "$@" "$fuzz" 2>&1) || rc=$?
    local ran wrong
    ran=$(wc -l <"$work/args.log")
    wrong=$(grep -vc -- "-max_total_time=$seconds -runs=$runs " "$work/args.log" || true)
    if [ "$rc" -ne 0 ] || [ "$ran" -ne "$n" ] || [ "$wrong" -ne 0 ]; then
        echo "$name: status $rc, $ran of $n targets ran, $wrong with other limits than ${seconds}s/$runs:"
        cat "$work/args.log"
        echo "$out"
        failed=1
    fi
}

expect "3 targets" 3 90 100000
expect "13 targets" 13 32 100000
expect "30 targets" 30 14 100000
expect "stage of 600 s" 20 30 100000 ERP_FUZZ_STAGE_SECONDS=600
expect "fixed seconds" 30 5 100000 ERP_FUZZ_SECONDS=5
expect "search" 30 90 -1 ERP_FUZZ_SEED=0 ERP_FUZZ_RUNS=-1

targets 4
touch "$work/crash"
rc=0
out=$(PATH="$work/bin:$PATH" ERP_BUILD_DIR="$work/build" ERP_FUZZ_BUILD_DIR="$work/fuzzbuild" "$fuzz" 2>&1) || rc=$?
if [ "$rc" -eq 0 ] || ! grep -q "fuzz: 3 passed, 1 failed" <<<"$out"; then
    echo "a failing target: status $rc:"
    echo "$out"
    failed=1
fi
exit $failed
