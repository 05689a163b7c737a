#!/usr/bin/env bash
# Installs the optimised kelto-extract and its manual page, or takes them away:
# install.sh install|uninstall, with PREFIX (by default /usr/local) and DESTDIR
# from the environment, as `make install` and `make uninstall` hand them over.
# The program is built in build/native-release when it is missing or older
# than its sources; that needs only cmake, ninja and g++: no network, no Wine,
# no GoogleTest.
set -euo pipefail
cd "$(dirname "$0")/.."

action="${1:-}"
prefix="${PREFIX:-/usr/local}"
destdir="${DESTDIR:-}"
build=build/native-release

case "$prefix" in
/*) ;;
*)
  echo "install: PREFIX must be an absolute path, not '$prefix'" >&2
  exit 2
  ;;
esac
# A '..' is refused, not worked out by hand: the system takes it as the
# parent of the folder before it, which is not what the text says when that
# folder is a link, so only a path without one is sure to stay under DESTDIR.
# no_way_up SETTING VALUE
no_way_up() {
  case "/$2/" in
  */../*)
    echo "install: $1 may not go up a folder with '..': '$2'" >&2
    exit 2
    ;;
  esac
}
no_way_up PREFIX "$prefix"
no_way_up DESTDIR "$destdir"
program="$destdir$prefix/bin/kelto-extract"
page="$destdir$prefix/share/man/man1/kelto-extract.1"

# The release build brought up to date; a new one is configured without the tests.
build_release() {
  local missing=()
  command -v cmake >/dev/null || missing+=(cmake)
  command -v ninja >/dev/null || missing+=(ninja-build)
  { command -v g++ >/dev/null && command -v gcc >/dev/null; } || missing+=(g++)
  if [ "${#missing[@]}" -gt 0 ]; then
    echo "install: building kelto-extract needs ${missing[*]}; install them with" >&2
    echo "         apt-get install ${missing[*]}" >&2
    exit 1
  fi
  echo "install: the optimised kelto-extract, brought up to date in $build"
  # Configured only when it is not yet: a build that is up to date is only
  # read, also by a user other than the one who built it (sudo make install).
  bash scripts/build.sh native-release --keep-configuration -DKELTO_TESTS=OFF -- --target kelto-extract
}

case "$action" in
install)
  build_release
  cannot_write() {
    echo "install: $1 cannot be written; install as root (sudo make install)" >&2
    echo "         or into a PREFIX of your own (make install PREFIX=\$HOME/.local)" >&2
    exit 1
  }
  install -D -m 0755 "$build/bin/kelto-extract" "$program" || cannot_write "$program"
  echo "install: $program"
  install -D -m 0644 "$build/man/kelto-extract.1" "$page" || cannot_write "$page"
  echo "install: $page"
  ;;
uninstall)
  for file in "$program" "$page"; do
    if [ -e "$file" ] || [ -L "$file" ]; then
      rm -f "$file"
      echo "uninstall: removed $file"
    else
      echo "uninstall: $file was not there"
    fi
  done
  ;;
*)
  echo "usage: install.sh install|uninstall (PREFIX and DESTDIR from the environment)" >&2
  exit 2
  ;;
esac
