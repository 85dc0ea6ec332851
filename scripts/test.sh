#!/usr/bin/env bash
# Sets up, builds and runs every test: the suite plainly, the core and tamaro
# built without the window, the suite again with AddressSanitizer and
# UndefinedBehaviorSanitizer, then each fuzz target for a
# fixed number of runs, cross-builds the library for 32- and 64-bit Windows
# to check the DLL, and last builds the Debian packages, checks them with
# lintian, installs, runs and purges them (scripts/check-packages.sh).
# Benchmarks are built, not run (see bench/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"

# Tests never touch the user's own settings or files.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_DATA_HOME="$scratch/home/.local/share"
export XDG_CACHE_HOME="$scratch/home/.cache" TMPDIR="$scratch/tmp"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$TMPDIR"
export QT_QPA_PLATFORM=offscreen
# One compiler cache for the builds below, kept with them: the build without the
# window compiles the same library, core and tool as the plain build, so it
# comes from the cache. Paths are taken relative to the source folder, and the
# build folder is left out of the hash (its name is only in the debug
# information), so the build folders share it.
export CCACHE_DIR="$root/build/ccache" CCACHE_BASEDIR="$root" CCACHE_DEPEND=true CCACHE_NOHASHDIR=true
jobs=$(nproc)
# The test builds compile each target's sources merged a few to a unit: Qt's
# and GoogleTest's headers, which take most of a unit's time, are then read
# once per unit, not once per file. A name two merged files both define is a
# compile error here, so sources keep their file-local names distinct.
unity=(-DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=8)
# A test that hangs fails after this many seconds, not the run; each test's
# own timeout (tests/CMakeLists.txt) comes first.
timeout=300
total=0
# A part's title, with the time taken so far.
section() {
  echo "== $1 ($((SECONDS / 60)) min $((SECONDS % 60)) s so far)"
}

# Adds up what a run in DIR ran: each case the test programs report in
# test-home/results, and once each test that is no such program (CTest's
# options after DIR choose the tests, as for the run).
count_runs() {
  local dir=$1 report cases
  shift
  for report in "$dir"/test-home/results/*.xml; do
    [ -e "$report" ] || continue
    cases=$(grep -o -m 1 'tests="[0-9]*"' "$report" | head -n 1 | tr -dc 0-9)
    total=$((total + ${cases:-0}))
  done
  total=$((total + $(ctest --test-dir "$dir" -N -LE '^cases$' "$@" | sed -n 's/^Total Tests: *//p')))
}

# Each run starts with an empty test-home, where the tests make their scratch
# folders and reports (the configure step makes it anew).
run_suite() {
  local dir=$1
  shift
  rm -rf "$dir/test-home"
  bash "$root/scripts/build.sh" "$dir" "${unity[@]}" "$@"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout "$timeout"
  count_runs "$dir"
}

section "Plain build"
run_suite "$root/build/test-plain"

section "Without the window: the library, the core and tamaro never ask for Qt Gui or Widgets"
nogui=$root/build/test-nogui
rm -rf "$nogui/test-home"
bash "$root/scripts/build.sh" "$nogui" "${unity[@]}" -DTAMARO_BUILD_GUI=OFF -DTAMARO_BUILD_BENCH=OFF \
  --trace-expand --trace-redirect="$scratch/nogui-trace.log" >/dev/null
if grep -E 'Qt6(Gui|Widgets)|COMPONENTS[^)]*(Gui|Widgets)' "$scratch/nogui-trace.log" | head -n 3 | grep .; then
  echo "FAIL: the build without the window asked CMake for Qt Gui or Widgets" >&2
  exit 1
fi
ctest --test-dir "$nogui" --output-on-failure -j "$jobs" --timeout "$timeout" -R '^(test_core|test_cli|test_install_layout)'
count_runs "$nogui" -R '^(test_core|test_cli|test_install_layout)'

section "AddressSanitizer and UndefinedBehaviorSanitizer build"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
run_suite "$root/build/test-sanitize" -DTAMARO_SANITIZE=ON -DTAMARO_BUILD_BENCH=OFF

section "Fuzz targets"
# The fuzz targets alone: the programs built with them would only take time.
TAMARO_BUILD_TARGET=fuzzers bash "$root/scripts/build.sh" "$root/build/fuzz" "${unity[@]}" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTAMARO_FUZZ=ON -DTAMARO_BUILD_TESTS=OFF -DTAMARO_BUILD_BENCH=OFF
runs=${TAMARO_FUZZ_RUNS:-20000}
for target in "$root"/build/fuzz/bin/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  # libFuzzer adds what it finds to its corpus folder: work on a copy, never the source tree.
  mkdir -p "$scratch/corpus/$name"
  [ -d "$root/fuzz/corpus/$name" ] && cp -r "$root/fuzz/corpus/$name/." "$scratch/corpus/$name/"
  corpus=("$scratch/corpus/$name")
  echo "-- $name: $runs runs"
  "$target" -runs="$runs" -seed=1 -artifact_prefix="$scratch/$name-" "${corpus[@]}" 2>"$scratch/$name.log" || { cat "$scratch/$name.log"; exit 1; }
  tail -n 1 "$scratch/$name.log"
  total=$((total + 1))
done

section "Windows DLL"
for arch in x86_64 i686; do
  if command -v "$arch-w64-mingw32-g++-posix" >/dev/null; then
    bash "$root/scripts/check-windows-dll.sh" "$arch" "$root/build/win-$arch"
    total=$((total + 1))
  else
    echo "-- $arch: no $arch-w64-mingw32-g++-posix, skipped"
  fi
done

section "Debian packages: built, lintian, installed over an earlier version, run, purged"
# The machine is left as it was: the step purges what it installed, also when
# a check fails, and then stops the run.
bash "$root/scripts/check-packages.sh" "$scratch/packages"
total=$((total + 1))

echo "All test runs (cases and checks): $total passed, 0 failed, in $((SECONDS / 60)) min $((SECONDS % 60)) s"
