#!/usr/bin/env bash
# tamaro verify over a collection, against the floor of reading and hashing the
# same bytes, in one run:
#   verify of 2000 zipped images of 512 KiB, 2000-entry DAT
#       vs  one unzip -p of the same archives piped into one sha1sum   (target: at most 1.0 times)
#   verify of the same 2000 images as loose files
#       vs  one sha1sum of them                                        (target: at most 1.0 times)
#   the peak memory of verify over 10000 images (loose, then zipped)
#       vs  a bare Qt Core program                                     (target: at most 24 MiB more)
#
# Usage: bench_verify.sh TAMARO BARE_QT_CORE [RUNS]
# Needs python3 (the images and the DATs), zip and unzip (apt-get install zip
# unzip). The images are made in a folder under $TMPDIR (or /tmp), about 10 GiB
# with their archives, and removed at the end. Each image is different (its
# number is written over its first bytes), so each matches its own DAT entry
# (Logiqx XML with size, crc and sha1). The archives hold one image each,
# deflated; the images are base64 text of random bytes, so deflate takes about
# a quarter off. A warm-up brings the files into the page cache; then each pair
# of commands runs RUNS times (default 5) in turn, and the ratio of the wall
# times is taken pair by pair. Peak memory is the maximum resident set GNU time
# reports.
set -euo pipefail
source "$(dirname "$0")/../bench_common.sh"

tamaro=$(realpath "$1")
bare=$(realpath "$2")
runs=${3:-5}
for tool in python3 zip unzip sha1sum /usr/bin/time; do
  command -v "$tool" > /dev/null || { echo "bench_verify.sh: $tool is missing" >&2; exit 2; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/bench-verify.XXXXXX")
trap 'rm -rf "$work"' EXIT

# make_images FOLDER COUNT SIZE: COUNT different images of SIZE bytes with a
# well-formed header 544 bytes before the end, and beside the folder
# FOLDER-N.dat, the DAT of the first N images for N = 2000 and N = COUNT.
make_images() {
  python3 - "$1" "$2" "$3" << 'EOF'
import base64, hashlib, os, sys, zlib

folder, count, size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
os.makedirs(folder)
base = bytearray(base64.b64encode(os.urandom(size))[:size])
base[size - 544:size - 544 + 32] = b'BENCH IMAGE         \0\0\0\0\x0001VBNE\0'
games = []
for i in range(count):
    base[0:8] = b'%08d' % i
    name = 'image%d' % i
    with open(os.path.join(folder, name + '.vb'), 'wb') as out:
        out.write(base)
    games.append('  <game name="%s"><description>%s</description>'
                 '<rom name="%s.vb" size="%d" crc="%08x" sha1="%s"/></game>\n'
                 % (name, name, name, size, zlib.crc32(base), hashlib.sha1(base).hexdigest()))
for n in sorted({2000, count}):
    with open('%s-%d.dat' % (folder, n), 'w') as dat:
        dat.write('<?xml version="1.0"?>\n<datafile>\n'
                  '  <header><name>Bench images</name></header>\n')
        dat.writelines(games[:n])
        dat.write('</datafile>\n')
EOF
}

# zip_images FROM TO: each image of FROM deflated alone into TO/NAME.zip,
# on every core.
zip_images() {
  mkdir -p "$2"
  (cd "$1" && printf '%s\0' *.vb) |
    xargs -0 -n 50 -P "$(nproc)" sh -c 'cd "$1" && to=$2 && shift 2 &&
      for f; do zip -q -j -X -Z deflate "$to/${f%.vb}.zip" "$f" || exit 255; done' sh "$1" "$2"
}

# seconds COMMAND...: the wall time of one run, output thrown away.
# The four commands timed, over the first 2000 images.
verify_zipped() {
  (cd "$work/zip2000" && "$tamaro" verify --dat "$work/loose-2000.dat" ./*.zip)
}
unzip_p_sha1sum() {
  (cd "$work/zip2000" && unzip -p '*.zip' | sha1sum)
}
verify_loose() {
  (cd "$work/loose2000" && "$tamaro" verify --dat "$work/loose-2000.dat" ./*.vb)
}
sha1sum_loose() {
  (cd "$work/loose2000" && sha1sum ./*.vb)
}


echo "Making 10000 images of 512 KiB and their archives in $work ..."
make_images "$work/loose" 10000 524288
zip_images "$work/loose" "$work/zip"
# The first 2000 of each, by their own folders, for the timed runs.
mkdir "$work/loose2000" "$work/zip2000"
for ((i = 0; i < 2000; i++)); do
  ln "$work/loose/image$i.vb" "$work/loose2000/"
  ln "$work/zip/image$i.zip" "$work/zip2000/"
done

compare "verify, 2000 zipped images of 512 KiB, 2000-entry DAT" 1.0 \
  verify_zipped "tamaro verify *.zip" unzip_p_sha1sum "unzip -p '*.zip' | sha1sum"
compare "verify, the same 2000 images as loose files" 1.0 \
  verify_loose "tamaro verify *.vb" sha1sum_loose "sha1sum *.vb"

floor=$(peak_kib "$bare")
loose_peak=$(cd "$work/loose" && peak_kib "$tamaro" verify --dat "$work/loose-10000.dat" ./*.vb)
zip_peak=$(cd "$work/zip" && peak_kib "$tamaro" verify --dat "$work/loose-10000.dat" ./*.zip)
awk -v f="$floor" -v l="$loose_peak" -v z="$zip_peak" 'BEGIN {
  printf "peak memory, verify over 10000 images of 512 KiB, 10000-entry DAT\n"
  printf "  bare Qt Core program        %8d KiB\n", f
  printf "  loose files                 %8d KiB (+%.1f MiB)\n", l, (l - f) / 1024
  printf "  zipped                      %8d KiB (+%.1f MiB)\n", z, (z - f) / 1024
  printf "  target: at most 24 MiB more\n" }'
