#!/usr/bin/env bash
# Progressive JPEGs of many scans: a 0.9 MB file of 14000 x 14000 pixels with
# 500 scans (the cap) and one with 501. Each repeated scan is a few hundred
# bytes but makes the decoder go over the whole picture's coefficients again.
# Prints the time of each against a normal progressive file of that size
# (the encoder's 6 scans), measured in this run:
#   - the 501-scan file is refused from a count of its markers, before decoding;
#   - the 500-scan file with --max-seconds SECONDS stops at the limit;
#   - with FULL=1 also the 500-scan file without a limit (minutes).
#
# Usage: bench/cli_scans.sh [PROGRAM] [SECONDS]
#   PROGRAM  the built tool (default: build/src/cli/pictora)
#   SECONDS  the --max-seconds of the limited run (default 10)
# Targets: 501 scans / normal <= 0.05; limited 500 scans <= SECONDS + 1 s.
set -euo pipefail
cd "$(dirname "$0")/.."

program=${1:-build/src/cli/pictora}
[ -x "$program" ] || { echo "pictora not built (give its path)" >&2; exit 2; }
program=$(realpath "$program")
limit=${2:-10}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

# A flat gray picture, so that the refinement scans are tiny; the smallest
# scan is repeated before the end-of-image marker until the file has SCANS.
make_scans() {  # side scans output.jpg
  python3 - "$1" "$2" "$3" "$work/flat.pgm" <<'PY'
import subprocess, sys
side, scans, out, pgm = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]
with open(pgm, 'wb') as f:
    f.write(b'P5\n%d %d\n255\n' % (side, side))
    row = bytes([128]) * side
    for _ in range(side):
        f.write(row)
data = subprocess.run(['cjpeg', '-progressive', '-quality', '30', pgm], capture_output=True, check=True).stdout
segments, i = [], 2
while data[i + 1] != 0xD9:
    j = i + 2 + (data[i + 2] << 8 | data[i + 3])
    if data[i + 1] == 0xDA:
        while not (data[j] == 0xFF and data[j + 1] != 0 and not 0xD0 <= data[j + 1] <= 0xD7):
            j += 1
        segments.append((i, j))
    i = j
a, b = min(segments, key=lambda s: s[1] - s[0])
extra = data[a:b] * max(0, scans - len(segments))
open(out, 'wb').write(data[:i] + extra + data[i:])
PY
  rm -f "$work/flat.pgm"
}

seconds() {  # command... ; prints the wall time in seconds
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

make_scans 14000 6 "$work/normal.jpg"
make_scans 14000 500 "$work/s500.jpg"
make_scans 14000 501 "$work/s501.jpg"
ls -l "$work"/*.jpg | awk '{print $5, $NF}'

normal=$(seconds "$program" convert "$work/normal.jpg" -o "$work/out.bmp" -q)
over=$(seconds "$program" convert "$work/s501.jpg" -o "$work/out.bmp" -q)
limited=$(seconds "$program" convert "$work/s500.jpg" -o "$work/out.bmp" -q --max-seconds "$limit")
printf 'normal progressive file (6 scans)      %7.2f s\n' "$normal"
printf '501 scans, refused                     %7.2f s  (%.3f x normal)\n' "$over" "$(echo "$over / $normal" | bc -l)"
printf '500 scans, --max-seconds %-4s          %7.2f s  (%.2f x normal)\n' "$limit" "$limited" "$(echo "$limited / $normal" | bc -l)"
if [ "${FULL:-0}" = 1 ]; then
  full=$(seconds "$program" convert "$work/s500.jpg" -o "$work/out.bmp" -q)
  printf '500 scans, no limit                    %7.2f s  (%.1f x normal)\n' "$full" "$(echo "$full / $normal" | bc -l)"
fi
