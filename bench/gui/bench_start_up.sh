#!/usr/bin/env bash
# The whole start-up of the window program, as a user starts it: from exec
# until its first window is exposed on an X server (Xvfb), beside the floor,
# a bare QMainWindow with one menu on Qt Widgets alone; and the resident
# memory of each at that moment.
#   tamaro-header, no file given   vs  the bare window   (target: at most 1.05 times,
#                                                          memory within 2 MiB)
#
# Usage: bench_start_up.sh TAMARO_HEADER BENCH_BARE_MAIN_WINDOW [RUNS]
# Needs Xvfb. Both programs end themselves at their first exposed window
# (TAMARO_EXIT_ON_FIRST_EXPOSE, set here only), so each run is one whole
# process: loading and relocating its libraries, Qt's platform, fonts and
# style, the program's own start and the first frame. They run RUNS times
# (default 40) in turn, with a settings folder, home and cache of their own
# under $TMPDIR (or /tmp), removed at the end; the ratio is taken pair by pair.
set -euo pipefail
source "$(dirname "$0")/../bench_common.sh"

program=$(realpath "$1")
bare=$(realpath "$2")
runs=${3:-40}
command -v Xvfb > /dev/null || { echo "bench_start_up.sh: Xvfb is missing" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/bench-start-up.XXXXXX")
xvfb=
cleanup() {
  if [[ -n $xvfb ]]; then kill "$xvfb" 2> /dev/null || true; wait "$xvfb" 2> /dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# An X server of the benchmark's own, on the first free display.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
xvfb=$!
for ((i = 0; i < 100; i++)); do [[ -s $work/display ]] && break; sleep 0.05; done
[[ -s $work/display ]] || { echo "bench_start_up.sh: Xvfb did not start" >&2; exit 2; }

mkdir -p "$work/home" "$work/config" "$work/data" "$work/cache" "$work/runtime"
chmod 700 "$work/runtime"
export DISPLAY=:$(head -n 1 "$work/display") QT_QPA_PLATFORM=xcb TAMARO_EXIT_ON_FIRST_EXPOSE=1
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
export XDG_RUNTIME_DIR=$work/runtime
unset SESSION_MANAGER

window() { "$program"; }
floor() { "$bare"; }

compare "Start-up from exec to the first window exposed (Xvfb)" "1.05" \
  window "tamaro-header" floor "bare QMainWindow with one menu"

# The processor time (user and system) and the peak resident memory of a
# whole start-up, medians of a few runs each: on a busy machine the wall time
# waits on the X server, the processor time does not.
declare -a cw=() cf=() mw=() mf=()
# usage COMMAND: "seconds KiB", the processor time and the peak resident
# memory of one run; the time from the shell's own "times" (its ended
# children's, in milliseconds, where /usr/bin/time gives hundredths), which a
# command substitution would not see: it is taken in this shell.
usage() {
  times > "$work/before"
  /usr/bin/time -f '%M' -o "$work/peak" "$@" > /dev/null 2>&1 || true
  times > "$work/after"
  awk -v kib="$(tail -n 1 "$work/peak")" '
    FNR == 2 { n = 0; for (i = 1; i <= 2; i++) { split($i, p, /[ms]/); n += p[1] * 60 + p[2] } t[FILENAME] = n }
    END { printf "%.3f %s\n", t[ARGV[2]] - t[ARGV[1]], kib }' "$work/before" "$work/after"
}
for ((i = 0; i < 9; i++)); do
  usage "$program" > "$work/one"; read -r t m < "$work/one"; cw+=("$t"); mw+=("$m")
  usage "$bare" > "$work/one"; read -r t m < "$work/one"; cf+=("$t"); mf+=("$m")
done
tw=$(printf '%s\n' "${cw[@]}" | median)
tf=$(printf '%s\n' "${cf[@]}" | median)
kw=$(printf '%s\n' "${mw[@]}" | median)
kf=$(printf '%s\n' "${mf[@]}" | median)
awk -v tw="$tw" -v tf="$tf" -v w="$kw" -v f="$kf" 'BEGIN {
  printf "Processor time of a whole start-up (user and system, median of 9)\n"
  printf "  tamaro-header %6.3f s\n  bare window   %6.3f s\n  ratio %.2f\n", tw, tf, (tf > 0 ? tw / tf : 0)
  printf "Resident memory at the first window (peak, median of 9)\n"
  printf "  tamaro-header %6.1f MiB\n  bare window   %6.1f MiB\n", w / 1024, f / 1024
  printf "  difference %.1f MiB (target: at most 2 MiB)\n", (w - f) / 1024 }'
