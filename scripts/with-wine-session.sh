#!/usr/bin/env bash
# Runs a command with one persistent wineserver for all the Wine programs it
# starts, and ends that server afterwards: with-wine-session.sh COMMAND ARGS...
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
kelto_ensure_prefix
wineserver -p </dev/null >/dev/null 2>&1
# The first Wine program starts the prefix's services, which keep its output
# open for as long as they run: let that be a program whose output goes nowhere.
kelto_in_russian wineboot </dev/null >/dev/null 2>&1
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
"$@"
