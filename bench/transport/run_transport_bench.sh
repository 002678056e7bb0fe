#!/usr/bin/env bash
# Query round trips per second over TCP to one rvsim, side by side in one run:
# a plain C socket client (the loopback limit), our VISA layer, and pyvisa-py.
# rvsim and each client are pinned to one CPU, so the figures show the cost of
# the code rather than the scheduler's placing of two processes.
#
#   bench/transport/run_transport_bench.sh BUILD_DIR [SECONDS_PER_CLIENT] [ROUNDS]
#
# The clients take turns for ROUNDS rounds (default 3) of SECONDS_PER_CLIENT
# (default 3); each client's best round is reported, since other work on the
# CPU can only slow a round down. RV_BENCH_CPU picks another CPU than 0.
#
# Builds nothing: BUILD_DIR must hold bin/rvsim, bin/bench_transport_visa and
# bin/bench_transport_raw (cmake --build BUILD_DIR --target rvsim
# bench_transport_visa bench_transport_raw).
set -euo pipefail

build=${1:?usage: $0 BUILD_DIR [SECONDS_PER_CLIENT] [ROUNDS]}
seconds=${2:-3}
rounds=${3:-3}
cpu=${RV_BENCH_CPU:-0}
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "$build" && pwd)/bin
python=/usr/bin/python3  # Debian's interpreter, which has pyvisa
for program in rvsim bench_transport_visa bench_transport_raw; do
  [ -x "$bin/$program" ] || { echo "missing $bin/$program; build it first" >&2; exit 2; }
done

fifo=$(mktemp -u)
mkfifo "$fifo"
taskset -c "$cpu" "$bin/rvsim" --model RV-7320 --serial BENCH1 --port 0 >"$fifo" &
rvsim=$!
trap 'kill $rvsim 2>/dev/null; rm -f "$fifo"' EXIT
read -r line <"$fifo"
port=${line##*:}
[[ "$port" =~ ^[0-9]+$ ]] || { echo "rvsim said: $line" >&2; exit 1; }

# Each client prints "queries_per_s=R client_cpu_us_per_query=C".
run_raw() { taskset -c "$cpu" "$bin/bench_transport_raw" "$port" "$seconds"; }
run_ours() {
  RV_BENCH_RESOURCE="TCPIP0::127.0.0.1::$port::SOCKET" taskset -c "$cpu" "$bin/bench_transport_visa" \
    --benchmark_min_time="$seconds" --benchmark_format=json 2>/dev/null |
  "$python" -c '
import json, sys
b = json.load(sys.stdin)["benchmarks"][0]
if "error_message" in b: sys.exit(b["error_message"])
print("queries_per_s=%.0f client_cpu_us_per_query=%.3f" % (b["queries/s"], b["client_cpu_us_per_query"]))'
}
run_peer() { taskset -c "$cpu" "$python" "$here/pyvisa_query_client.py" "$port" "$seconds"; }

field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p"; }
declare -A best_qps best_cpu
for ((round = 1; round <= rounds; round++)); do
  for client in raw ours peer; do
    result=$(run_$client)
    qps=$(field queries_per_s <<<"$result")
    cpu_us=$(field client_cpu_us_per_query <<<"$result")
    echo "round $round $client: $qps queries/s, $cpu_us µs client CPU per query" >&2
    if [ -z "${best_qps[$client]:-}" ] || awk -v a="$qps" -v b="${best_qps[$client]}" 'BEGIN { exit !(a > b) }'; then
      best_qps[$client]=$qps
      best_cpu[$client]=$cpu_us
    fi
  done
done

kill -TERM $rvsim
wait $rvsim || { echo "rvsim did not end cleanly" >&2; exit 1; }
trap 'rm -f "$fifo"' EXIT

echo "Query round trips (\"read?\") to rvsim RV-7320 on 127.0.0.1:$port, server and client pinned to CPU $cpu;"
echo "best of $rounds rounds of ${seconds} s per client"
printf '%-28s %12s %22s\n' "client" "queries/s" "client CPU µs/query"
printf '%-28s %12.0f %22.2f\n' "C socket client (limit)" "${best_qps[raw]}" "${best_cpu[raw]}"
printf '%-28s %12.0f %22.2f\n' "our VISA layer" "${best_qps[ours]}" "${best_cpu[ours]}"
printf '%-28s %12.0f %22.2f\n' "pyvisa-py" "${best_qps[peer]}" "${best_cpu[peer]}"
awk -v o="${best_qps[ours]}" -v r="${best_qps[raw]}" -v p="${best_qps[peer]}" -v c="${best_cpu[ours]}" \
    -v rc="${best_cpu[raw]}" 'BEGIN {
  printf "ours: %.1f %% of the C client (goal >= 80 %%), %.2f x pyvisa-py; %.2f us client CPU per query (goal < 5), %.2f us more than the C client\n",
         100 * o / r, o / p, c, c - rc }'
