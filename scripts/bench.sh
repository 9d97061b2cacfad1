#!/usr/bin/env bash
# Builds in Release and runs every benchmark under bench/.
#   scripts/bench.sh [benchmark options...]   every benchmark of every program
#   scripts/bench.sh --summary                 only the measures of bench/goals.tsv (each a pair
#                                              "<slug>/ours", "<slug>/baseline", plus the
#                                              whole-process measures), ending with the table of
#                                              measures against their goals
# BENCH_BUILD_DIR picks another build tree (default build-release); SKIP_BUILD=1 uses it as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BENCH_BUILD_DIR:-build-release}"
SUMMARY=0
if [ "${1:-}" = "--summary" ]; then
  SUMMARY=1
  shift
fi
if [ "${SKIP_BUILD:-0}" != 1 ]; then
  bash scripts/setup.sh
  # The measures start the application against the local peers: a "dev" build with the test
  # overrides.
  BUILD_TYPE=Release bash scripts/build.sh "$BUILD_DIR" -DMOVRA_ENVIRONMENT=dev -DMOVRA_TEST_OVERRIDES=ON
fi
export QT_QPA_PLATFORM=offscreen

if [ "$SUMMARY" = 0 ]; then
  for b in "$BUILD_DIR"/bench/*_bench; do
    echo "== $b"; "$b" --benchmark_min_time=0.2 "$@"
  done
  exit 0
fi

RESULTS="$(mktemp -d)"
trap 'rm -rf "$RESULTS"' EXIT
for b in "$BUILD_DIR"/bench/*_bench; do
  name="$(basename "$b")"
  echo "== $name" >&2
  # A program that fails leaves its measures missing in the table; the others still run.
  "$b" --benchmark_filter='/(ours|baseline)(/|$)' --benchmark_min_time=0.2 \
    --benchmark_out="$RESULTS/$name.json" --benchmark_out_format=json "$@" >&2 || echo "== $name failed" >&2
done
# Whole-process measures that are not a time print "slug<TAB>ours<TAB>baseline" themselves. They
# run the signed-in application, which keeps its account in the secret store: on a private D-Bus
# session with a fresh keyring where one can be started, as the end-to-end tests do. The sign-in
# listens on a fixed loopback port, so they must not run beside those tests.
MEASURE_WRAPPER=()
if command -v dbus-run-session >/dev/null && command -v gnome-keyring-daemon >/dev/null; then
  MEASURE_WRAPPER=(sh tests/core/authentication/with_private_keyring.sh)
fi
for m in "$BUILD_DIR"/bench/*_measure; do
  [ -x "$m" ] || continue
  name="$(basename "$m")"
  echo "== $name" >&2
  "${MEASURE_WRAPPER[@]}" "$m" >"$RESULTS/$name.tsv" || echo "== $name failed" >&2
done
echo >&2
python3 bench/summary.py bench/goals.tsv "$RESULTS"/*
