#!/usr/bin/env bash
# The installed tamaro finds the library where the install put it, run through
# a link of the user's, from any folder, with a PATH that names none of its
# folders:
#   [CMAKE=cmake] check-link.sh BUILD_DIR SCRATCH_DIR BINDIR
# Installed as the packages lay it out (prefix /usr, in a scratch DESTDIR);
# the user's links to the program, absolute and relative, lie in a folder of
# their own, and the command runs in yet another.
set -euo pipefail
build=$1 scratch=$2 bindir=$3
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

root=$scratch/root
rm -rf "$scratch"
mkdir -p "$scratch/links/deeper" "$scratch/elsewhere"
DESTDIR=$root "${CMAKE:-cmake}" --install "$build" --prefix /usr >"$scratch/install.log"
installed=$root/usr/$bindir/tamaro
[ -e "$installed" ] || { echo "FAIL: no $bindir/tamaro installed" >&2; exit 1; }

# An image whose title reads back.
rom=$scratch/elsewhere/game.vb
head -c 1024 /dev/zero >"$rom"
printf 'LINKED TITLE        ' | dd of="$rom" conv=notrunc bs=1 seek=$((1024 - 544)) status=none

ln -s "$installed" "$scratch/links/tamaro"
ln -s ../tamaro "$scratch/links/deeper/tamaro"
for link in "$scratch/links/tamaro" "$scratch/links/deeper/tamaro" "$build/bin/tamaro"; do
  status=0
  out=$(cd "$scratch/elsewhere" && env PATH=/usr/bin:/bin "$link" info game.vb 2>&1) || status=$?
  if [ "$status" -ne 0 ] || ! grep -q 'LINKED TITLE' <<<"$out"; then
    fail "$link info game.vb (status $status):
$out"
  fi
done

if [ "$failures" -ne 0 ]; then
  exit 1
fi
rm -rf "$scratch"
echo "tamaro finds its library through links, from any folder"
