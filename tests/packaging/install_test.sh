#!/usr/bin/env bash
# make install and make uninstall into a DESTDIR, with the default PREFIX and
# another: exactly the program, its page and its bash completion land there,
# the program is the optimised build and copies a small image as it should,
# bash-completion loads the completion from where it landed, and uninstall
# takes all three away again. Then what must fail does so, touching nothing,
# and says why. install_test.sh SOURCE-FOLDER WORK-FOLDER
set -euo pipefail
source=$1
work=$2
here=$(cd -- "$(dirname -- "$0")" && pwd)
# A relative DESTDIR is taken in the source folder, as make runs there.
relative_dest=-rf.install_test
read_only="$work/jail/read-only"
unmount_read_only() {
  if mountpoint -q "$read_only" 2>/dev/null; then umount "$read_only"; fi
}
# Also what a run that was stopped left behind.
cleanup() {
  unmount_read_only
  rm -rf -- "${source:?}/$relative_dest"
}
cleanup
trap cleanup EXIT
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
.$prefix/share/bash-completion/completions/kelto-extract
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
  completion="$dest$prefix/share/bash-completion/completions/kelto-extract"
  cmp "$source/completion/kelto-extract" "$completion" || fail "the installed completion differs from completion/"
  mode=$(stat -c %a -- "$completion")
  [ "$mode" = 644 ] || fail "the installed completion has mode $mode, not 644"
  loaded=$(bash "$here/completion_source.sh" "$dest$prefix/share")
  [ "$loaded" = "$completion" ] || fail "bash-completion loads the completion from '$loaded', not from $completion"

  rm -f "$work/video.vob"
  "$program" -q "$image" "$work/video.vob" || fail "the installed program ended with $?"
  cmp "$work/expected.vob" "$work/video.vob" || fail "the installed program's video differs"

  echo "== make uninstall DESTDIR=$dest ${prefix_arg[*]}"
  make -s -C "$source" uninstall DESTDIR="$dest" "${prefix_arg[@]}"
  [ ! -e "$work/INJECTED" ] || fail "a value of PREFIX or DESTDIR ran as shell code"
  left="$(cd "$dest" && find . ! -type d)"
  [ -z "$left" ] || fail "left after uninstall: $left"
done

# A DESTDIR that begins with "-" is a folder like any other, not an option.
echo "== make install DESTDIR=$relative_dest"
make -s -C "$source" install DESTDIR="$relative_dest" || fail "make install DESTDIR=$relative_dest ended with $?"
found="$(cd "$source/$relative_dest" && find . ! -type d | LC_ALL=C sort)"
expected="./usr/local/bin/kelto-extract
./usr/local/share/bash-completion/completions/kelto-extract
./usr/local/share/man/man1/kelto-extract.1"
[ "$found" = "$expected" ] || fail "installed: $found; expected: $expected"
echo "== make uninstall DESTDIR=$relative_dest"
make -s -C "$source" uninstall DESTDIR="$relative_dest" || fail "make uninstall DESTDIR=$relative_dest ended with $?"
left="$(cd "$source/$relative_dest" && find . ! -type d)"
[ -z "$left" ] || fail "left after uninstall: $left"
rm -rf -- "${source:?}/$relative_dest"

# The failures, in a folder of their own: "outside" stands for whatever lies
# beyond a DESTDIR (the program and the page are there already), "inside" is
# an empty DESTDIR, "taken" holds a folder where the program should go;
# "locked" holds an install that only root may change, "hidden" the same in
# a folder that only root may look in.
jail="$work/jail"
mkdir -p "$jail/inside" "$jail/taken/usr/local/bin/kelto-extract" "$jail/outside/bin" \
  "$jail/outside/share/man/man1" "$jail/locked/usr/local/bin" "$jail/locked/usr/local/share/man/man1"
plant() {
  echo planted >"$1/bin/kelto-extract"
  echo planted >"$1/share/man/man1/kelto-extract.1"
}
plant "$jail/outside"
plant "$jail/locked/usr/local"
cp -a "$jail/locked" "$jail/hidden"
chmod 0700 "$jail/hidden"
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
# A path as a regular expression that matches it alone.
literally() { sed 's/[][\.*^$+?(){}|]/\\&/g' <<<"$1"; }
mk=(make -s -C "$source")
# Only a want of rights is answered with sudo; any other failure is told
# with the system's reason and the path.
advice='sudo make'
fails "a PREFIX that climbs out of DESTDIR" "PREFIX.*'\.\.'" "$advice" \
  "${mk[@]}" install DESTDIR="$jail/inside" PREFIX=/x/../../outside
fails "uninstall with a PREFIX that climbs out" "PREFIX.*'\.\.'" "$advice" \
  "${mk[@]}" uninstall DESTDIR="$jail/inside" PREFIX=/x/../../outside
fails "a DESTDIR that goes up" "DESTDIR.*'\.\.'" "$advice" \
  "${mk[@]}" install DESTDIR="$jail/inside/../outside" PREFIX=/
fails "uninstall with a DESTDIR that goes up" "DESTDIR.*'\.\.'" "$advice" \
  "${mk[@]}" uninstall DESTDIR="$jail/inside/../outside" PREFIX=/
fails "a DESTDIR that cannot be made" "/dev/null/x/usr/local/bin/kelto-extract.*Not a directory" "$advice" \
  "${mk[@]}" install DESTDIR=/dev/null/x
fails "a folder where the program goes" "$(literally "$jail/taken/usr/local/bin/kelto-extract").*directory" "$advice" \
  "${mk[@]}" install DESTDIR="$jail/taken"

if [ "$(id -u)" -ne 0 ]; then
  echo "== skipped: a read-only DESTDIR and a user without rights need root (a mount, another user)"
else
  mkdir "$read_only"
  if mount --bind "$read_only" "$read_only" 2>/dev/null && mount -o remount,bind,ro "$read_only" 2>/dev/null; then
    fails "a read-only DESTDIR" "$(literally "$read_only/usr/local/bin/kelto-extract").*Read-only file system" "$advice" \
      "${mk[@]}" install DESTDIR="$read_only"
  else
    echo "== skipped: a read-only DESTDIR, as this machine lets no folder be mounted read-only"
  fi
  unmount_read_only
  rmdir "$read_only"

  # nobody, to whom the build and the sources are open but not the jail's folders.
  as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  if ! "${as_nobody[@]}" test -r "$source/Makefile" -a -r "$source/build/native-release/bin/kelto-extract" -a -x "$jail"; then
    echo "== skipped: a user without rights, as nobody cannot read $source and $jail"
  else
    for action in install uninstall; do
      fails "$action by a user without rights" "Permission denied.*sudo make $action" "was not there" \
        "${as_nobody[@]}" "${mk[@]}" "$action" DESTDIR="$jail/locked"
    done
    fails "uninstall from a folder a user may not look in" "$(literally "$jail/hidden").*Permission denied.*sudo make uninstall" \
      "was not there" "${as_nobody[@]}" "${mk[@]}" uninstall DESTDIR="$jail/hidden"
  fi
fi
echo "install_test: passed"
