#!/usr/bin/env bash
# Installs a build folder into a scratch DESTDIR and checks the layout:
#   [CMAKE=cmake] check-install.sh BUILD_DIR SCRATCH_DIR BINDIR PROGRAMDIR LIBRARY_FILE PROGRAM...
# Every program and the library share PROGRAMDIR, which is where the programs
# look for the library. Where PROGRAMDIR is not BINDIR, each program has a
# relative link in BINDIR. Every file and link installed is in the manifest,
# and in one of the packages' install components.
set -euo pipefail
build=$1 scratch=$2 bindir=$3 programdir=$4 library=$5
shift 5
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# A prefix other than the configured one: nothing may depend on it.
prefix=/opt/tamaro-install-check
root=$scratch/root
rm -rf "$scratch"
mkdir -p "$scratch"
DESTDIR=$root "${CMAKE:-cmake}" --install "$build" --prefix "$prefix" >"$scratch/install.log"
top=$root$prefix

[ -f "$top/$programdir/$library" ] || fail "$library is not in $programdir/"
for program in "$@"; do
  file=$top/$programdir/$program
  if [ ! -f "$file" ] || [ -L "$file" ] || [ ! -x "$file" ]; then
    fail "$program is not an executable file in $programdir/"
  fi
  [ "$bindir" = "$programdir" ] && continue
  link=$top/$bindir/$program
  if [ ! -L "$link" ]; then
    fail "$bindir/$program is not a link"
    continue
  fi
  case $(readlink "$link") in
    /*) fail "$bindir/$program is an absolute link: $(readlink "$link")" ;;
  esac
  [ "$(readlink -f "$link")" = "$(readlink -f "$top/$programdir/$program")" ] \
    || fail "$bindir/$program points to $(readlink "$link"), not to $programdir/$program"
done

# Nothing else lands in bin/ beside the programs (and there the library).
if [ -d "$top/$bindir" ]; then
  for entry in "$top/$bindir"/*; do
    name=$(basename "$entry")
    [ "$name" = "$library" ] && [ "$bindir" = "$programdir" ] && continue
    printf '%s\n' "$@" | grep -qxF "$name" || fail "$bindir/ holds $name, which is no program"
  done
fi

# The manifest lists exactly what was installed, links included, so an uninstall
# removes everything.
manifest=$build/install_manifest.txt
(cd "$root" && find . \( -type f -o -type l \) | sed 's/^\.//' | sort) >"$scratch/installed.txt"
sort "$manifest" >"$scratch/manifest.txt"
if ! diff -u "$scratch/manifest.txt" "$scratch/installed.txt" >"$scratch/manifest.diff"; then
  fail "install_manifest.txt and the installed files differ (- manifest, + installed):"
  cat "$scratch/manifest.diff" >&2
fi

# Every install rule names its package (COMPONENT tamaro or tamaro-header):
# a file in no package would be left out of both.
DESTDIR=$scratch/unspecified "${CMAKE:-cmake}" --install "$build" --prefix "$prefix" --component Unspecified >/dev/null
if [ -d "$scratch/unspecified" ]; then
  stray=$(cd "$scratch/unspecified" && find . ! -type d | sed 's/^\.//')
  [ -z "$stray" ] || fail "installed in no package (an install rule without COMPONENT): $(echo $stray)"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures layout faults; install log in $scratch/install.log" >&2
  exit 1
fi
rm -rf "$scratch"
echo "Install layout OK: $* and $library in $programdir/"
