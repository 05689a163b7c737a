#!/usr/bin/env bash
# The bash completion of kelto-extract, run as bash runs it: for each line
# typed so far, COMP_WORDS, COMP_CWORD, COMP_LINE and COMP_POINT as bash
# sets them with the cursor at the end, then the completion function, whose
# COMPREPLY must hold exactly the names expected. The options it offers are
# those that the program's --help lists, so that an option without completion
# fails here. Names with spaces, quotes, a colon and Cyrillic are completed
# in a folder of such files; where the word being completed is quoted, the
# line is typed into bash in a terminal (completion_typed.py), as readline
# alone takes such a word's quotes off. Without bash-completion's helpers
# the file sets up nothing and says nothing.
# completion_test.sh PROGRAM COMPLETION-FILE WORK-FOLDER
set -euo pipefail
program=$1
completion=$(realpath -- "$2")
work=$3
here=$(cd -- "$(dirname -- "$0")" && pwd)
framework=/usr/share/bash-completion/bash_completion
fail() {
  echo "completion_test: $*" >&2
  exit 1
}
[ -f "$framework" ] || fail "$framework is missing: apt-get install bash-completion (scripts/setup.sh)"
# Cyrillic names are characters, as in a user's UTF-8 terminal.
export LC_ALL=C.UTF-8
rm -rf "$work"
mkdir -p "$work/names"

# The options as --help lists them: "  -f, --force  ...", "      --split  ..."
# and "  --  ...", each in the column of terms.
help_options="$("$program" --help | sed -En 's/^  (    )?(-[^ ]*(, -[^ ]*)?)( {2,}.*)?$/\2/p' | sed 's/, /\n/')"

# The folder the names are completed in: images named as a camcorder's
# owner names them, a file that is no image, a file that begins with "-",
# and folders for the video.
cd "$work/names"
touch 'my disc.nrg' 'Свадьба.nrg' "it's \"best\".iso" '10:15.img' take=2.iso notes.txt -- -rf.nrg
mkdir 'out dir' 'Видео'
touch 'Видео/old.vob'
everything=(-rf.nrg 10:15.img "it's \"best\".iso" 'my disc.nrg' notes.txt 'out dir' take=2.iso Видео Свадьба.nrg)

set +euo pipefail
# shellcheck source=/dev/null
source "$framework"
# shellcheck source=/dev/null
source "$completion"
complete -p kelto-extract >/dev/null 2>&1 || fail "$completion registers no completion for kelto-extract"

# The words of LINE as bash hands them to a completion function: split at
# blanks, and around each run of the "=" and ":" of COMP_WORDBREAKS, but not
# within quotes or after a backslash; a blank at the end begins an empty word.
# Sets COMP_WORDS and COMP_CWORD.
split_line() {
  local line=$1 i c word="" quote="" breaks=""
  COMP_WORDS=()
  for ((i = 0; i < ${#line}; i++)); do
    c=${line:i:1}
    if [ -n "$quote" ]; then
      word+=$c
      if [ "$quote" = '"' ] && [ "$c" = \\ ]; then
        word+=${line:i+1:1}
        ((i++))
      elif [ "$c" = "$quote" ]; then
        quote=""
      fi
      continue
    fi
    case $c in
    ' ')
      [ -n "$word" ] && COMP_WORDS+=("$word")
      word=""
      continue
      ;;
    [=:])
      [ -n "$word" ] && [ -z "$breaks" ] && COMP_WORDS+=("$word") && word=""
      breaks=yes
      word+=$c
      continue
      ;;
    esac
    [ -n "$word" ] && [ -n "$breaks" ] && COMP_WORDS+=("$word") && word=""
    breaks=""
    case $c in
    \\)
      word+=$c${line:i+1:1}
      ((i++))
      ;;
    \' | \")
      quote=$c
      word+=$c
      ;;
    *) word+=$c ;;
    esac
  done
  COMP_WORDS+=("$word")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
}

# What the completion offers for LINE, one name a line, sorted.
offered() {
  local COMP_LINE=$1 COMP_POINT=${#1} COMP_WORDS COMP_CWORD COMPREPLY=()
  split_line "$COMP_LINE"
  _kelto_extract kelto-extract "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  [ "${#COMPREPLY[@]}" -eq 0 ] || printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
}

failures=0
# check LINE [EXPECTED...]: the completion offers exactly EXPECTED (nothing
# when none are given) for LINE.
check() {
  local line=$1 got expected
  shift
  got="$(offered "$line")"
  expected="$([ "$#" -eq 0 ] || printf '%s\n' "$@" | LC_ALL=C sort)"
  if [ "$got" = "$expected" ]; then
    echo "ok: $line"
  else
    echo "FAILED: $line" >&2
    diff <(echo "$expected") <(echo "$got") | sed -n 's/^[<>]/  &/p' >&2
    echo "  (< expected, > offered)" >&2
    failures=$((failures + 1))
  fi
}

# Options: all that --help lists after a "-", wherever an option may stand.
mapfile -t all_options <<<"$help_options"
check 'kelto-extract -' "${all_options[@]}"
check 'kelto-extract -q my\ disc.nrg out\ dir -' "${all_options[@]}"
check 'kelto-extract --sk' --skip-bad
check 'kelto-extract --split --vi' --video-only
check 'kelto-extract --v' --version --video-only

# --help and --version take nothing more, neither options nor names; nor
# does a cluster of short options with h or V in it.
check 'kelto-extract --help '
check 'kelto-extract --help -'
check 'kelto-extract --version my'
check 'kelto-extract -V '
check 'kelto-extract -qh '

# After "--" only names, also those that begin with "-", and "--help" is one.
check 'kelto-extract -- ' "${everything[@]}"
check 'kelto-extract -- -' -rf.nrg
check 'kelto-extract -- --help Ви' Видео

# The image: any file, not only the images. A name with a space or quotes
# is one name, given as it is: readline quotes it.
check 'kelto-extract ' "${everything[@]}"
check 'kelto-extract no' notes.txt
check 'kelto-extract my' 'my disc.nrg'
check 'kelto-extract it' "it's \"best\".iso"
check 'kelto-extract Св' 'Свадьба.nrg'
# readline puts in only what follows the ":" or "=".
check 'kelto-extract 10:1' 15.img
check 'kelto-extract take=' 2.iso

# The video: files and folders, also inside a folder; the image counts as one
# name however bash split it or it was quoted, and so does "-".
check 'kelto-extract my\ disc.nrg В' 'Видео'
check 'kelto-extract my\ disc.nrg Видео/' 'Видео/old.vob'
check 'kelto-extract 10:15.img ou' 'out dir'
check 'kelto-extract take=2.iso В' 'Видео'
check 'kelto-extract -f - ou' 'out dir'
check 'kelto-extract --skip-bad "it'\''s \"best\".iso" -q ou' 'out dir'

# No third name.
check 'kelto-extract my\ disc.nrg out\ dir '
check 'kelto-extract - - no'
check 'kelto-extract 10:15.img Видео n'
check 'kelto-extract -- -rf.nrg - '

# Typed in a terminal, where readline takes the word's quotes and
# backslashes off before the names are looked for, and quotes the name it
# puts in: LINE and Tab give COMPLETED.
typed=(
  'kelto-extract my\ d' 'kelto-extract my\ disc.nrg '
  'kelto-extract "my d' 'kelto-extract "my disc.nrg" '
  "kelto-extract 'my d" "kelto-extract 'my disc.nrg' "
  'kelto-extract it\'\''s\ \"' 'kelto-extract it\'\''s\ \"best\".iso '
  'kelto-extract 10:' 'kelto-extract 10:15.img '
  'kelto-extract take=' 'kelto-extract take=2.iso '
  'kelto-extract "10:' 'kelto-extract "10:15.img" '
  'kelto-extract my\ disc.nrg "Ви' 'kelto-extract my\ disc.nrg "Видео/'
  "kelto-extract \"my disc.nrg\" 'out d" "kelto-extract \"my disc.nrg\" 'out dir'/"
)
lines=()
for ((i = 0; i < ${#typed[@]}; i += 2)); do lines+=("${typed[i]}"); done
if ! completed="$(python3 "$here/completion_typed.py" "$framework" "$completion" "$work/names" "${lines[@]}")"; then
  fail "the lines could not be typed in a terminal"
fi
mapfile -t completed <<<"$completed"
for ((i = 0; i < ${#typed[@]}; i += 2)); do
  if [ "${completed[i / 2]}" = "${typed[i + 1]}" ]; then
    echo "ok, typed: ${typed[i]}"
  else
    echo "FAILED, typed: ${typed[i]}" >&2
    echo "  expected: ${typed[i + 1]}" >&2
    echo "  got:      ${completed[i / 2]}" >&2
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] || fail "$failures of the lines above were not completed as expected"

# Sourced by hand in a shell without bash-completion, the file registers
# nothing, so that bash's own completion of names stays, and prints nothing.
said="$(bash --norc --noprofile -c 'source "$1" 2>&1; complete -p kelto-extract 2>/dev/null' sourced "$completion")"
[ -z "$said" ] || fail "without bash-completion: $said"
echo "completion_test: passed"
