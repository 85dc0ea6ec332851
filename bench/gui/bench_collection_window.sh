#!/usr/bin/env bash
# The collection window reading a folder, opened from the real main window,
# against tamaro info --hash over the same folder:
#   COUNT images of 512 KiB (default 10000) with a DAT of all of them chosen,
#   read into the window's table, from opening the folder until the read has
#   finished                                               vs  tamaro info --hash FOLDER
#                                                           (target: at most 1.2 times)
#   the longest gap between the ticks of a 1 ms timer on the window's thread
#   during the read, the call opening the folder included   (target: at most 50 ms),
#   and the most time the thread spent on the processor between two ticks,
#   and the longest gap less the time in it that the processor the window's
#   thread was on stalled (a thread held to each processor sleeps 1 ms at a
#   time and notes when it wakes late: virtual machines stall when their host
#   takes a processor away)
#   the peak resident memory above the main window alone, shown and settled
#                                                           (target: at most 48 MiB)
#
# Usage: bench_collection_window.sh TAMARO BENCH_COLLECTION_WINDOW [COUNT] [RUNS]
# Needs python3. The images (COUNT times 512 KiB) and the DAT are made as for
# bench/core/bench_collection.sh, in a folder under $TMPDIR (or /tmp) removed
# at the end. A warm-up brings the files into the page cache; then the two
# commands run RUNS times (default 3) in turn, and the ratio is taken pair by
# pair: the window's read time (as the program measures it, without starting
# the main window) over tamaro's wall time (a whole process).
set -euo pipefail
source "$(dirname "$0")/../bench_common.sh"

tamaro=$(realpath "$1")
window=$(realpath "$2")
count=${3:-10000}
runs=${4:-3}
command -v python3 > /dev/null || { echo "bench_collection_window.sh: python3 is missing" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/bench-collection-window.XXXXXX")
trap 'rm -rf "$work"' EXIT

echo "Making $count images of 512 KiB in $work ..."
python3 "$(dirname "$0")/../core/make_collection.py" "$work/images" "$count" 524288 "$work/images.dat"

info_hash() { "$tamaro" info --hash "$work/images"; }
# One name=value from the window program's line.
field() { tr ' ' '\n' <<< "$1" | awk -F= -v k="$2" '$1 == k { print $2 }'; }

# Warm-up.
info_hash > /dev/null
QT_QPA_PLATFORM=offscreen "$window" "$work/images" "$work/images.dat" > /dev/null
declare -a ti=() tw=() ratios=() gaps=() busiest=() owns=() machines=() above=() opens=()
for ((i = 0; i < runs; i++)); do
  start=$EPOCHREALTIME
  info_hash > /dev/null
  ti+=("$(echo "$start $EPOCHREALTIME" | awk '{ printf "%.4f\n", $2 - $1 }')")
  line=$(QT_QPA_PLATFORM=offscreen "$window" "$work/images" "$work/images.dat")
  echo "  run $((i + 1)): tamaro ${ti[i]} s; window $line"
  tw+=("$(field "$line" seconds)")
  gaps+=("$(field "$line" longest_gap_ms)")
  busiest+=("$(field "$line" busiest_gap_ms)")
  owns+=("$(field "$line" own_gap_ms)")
  machines+=("$(field "$line" machine_gap_ms)")
  above+=("$(field "$line" above_mib)")
  opens+=("$(field "$line" open_ms)")
  rows=$(field "$line" rows)
  ratios+=("$(awk -v a="${tw[i]}" -v b="${ti[i]}" 'BEGIN { printf "%.3f\n", a / b }')")
done
[ "$rows" -eq "$count" ] || echo "bench_collection_window.sh: the table holds $rows rows, not $count" >&2

printf 'collection window reading %d images of 512 KiB, %d-entry DAT (%d runs, medians)\n' "$count" "$count" "$runs"
printf '  %-46s %8.3f s\n' "tamaro info --hash FOLDER" "$(printf '%s\n' "${ti[@]}" | median)"
printf '  %-46s %8.3f s\n' "window: open folder until read (hashes, DAT)" "$(printf '%s\n' "${tw[@]}" | median)"
printf '  ratio %.2f (pairs: min %.2f, max %.2f; target: at most 1.2)\n' \
  "$(printf '%s\n' "${ratios[@]}" | median)" \
  "$(printf '%s\n' "${ratios[@]}" | sort -g | head -n 1)" "$(printf '%s\n' "${ratios[@]}" | sort -g | tail -n 1)"
printf '  longest stall of the window'"'"'s event loop %.1f ms (worst run; target: at most 50 ms)\n' \
  "$(printf '%s\n' "${gaps[@]}" | sort -g | tail -n 1)"
printf '    the most time on the processor between two ticks %.1f ms (worst run; the rest of a gap is waiting for one)\n' \
  "$(printf '%s\n' "${busiest[@]}" | sort -g | tail -n 1)"
printf '    less the time its processor stalled %.1f ms (worst run; a thread held to each processor, sleeping 1 ms at a time, stalled up to %.1f ms)\n' \
  "$(printf '%s\n' "${owns[@]}" | sort -g | tail -n 1)" "$(printf '%s\n' "${machines[@]}" | sort -g | tail -n 1)"
printf '    the call opening the folder %.1f ms (worst run)\n' \
  "$(printf '%s\n' "${opens[@]}" | sort -g | tail -n 1)"
printf '  peak memory above the main window alone %.1f MiB with %d rows (worst run; target: at most 48 MiB)\n' \
  "$(printf '%s\n' "${above[@]}" | sort -g | tail -n 1)" "$rows"
