#!/usr/bin/env bash
# The collection's read of a folder into its model, against tamaro info --hash
# over the same folder:
#   COUNT images of 512 KiB (default 10000) with a DAT of all of them, read with
#   hashes and the DAT into the model (a proxy sorting by name over it)
#       vs  tamaro info --hash FOLDER                       (target: at most 1.2 times)
#   the longest gap between the ticks of a 1 ms timer on the main thread
#   during the read                                         (target: at most 50 ms)
#   the peak resident memory of the read above the program before it
#                                                           (target: at most 48 MiB)
#   and how long CollectionWatch then takes to start watching the folder.
#
# Usage: bench_collection.sh TAMARO BENCH_COLLECTION_READ [COUNT] [RUNS]
# Needs python3. The images (COUNT times 512 KiB) and the DAT are made in a
# folder under $TMPDIR (or /tmp) and removed at the end. Each image is
# different (its number is written over its first bytes). A warm-up brings
# the files into the page cache; then the two commands run RUNS times (default
# 3) in turn, and the ratio of the wall times is taken pair by pair.
set -euo pipefail
source "$(dirname "$0")/../bench_common.sh"

tamaro=$(realpath "$1")
reader=$(realpath "$2")
count=${3:-10000}
runs=${4:-3}
command -v python3 > /dev/null || { echo "bench_collection.sh: python3 is missing" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/bench-collection.XXXXXX")
trap 'rm -rf "$work"' EXIT

echo "Making $count images of 512 KiB in $work ..."
python3 "$(dirname "$0")/make_collection.py" "$work/images" "$count" 524288 "$work/images.dat"

info_hash() { "$tamaro" info --hash "$work/images"; }
collection() { "$reader" "$work/images" "$work/images.dat"; }

# Warm-up, and the reader's own figures from it.
info_hash > /dev/null
collection > /dev/null
declare -a ti=() tc=() ratios=() gaps=() peaks=() watches=()
for ((i = 0; i < runs; i++)); do
  ti+=("$(seconds info_hash)")
  start=$EPOCHREALTIME
  read -r _ rows gap before peak _ watch_ms < <(collection)
  watches+=("$watch_ms")
  tc+=("$(echo "$start $EPOCHREALTIME" | awk '{ printf "%.4f\n", $2 - $1 }')")
  gaps+=("$gap")
  peaks+=("$(awk -v b="$before" -v p="$peak" 'BEGIN { printf "%.1f\n", (p - b) / 1024 }')")
  ratios+=("$(awk -v a="${tc[i]}" -v b="${ti[i]}" 'BEGIN { printf "%.3f\n", a / b }')")
done
[ "$rows" -eq "$count" ] || echo "bench_collection.sh: the model holds $rows rows, not $count" >&2

printf 'collection read of %d images of 512 KiB, %d-entry DAT (%d runs, medians)\n' "$count" "$count" "$runs"
printf '  %-34s %8.3f s\n' "tamaro info --hash FOLDER" "$(printf '%s\n' "${ti[@]}" | median)"
printf '  %-34s %8.3f s\n' "collection read (hashes, DAT)" "$(printf '%s\n' "${tc[@]}" | median)"
printf '  ratio %.2f (pairs: min %.2f, max %.2f; target: at most 1.2)\n' \
  "$(printf '%s\n' "${ratios[@]}" | median)" \
  "$(printf '%s\n' "${ratios[@]}" | sort -g | head -n 1)" "$(printf '%s\n' "${ratios[@]}" | sort -g | tail -n 1)"
printf '  longest main-thread gap %.1f ms (worst run; target: at most 50 ms)\n' \
  "$(printf '%s\n' "${gaps[@]}" | sort -g | tail -n 1)"
printf '  peak memory above the start %.1f MiB with %d rows (worst run; target: at most 48 MiB)\n' \
  "$(printf '%s\n' "${peaks[@]}" | sort -g | tail -n 1)" "$count"
printf '  the watch takes the folder in: %.1f ms on the main thread (worst run)\n' \
  "$(printf '%s\n' "${watches[@]}" | sort -g | tail -n 1)"
