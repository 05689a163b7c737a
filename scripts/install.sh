#!/usr/bin/env bash
# Installs the optimised kelto-extract, its manual page and its bash
# completion, or takes them away: install.sh install|uninstall, with PREFIX
# (by default /usr/local) and DESTDIR from the environment, as `make install`
# and `make uninstall` hand them over.
# The program is built in build/native-release when it is missing or older
# than its sources; that needs only cmake, ninja and g++: no network, no Wine,
# no GoogleTest.
set -euo pipefail
cd "$(dirname "$0")/.."

action="${1:-}"
prefix="${PREFIX:-/usr/local}"
destdir="${DESTDIR:-}"
build=build/native-release
case "$action" in
install | uninstall) ;;
*)
  echo "usage: install.sh install|uninstall (PREFIX and DESTDIR from the environment)" >&2
  exit 2
  ;;
esac

case "$prefix" in
/*) ;;
*)
  echo "$action: PREFIX must be an absolute path, not '$prefix'" >&2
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
    echo "$action: $1 may not go up a folder with '..': '$2'" >&2
    exit 2
    ;;
  esac
}
no_way_up PREFIX "$prefix"
no_way_up DESTDIR "$destdir"
# A relative DESTDIR (taken in the source folder, where make runs) is
# given as ./NAME, so that no tool reads a name such as -rf as its options;
# they are all given -- before their paths as well.
case "$destdir" in
"" | /*) ;;
*) destdir="./$destdir" ;;
esac
# What is done to the files, for the messages.
done_to=installed
[ "$action" = install ] || done_to=removed
program="$destdir$prefix/bin/kelto-extract"
page="$destdir$prefix/share/man/man1/kelto-extract.1"
# Where bash-completion looks for a command's completion when it is first
# completed: its pkg-config file's completionsdir,
# ${datadir}/bash-completion/completions, with this PREFIX's share for
# datadir. It looks under /usr/local/share and /usr/share, and under
# ~/.local/share for PREFIX=$HOME/.local; another PREFIX's share is added to
# XDG_DATA_DIRS, as its man folder is to MANPATH.
completion="$destdir$prefix/share/bash-completion/completions/kelto-extract"

# Says why FILE could not be installed or removed, with the tool's own
# message REASON, and ends. Only a want of rights is answered with root and
# a PREFIX of one's own; anything else is told as the system gives it.
# failed FILE REASON
failed() {
  local file=$1 reason=$2
  if grep -Eq ': (Permission denied|Operation not permitted)$' <<<"$reason"; then
    echo "$action: no permission: $file could not be $done_to:" >&2
    sed 's/^/         /' <<<"$reason" >&2
    if [ "$(id -u)" -ne 0 ] && [ "$action" = install ]; then
      echo "         install as root (sudo make install) or into a PREFIX of your own" >&2
      echo "         (make install PREFIX=\$HOME/.local)" >&2
    elif [ "$(id -u)" -ne 0 ]; then
      echo "         uninstall as root (sudo make uninstall)" >&2
    else
      echo "         not even for root; try another PREFIX or DESTDIR" >&2
    fi
  else
    echo "$action: $file could not be $done_to:" >&2
    sed 's/^/         /' <<<"$reason" >&2
  fi
  exit 1
}
# Runs COMMAND on FILE; its messages are taken in English whatever the
# locale (names still in UTF-8), so that failed can tell a want of rights
# from another failure. attempt FILE COMMAND...
attempt() {
  local file=$1 reason
  shift
  reason="$(LANGUAGE='' LC_ALL=C.UTF-8 "$@" 2>&1 >/dev/null)" || failed "$file" "$reason"
}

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
  # -T: a folder where the file goes is a failure, not a place to put it in.
  attempt "$program" install -D -T -m 0755 -- "$build/bin/kelto-extract" "$program"
  echo "install: $program"
  attempt "$page" install -D -T -m 0644 -- "$build/man/kelto-extract.1" "$page"
  echo "install: $page"
  attempt "$completion" install -D -T -m 0644 -- completion/kelto-extract "$completion"
  echo "install: $completion"
  ;;
uninstall)
  for file in "$program" "$page" "$completion"; do
    # Not there is what stat says when it is not; that it may not be looked
    # at is a failure like any other.
    if ! reason="$(LANGUAGE='' LC_ALL=C.UTF-8 stat --printf= -- "$file" 2>&1)"; then
      if grep -Eq ': (No such file or directory|Not a directory)$' <<<"$reason"; then
        echo "uninstall: $file was not there"
        continue
      fi
      failed "$file" "$reason"
    fi
    attempt "$file" rm -f -- "$file"
    echo "uninstall: removed $file"
  done
  ;;
esac
