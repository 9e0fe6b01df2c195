#!/usr/bin/env bash
# scripts/setup with fake package tools: while another package manager holds
# the dpkg lock it says so once and tries again until the lock is free, then
# installs what is missing; a lock held past the wait fails, saying so; any
# other apt failure fails at once.
set -euo pipefail
setup=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
mkdir -p "$work/bin" "$work/build"
touch "$work/build/build.ninja"

# Every package is installed but ninja-build.
cat >"$work/bin/dpkg-query" <<'SH'
#!/usr/bin/env bash
[ "${@: -1}" = ninja-build ] && { echo -n "unknown ok not-installed"; exit 0; }
echo -n "install ok installed"
SH
# apt-get fails with the lock message while $work/locked counts down, or with
# another error when $work/broken exists.
cat >"$work/bin/apt-get" <<SH
#!/usr/bin/env bash
echo "apt-get \$*" >>"$work/apt.log"
if [ -f "$work/broken" ]; then echo "E: Unable to locate package ninja-build"; exit 100; fi
n=\$(cat "$work/locked" 2>/dev/null || echo 0)
if [ "\$n" -gt 0 ]; then
  echo \$((n - 1)) >"$work/locked"
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (unattended-upgr)"
  echo "E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is another process using it?"
  exit 100
fi
SH
printf '#!/usr/bin/env bash\n[ "$1" = -E ] && shift\nexec "$@"\n' >"$work/bin/sudo"
printf '#!/usr/bin/env bash\nexit 0\n' >"$work/bin/cmake"
chmod +x "$work/bin/"*

# run NAME LOCKED WAIT: setup with the lock held for LOCKED tries.
run() {
    echo "$2" >"$work/locked"
    rm -f "$work/apt.log"
    rc=0
    out=$(PATH="$work/bin:$PATH" ERP_BUILD_DIR="$work/build" ERP_SETUP_LOCK_WAIT=$3 ERP_SETUP_LOCK_POLL=0.1 \
          "$setup" 2>&1) || rc=$?
}

# A lock held for three tries: one line saying setup waits, then the install.
run held 3 60
waits=$(grep -c "another package manager holds the lock; waiting for it (at most 60 s)" <<<"$out" || true)
if [ "$rc" -ne 0 ] || [ "$waits" -ne 1 ] || ! grep -q "install .*ninja-build" "$work/apt.log"; then
    echo "held: status $rc, $waits waiting lines; output:"
    echo "$out"
    cat "$work/apt.log"
    failed=1
fi

# A lock that stays held past the wait.
run forever 1000000 1
if [ "$rc" -eq 0 ] || ! grep -q "still holds the lock after 1 s" <<<"$out"; then
    echo "forever: status $rc; output:"
    echo "$out"
    failed=1
fi

# Another failure is not waited for.
touch "$work/broken"
run broken 0 60
if [ "$rc" -eq 0 ] || grep -q "waiting" <<<"$out" || [ "$(wc -l <"$work/apt.log")" -ne 1 ]; then
    echo "broken: status $rc; output:"
    echo "$out"
    failed=1
fi
exit $failed
