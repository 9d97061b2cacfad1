#!/usr/bin/env bash
# Stand-in for a web browser in the local "dev" environment: follows the local identity
# provider's sign-in redirect back to the application's loopback address. Only loopback
# addresses are followed.
set -euo pipefail
url="${1:-}"
case "$url" in
  http://127.0.0.1:*|http://localhost:*) ;;
  *) echo "dev_browser: not a loopback address, not opened" >&2; exit 1 ;;
esac
exec curl --silent --show-error --output /dev/null --location --max-redirs 5 \
  --proto-redir =http --max-time 30 "$url"
