#!/usr/bin/env bash
# make install and make uninstall into a DESTDIR, with the default PREFIX and
# another: exactly the program and its page land there, the program is the
# optimised build and copies a small image as it should, and uninstall takes
# both away again. Then what must fail does so, touching nothing, and says
# why. install_test.sh SOURCE-FOLDER WORK-FOLDER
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

# The failures, in a folder of their own: "outside" stands for whatever lies
# beyond a DESTDIR (the program and the page are there already), "inside" is
# an empty DESTDIR.
jail="$work/jail"
mkdir -p "$jail/inside" "$jail/outside/bin" "$jail/outside/share/man/man1"
plant() {
  echo planted >"$1/bin/kelto-extract"
  echo planted >"$1/share/man/man1/kelto-extract.1"
}
plant "$jail/outside"
listing() { find "$jail" -printf '%p %y %m %s %T@\n' | LC_ALL=C sort; }

# fails WHAT WANTED SHUNNED COMMAND...: the command fails, its messages match
# WANTED and not SHUNNED (extended regular expressions over all its lines; an
# empty SHUNNED shuns nothing), and nothing in the jail was made, changed or
# taken away.
fails() {
  local what=$1 wanted=$2 shunned=$3 before after message status=0
  shift 3
  echo "== $what: $*"
  before="$(listing)"
  message="$("$@" 2>&1)" || status=$?
  printf '%s\n' "$message"
  after="$(listing)"
  [ "$status" -ne 0 ] || fail "$what: it succeeded"
  grep -Ezq -- "$wanted" <<<"$message" || fail "$what: the message does not match $wanted"
  if [ -n "$shunned" ] && grep -Ezq -- "$shunned" <<<"$message"; then
    fail "$what: the message matches $shunned"
  fi
  [ "$before" = "$after" ] || fail "$what: the jail changed: $(diff <(echo "$before") <(echo "$after"))"
}
mk=(make -s -C "$source")
advice='sudo make'
fails "a PREFIX that climbs out of DESTDIR" "PREFIX.*'\.\.'" "$advice" \
  "${mk[@]}" install DESTDIR="$jail/inside" PREFIX=/x/../../outside
fails "uninstall with a PREFIX that climbs out" "PREFIX.*'\.\.'" "$advice" \
  "${mk[@]}" uninstall DESTDIR="$jail/inside" PREFIX=/x/../../outside
fails "a DESTDIR that goes up" "DESTDIR.*'\.\.'" "$advice" \
  "${mk[@]}" install DESTDIR="$jail/inside/../outside" PREFIX=/
fails "uninstall with a DESTDIR that goes up" "DESTDIR.*'\.\.'" "$advice" \
  "${mk[@]}" uninstall DESTDIR="$jail/inside/../outside" PREFIX=/
echo "install_test: passed"
