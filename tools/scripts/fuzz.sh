#!/usr/bin/env bash
# Long fuzz runs of every reader's libFuzzer target, in parallel, keeping the corpora.
#   tools/scripts/fuzz.sh [seconds per target=600] [targets...]
# Builds build-fuzz with clang (fuzz targets only), seeds fuzz-corpora/<kind>/ from the data
# builder's build/Game on the first run (and adds new seeds later), then runs each target
# on its corpus, which keeps every new input libFuzzer finds. Crashes land in
# fuzz-corpora/crashes/<target>/; a summary of runs per target is printed at the end.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/scripts/common.sh
seconds=${1:-600}
shift || true
corpora=${ALDERVALE_FUZZ_CORPORA:-$PWD/fuzz-corpora}
cxx=${ALDERVALE_FUZZ_CXX:-clang++-16}
cc=${cxx/clang++/clang}

[ -d build/Game ] || configure_and_build build
CC=$cc CXX=$cxx cmake -S . -B build-fuzz -G Ninja -DALDERVALE_FUZZ=ON -DALDERVALE_UNIT_ONLY=ON \
  -DALDERVALE_FUZZ_GAME="$PWD/build/Game" \
  $(command -v ccache >/dev/null && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache) \
  >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target fuzz_targets
build-fuzz/tests/fuzz/fuzz_seeds build/Game "$corpora" >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(pack chp script wave ogg image effect settings save readlog song font mdt_reader model_load)
fi
logs=$(mktemp -d)
for t in "${targets[@]}"; do
  kind=$t
  case $t in mdt_reader|model_load) kind=mdt ;; esac
  # An Ogg stream's headers end near 4 KB; longer inputs only decode more of the same audio.
  max_len=65536
  case $t in ogg) max_len=16384 ;; esac
  binary=$(find build-fuzz/tests -name "${t}_fuzz" -type f -perm -u+x | head -1)
  mkdir -p "$corpora/$kind" "$corpora/crashes/$t"
  # One process per target; libFuzzer's own -jobs would need a worker per job.
  "$binary" -max_total_time="$seconds" -max_len="$max_len" -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$corpora/crashes/$t/" "$corpora/$kind" >"$logs/$t.log" 2>&1 &
done
wait || true
printf '%-12s %14s %10s  %s\n' target runs "exec/s" result
for t in "${targets[@]}"; do
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$logs/$t.log" | grep -o '[0-9]*$' || echo "?")
  speed=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$logs/$t.log" | grep -o '[0-9]*$' || echo "?")
  result=ok
  grep -q "ERROR: \|==ERROR\|deadly signal\|Test unit written" "$logs/$t.log" && result="FOUND: see $logs/$t.log"
  printf '%-12s %14s %10s  %s\n' "$t" "$runs" "$speed" "$result"
done
echo "Logs in $logs; corpora in $corpora."
