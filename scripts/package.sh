#!/usr/bin/env bash
# Builds the Debian packages from a clean Release build into dist/:
#   scripts/package.sh [BUILD_DIR]     (default build/package)
# BUILD_DIR is removed first: a folder of other files is refused (status 2).
# Gives dist/tamaro_VERSION_ARCH.deb (the command-line tool and the library)
# and dist/tamaro-header_VERSION_ARCH.deb (the window), made by CPack
# (cmake/TamaroPackage.cmake). Installs what it needs first (scripts/setup.sh),
# as start.sh and test.sh do.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/package}
dist=$root/dist
# The build folder is removed and made anew: only a folder that is not there,
# is empty or is a CMake build folder, never the source tree or one above it
# (".", "~", "build" with every build folder in it).
where=$(realpath -m "$build")
if [[ "$root/" == "$where/"* ]] || { [ -n "$(ls -A "$build" 2>/dev/null)" ] && [ ! -f "$build/CMakeCache.txt" ]; }; then
  echo "package.sh: $build is not a build folder (it holds other files or the sources); nothing removed" >&2
  exit 2
fi
bash "$root/scripts/setup.sh"

# Compiled with the flags Debian builds its packages with (hardening among
# them, and the source folder's path mapped to "."); CMake takes no CPPFLAGS,
# so they go with the compiler's flags.
cd "$root"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags=$(dpkg-buildflags --get CPPFLAGS)
export CFLAGS="$(dpkg-buildflags --get CFLAGS) $cppflags"
export CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $cppflags"
export LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
# As many compilers as the machine has processors, unless told otherwise.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

rm -rf "$build"
bash "$root/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DTAMARO_BUILD_TESTS=OFF -DTAMARO_BUILD_BENCH=OFF -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=8

# CPack works in the folder it writes to: the packages are made in the build
# folder and moved to dist/ alone.
(cd "$build" && cpack -G DEB -B "$build/cpack" >"$build/cpack.log") || {
  cat "$build/cpack.log" >&2
  echo "FAIL: cpack could not make the packages (log above)" >&2
  exit 1
}
mkdir -p "$dist"
rm -f "$dist"/*.deb
mv "$build"/cpack/*.deb "$dist/"
ls -l "$dist"/*.deb
