# Sourced: the environment in which Kelto's Windows build runs under Wine.
# A build-local prefix, 32-bit, ANSI code page 1251, no installer dialogs.
kelto_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export WINEPREFIX="${KELTO_WINEPREFIX:-$kelto_root/build/wineprefix}"
export WINEARCH=win32
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

# Wine takes a program's ANSI code page, 1251 here, from the locale that it is
# started in; the Wine programs get the Russian locale, and nothing else does
# (the benchmarks' awk, for one, would read "1.5" as 1 in it).
kelto_russian_locale=(LC_ALL=ru_RU.UTF-8 LANG=ru_RU.UTF-8)
kelto_in_russian() { env "${kelto_russian_locale[@]}" "$@"; }

# A host path as a Windows program spells it: the root is Wine's drive Z:.
kelto_winpath() { echo "Z:${1//\//\\}"; }

# What the prefix's set-up below amounts to; an older prefix is brought up to it.
kelto_prefix_setup="fonts, help on the host; $kelto_root"

# Creates the prefix on first use. Wine's services keep the output of the
# program that started them, so they get /dev/null rather than our pipes.
# Windows open on a virtual desktop: it draws their frames, and without a
# window manager Wine would wait two seconds for every top-level window
# that goes away.
kelto_ensure_prefix() {
  if [ ! -f "$WINEPREFIX/.kelto-ready" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    kelto_in_russian wineboot -i </dev/null >/dev/null 2>&1
    kelto_in_russian wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f </dev/null >/dev/null 2>&1
    kelto_in_russian wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f </dev/null >/dev/null 2>&1
    wineserver -k
    wineserver -w
    touch "$WINEPREFIX/.kelto-ready"
  fi
  if [ "$(cat "$WINEPREFIX/.kelto-setup" 2>/dev/null)" != "$kelto_prefix_setup" ]; then
    kelto_link_wine_fonts
    kelto_open_help_on_host
    printf '%s' "$kelto_prefix_setup" >"$WINEPREFIX/.kelto-setup"
    # The set-up's server must be gone before a session starts its own.
    wineserver -w
  fi
}

# Debian's Wine never looks in the folder where fonts-wine keeps Wine's own
# fonts, so Marlett (the caption buttons), Tahoma and MS Sans Serif would all
# come out as some host font. Links in the prefix's Fonts folder, to wherever
# the installed package has put them, make them the prefix's fonts.
kelto_link_wine_fonts() {
  local fonts="$WINEPREFIX/drive_c/windows/Fonts" file
  local files=()
  mkdir -p "$fonts"
  while read -r file; do
    files+=("$file")
  done < <(dpkg -L fonts-wine 2>/dev/null | grep -iE '/fonts/[^/]+\.(ttf|fon)$')
  if [ "${#files[@]}" -eq 0 ]; then
    echo "wine-env: no fonts from fonts-wine; bash scripts/setup.sh installs it" >&2
    return 1
  fi
  for file in "${files[@]}"; do
    ln -sfn "$file" "$fonts/"
  done
}

# Wine's help viewer draws no page without an HTML engine, which is left out
# here. In this prefix a help file goes to the host instead: Wine's
# winebrowser hands it over as a file URL, and host-open.sh opens it in the
# host's CHM viewer.
kelto_open_help_on_host() {
  kelto_in_russian wine reg add 'HKCR\chm.file\shell\open\command' /ve \
    /d 'C:\windows\system32\winebrowser.exe "%1"' /f </dev/null >/dev/null 2>&1
  kelto_in_russian wine reg add 'HKCU\Software\Wine\WineBrowser' /v Browsers \
    /d "/bin/bash \"$kelto_root/scripts/host-open.sh\"" /f </dev/null >/dev/null 2>&1
}
