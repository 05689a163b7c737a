#!/usr/bin/env bash
# A Wine drive for the faults: full.vob, a link to /dev/full, a device that
# takes no video; and, where root can mount one, disk\, a small file system
# that is full but for one page, so that an output takes its first blocks and
# the next write fails for want of space.
# full_drive.sh setup|cleanup LETTER FOLDER: made before the faults, taken away after them.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine-env.sh"
action=$1
folder=$3
drive="$WINEPREFIX/dosdevices/${2,,}:"

unmount_disk() {
  if mountpoint -q "$folder/disk" 2>/dev/null; then umount "$folder/disk"; fi
}

case "$action" in
setup)
  kelto_ensure_prefix
  unmount_disk
  rm -rf "$folder"
  mkdir -p "$folder/disk"
  ln -s /dev/full "$folder/full.vob"
  if [ "$(id -u)" -eq 0 ] && mount -t tmpfs -o size=1m kelto-full-disk "$folder/disk" 2>/dev/null; then
    dd if=/dev/zero of="$folder/disk/filler" bs=4096 2>/dev/null || true
    truncate -s -4096 "$folder/disk/filler"
  else
    echo "full_drive: no small disk to fill (mounting one needs root); its case skips"
  fi
  ln -sfn "$folder" "$drive"
  ;;
cleanup)
  # A program that replaced the link would have written a file of its own.
  status=0
  if [ "$(readlink "$folder/full.vob" || true)" != /dev/full ]; then
    echo "full_drive: full.vob is no longer the link to /dev/full:" >&2
    ls -l "$folder" >&2
    status=1
  fi
  unmount_disk
  rm -f "$drive"
  rm -rf "$folder"
  exit "$status"
  ;;
*)
  echo "usage: full_drive.sh setup|cleanup LETTER FOLDER" >&2
  exit 2
  ;;
esac
