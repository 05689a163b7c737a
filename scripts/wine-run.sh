#!/usr/bin/env bash
# Runs a Windows program under Wine in the project's prefix: wine-run.sh PROGRAM.exe ARGS...
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
kelto_ensure_prefix
exec env "${kelto_russian_locale[@]}" wine "$@"
