#!/usr/bin/env bash
# The command-line tool on a batch: a folder of 16 12-megapixel JPEGs
# (4000 x 3000) adjusted with the default -j (threads, one per processor)
# against -j 1, against -j 2 --isolate (worker processes) and against the
# djpeg | cjpeg pipe run two at a time over the same files (xargs -P 2), one 24-megapixel adjust
# against libjpeg's own "djpeg | cjpeg -quality 85 -optimize" pipe (the
# decode and encode the tool cannot avoid), and the peak memory of one job.
# Every figure is measured in this run; each timing is the median of RUNS.
#
# Usage: bench/cli_batch.sh [PROGRAM] [RUNS]
#   PROGRAM  the built tool (default: build/src/cli/pictora)
#   RUNS     timed runs of each command (default 3)
# Targets on two cores: default -j / -j 1 <= 0.57; default -j / pipes two at a
# time <= 0.6; adjust / pipe <= 1.1.
set -euo pipefail
cd "$(dirname "$0")/.."

program=${1:-build/src/cli/pictora}
[ -x "$program" ] || { echo "pictora not built (give its path)" >&2; exit 2; }
program=$(realpath "$program")
runs=${2:-3}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

. bench/bench-lib.sh

mkdir "$work/photos"
for i in $(seq -w 1 16); do
  make_photo 4000 3000 "$((10#$i))" "$work/photos/p$i.jpg"
done
make_photo 6000 4000 7 "$work/big.jpg"
echo "inputs: 16 x 4000 x 3000 JPEG in $work/photos, one 6000 x 4000 JPEG"

adjust=(adjust -q --saturation 30 --contrast 20 --brightness 10)
"$program" "${adjust[@]}" "$work/photos/p01.jpg" -o "$work/warm.jpg"  # warm-up
measure j1 "$program" "${adjust[@]}" "$work/photos" -d "$work/out" -j 1
measure jdefault "$program" "${adjust[@]}" "$work/photos" -d "$work/out"
measure j2isolate "$program" "${adjust[@]}" "$work/photos" -d "$work/out" -j 2 --isolate
# The same decode and encode with libjpeg's tools, two files at a time.
measure xargs2 sh -c "mkdir -p '$work/out' && ls '$work/photos'/*.jpg | xargs -P 2 -I{} sh -c \
  'djpeg \"\$1\" | cjpeg -quality 85 -optimize -outfile \"$work/out/\$(basename \"\$1\")\"' sh {}"
measure adjust24 "$program" "${adjust[@]}" "$work/big.jpg" -o "$work/adjusted.jpg"
measure convert24 "$program" convert -q "$work/big.jpg" -o "$work/converted.jpg"
measure pipe24 sh -c "djpeg '$work/big.jpg' | cjpeg -quality 85 -optimize -outfile '$work/piped.jpg'"

# Peak memory of the tool by itself on one 12-megapixel file (the parent of
# a -j batch is small; each worker holds one picture at a time).
measure one12 "$program" "${adjust[@]}" "$work/photos/p01.jpg" -o "$work/one.jpg"

echo
awk -v a="$(cat "$work/j1.wall")" -v b="$(cat "$work/jdefault.wall")" -v n="$(nproc)" \
  'BEGIN { printf "batch of 16 x 12 MP: -j 1 %.2f s, default -j (%d threads) %.2f s, default / -j 1 = %.2f (target <= 0.57)\n", a, n, b, b / a }'
awk -v d="$(cat "$work/jdefault.wall")" -v i="$(cat "$work/j2isolate.wall")" -v x="$(cat "$work/xargs2.wall")" \
  'BEGIN { printf "batch of 16 x 12 MP: -j 2 --isolate %.2f s; djpeg | cjpeg two at a time (xargs -P 2) %.2f s; default -j / xargs = %.2f wall (target <= 0.6), -j 2 --isolate / xargs = %.2f\n", i, x, d / x, i / x }'
awk -v d="$(cat "$work/jdefault.cpu")" -v i="$(cat "$work/j2isolate.cpu")" -v x="$(cat "$work/xargs2.cpu")" \
  'BEGIN { printf "batch CPU time: default -j %.2f s, -j 2 --isolate %.2f s, xargs %.2f s; default -j / xargs = %.2f CPU\n", d, i, x, d / x }'
awk -v a="$(cat "$work/adjust24.wall")" -v b="$(cat "$work/pipe24.wall")" \
  'BEGIN { printf "24 MP: adjust %.2f s, djpeg | cjpeg -quality 85 -optimize %.2f s, adjust / pipe = %.2f wall (target <= 1.1)\n", a, b, a / b }'
awk -v a="$(cat "$work/adjust24.cpu")" -v b="$(cat "$work/pipe24.cpu")" \
  'BEGIN { printf "24 MP CPU time: adjust %.2f s, pipe %.2f s, adjust / pipe = %.2f\n", a, b, a / b }'
awk -v a="$(cat "$work/convert24.cpu")" -v b="$(cat "$work/pipe24.cpu")" -v w="$(cat "$work/convert24.wall")" \
  'BEGIN { printf "24 MP convert (decode and encode alone): %.2f s wall, %.2f s CPU, convert / pipe = %.2f CPU\n", w, a, a / b }'
awk -v a="$(cat "$work/j1.cpu")" -v b="$(cat "$work/jdefault.cpu")" -v c="$(cat "$work/j2isolate.cpu")" \
  'BEGIN { printf "batch CPU time: -j 1 %.2f s, default -j %.2f s, -j 2 --isolate %.2f s (the cost of threads and of workers)\n", a, b, c }'
# Wall times mean little on a machine that runs other work: the ratios
# assume the cores are free. The load during this run:
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
awk -v j1="$(cat "$work/j1.kib")" -v jd="$(cat "$work/jdefault.kib")" -v j2="$(cat "$work/j2isolate.kib")" -v one="$(cat "$work/one12.kib")" \
  'BEGIN { printf "peak memory: %.0f MiB (-j 1 batch), %.0f MiB (default -j, the one process), %.0f MiB (largest -j 2 --isolate process), %.0f MiB (one 12 MP file)\n", j1 / 1024, jd / 1024, j2 / 1024, one / 1024 }'
