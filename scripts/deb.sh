#!/usr/bin/env bash
# Builds the Debian package of kelto-extract, offline, and puts it in
# OUT-FOLDER (by default build): deb.sh [OUT-FOLDER] makes
# kelto-extract_VERSION-1_ARCH.deb, VERSION being the CMake project's. The
# program, its manual page and its bash completion (in
# /usr/share/bash-completion/completions, where bash-completion looks) come
# from `make install` into a staging folder;
# its time is the last commit's (SOURCE_DATE_EPOCH, when not set already), so
# that the same commit gives the same bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-build}"
umask 022

for tool in dpkg-deb dpkg-shlibdeps strip gzip; do
  if ! command -v "$tool" >/dev/null; then
    echo "deb: $tool is missing; apt-get install dpkg-dev binutils gzip" >&2
    exit 1
  fi
done
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  if ! SOURCE_DATE_EPOCH="$(git log -1 --format=%ct 2>/dev/null)"; then
    echo "deb: not a git checkout; set SOURCE_DATE_EPOCH to the commit's time" >&2
    exit 1
  fi
fi
export SOURCE_DATE_EPOCH

package=kelto-extract

# The layout that dpkg-shlibdeps expects: debian/control beside the package's root.
work="$(mktemp -d "${TMPDIR:-/tmp}/kelto-deb.XXXXXX")"
trap 'rm -rf "$work"' EXIT
root="$work/debian/$package"
mkdir -p "$root/DEBIAN"
chmod 0755 "$root" "$root/DEBIAN"

PREFIX=/usr DESTDIR="$root" bash scripts/install.sh install >/dev/null
cache=build/native-release/CMakeCache.txt
setting() { sed -n "s/^$1:[A-Z]*=//p" "$cache"; }
maintainer="Kelto authors <$(setting CONTACT_MAIL_ADDRESS)>"
homepage="$(setting HOME_PAGE_ADDRESS)"
# The version that the build took from the project (CMakeLists.txt).
version="$(setting CMAKE_PROJECT_VERSION)"
if [ -z "$version" ]; then
  echo "deb: the build in build/native-release names no project version" >&2
  exit 1
fi
revision="$version-1"
arch="$(dpkg --print-architecture)"
deb="$out/${package}_${revision}_${arch}.deb"

# As Debian's helpers leave them: the program stripped, the page and the
# changelog compressed without a name or a time.
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$root/usr/bin/$package"
gzip -9n "$root/usr/share/man/man1/$package.1"

doc="$root/usr/share/doc/$package"
install -d -m 0755 "$doc"
{
  echo "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
  echo "Upstream-Name: Kelto"
  echo "Upstream-Contact: $maintainer"
  echo "Source: $homepage"
  echo
  echo "Files: *"
  echo "Copyright: $(sed -n 's/^Copyright (c) //p' LICENSE)"
  echo "Comment: The MIT licence, word for word as in the sources' LICENSE."
  echo "License: Expat"
  # The licence's text after its copyright line, as a field's continuation lines.
  sed -n '/^Copyright (c) /,$p' LICENSE | tail -n +2 | sed -e '1{/^$/d}' -e 's/^$/./' -e 's/^/ /'
} >"$doc/copyright"
chmod 0644 "$doc/copyright"
{
  echo "$package ($revision) unstable; urgency=medium"
  echo
  echo "  * kelto-extract $version of Kelto, packaged by make deb."
  echo
  echo " -- $maintainer  $(date -u -R -d "@$SOURCE_DATE_EPOCH")"
} | gzip -9n >"$doc/changelog.Debian.gz"
chmod 0644 "$doc/changelog.Debian.gz"

# Depends: the libraries the program links against, with the versions that
# their symbols need.
mkdir -p "$work/debian"
cat >"$work/debian/control" <<EOF
Source: kelto
Maintainer: $maintainer

Package: $package
Architecture: any
EOF
depends="$(cd "$work" && dpkg-shlibdeps -O "-edebian/$package/usr/bin/$package" | sed -n 's/^shlibs:Depends=//p')"
if [ -z "$depends" ]; then
  echo "deb: dpkg-shlibdeps found no libraries for the program" >&2
  exit 1
fi

# Installed-Size as dpkg counts it: KiB per file, rounded up, and one per folder.
installed_size="$(find "$root/usr" -printf '%y %s\n' |
  awk '{ n += ($1 == "f") ? int(($2 + 1023) / 1024) : 1 } END { print n }')"

cat >"$root/DEBIAN/control" <<EOF
Package: $package
Version: $revision
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $installed_size
Depends: $depends
Section: video
Priority: optional
Homepage: $homepage
Description: takes the video off a camcorder's DVD image
 kelto-extract finds where the video begins in the image of a DVD that a
 camcorder recorded: the first 2048-byte block that starts with an MPEG-2
 pack header. From that block on it copies the image, byte for byte, to its
 end, into a .vob file that any player opens. The image may come from a file,
 a disc drive or a pipe. Its messages and its manual page are in Russian.
EOF
(cd "$root" && find usr -type f | LC_ALL=C sort | xargs md5sum) >"$root/DEBIAN/md5sums"
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

mkdir -p "$out"
dpkg-deb --root-owner-group --build "$root" "$deb" >/dev/null
echo "deb: $deb"
