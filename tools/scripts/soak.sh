#!/usr/bin/env bash
# Soak: the benchmark's loop mode under a private Xvfb for a given time, sampling the
# program's resident memory, threads and open files every 10 s. Not a CI test.
#   tools/scripts/soak.sh [seconds=3600] [samples file=build/soak.tsv]
# Needs a built program and its Game folder (./run or configure_and_build build first).
# The settings file in build/Game/save is switched to loop mode for the run and put back.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-3600}
out=${2:-build/soak.tsv}
interval=10
settings=build/Game/save/save0.sav
[ -x build/aldervale ] || { echo "build/aldervale is missing: build first" >&2; exit 1; }

backup=$(mktemp)
had_settings=0
if [ -f "$settings" ]; then cp "$settings" "$backup"; had_settings=1; fi
xvfb_pid=
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill -9 "$program_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  if [ "$had_settings" = 1 ]; then cp "$backup" "$settings"; else rm -f "$settings"; fi
  rm -f "$backup"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# Loop mode on (u32 at offset 144 of the 4,420-byte settings), everything else as it was
# or as a first start leaves it.
mkdir -p "$(dirname "$settings")"
python3 - "$settings" <<'PY'
import os, struct, sys
path = sys.argv[1]
data = bytearray(open(path, 'rb').read()) if os.path.exists(path) else bytearray()
data = data[:4420] + bytearray(max(0, 4420 - len(data)))
struct.pack_into('<I', data, 144, 1)
open(path, 'wb').write(data)
PY

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
sleep 2

(cd build && exec ./aldervale) >build/soak.log 2>&1 &
program_pid=$!

# The setup dialog: OK starts the run in loop mode. OK sits at (7, 242) with 50 x 14 dialog
# units in a 307 x 263 dialog.
dialog=
for _ in $(seq 60); do
  dialog=$(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null | head -1 || true)
  [ -n "$dialog" ] && break
  sleep 1
done
[ -n "$dialog" ] || { echo "No setup dialog (see build/soak.log)." >&2; exit 1; }
sleep 2
eval "$(xdotool getwindowgeometry --shell "$dialog")"
xdotool mousemove $((X + 32 * WIDTH / 307)) $((Y + 249 * HEIGHT / 263)) click 1

printf 'seconds\trss_mb\tthreads\tfiles\n' >"$out"
start=$(date +%s)
while :; do
  now=$(( $(date +%s) - start ))
  if ! kill -0 "$program_pid" 2>/dev/null; then
    echo "The program ended after ${now} s (see build/soak.log)." >&2
    exit 1
  fi
  rss=$(awk '/^VmRSS/ {printf "%.1f", $2 / 1024}' /proc/$program_pid/status)
  threads=$(awk '/^Threads/ {print $2}' /proc/$program_pid/status)
  files=$(ls /proc/$program_pid/fd | wc -l)
  printf '%s\t%s\t%s\t%s\n' "$now" "$rss" "$threads" "$files" | tee -a "$out"
  [ "$now" -ge "$seconds" ] && break
  sleep "$interval"
done
awk -F'\t' 'NR > 1 && $1 >= 30 { if (min == "" || $2 + 0 < min + 0) min = $2; if ($2 + 0 > max + 0) max = $2;
  t[$3] = 1; f[$4] = 1 }
  END { printf "After the first 30 s: RSS %s-%s MB; threads:", min, max; for (k in t) printf " %s", k;
        printf "; open files:"; for (k in f) printf " %s", k; print "" }' "$out"
