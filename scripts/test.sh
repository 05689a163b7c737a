#!/usr/bin/env bash
# Installs what is missing, builds both flavours and runs every test:
# the portable code natively under AddressSanitizer and UBSan, then the
# Windows build under Wine on a virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

bash scripts/build.sh native
bash scripts/ctest.sh native

bash scripts/build.sh windows
bash scripts/ctest.sh windows
