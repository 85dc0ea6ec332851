#!/usr/bin/env bash
# Holds tamaro-header(1) against the program: every option
# "tamaro-header --help" lists is an item of the page's option list, and every
# item there is one the program lists.
#   check-window-page.sh TAMARO_HEADER PAGE
set -euo pipefail
program=$1 page=$2
# "  -h, --help     Shows..." gives -h and --help.
listed=$(QT_QPA_PLATFORM=offscreen "$program" --help | sed -n '/^Options:/,/^$/s/^  \(-[^ ].*\)$/\1/p' \
  | sed 's/  .*//; s/ <[^>]*>//g; s/, /\n/g' | sort -u)
# ".It Fl h , Fl -help" gives -h and --help.
items=$(sed -n 's/^\.It \(Fl .*\)$/\1/p' "$page" | grep -o 'Fl [^ ,]*' | sed 's/^Fl /-/' | sort -u)
[ -n "$listed" ] || { echo "FAIL: $program --help lists no option" >&2; exit 1; }
if [ "$listed" != "$items" ]; then
  echo "FAIL: the options of $program --help and of $(basename "$page") differ:" >&2
  diff <(echo "$listed") <(echo "$items") >&2 || true
  exit 1
fi
echo "tamaro-header(1) names the $(echo "$listed" | wc -l) options the program lists"
