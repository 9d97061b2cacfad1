#!/usr/bin/env bash
# Starts the local peers of the "dev" environment on loopback and, with --run, the application:
#   - the fake backend with its seeded store on 127.0.0.1:50443 (TLS, certificate made at build time)
#   - the fake identity provider on 127.0.0.1:55534
# Usage: scripts/dev_services.sh [build-dir] [--run]
#   Without --run it prints the environment to export and waits until Ctrl+C, then stops both.
#   With --run it starts build-dir/pelvora against them and stops everything when it exits.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="build"
RUN_APP=0
for arg in "$@"; do
  case "$arg" in
    --run) RUN_APP=1 ;;
    *) BUILD_DIR="$arg" ;;
  esac
done

BACKEND="$BUILD_DIR/tests/pelvora/movra_seeded_backend"
IDENTITY="$BUILD_DIR/testing/fake_identity_provider/fake_identity_provider"
CA_FILE="$BUILD_DIR/testing/certificates/ca.pem"
for f in "$BACKEND" "$IDENTITY" "$CA_FILE"; do
  if [ ! -e "$f" ]; then
    echo "missing $f: build first (cmake --build $BUILD_DIR --target movra_seeded_backend fake_identity_provider_server app_main pelvora)" >&2
    exit 1
  fi
done

LOG_DIR="$(mktemp -d)"
PIDS=()
stop_all() {
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap stop_all EXIT INT TERM

wait_for_line() { # file pattern
  for _ in $(seq 1 100); do
    if grep -q "$2" "$1" 2>/dev/null; then return 0; fi
    sleep 0.1
  done
  echo "timed out waiting for '$2' in $1:" >&2
  cat "$1" >&2
  return 1
}

"$BACKEND" --port 50443 > "$LOG_DIR/backend.log" 2>&1 &
PIDS+=($!)
wait_for_line "$LOG_DIR/backend.log" "listening on 127.0.0.1:50443"

"$IDENTITY" --port 55534 > "$LOG_DIR/identity.log" 2>&1 &
PIDS+=($!)
wait_for_line "$LOG_DIR/identity.log" "fake identity provider on"

# The dev configuration already points at 127.0.0.1:50443 and 127.0.0.1:55534; the backend's
# certificate is signed by the build's own test authority.
export MOVRA_TEST_CA_FILE="$PWD/$CA_FILE"
echo "fake backend on 127.0.0.1:50443, identity provider on 127.0.0.1:55534 (logs in $LOG_DIR)"

if [ "$RUN_APP" = 1 ]; then
  "$BUILD_DIR/pelvora"
else
  echo "export MOVRA_TEST_CA_FILE=$MOVRA_TEST_CA_FILE"
  echo "then run $BUILD_DIR/pelvora; Ctrl+C here stops the services"
  wait
fi
