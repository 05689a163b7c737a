#!/usr/bin/env bash
# Runs the tests of one built flavour, or some of them, as make test runs them:
#
#   scripts/ctest.sh native  [CTEST-ARGS...]    ctest --preset native
#   scripts/ctest.sh windows [CTEST-ARGS...]    the same under Wine on a virtual display
#
# For example `scripts/ctest.sh windows -R cli_test_windows`. The flavour must
# be built (scripts/build.sh PRESET, or make test once).
set -euo pipefail
cd "$(dirname "$0")/.."

preset="$1"
shift
case "$preset" in
native) exec ctest --preset native "$@" ;;
windows) exec xvfb-run -a -s "-screen 0 1024x768x24" scripts/with-wine-session.sh ctest --preset windows "$@" ;;
*) echo "ctest.sh: unknown flavour '$preset' (native or windows)" >&2; exit 2 ;;
esac
