#!/usr/bin/env bash
# Installs every system package that building, running and testing Kelto need.
# Safe to run again: it installs only what is missing.
set -euo pipefail

packages=(
  cmake ninja-build make g++ python3 git
  g++-mingw-w64-i686 gcc-mingw-w64-i686 binutils-mingw-w64-i686
  googletest
  wine wine32:i386 fonts-wine xvfb xauth imagemagick
  locales fp-utils icoutils zip unzip time
  xchm
  ffmpeg dvdauthor genisoimage
  tzdata
  groff-base man-db dpkg-dev lintian bash-completion
  python3-fuse fuse3 bindfs
  strace
  gddrescue
)

missing=()
need_i386=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  need_i386=1
fi
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

if [ "$need_i386" -eq 1 ]; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
fi
if [ "${#missing[@]}" -gt 0 ] || [ "$need_i386" -eq 1 ]; then
  echo "setup: installing ${missing[*]}"
  # Another install under way (a second checkout's setup) is waited for.
  apt_wait=(-o DPkg::Lock::Timeout=900)
  "${sudo_cmd[@]}" apt-get "${apt_wait[@]}" update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get "${apt_wait[@]}" install -y -qq --no-install-recommends "${missing[@]}"
fi

# Wine takes its ANSI code page from the locale; Cyrillic file names on disk
# also need the glibc locale to exist.
if ! locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$'; then
  echo "setup: generating ru_RU.UTF-8"
  if ! grep -q '^ru_RU.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo 'ru_RU.UTF-8 UTF-8' | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
  fi
  "${sudo_cmd[@]}" locale-gen >/dev/null
fi
