#!/usr/bin/env bash
# The file that bash-completion loads kelto-extract's completion from when
# the command is first completed, looking under DATA-FOLDER as it looks under
# /usr/local/share and /usr/share (XDG_DATA_DIRS) and in no user's folder;
# nothing when it loads none. completion_source.sh DATA-FOLDER
set -euo pipefail
framework=/usr/share/bash-completion/bash_completion
if [ ! -f "$framework" ]; then
  echo "completion_source: $framework is missing: apt-get install bash-completion (scripts/setup.sh)" >&2
  exit 1
fi
# The function that the file defines tells where it was defined.
XDG_DATA_DIRS=$1 BASH_COMPLETION_USER_DIR=/nonexistent FRAMEWORK=$framework bash --norc --noprofile -c '
  source "$FRAMEWORK"
  _completion_loader kelto-extract
  shopt -s extdebug
  where=$(declare -F _kelto_extract) && printf "%s\n" "${where#_kelto_extract * }"
' || true
