#!/usr/bin/env bash
# The tamaro program reading DATs that are too large or too dense, against the
# size of the file itself, in one run:
#   a DAT of a million and one ROMs (refused)        peak memory above a bare Qt Core program
#   a DAT of one 60 MB XML comment (read)             at most 4 times the file's size
#   a DAT of 3 million short XML comments (read)      (target for each)
#   a DAT of 999,999 ROMs (read)                      the memory its entries need, for the record
# and the time of each, beside cat of the same file to /dev/null.
#
# Usage: bench_dat.sh TAMARO BARE_QT_CORE [RUNS]
# The DATs (about 250 MB) are made in a folder under $TMPDIR (or /tmp) and
# removed at the end.
set -euo pipefail
source "$(dirname "$0")/../bench_common.sh"

tamaro=$(realpath "$1")
bare=$(realpath "$2")
runs=${3:-3}
work=$(mktemp -d "${TMPDIR:-/tmp}/bench-dat.XXXXXX")
trap 'rm -rf "$work"' EXIT

echo "Making the DATs in $work ..."
python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
def roms(name, count):
    with open(f"{work}/{name}", "w") as f:
        f.write('clrmamepro ( name "big" )\n')
        for i in range(count):
            f.write('game ( name "%d" rom ( name "%d" crc %08x ) )\n' % (i, i, i))
roms("million.dat", 1000001)
roms("almost.dat", 999999)
with open(f"{work}/comment.xml", "w") as f:
    f.write('<?xml version="1.0"?>\n<datafile>\n<!--' + 'x' * 60000000 + '-->\n</datafile>\n')
with open(f"{work}/comments.xml", "w") as f:
    f.write('<?xml version="1.0"?>\n<datafile>\n' + '<!-- comment -->\n' * 3000000 + '</datafile>\n')
PY
# An image for the command to read, with a header 544 bytes before its end.
head -c 8192 /dev/zero > "$work/game.vb"

floor=$(peak_kib "$bare")
printf '%-14s %9s %9s %10s %12s %s\n' DAT size seconds "cat s" "peak KiB" "above bare / size"
for dat in million.dat comment.xml comments.xml almost.dat; do
  file="$work/$dat"
  size=$(stat -c %s "$file")
  times=() cats=()
  for ((i = 0; i < runs; i++)); do
    times+=("$(seconds "$tamaro" info --dat "$file" "$work/game.vb" 2> /dev/null || true)")
    cats+=("$(seconds cat "$file")")
  done
  peak=$(peak_kib "$tamaro" info --dat "$file" "$work/game.vb")
  awk -v d="$dat" -v s="$size" -v t="$(printf '%s\n' "${times[@]}" | median)" \
      -v c="$(printf '%s\n' "${cats[@]}" | median)" -v p="$peak" -v f="$floor" 'BEGIN {
    printf "%-14s %8.1fM %9.3f %10.3f %12d %.2f\n", d, s / 1e6, t, c, p, (p - f) * 1024 / s }'
done
echo "target: the refused DAT and the comments at most 4 times their size above the bare program"
