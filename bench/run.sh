#!/usr/bin/env bash
# Every benchmark in one run, printing all figures: the machine, copy speed,
# peak memory, the interface probe, the start-up's cost and the copy of a
# scratched image against ddrescue, on a virtual display with one Wine
# session.
# Expects both builds (native-release and windows); `make bench` makes them.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${KELTO_BENCH_SESSION:-}" ]; then
  # A prefix of the benchmarks' own, so that a test run beside them, which
  # ends its Wine session when it is done, does not end this one.
  export KELTO_WINEPREFIX="${KELTO_WINEPREFIX:-$PWD/build/bench/wineprefix}"
  bash bench/machine.sh
  KELTO_BENCH_SESSION=1 exec xvfb-run -a -s "-screen 0 1024x768x24" \
    scripts/with-wine-session.sh bash "$0"
fi

bash bench/copy_speed.sh
bash bench/memory.sh
bash bench/ui_latency.sh
bash bench/startup_cost.sh
bash bench/scratch_speed.sh
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
