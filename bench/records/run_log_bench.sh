#!/usr/bin/env bash
# Readings per second of "rvctl log" against a simulated RV-7310 served over
# TCP, next to a pyvisa-py script doing the same job (pyvisa_log_peer.py).
#
#   bench/records/run_log_bench.sh BUILD_DIR [RVCTL_COUNT] [PEER_COUNT]
#
# Each side gets a fresh rvsim. The rvctl figure is the whole run of the
# program (start-up, connection and record opening included); the peer's is
# its reading loop only, which favours the peer.
set -euo pipefail

if [ $# -lt 1 ]; then
  sed -n '2,10p' "$0"
  exit 2
fi
build=$(cd "$1" && pwd)
rvctl_count=${2:-20000}
peer_count=${3:-2000}
here=$(cd "$(dirname "$0")" && pwd)
rvsim="$build/bin/rvsim"
rvctl="$build/bin/rvctl"

for program in "$rvsim" "$rvctl"; do
  [ -x "$program" ] || { echo "run_log_bench: $program is missing; build it first" >&2; exit 1; }
done
/usr/bin/python3 -c 'import pyvisa, pyvisa_py' 2>/dev/null ||
  { echo "run_log_bench: python3-pyvisa and python3-pyvisa-py are needed (scripts/install-deps.sh)" >&2; exit 1; }

work=$(mktemp -d)
sim_pid=""
cleanup() {
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Starts rvsim on a free port and sets $port from its first line.
start_sim() {
  "$rvsim" --model RV-7310 --port 0 > "$work/sim.out" 2>&1 &
  sim_pid=$!
  port=""
  for _ in $(seq 100); do
    port=$(sed -n 's/^rvsim: listening on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$work/sim.out" | head -n1)
    [ -n "$port" ] && return 0
    kill -0 "$sim_pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "run_log_bench: rvsim did not start:" >&2
  cat "$work/sim.out" >&2
  exit 1
}

stop_sim() {
  kill "$sim_pid" 2>/dev/null || true
  wait "$sim_pid" 2>/dev/null || true
  sim_pid=""
}

now() { date +%s.%N; }

# rvctl: the record folder rule puts the record into ./DB of its directory.
start_sim
mkdir -p "$work/rvctl"
t0=$(now)
(cd "$work/rvctl" && "$rvctl" log "TCPIP0::127.0.0.1::$port::SOCKET" --record 1 --count "$rvctl_count" > "$work/rvctl.out")
t1=$(now)
stop_sim
stored=$(/usr/bin/python3 -c 'import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute("select count(read_value) from read").fetchone()[0])' "$work/rvctl/DB/DBfile_DB1.db")
if [ "$stored" != "$rvctl_count" ]; then
  echo "run_log_bench: rvctl stored $stored readings, not $rvctl_count" >&2
  exit 1
fi
rvctl_rate=$(/usr/bin/python3 -c "print(f'{$rvctl_count / ($t1 - $t0):.1f}')")

start_sim
peer_rate=$(/usr/bin/python3 "$here/pyvisa_log_peer.py" "TCPIP0::127.0.0.1::$port::SOCKET" "$peer_count" "$work/peer.db")
stop_sim

ratio=$(/usr/bin/python3 -c "print(f'{$rvctl_rate / $peer_rate:.1f}')")
echo "rvctl log:     $rvctl_rate readings/s ($rvctl_count readings, one commit each)"
echo "pyvisa-py:     $peer_rate readings/s ($peer_count readings, one commit each)"
echo "rvctl / peer:  ${ratio}x (goal: at least 10x)"
