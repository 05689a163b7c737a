#!/usr/bin/env bash
# Mounts faults_fs.py before a group of CTest tests and unmounts it after.
#
#   faults_fs.sh setup MOUNTPOINT BACKING [RULES]     (FIXTURES_SETUP)
#   faults_fs.sh cleanup MOUNTPOINT [BACKING [RULES]]  (FIXTURES_CLEANUP)
#
# RULES is the JSON rules file (see faults_fs.py), read at every open; without
# it the rules are MOUNTPOINT.faults/rules.json, absent until a test writes
# it. MOUNTPOINT.faults/ also holds the file system's pid and log, and
# events/ with its events.log and hang markers. Where FUSE cannot be had,
# setup writes why in MOUNTPOINT.faults/unavailable and exits 77 (for
# SKIP_RETURN_CODE); CTest runs the fixture's tests all the same, so each of
# them skips itself when that file is there. A setup that fails leaves
# nothing mounted.
#
#   set(faults_mp ${CMAKE_CURRENT_BINARY_DIR}/faults_mnt)
#   add_test(NAME faults_mount COMMAND bash .../tests/faults_fs/faults_fs.sh setup ${faults_mp} ${backing})
#   add_test(NAME faults_unmount COMMAND bash .../tests/faults_fs/faults_fs.sh cleanup ${faults_mp})
#   set_tests_properties(faults_mount PROPERTIES FIXTURES_SETUP faults SKIP_RETURN_CODE 77)
#   set_tests_properties(faults_unmount PROPERTIES FIXTURES_CLEANUP faults)
#   set_tests_properties(my_test PROPERTIES FIXTURES_REQUIRED faults)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
if [ "$#" -lt 2 ] || { [ "$1" != setup ] && [ "$1" != cleanup ]; }; then
  echo "usage: faults_fs.sh setup|cleanup MOUNTPOINT BACKING [RULES]" >&2
  exit 2
fi
action=$1
mountpoint=$(realpath -m "$2")
state=$mountpoint.faults
rules=${4:-$state/rules.json}

mounted() {
  # findmnt reads the kernel's list, so a mount whose file system died shows too.
  findmnt --mountpoint "$mountpoint" >/dev/null 2>&1
}

fusermount=$(command -v fusermount3 || command -v fusermount || echo fusermount)

running() {
  # Ours and not yet ended: a pid file from long ago may name another process
  # by now, and an ended one stays a zombie until init gets to it.
  [ -r "/proc/$1/cmdline" ] && tr '\0' ' ' <"/proc/$1/cmdline" | grep -qF "faults_fs.py" &&
    [ "$(sed 's/.*) //' "/proc/$1/stat" | cut -c1)" != Z ]
}

stop() {
  if mounted; then
    "$fusermount" -u -q "$mountpoint" 2>/dev/null || "$fusermount" -u -z -q "$mountpoint" 2>/dev/null || true
  fi
  if [ -f "$state/pid" ]; then
    pid=$(cat "$state/pid")
    # Unmounted, it ends by itself. One still serving a detached mount's open
    # file is killed, which fails every read that waits on it (python-fuse
    # does not end on SIGTERM while a read hangs).
    for _ in $(seq 20); do
      running "$pid" || break
      sleep 0.1
    done
    if running "$pid"; then
      kill -s KILL "$pid" 2>/dev/null || true
      for _ in $(seq 100); do
        running "$pid" || break
        sleep 0.1
      done
    fi
    rm -f "$state/pid"
  fi
  if mounted; then
    "$fusermount" -u -z -q "$mountpoint" 2>/dev/null || true
  fi
  ! mounted
}

if [ "$action" = cleanup ]; then
  if ! stop; then
    echo "faults_fs: $mountpoint is still mounted" >&2
    exit 1
  fi
  rmdir "$mountpoint" 2>/dev/null || true   # never rm -r: it may still hold the mirror
  rm -rf "$state"
  exit 0
fi

backing=$3
if [ ! -d "$backing" ]; then
  echo "faults_fs: $backing is not a folder" >&2
  exit 1
fi
if ! why=$(python3 - "$here" <<'EOF'
import sys
sys.path.insert(0, sys.argv[1])
import faults_mount
ok, why = faults_mount.available()
print(why)
sys.exit(0 if ok else 1)
EOF
); then
  mkdir -p "$state"
  echo "$why" >"$state/unavailable"
  echo "faults_fs: skipped: $why"
  exit 77
fi

# A mount left by an earlier run that was killed goes first.
stop || { echo "faults_fs: $mountpoint is mounted and stays so" >&2; exit 1; }
mkdir -p "$mountpoint" "$state"
rm -rf "$state/events" "$state/unavailable"
mkdir "$state/events"

give_up() {
  echo "faults_fs: $1; its log:" >&2
  cat "$state/log" >&2 || true
  stop || true
  exit 1
}
# A setup stopped by CTest's timeout leaves nothing mounted either.
trap 'give_up "setup stopped"' INT TERM

# Its own session, and no pipe of CTest's held: CTest waits for the setup
# test's output to close.
setsid /usr/bin/python3 "$here/faults_fs.py" "$backing" "$mountpoint" \
  --rules "$rules" --events "$state/events" </dev/null >"$state/log" 2>&1 &
echo $! >"$state/pid"

for _ in $(seq 200); do
  if mounted && stat "$mountpoint/." >/dev/null 2>&1; then
    echo "faults_fs: $backing on $mountpoint, rules $rules, events $state/events"
    exit 0
  fi
  running "$(cat "$state/pid")" || give_up "it ended before it mounted"
  sleep 0.1
done
give_up "not mounted within 20 s"
