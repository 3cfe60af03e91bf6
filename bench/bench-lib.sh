# Shared by the command-line benchmarks; sourced after they set $work (a
# scratch folder) and $runs (timed runs of each command).

# make_photo WIDTH HEIGHT SEED OUTPUT.jpg: bench/make_photo.py's photo-like
# picture, compressed by cjpeg as a camera would (quality 90, 2x2 chroma).
make_photo() {
  python3 "$(dirname "${BASH_SOURCE[0]}")/make_photo.py" "$1" "$2" "$3" "$work/photo.ppm"
  cjpeg -quality 90 -sample 2x2 -outfile "$4" "$work/photo.ppm"
  rm "$work/photo.ppm"
}

# median of the first field of each line
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# run_once COMMAND...: runs COMMAND once and prints its wall time, its CPU
# time (user + system, every process and thread it ran) in seconds, to the
# microsecond, and the peak resident memory of its largest process in KiB.
# (/usr/bin/time rounds to hundredths, a few per cent of a 24 MP run.)
run_once() {
  python3 -c '
import resource, subprocess, sys, time
start = time.perf_counter()
status = subprocess.run(sys.argv[1:], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL).returncode
wall = time.perf_counter() - start
use = resource.getrusage(resource.RUSAGE_CHILDREN)
print(f"{wall:.4f} {use.ru_utime + use.ru_stime:.4f} {use.ru_maxrss}")
sys.exit(status)
' "$@"
}

# measure_once NAME COMMAND...: one run of COMMAND, printed and kept with
# NAME's earlier runs; summarize NAME then leaves the median wall time in
# $work/NAME.wall, the median CPU time (user + system, all processes and
# threads) in $work/NAME.cpu and the largest peak in $work/NAME.kib. Taking
# the runs of several commands in turn, rather than one command's runs in a
# row, keeps a machine whose speed drifts from favouring one of them.
measure_once() {
  local name=$1; shift
  rm -rf "$work/out"
  run_once "$@" >"$work/t"
  read -r secs cpu kib <"$work/t"
  echo "$secs $cpu $kib" >>"$work/$name.runs"
  echo "  $name: ${secs} s wall, ${cpu} s CPU, peak ${kib} KiB"
}
summarize() {
  cut -d' ' -f1 "$work/$1.runs" | median >"$work/$1.wall"
  cut -d' ' -f2 "$work/$1.runs" | median >"$work/$1.cpu"
  cut -d' ' -f3 "$work/$1.runs" | sort -n | tail -1 >"$work/$1.kib"
}

# measure NAME COMMAND...: runs COMMAND $runs times in a row (the peak
# memory is the largest process's: with -j --isolate, one worker), then
# summarize NAME.
measure() {
  local name=$1; shift
  : >"$work/$name.runs"
  for _ in $(seq "$runs"); do
    measure_once "$name" "$@"
  done
  summarize "$name"
}
