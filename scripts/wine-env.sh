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
# Windows open on a virtual desktop: it draws their frames, and without a
# window manager Wine would wait two seconds for every top-level window
# that goes away.
kelto_ensure_prefix() {
  if [ ! -f "$WINEPREFIX/.kelto-ready" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    wineboot -i </dev/null >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f </dev/null >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f </dev/null >/dev/null 2>&1
    wineserver -k
    wineserver -w
    touch "$WINEPREFIX/.kelto-ready"
  fi
}
