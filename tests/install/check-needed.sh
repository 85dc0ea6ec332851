#!/usr/bin/env bash
# The programs bind libarchive and libcrypto at their first use, never at
# start: neither names them, nor what libarchive pulls in, among the libraries
# the loader maps before main().
#   check-needed.sh PROGRAM...
# Skipped (77) where readelf is not installed.
set -euo pipefail
command -v readelf > /dev/null || { echo "readelf is missing: skipped"; exit 77; }
failures=0
for program in "$@"; do
  needed=$(readelf -d "$program" | awk '/\(NEEDED\)/ { gsub(/[][]/, "", $NF); print $NF }')
  [ -n "$needed" ] || { echo "FAIL: $program: no NEEDED entries read" >&2; failures=$((failures + 1)); continue; }
  for library in libarchive libcrypto libxml2 libnettle libbz2 libacl; do
    if grep -q "^$library\.so" <<< "$needed"; then
      echo "FAIL: $(basename "$program") links $(grep "^$library\.so" <<< "$needed")" >&2
      failures=$((failures + 1))
    fi
  done
done
[ "$failures" -eq 0 ] && echo "no program links libarchive or libcrypto"
exit $((failures > 0))
