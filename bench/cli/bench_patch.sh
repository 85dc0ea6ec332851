#!/usr/bin/env bash
# tamaro patch against xdelta3 on the same pair of images, in one run:
#   patch make of two 4 MiB images that differ in the header and in 64 KiB
#   scattered through the body (16 pieces of 4 KiB: changed tiles or text)
#       vs  xdelta3 -e -s of the same pair          (target: at most 1.0 times;
#                                                    the patch no larger than xdelta3's)
#   patch apply of that patch
#       vs  xdelta3 -d -s of its own                (target: at most 1.0 times)
#
# Usage: bench_patch.sh TAMARO [RUNS]
# Needs python3 (the images) and xdelta3 (apt-get install xdelta3). The images
# are random bytes with a header 544 bytes before the end, made in a folder
# under $TMPDIR (or /tmp) and removed at the end; the changed pieces are new
# random bytes. Each pair of commands runs RUNS times (default 9) in turn, and
# the ratio of the wall times is taken pair by pair. The sizes of both patches
# are also told for the same 64 KiB in 64 pieces of 1 KiB and in 256 of 256
# bytes: xdelta3 compresses its instructions (its -S default), which a BPS
# patch, two actions of a few bytes for each piece, does not.
set -euo pipefail
source "$(dirname "$0")/../bench_common.sh"

tamaro=$(realpath "$1")
runs=${2:-9}
for tool in python3 xdelta3; do
  command -v "$tool" > /dev/null || { echo "bench_patch.sh: $tool is missing" >&2; exit 2; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/bench-patch.XXXXXX")
trap 'rm -rf "$work"' EXIT

# make_pair PIECES: original.vb and modified-PIECES.vb.
make_pair() {
  python3 - "$work" "$1" << 'PY'
import os, random, sys
work, pieces = sys.argv[1], int(sys.argv[2])
rng = random.Random(1)
size = 4 * 1024 * 1024
image = bytearray(rng.randbytes(size))
header = size - 544
image[header:header + 32] = b"ORIGINAL TITLE      " + b"\0" * 5 + b"EBVORG" + b"\0"
open(os.path.join(work, "original.vb"), "wb").write(image)
image[header:header + 20] = b"TRANSLATED TITLE    "
piece = 65536 // pieces
for i in range(pieces):
    at = 4096 + i * ((header - 8192) // pieces)
    image[at:at + piece] = rng.randbytes(piece)
open(os.path.join(work, "modified-%d.vb" % pieces), "wb").write(image)
PY
}
for pieces in 16 64 256; do make_pair $pieces; done
cp "$work/modified-16.vb" "$work/modified.vb"

make_tamaro() { "$tamaro" patch make "$work/original.vb" "$work/modified.vb" -o "$work/made.bps"; }
make_xdelta() { xdelta3 -e -f -s "$work/original.vb" "$work/modified.vb" "$work/made.xd3"; }
apply_tamaro() { "$tamaro" patch apply "$work/original.vb" "$work/made.bps" -o "$work/applied.vb"; }
apply_xdelta() { xdelta3 -d -f -s "$work/original.vb" "$work/made.xd3" "$work/applied.xd3.vb"; }

compare "patch make, 4 MiB pair" 1.0 make_tamaro "tamaro patch make" make_xdelta "xdelta3 -e -s"
printf '  patch size: tamaro %d bytes, xdelta3 %d bytes (target: no larger)\n' \
  "$(stat -c %s "$work/made.bps")" "$(stat -c %s "$work/made.xd3")"
compare "patch apply, 4 MiB pair" 1.0 apply_tamaro "tamaro patch apply" apply_xdelta "xdelta3 -d -s"
cmp -s "$work/applied.vb" "$work/modified.vb" || { echo "bench_patch.sh: the patched image differs" >&2; exit 1; }
for pieces in 64 256; do
  "$tamaro" patch make "$work/original.vb" "$work/modified-$pieces.vb" -o "$work/fine.bps" > /dev/null
  xdelta3 -e -f -s "$work/original.vb" "$work/modified-$pieces.vb" "$work/fine.xd3"
  printf 'patch size, the 64 KiB in %d pieces: tamaro %d bytes, xdelta3 %d bytes\n' \
    "$pieces" "$(stat -c %s "$work/fine.bps")" "$(stat -c %s "$work/fine.xd3")"
done
