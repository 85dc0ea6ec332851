#!/usr/bin/env bash
# The tamaro program over folders of images, against the commands a user would
# otherwise run on the same files, in one run:
#   info --hash over 100 images of 4 MiB     vs  md5sum, then sha1sum   (target: at most 1.0 times)
#   info --json over 1000 images of 512 KiB  vs  cat to /dev/null       (target: at most 1.5 times)
#   the peak memory of each tamaro run       vs  a bare Qt Core program (target: at most 16 MiB more)
#
# Usage: bench_tamaro.sh TAMARO BARE_QT_CORE [RUNS]
# The images are made in a folder under $TMPDIR (or /tmp) and removed at the
# end. A warm-up brings them into the page cache; then each pair of commands
# runs RUNS times (default 5) in turn, and the ratio of the wall times is
# taken pair by pair. Peak memory is the maximum resident set GNU time reports.
# On a machine shared with other work, a run that gets one core gives tamaro's
# second thread nothing to run on: quote the median of several runs.
set -euo pipefail
source "$(dirname "$0")/../bench_common.sh"

tamaro=$(realpath "$1")
bare=$(realpath "$2")
runs=${3:-5}
work=$(mktemp -d "${TMPDIR:-/tmp}/bench-tamaro.XXXXXX")
trap 'rm -rf "$work"' EXIT

# make_images FOLDER COUNT SIZE: COUNT different images of SIZE bytes with a
# well-formed header 544 bytes before the end.
make_images() {
  local folder=$1 count=$2 size=$3 i
  mkdir -p "$folder"
  head -c "$size" /dev/urandom > "$work/base.vb"
  printf 'BENCH IMAGE         \000\000\000\000\00001VBNE\000' |
    dd of="$work/base.vb" bs=1 seek=$((size - 544)) conv=notrunc status=none
  for ((i = 0; i < count; i++)); do
    cp "$work/base.vb" "$folder/image$i.vb"
    printf '%08d' "$i" | dd of="$folder/image$i.vb" conv=notrunc status=none
  done
}

# seconds COMMAND...: the wall time of one run, output thrown away.
# md5sum, then sha1sum, of the same files.
md5_then_sha1() {
  md5sum "$@" > /dev/null
  sha1sum "$@"
}

# cat of the files to /dev/null.
cat_all() {
  cat "$@"
}


echo "Making 100 images of 4 MiB and 1000 of 512 KiB in $work ..."
make_images "$work/4m" 100 4194304
make_images "$work/512k" 1000 524288
large=("$work"/4m/*.vb)
small=("$work"/512k/*.vb)

compare "info --hash, 100 images of 4 MiB" 1.0 "$tamaro info --hash" "tamaro info --hash" md5_then_sha1 "md5 then sha1" "${large[@]}"
compare "info --json, 1000 images of 512 KiB" 1.5 "$tamaro info --json" "tamaro info --json" cat_all "cat all" "${small[@]}"

floor=$(peak_kib "$bare")
hash_peak=$(peak_kib "$tamaro" info --hash "${large[@]}")
json_peak=$(peak_kib "$tamaro" info --json "${small[@]}")
awk -v f="$floor" -v h="$hash_peak" -v j="$json_peak" 'BEGIN {
  printf "peak memory\n  bare Qt Core program        %8d KiB\n", f
  printf "  info --hash                 %8d KiB (+%.1f MiB)\n", h, (h - f) / 1024
  printf "  info --json                 %8d KiB (+%.1f MiB)\n", j, (j - f) / 1024
  printf "  target: at most 16 MiB more\n" }'
