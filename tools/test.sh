#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, runs the fuzzers for a short bounded time, then
# runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/install-deps.sh"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
cmake --preset sanitize -S "$root" >/dev/null
cmake --build "$root/build/sanitize" -j"$(nproc)"
if [[ -x "$root/tools/fuzz.sh" ]]; then
  bash "$root/tools/fuzz.sh"
fi
(cd "$root/build/sanitize" && ctest --output-on-failure -j"$(( $(nproc) > 8 ? 8 : $(nproc) ))")
