#!/usr/bin/env bash
# Cost of "pictora adjust" against "pictora convert" on the same 24-megapixel
# JPEG (6000 x 4000): both decode the file and encode a JPEG of the same size,
# so the difference is the adjustment itself (one AdjustColors pass over the
# working pixel buffer: saturation, contrast, brightness).
#
# Usage: bench/cli_adjust_vs_convert.sh [PROGRAM] [RUNS]
#   PROGRAM  the built tool (default: build/src/cli/pictora, then build-cli)
#   RUNS     timed runs of each command (default 5)
# Uses hyperfine when installed, the shared measure (bench/bench-lib.sh) otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."

program=${1:-}
if [ -z "$program" ]; then
  for candidate in build/src/cli/pictora build-cli/src/cli/pictora; do
    [ -x "$candidate" ] && { program=$candidate; break; }
  done
fi
[ -n "$program" ] && [ -x "$program" ] || { echo "pictora not built (give its path)" >&2; exit 2; }
program=$(realpath "$program")
runs=${2:-5}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
. bench/bench-lib.sh

# A photo-like 6000 x 4000 picture (diagonal gradients, edges, noise) as PPM,
# compressed by libjpeg's cjpeg as a camera would: quality 90, 2x2 chroma.
python3 - "$work/photo.ppm" <<'PY'
import random, sys
w, h = 6000, 4000
rnd = random.Random(7)
base = bytearray()
for i in range(w + h):
    n = rnd.randrange(-6, 7)
    r = (i * 255 // (w + h) + n) % 256
    g = ((i // 3) % 256 + (60 if (i // 97) % 3 == 0 else 0)) % 256
    b = (255 - r + 2 * n) % 256
    base += bytes((r, g, b))
base = bytes(base)
tables = [bytes((v + 11 * k) % 256 for v in range(256)) for k in range(23)]
with open(sys.argv[1], "wb") as f:
    f.write(b"P6\n%d %d\n255\n" % (w, h))
    for y in range(h):
        f.write(base[3 * y:3 * (y + w)].translate(tables[(y // 41) % 23]))
PY
cjpeg -quality 90 -sample 2x2 -outfile "$work/photo.jpg" "$work/photo.ppm"
rm "$work/photo.ppm"
"$program" info "$work/photo.jpg"

convert_cmd="$program convert -q $work/photo.jpg -o $work/converted.jpg"
adjust_cmd="$program adjust -q --saturation 30 --contrast 20 --brightness 10 $work/photo.jpg -o $work/adjusted.jpg"

if command -v hyperfine >/dev/null; then
  hyperfine --warmup 1 --runs "$runs" -n convert "$convert_cmd" -n adjust "$adjust_cmd"
else
  # Wall time depends on what else the machine runs; CPU time (user + system,
  # all threads) is printed too, as the steadier figure on a busy machine.
  # The shared measure (bench/bench-lib.sh), with the medians printed.
  measured() {
    measure "$@"
    echo "$1 median $(cat "$work/$1.wall") s wall, $(cat "$work/$1.cpu") s CPU"
  }
  "$program" convert -q "$work/photo.jpg" -o "$work/warm.jpg"  # warm-up
  measured convert $convert_cmd
  measured adjust $adjust_cmd
  for kind in wall cpu; do
    awk -v k="$kind" -v c="$(cat "$work/convert.$kind")" -v a="$(cat "$work/adjust.$kind")" \
      'BEGIN { printf "%s: adjust - convert = %.2f s (adjust / convert = %.2f)\n", k, a - c, a / c }'
  done
fi
