#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
#   scripts/test.sh              the normal build (folder build/)
#   scripts/test.sh --sanitize   with AddressSanitizer and UndefinedBehaviorSanitizer (folder build-asan/)
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

if [ "${1:-}" = "--sanitize" ]; then
  build_dir=build-asan
  ./scripts/build.sh "$build_dir" -DRV_SANITIZE=ON -DRV_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
  export ASAN_OPTIONS=detect_leaks=1
else
  build_dir=build
  ./scripts/build.sh "$build_dir"
fi
cd "$build_dir"
ctest --output-on-failure -j"$(nproc)"
