#!/usr/bin/env bash
# Builds in Release and runs every benchmark under bench/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
BUILD_TYPE=Release bash scripts/build.sh build-release
for b in build-release/bench/*_bench; do
  echo "== $b"; "$b" --benchmark_min_time=0.2 "$@"
done
