#!/usr/bin/env bash
# Installs what is missing, builds, and starts RV-DESK on the simulated bench.
# Arguments are passed to rvdesk (without any, it runs with --simulate).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh build
if [ $# -eq 0 ]; then set -- --simulate; fi
exec ./build/bin/rvdesk "$@"
