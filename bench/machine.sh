#!/usr/bin/env bash
# The machine the figures come from: CPU, cores, memory, kernel, Wine, the
# file system of the benchmarks' files, and the load when they were taken.
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p build/bench
export LC_ALL=C
echo "date:        $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "cpu:         $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1), $(nproc) cores"
echo "memory:      $(awk '/^MemTotal/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo)"
echo "kernel:      $(uname -r)"
echo "wine:        $(wine --version 2>/dev/null || echo none)"
echo "file system: $(df -T build/bench | awk 'NR == 2 {print $2 " on " $1}')"
echo "load:        $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min)"
