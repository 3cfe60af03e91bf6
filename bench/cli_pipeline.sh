#!/usr/bin/env bash
# JPEG to JPEG in bands: one 24-megapixel (6000 x 4000) photo adjusted and
# converted by the tool, whose decode runs on one thread while the change and
# the encode run on another, against libjpeg's own two-process pipe
# "djpeg | cjpeg -quality 85 -optimize" on the same file, and the tool's peak
# memory against the 24-bit picture (6000 x 4000 x 3 bytes = 72 MB). Every
# figure is measured in this run; each is the median of RUNS.
#
# Usage: bench/cli_pipeline.sh [PROGRAM] [RUNS]
#   PROGRAM  the built tool (default: build/src/cli/pictora)
#   RUNS     timed runs of each command (default 5)
# Targets on two cores: adjust / pipe <= 0.75 (wall); convert / pipe <= 0.70
# (wall); peak memory of the adjust / the 24-bit picture <= 1.0.
set -euo pipefail
cd "$(dirname "$0")/.."

program=${1:-build/src/cli/pictora}
[ -x "$program" ] || { echo "pictora not built (give its path)" >&2; exit 2; }
program=$(realpath "$program")
runs=${2:-5}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

. bench/bench-lib.sh
width=6000 height=4000
make_photo "$width" "$height" 7 "$work/big.jpg"

"$program" convert -q "$work/big.jpg" -o "$work/warm.jpg"  # warm-up
# The three commands take turns, run after run.
for name in pipe adjust convert; do : >"$work/$name.runs"; done
for _ in $(seq "$runs"); do
  measure_once pipe sh -c "djpeg '$work/big.jpg' | cjpeg -quality 85 -optimize -outfile '$work/piped.jpg'"
  measure_once adjust "$program" adjust -q --brightness 20 "$work/big.jpg" -o "$work/adjusted.jpg"
  measure_once convert "$program" convert -q "$work/big.jpg" -o "$work/converted.jpg"
done
for name in pipe adjust convert; do summarize "$name"; done
# The tool's own floor: the program and its libraries with the header read.
measure info "$program" info "$work/big.jpg"

echo
ratio() {  # label a b target
  awk -v l="$1" -v a="$2" -v b="$3" -v t="$4" 'BEGIN { printf "%s: %.3f / %.3f = %.2f (target <= %s)\n", l, a, b, a / b, t }'
}
ratio "24 MP adjust --brightness 20 / pipe, wall s" "$(cat "$work/adjust.wall")" "$(cat "$work/pipe.wall")" 0.75
ratio "24 MP adjust --brightness 20 / pipe, CPU s" "$(cat "$work/adjust.cpu")" "$(cat "$work/pipe.cpu")" -
ratio "24 MP convert / pipe, wall s" "$(cat "$work/convert.wall")" "$(cat "$work/pipe.wall")" 0.70
ratio "24 MP convert / pipe, CPU s" "$(cat "$work/convert.cpu")" "$(cat "$work/pipe.cpu")" -
picture=$((width * height * 3 / 1024))
ratio "peak memory of the adjust / the 24-bit picture, KiB" "$(cat "$work/adjust.kib")" "$picture" 1.0
awk -v a="$(cat "$work/adjust.kib")" -v f="$(cat "$work/info.kib")" -v p="$picture" \
  'BEGIN { printf "  of which above the tool'"'"'s floor (info on the same file, %.0f MiB): %.0f MiB = %.2f x the 24-bit picture\n", f / 1024, (a - f) / 1024, (a - f) / p }'
awk -v k="$(cat "$work/pipe.kib")" -v p="$picture" \
  'BEGIN { printf "  the pipe'"'"'s largest process (cjpeg, which keeps the coefficients too): %.0f MiB = %.2f x\n", k / 1024, k / p }'
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores (wall times assume free cores)"
