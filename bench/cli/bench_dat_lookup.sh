#!/usr/bin/env bash
# Small images looked up in MAME's list of the console's cartridges, against
# reading and hashing the same images without a DAT, in one run:
#   info --hash --dat vboy.xml over 2000 images of 8 KiB
#       vs  info --hash over the same folder                 (target: at most 2.0 times)
#   verify --dat vboy.xml over the same folder
#       vs  info --hash over the same folder                 (target: at most 2.0 times)
#
# Usage: bench_dat_lookup.sh TAMARO [RUNS] [COUNT] [DAT]
# DAT defaults to the copy of MAME's list in tests/data (sizes from 512 KiB to
# 4 MiB). The COUNT images (default 2000) are made in a folder under $TMPDIR
# (or /tmp) and removed at the end: random bytes with a well-formed header
# 544 bytes before the end, each different, so none matches an entry and
# every size of the list is tried as copies of each image, the slowest case.
# A warm-up brings them into the page cache; then each pair of commands runs
# RUNS times (default 5) in turn, and the ratio of the wall times is taken
# pair by pair.
set -euo pipefail
source "$(dirname "$0")/../bench_common.sh"

tamaro=$(realpath "$1")
runs=${2:-5}
count=${3:-2000}
dat=$(realpath "${4:-$(dirname "$0")/../../tests/data/vboy.xml}")
command -v python3 > /dev/null || { echo "bench_dat_lookup.sh: python3 is missing" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/bench-dat-lookup.XXXXXX")
trap 'rm -rf "$work"' EXIT

python3 - "$work/images" "$count" << 'EOF'
import os, sys

folder, count = sys.argv[1], int(sys.argv[2])
size = 8192
os.makedirs(folder)
for i in range(count):
    image = bytearray(os.urandom(size))
    image[size - 544:size - 544 + 32] = b'BENCH IMAGE         \0\0\0\0\x0001VBNE\0'
    with open(os.path.join(folder, 'image%d.vb' % i), 'wb') as out:
        out.write(image)
EOF

# The three commands timed. info and verify say status 4 for images that
# match nothing; that is their answer here, not a failure.
info_hash() {
  "$tamaro" info --hash "$work/images"
}
info_hash_dat() {
  "$tamaro" info --hash --dat "$dat" "$work/images" || [ $? -eq 4 ]
}
verify_dat() {
  "$tamaro" verify --dat "$dat" "$work/images" || [ $? -eq 4 ]
}


compare "info --hash, $count images of 8 KiB against $(basename "$dat")" 2.0 \
  info_hash_dat "tamaro info --hash --dat DAT FOLDER" info_hash "tamaro info --hash FOLDER"
compare "verify, the same $count images" 2.0 \
  verify_dat "tamaro verify --dat DAT FOLDER" info_hash "tamaro info --hash FOLDER"
