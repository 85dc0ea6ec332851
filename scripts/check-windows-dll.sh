#!/usr/bin/env bash
# Cross-builds the library for Windows with mingw-w64 and checks the DLL that
# callers bind by name: scripts/check-windows-dll.sh ARCH DIR [cmake options...]
# ARCH is x86_64 or i686. Checks: the file is Tamaro.dll; it exports exactly
# the functions Tamaro.h declares, each under its plain name (no @n); it imports
# system DLLs only; it compiles without a warning; it installs into bin/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
arch=$1 dir=$2
shift 2
objdump=$arch-w64-mingw32-objdump

# A fresh output folder: a DLL left by an earlier build must not pass for this one.
rm -rf "${dir:?}/bin"
bash "$root/scripts/build.sh" "$dir" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-$arch.cmake" \
  -DTAMARO_BUILD_GUI=OFF -DTAMARO_BUILD_CLI=OFF -DTAMARO_BUILD_TESTS=OFF -DTAMARO_BUILD_BENCH=OFF \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON "$@"

failures=0
fail() { echo "FAIL ($arch): $*" >&2; failures=$((failures + 1)); }

# Tamaro.dll is the one DLL built, whatever the toolchain's naming habits.
dll=$dir/bin/Tamaro.dll
for built in "$dir"/bin/*.dll; do
  [ "$built" = "$dll" ] || fail "builds $(basename "$built")"
done
if [ ! -f "$dll" ]; then
  fail "builds no Tamaro.dll"
  exit 1
fi

dump=$("$objdump" -p "$dll")

# Every function Tamaro.h declares, by its plain name.
(grep -o 'TAMARO_API[^(]*TAMARO_CALL *[A-Za-z0-9_]*' "$root/library/include/Tamaro.h" \
  | sed 's/.*TAMARO_CALL *//' | sort) >"$dir/exports-declared.txt"
(printf '%s\n' "$dump" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' \
  | sed -n 's/^[[:space:]]*\[ *[0-9]*\] *//p' | sort) >"$dir/exports-found.txt"
[ -s "$dir/exports-declared.txt" ] || fail "found no declarations in Tamaro.h"
if ! diff -u "$dir/exports-declared.txt" "$dir/exports-found.txt" >"$dir/exports.diff"; then
  fail "exports differ from Tamaro.h (- declared, + exported):"
  cat "$dir/exports.diff" >&2
fi

# System DLLs only: the C++ runtime, libgcc and winpthread are linked in.
while read -r name; do
  case ${name,,} in
    kernel32.dll | user32.dll | oleaut32.dll | msvcrt.dll | ucrtbase.dll | api-ms-win-crt-*.dll) ;;
    *) fail "imports $name, which Windows does not provide" ;;
  esac
done < <(printf '%s\n' "$dump" | sed -n 's/^[[:space:]]*DLL Name: *//p')

# Installed beside the programs, in bin/, without its import library.
stage=$dir/install-check
rm -rf "$stage"
cmake --install "$dir" --prefix "$stage" >/dev/null
installed=$(cd "$stage" && find . -type f | sort | tr '\n' ' ')
[ "$installed" = "./bin/Tamaro.dll " ] || fail "installs $installed rather than ./bin/Tamaro.dll alone"
rm -rf "$stage"

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "Tamaro.dll ($arch): $(wc -l <"$dir/exports-declared.txt") plain exports, system imports only"
