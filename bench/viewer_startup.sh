#!/usr/bin/env bash
# Start-up of the installed window program against the same program from the
# build tree, in the same run: each starts on one 24-megapixel JPEG
# (6000 x 4000) and counts as started once it has loaded and shown the photo
# and gone idle (no CPU time used for IDLE_MS). The installed program is the
# one from the Debian package, unpacked into a scratch root.
# Prints the median wall time and CPU time of RUNS starts of each, and the
# ratio installed / build tree (target <= 1.05).
#
# Usage: bench/viewer_startup.sh [DEB] [BUILD_PROGRAM] [RUNS]
#   DEB            default: the pictora_*.deb in the project folder (scripts/package)
#   BUILD_PROGRAM  default: build/src/app/pictora-viewer
#   RUNS           default: 5
set -euo pipefail
cd "$(dirname "$0")/.."
deb=${1:-$(ls pictora_*.deb 2>/dev/null | head -1)}
built=${2:-build/src/app/pictora-viewer}
runs=${3:-5}
[ -f "$deb" ] || { echo "no package (run scripts/package or give its path)" >&2; exit 2; }
[ -x "$built" ] || { echo "pictora-viewer not built (give its path)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg -x "$deb" "$work/root"
installed="$work/root/usr/bin/pictora-viewer"
export QT_QPA_PLATFORM=offscreen

# A photo-like picture: a gradient with sensor-like noise, 2x2 chroma.
convert -size 6000x4000 gradient:'#3070c0'-'#e0c080' -seed 7 -attenuate 0.3 +noise Gaussian \
  -quality 90 -sampling-factor 2x2 "$work/photo.jpg"

# start PROGRAM: prints "WALL_SECONDS CPU_SECONDS" of one start-up.
start() {
  python3 - "$1" "$work/photo.jpg" <<'PY'
import os, subprocess, sys, time
IDLE_MS = 500
tick = os.sysconf("SC_CLK_TCK")
begin = time.monotonic()
p = subprocess.Popen([sys.argv[1], sys.argv[2]], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
def cpu():
    with open(f"/proc/{p.pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / tick  # utime + stime
last, last_change = cpu(), time.monotonic()
while time.monotonic() - last_change < IDLE_MS / 1000:
    time.sleep(0.005)
    now = cpu()
    if now != last:
        last, last_change = now, time.monotonic()
p.terminate()
p.wait()
print(f"{last_change - begin:.3f} {last:.2f}")
PY
}

. bench/bench-lib.sh
: >"$work/installed"; : >"$work/built"
start "$built" >/dev/null  # warms the file cache for both
for _ in $(seq "$runs"); do
  start "$installed" >>"$work/installed"
  start "$built" >>"$work/built"
done
wi=$(median <"$work/installed"); wb=$(median <"$work/built")
ci=$(awk '{print $2}' "$work/installed" | median); cb=$(awk '{print $2}' "$work/built" | median)
echo "start-up on a 6000 x 4000 JPEG, median of $runs (wall s, CPU s):"
echo "  installed  $wi  $ci   ($installed)"
echo "  build tree $wb  $cb   ($built)"
awk -v a="$wi" -v b="$wb" 'BEGIN {printf "ratio installed / build tree (wall): %.3f (target <= 1.05)\n", a / b}'
awk -v a="$ci" -v b="$cb" 'BEGIN {if (b > 0) printf "ratio installed / build tree (CPU):  %.3f\n", a / b}'
