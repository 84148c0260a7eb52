#!/usr/bin/env bash
# Installs what is missing, builds the release configuration and starts the
# program on the demo composition (the program works in the current
# directory: demo/ holds CPPP1.SON, the composition a fresh configuration
# names).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/install-deps.sh"
cmake --preset release -S "$root" >/dev/null
# The program, its control library and the command-line tool; the tests are
# built by tools/test.sh.
cmake --build "$root/build/release" -j"$(nproc)" --target quivelda quivelda-cli
bin="$root/build/release/bin"
cd "$root/demo"
if [[ -x "$bin/quivelda" ]]; then
  exec "$bin/quivelda"
fi
exec "$bin/quivelda-cli" info CPPP1.SON
