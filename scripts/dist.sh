#!/usr/bin/env bash
# Builds the release from nothing and puts kelto-VERSION.zip and SHA256SUMS
# in OUT-FOLDER: dist.sh [BUILD-FOLDER [OUT-FOLDER]], by default build/dist
# and build. Its time is the last commit's (SOURCE_DATE_EPOCH, when not set
# already), so that the same commit gives the same bytes.
#
# The About box's and the read-me's addresses and credit line come from the
# environment when set there, as `make dist CONTACT_MAIL_ADDRESS=...` sets
# them: CONTACT_MAIL_ADDRESS, HOME_PAGE_ADDRESS, CREDIT_LINE. Without them
# the release carries the placeholders, and says so at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/dist}"
out="${2:-build}"
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  if ! SOURCE_DATE_EPOCH="$(git log -1 --format=%ct 2>/dev/null)"; then
    echo "dist: not a git checkout; set SOURCE_DATE_EPOCH to the commit's time" >&2
    exit 1
  fi
fi
export SOURCE_DATE_EPOCH
if [ -n "$(git status --porcelain 2>/dev/null)" ]; then
  echo "dist: the tree holds changes not committed; this release is not the last commit's" >&2
fi
# A folder of its own, built afresh: every file of the release is made at this time.
# Only a folder that is missing, empty or an earlier build is emptied.
if [ -e "$build" ] && [ ! -f "$build/CMakeCache.txt" ] && [ -n "$(ls -A "$build" 2>/dev/null)" ]; then
  echo "dist: $build is not a build folder; give a new or an earlier build folder" >&2
  exit 1
fi
rm -rf "$build"
settings=()
for name in CONTACT_MAIL_ADDRESS HOME_PAGE_ADDRESS CREDIT_LINE; do
  if [ -n "${!name:-}" ]; then
    settings+=("-D$name=${!name}")
  fi
done
bash scripts/build.sh windows --dir "$build" "${settings[@]}" -- --target kelto_dist
mkdir -p "$out"
cp "$build"/dist/kelto-*.zip "$build/dist/SHA256SUMS" "$out/"
zip_path="$(cd "$out" && ls kelto-*.zip | sed "s|^|$out/|")"
echo "dist: $zip_path and $out/SHA256SUMS"
if [ -s "$build/dist/placeholders" ]; then
  {
    echo "dist: WARNING: $zip_path carries placeholder addresses, not real ones:"
    sed 's/^/dist:   /' "$build/dist/placeholders"
    echo "dist: The About box and readme.txt show them. Give the real ones, for example:"
    echo "dist:   make dist CONTACT_MAIL_ADDRESS=name@example.org HOME_PAGE_ADDRESS=http://example.org/kelto"
  } >&2
fi
