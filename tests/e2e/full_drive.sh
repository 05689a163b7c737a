#!/usr/bin/env bash
# A Wine drive whose one file, full.vob, is a link to /dev/full, for the faults' full disk.
# full_drive.sh setup|cleanup LETTER FOLDER: made before the faults, taken away after them.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine-env.sh"
action=$1
folder=$3
drive="$WINEPREFIX/dosdevices/${2,,}:"
case "$action" in
setup)
  kelto_ensure_prefix
  rm -rf "$folder"
  mkdir -p "$folder"
  ln -s /dev/full "$folder/full.vob"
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
  rm -f "$drive"
  rm -rf "$folder"
  exit "$status"
  ;;
*)
  echo "usage: full_drive.sh setup|cleanup LETTER FOLDER" >&2
  exit 2
  ;;
esac
