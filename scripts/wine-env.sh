# Sourced: the environment in which Kelto's Windows build runs under Wine.
# A build-local prefix, 32-bit, ANSI code page 1251, no installer dialogs.
kelto_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export WINEPREFIX="${KELTO_WINEPREFIX:-$kelto_root/build/wineprefix}"
export WINEARCH=win32
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export LC_ALL=ru_RU.UTF-8
export LANG=ru_RU.UTF-8

# Creates the prefix on first use. Wine's services keep the output of the
# program that started them, so they get /dev/null rather than our pipes.
kelto_ensure_prefix() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    wineboot -i </dev/null >/dev/null 2>&1
    wineserver -w
  fi
}
