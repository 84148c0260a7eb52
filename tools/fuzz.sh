#!/usr/bin/env bash
# Builds the fuzz preset and runs each fuzzer for a bounded time, starting
# from the committed seeds. New inputs go to build/fuzz/corpus/, findings to
# build/fuzz/findings/; the script fails as soon as a fuzzer finds something.
#   SONAVINE_FUZZ_SECONDS  time per fuzzer (default 60)
#   SONAVINE_FUZZ_JOBS     build parallelism (default 4)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${SONAVINE_FUZZ_SECONDS:-60}"
build="$root/build/fuzz"

cmake --preset fuzz -S "$root" >/dev/null
cmake --build "$build" -j"${SONAVINE_FUZZ_JOBS:-4}" --target composition_fuzzer configuration_fuzzer play_fuzzer

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
declare -A max_len=([composition]=16384 [configuration]=4096 [play]=16384)
# Seconds one input may take: a play input needs a few tenths of a second
# alone, far more on a machine busy with builds; a hang still shows.
declare -A unit_timeout=([composition]=10 [configuration]=10 [play]=60)
# The play fuzzer starts from its own seeds and from the composition seeds.
declare -A seeds=([composition]="composition" [configuration]="configuration" [play]="play composition")
for target in composition configuration play; do
  corpus="$build/corpus/$target"
  findings="$build/findings/$target"
  mkdir -p "$corpus" "$findings"
  log="$build/fuzz-$target.log"
  echo "== ${target}_fuzzer for ${seconds}s"
  seed_dirs=()
  for s in ${seeds[$target]}; do seed_dirs+=("$root/fuzz/corpus/$s"); done
  if ! "$build/bin/${target}_fuzzer" -max_total_time="$seconds" -max_len="${max_len[$target]}" -timeout="${unit_timeout[$target]}" \
      -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "${seed_dirs[@]}" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "${target}_fuzzer: finding in $findings" >&2
    exit 1
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  echo "   executions: $runs, corpus: $(ls "$corpus" | wc -l) new + $(find "${seed_dirs[@]}" -type f | wc -l) seeds"
done
