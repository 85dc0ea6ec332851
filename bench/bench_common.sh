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

# compare LABEL TARGET A A_NAME B B_NAME [ARGS...]: runs the commands A and B
# (each a function or a command line, given ARGS) in turn, runs times, and
# prints, under their names, the median of each and the ratio A/B of each pair
# (minimum, median, maximum): pairs taken together hold when the machine's
# speed drifts. Uses the script's $runs.
compare() {
  local label=$1 target=$2 a=$3 a_name=$4 b=$5 b_name=$6 i
  shift 6
  local -a ta=() tb=() ratios=()
  $a "$@" > /dev/null || { echo "$label: '$a_name' failed" >&2; return 1; }
  $b "$@" > /dev/null
  for ((i = 0; i < runs; i++)); do
    ta+=("$(seconds $a "$@")")
    tb+=("$(seconds $b "$@")")
    ratios+=("$(awk -v a="${ta[i]}" -v b="${tb[i]}" 'BEGIN { printf "%.3f\n", a / b }')")
  done
  local ma mb rmin rmed rmax width=$((${#a_name} > ${#b_name} ? ${#a_name} : ${#b_name}))
  ma=$(printf '%s\n' "${ta[@]}" | median)
  mb=$(printf '%s\n' "${tb[@]}" | median)
  rmin=$(printf '%s\n' "${ratios[@]}" | sort -g | head -n 1)
  rmed=$(printf '%s\n' "${ratios[@]}" | median)
  rmax=$(printf '%s\n' "${ratios[@]}" | sort -g | tail -n 1)
  printf '%s\n  %-*s %8.3f s (median of %d)\n  %-*s %8.3f s\n' \
    "$label" "$width" "$a_name" "$ma" "$runs" "$width" "$b_name" "$mb"
  printf '  ratio %.2f (pairs: min %.2f, max %.2f; target: at most %s)\n' "$rmed" "$rmin" "$rmax" "$target"
}
