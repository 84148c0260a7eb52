#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, runs the fuzzers for a short bounded time, then
# runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/install-deps.sh"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tools/lsan.supp}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
cmake --preset sanitize -S "$root" >/dev/null
cmake --build "$root/build/sanitize" -j"$(nproc)"
if [[ -x "$root/tools/fuzz.sh" ]]; then
  bash "$root/tools/fuzz.sh"
fi
# A JACK server that was killed leaves its shared-memory registry behind, and
# enough stale entries keep new test servers from starting. With no server
# running at all nothing can be using them.
if ! pgrep -x jackd >/dev/null; then rm -rf /dev/shm/jack-* /dev/shm/jack_* 2>/dev/null || true; fi
(cd "$root/build/sanitize" && ctest --output-on-failure -j"$(( $(nproc) > 8 ? 8 : $(nproc) ))")
# The Debian packages, from a release build of what they hold (the build
# above is instrumented: its binaries need the sanitizer runtimes), then
# checked, lintian included.
cmake --preset package -S "$root" >/dev/null
cmake --build "$root/build/package" -j"$(nproc)"
rm -rf "$root/build/package/packages"
(cd "$root/build/package" && cpack -G DEB -B packages >/dev/null)
python3 "$root/tests/packaging/check_package.py" "$root/build/package/packages"
