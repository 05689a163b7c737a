#!/usr/bin/env bash
# make install and make uninstall into a DESTDIR, with the default PREFIX and
# another: exactly the program and its page land there, the program is the
# optimised build and copies a small image as it should, and uninstall takes
# both away again. install_test.sh SOURCE-FOLDER WORK-FOLDER
set -euo pipefail
source=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
fail() {
  echo "install_test: $*" >&2
  exit 1
}

# Two blocks without video, then the marker block, and a short tail.
image="$work/image.nrg"
{
  head -c 4096 /dev/zero | tr '\0' 'x'
  printf '\000\000\001\272'
  head -c 2044 /dev/zero | tr '\0' 'v'
  printf 'tail'
} >"$image"
tail -c +4097 "$image" >"$work/expected.vob"

# The default PREFIX, another, and names that a shell would take for code:
# an apostrophe, a quote, spaces, a $ and Cyrillic; the DESTDIR has some too.
# Nothing may run, and everything must land exactly there.
odd_prefix="/home/o'brien/.local/Мои \"программы\" \$HOME \`touch $work/INJECTED\`"
for prefix in "" /opt/kelto "$odd_prefix" "/x';touch $work/INJECTED;'"; do
  dest="$work/root 'и' \$DESTDIR"
  rm -rf "$dest"
  prefix_arg=()
  [ -n "$prefix" ] && prefix_arg=("PREFIX=$prefix")
  [ -n "$prefix" ] || prefix=/usr/local
  echo "== make install DESTDIR=$dest ${prefix_arg[*]}"
  make -s -C "$source" install DESTDIR="$dest" "${prefix_arg[@]}"
  [ ! -e "$work/INJECTED" ] || fail "a value of PREFIX or DESTDIR ran as shell code"

  found="$(cd "$dest" && find . ! -type d | LC_ALL=C sort)"
  expected=".$prefix/bin/kelto-extract
.$prefix/share/man/man1/kelto-extract.1"
  [ "$found" = "$expected" ] || fail "installed: $found; expected: $expected"
  program="$dest$prefix/bin/kelto-extract"
  [ -x "$program" ] || fail "$program is not executable"
  if ldd "$program" | grep -E 'lib(a|ub)san'; then
    fail "the installed program is the sanitizer build"
  fi
  if grep -E '@[A-Z_]+@' "$dest$prefix/share/man/man1/kelto-extract.1"; then
    fail "the installed page was not filled in by the build"
  fi

  rm -f "$work/video.vob"
  "$program" -q "$image" "$work/video.vob" || fail "the installed program ended with $?"
  cmp "$work/expected.vob" "$work/video.vob" || fail "the installed program's video differs"

  echo "== make uninstall DESTDIR=$dest ${prefix_arg[*]}"
  make -s -C "$source" uninstall DESTDIR="$dest" "${prefix_arg[@]}"
  [ ! -e "$work/INJECTED" ] || fail "a value of PREFIX or DESTDIR ran as shell code"
  left="$(cd "$dest" && find . ! -type d)"
  [ -z "$left" ] || fail "left after uninstall: $left"
done
echo "install_test: passed"
