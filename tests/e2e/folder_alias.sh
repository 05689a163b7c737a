#!/usr/bin/env bash
# A second road to one folder: a bindfs mirror of it, and a Wine drive letter
# on the mirror, for the tests that choose the image as the output that way.
# folder_alias.sh setup|cleanup LETTER FOLDER MIRROR. Where bindfs cannot be
# had, setup says why in MIRROR.unavailable and exits 77, and the tests skip.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine-env.sh"
action=$1
drive="$WINEPREFIX/dosdevices/${2,,}:"
folder=$3
mirror=$4

unmount() {
  if mountpoint -q "$mirror" 2>/dev/null; then
    fusermount -u "$mirror" 2>/dev/null || umount -l "$mirror"
  fi
}

case "$action" in
setup)
  kelto_ensure_prefix
  unmount
  rm -f "$drive" "$mirror.unavailable"
  rm -rf "$folder"
  mkdir -p "$folder" "$mirror"
  why=""
  if ! command -v bindfs >/dev/null; then
    why="no bindfs (Debian's bindfs)"
  elif [ ! -e /dev/fuse ]; then
    why="no /dev/fuse"
  elif ! bindfs "$folder" "$mirror" 2>"$mirror.log"; then
    why="bindfs would not mount: $(cat "$mirror.log")"
  fi
  if [ -n "$why" ]; then
    echo "$why" >"$mirror.unavailable"
    echo "folder_alias: skipped: $why"
    exit 77
  fi
  touch "$folder/.mirrored"
  ln -sfn "$mirror" "$drive"
  ;;
cleanup)
  unmount
  rm -f "$drive" "$mirror.log" "$mirror.unavailable"
  rmdir "$mirror" 2>/dev/null || true
  rm -rf "$folder"
  ;;
*)
  echo "usage: folder_alias.sh setup|cleanup LETTER FOLDER MIRROR" >&2
  exit 2
  ;;
esac
