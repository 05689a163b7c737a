#!/usr/bin/env bash
# From the Linux side: each NAME, in UTF-8, is a file below FOLDER. names_on_disk.sh FOLDER NAME...
set -euo pipefail
folder=$1
shift
status=0
for name in "$@"; do
  if [ ! -f "$folder/$name" ]; then
    echo "names_on_disk: no file $folder/$name; the folder holds (bytes as octal):" >&2
    LC_ALL=C ls -Rb "$folder" >&2 || true
    status=1
  fi
done
exit "$status"
