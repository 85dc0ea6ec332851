#!/usr/bin/env bash
# Sets up, builds and starts Tamaro Header. Arguments go to the program ("-D" for developer mode).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DTAMARO_BUILD_TESTS=OFF -DTAMARO_BUILD_BENCH=OFF
program="$root/build/release/bin/tamaro-header"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting Tamaro Header on a virtual X display (xvfb-run)." >&2
  exec xvfb-run -a "$program" "$@"
fi
exec "$program" "$@"
