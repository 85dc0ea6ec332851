# Shell helpers the benchmark scripts share; each script sources this file.

# seconds COMMAND...: the wall time of one run, in seconds, its output dropped.
seconds() {
  local start=$EPOCHREALTIME
  "$@" > /dev/null
  echo "$start $EPOCHREALTIME" | awk '{ printf "%.4f\n", $2 - $1 }'
}

# median: the median of the numbers on standard input, one a line.
median() {
  sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# peak_kib COMMAND...: the maximum resident set of one run, in KiB (uses the
# script's scratch folder $work).
peak_kib() {
  /usr/bin/time -f '%M' -o "$work/peak" "$@" > /dev/null 2>&1 || true
  tail -n 1 "$work/peak"
}
