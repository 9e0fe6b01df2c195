#!/usr/bin/env bash
# scripts/fbserver on a Firebird root of its own: a port another program
# listens on (at 127.0.0.1, any IPv4 or any IPv6 address) is refused before
# anything starts, naming the port and ERP_FB_PORT; on a free port the server
# starts, holds the port itself, reports its status and stops.
set -euo pipefail
fbserver=$1
build=$2
work=$(mktemp -d)
listener=
cleanup() {
    [ -z "$listener" ] || kill "$listener" 2>/dev/null || true
    "$fbserver" stop "$work" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
failed=0

free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# The build's root with a port of our own and a lock folder of our own.
port=$(free_port)
mkdir -p "$work/firebird/lock"
for f in "$build/firebird/"*; do
    [ "$(basename "$f")" = lock ] || cp -a "$f" "$work/firebird/"
done
sed -i "s|^RemoteServicePort[ \t]*=.*|RemoteServicePort = $port|" "$work/firebird/firebird.conf"

# listen ADDRESS: another program listening on the port until killed.
listen() {
    local ready=$work/listener.ready
    rm -f "$ready"
    python3 - "$1" "$port" "$ready" <<'PY' &
import socket, sys, time
address, port, ready = sys.argv[1], int(sys.argv[2]), sys.argv[3]
family = socket.AF_INET6 if ":" in address else socket.AF_INET
s = socket.socket(family)
if family == socket.AF_INET6:
    s.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 0)
s.bind((address, port))
s.listen()
open(ready, "w").close()
time.sleep(600)
PY
    listener=$!
    for _ in $(seq 1 100); do
        [ -f "$ready" ] && return 0
        sleep 0.05
    done
    echo "the listener on $1:$port did not start"
    exit 1
}

for address in 127.0.0.1 0.0.0.0 ::; do
    listen "$address"
    rc=0
    out=$("$fbserver" start "$work" 2>&1) || rc=$?
    if [ "$rc" -eq 0 ]; then
        echo "$address: start succeeded beside another program on port $port:"
        echo "$out"
        failed=1
    elif ! grep -qF "port $port is used by another program; set ERP_FB_PORT" <<<"$out"; then
        echo "$address: no refusal naming the port in:"
        echo "$out"
        failed=1
    elif ! grep -qF "pid $listener (python3)" <<<"$out"; then
        echo "$address: the refusal does not name the listener (pid $listener):"
        echo "$out"
        failed=1
    fi
    if [ -f "$work/fbserver/firebird.pid" ]; then
        echo "$address: a server was started although the port was taken"
        failed=1
    fi
    kill "$listener"
    wait "$listener" 2>/dev/null || true
    listener=
done

# On the free port our own server starts and is the port's listener.
rc=0
out=$("$fbserver" start "$work" 2>&1) || rc=$?
if [ "$rc" -ne 0 ] || ! grep -q "^fbserver: running (pid [0-9]*) on 127.0.0.1:$port$" <<<"$out"; then
    echo "start on a free port: status $rc, output:"
    echo "$out"
    failed=1
else
    pid=$(cat "$work/fbserver/firebird.pid")
    inode=$(awk -v p="$(printf '%04X' "$port")" '$4 == "0A" && $2 == "0100007F:" p { print $10 }' /proc/net/tcp)
    if [ -z "$inode" ] || ! find "/proc/$pid/fd" -lname "socket:\[$inode\]" | grep -q .; then
        echo "start on a free port: pid $pid does not hold 127.0.0.1:$port"
        failed=1
    fi
    out=$("$fbserver" status "$work" 2>&1) || { echo "status after start failed: $out"; failed=1; }
    out=$("$fbserver" start "$work" 2>&1) || true
    grep -qF "already running (pid $pid)" <<<"$out" || { echo "a second start: $out"; failed=1; }
fi
"$fbserver" stop "$work" >/dev/null
if "$fbserver" status "$work" >/dev/null 2>&1; then
    echo "status after stop still says running"
    failed=1
fi
exit $failed
