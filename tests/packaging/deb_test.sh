#!/usr/bin/env bash
# make deb's package: built twice, the same bytes; the program in it tells
# the package's version; its bash completion is where bash-completion loads
# it from, readable by all and changed by root alone; lintian finds no error
# in it (its full report is printed). deb_test.sh SOURCE-FOLDER WORK-FOLDER
set -euo pipefail
source=$1
work=$2
here=$(cd -- "$(dirname -- "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work/first" "$work/second" "$work/unpacked"
fail() {
  echo "deb_test: $*" >&2
  exit 1
}

bash "$source/scripts/deb.sh" "$work/first"
bash "$source/scripts/deb.sh" "$work/second"
debs=("$work"/first/*.deb)
[ "${#debs[@]}" -eq 1 ] || fail "not one package: ${debs[*]}"
deb=${debs[0]}
name=$(basename "$deb")
cmp "$deb" "$work/second/$name" || fail "two builds of $name differ"

version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg-deb -f "$deb" Architecture)
[ "$name" = "kelto-extract_${version}_${arch}.deb" ] || fail "$name does not match $version and $arch"
dpkg-deb -c "$deb"
dpkg-deb -x "$deb" "$work/unpacked"
told=$("$work/unpacked/usr/bin/kelto-extract" --version | head -n 1)
[ "$told" = "kelto-extract ${version%-*}" ] || fail "the program says '$told', the package is $version"

completion=usr/share/bash-completion/completions/kelto-extract
listed=$(dpkg-deb -c "$deb" | awk -v path="./$completion" '$6 == path { print $1, $2 }')
[ "$listed" = "-rw-r--r-- root/root" ] || fail "the package holds $completion as '$listed', not -rw-r--r-- root/root"
cmp "$source/completion/kelto-extract" "$work/unpacked/$completion" || fail "the packaged completion differs from completion/"
loaded=$(bash "$here/completion_source.sh" "$work/unpacked/usr/share")
[ "$loaded" = "$work/unpacked/$completion" ] || fail "bash-completion loads the completion from '$loaded', not from the package's $completion"

echo "== lintian $name"
lintian --display-info --pedantic --fail-on error "$deb" || fail "lintian reports errors"
echo "deb_test: passed"
