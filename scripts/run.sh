#!/usr/bin/env bash
# Builds the Windows program if needed and starts it under Wine on this display.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# kelto.exe and the help file beside it, and nothing else: the tests stay
# configured, for make test to build.
bash scripts/build.sh windows -- --target kelto kelto_help
if [ -z "${DISPLAY:-}" ]; then
  echo "run: no display (DISPLAY is empty); start it from a desktop session, or under xvfb-run" >&2
  exit 1
fi
source scripts/wine-env.sh
kelto_ensure_prefix
cd build/windows/bin
exec env "${kelto_russian_locale[@]}" wine kelto.exe
