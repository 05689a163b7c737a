#!/usr/bin/env bash
# The release is the same bytes from the same commit: dist_twice.sh SOURCE WORK-FOLDER.
# The sources are copied to two folders of different paths and file times, and
# the release is built in each with another time zone and locale, at another
# moment; the zips, their SHA256SUMS and the files inside must not differ.
# Both are given addresses as `make dist CONTACT_MAIL_ADDRESS=...` gives them,
# which the read-me and the About box must show; a third build, given none,
# must show the placeholders and warn of them.
set -euo pipefail
source_dir="$1" work="$2"
epoch="$(git -C "$source_dir" log -1 --format=%ct)"

rm -rf "$work"
first="$work/a"
second="$work/the second copy, a longer path/Исходники"
for copy in "$first" "$second"; do
  mkdir -p "$copy"
  tar -C "$source_dir" --exclude=./build --exclude=./.git -cf - . | tar -C "$copy" -xf -
done
find "$second" -exec touch -h -d '2001-02-03 04:05:06' {} +

build() {  # build COPY NAME TZ LOCALE [SETTING=VALUE...]: COPY/build/NAME, COPY/NAME.log, COPY/NAME
  local copy="$1" name="$2" zone="$3" locale="$4"
  shift 4
  (cd "$copy" && env -u CONTACT_MAIL_ADDRESS -u HOME_PAGE_ADDRESS -u CREDIT_LINE "$@" \
     SOURCE_DATE_EPOCH="$epoch" TZ="$zone" LC_ALL="$locale" LANG="$locale" \
     bash scripts/dist.sh "$copy/build/$name" "$copy/$name" >"$copy/$name.log" 2>&1) || {
    cat "$copy/$name.log" >&2
    echo "dist_twice: the release did not build in $copy" >&2
    exit 1
  }
}
mail="kelto@example.net"
home="https://kelto.example.net/video"
credit="Сделано для проверки"
addresses=(CONTACT_MAIL_ADDRESS="$mail" HOME_PAGE_ADDRESS="$home" CREDIT_LINE="$credit")
build "$first" release UTC C "${addresses[@]}"
sleep 1
build "$second" release Asia/Kamchatka ru_RU.UTF-8 "${addresses[@]}"
build "$first" placeholders UTC C

failed=0
stage=build/release/dist/stage
zip_name="$(cd "$first/release" && ls kelto-*.zip)"
for file in "release/$zip_name" release/SHA256SUMS \
            $stage/kelto.exe $stage/kelto-extract.exe $stage/kelto.chm $stage/readme.txt $stage/license.txt; do
  if ! cmp "$first/$file" "$second/$file"; then
    echo "dist_twice: $file differs between the two builds" >&2
    failed=1
  fi
done

# What the zip holds, and that the programs are stripped and the sum is the zip's.
cd "$first/release"
names="$(unzip -Z1 "$zip_name" | tr '\n' ' ')"
if [ "$names" != "kelto.exe kelto-extract.exe kelto.chm readme.txt license.txt " ]; then
  echo "dist_twice: the zip holds $names" >&2
  failed=1
fi
sha256sum --quiet -c SHA256SUMS || failed=1
for program in kelto.exe kelto-extract.exe; do
  if i686-w64-mingw32-objdump -h "$first/$stage/$program" | grep -q '\.debug_'; then
    echo "dist_twice: $program keeps its debug sections" >&2
    failed=1
  fi
done
# Times. An entry's own date and time fields hold no zone; they are the
# commit's time on a clock in Moscow, where Windows' own zip folders show them
# as they stand. The timestamp field holds the commit's time in UTC, which
# unzip (as most readers) shows in the reader's zone: in Moscow and in New York.
moscow_fields="$(TZ=Europe/Moscow date -d "@$((epoch - epoch % 2))" +%Y,%-m,%-d,%-H,%-M,%-S)"
fields="$(python3 -c 'import sys, zipfile
for entry in zipfile.ZipFile(sys.argv[1]).infolist(): print(",".join(map(str, entry.date_time)))' "$zip_name" | sort -u)"
if [ "$fields" != "$moscow_fields" ]; then
  echo "dist_twice: the entries' date and time fields are $fields, not $moscow_fields (the commit in Moscow)" >&2
  failed=1
fi
for zone in Europe/Moscow America/New_York; do
  shown="$(TZ=$zone unzip -Z -T "$zip_name" | awk '/^-/ {print $7}' | sort -u)"
  commit="$(TZ=$zone date -d "@$epoch" +%Y%m%d.%H%M%S)"
  if [ "$shown" != "$commit" ]; then
    echo "dist_twice: unzip in $zone shows the entries at $shown, not $commit (the commit there)" >&2
    failed=1
  fi
done

# A text as the About box's template holds it (UTF-16) in the zip's kelto.exe.
holds_text() {  # holds_text ZIP TEXT
  unzip -p "$1" kelto.exe | python3 -c 'import sys; sys.exit(sys.argv[1].encode("utf-16-le") not in sys.stdin.buffer.read())' "$2"
}
# The addresses given, and only they, in the read-me and the About box; no warning.
shows() {  # shows ZIP MAIL HOME
  local readme
  readme="$(unzip -p "$1" readme.txt)"
  if ! grep -qF "Электронная почта: $2"$'\r' <<<"$readme" || ! grep -qF "Домашняя страница: $3"$'\r' <<<"$readme"; then
    echo "dist_twice: the read-me in $1 does not show $2 and $3" >&2
    return 1
  fi
  if ! holds_text "$1" "mailto: $2"; then
    echo "dist_twice: the About box in $1 does not show mailto: $2" >&2
    return 1
  fi
}
shows "$zip_name" "$mail" "$home" || failed=1
holds_text "$zip_name" "$credit" || { echo "dist_twice: the About box does not show the credit line $credit" >&2; failed=1; }
if grep -q WARNING "$first/release.log"; then
  echo "dist_twice: a release with real addresses warns:" >&2
  grep WARNING "$first/release.log" >&2
  failed=1
fi
shows "$first/placeholders/$zip_name" dev@kelto.test http://www.example.org/kelto || failed=1
if ! grep -q "WARNING: .* carries placeholder addresses" "$first/placeholders.log" ||
   ! grep -q "CONTACT_MAIL_ADDRESS=dev@kelto.test" "$first/placeholders.log" ||
   ! grep -q "HOME_PAGE_ADDRESS=http://www.example.org/kelto" "$first/placeholders.log"; then
  echo "dist_twice: a release with the placeholders does not warn of both; its log ends:" >&2
  tail -5 "$first/placeholders.log" >&2
  failed=1
fi

[ "$failed" -eq 0 ] && echo "dist_twice: both builds gave $(cat SHA256SUMS)"
exit "$failed"
