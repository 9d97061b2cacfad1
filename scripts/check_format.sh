#!/usr/bin/env bash
# Checks that the project's C++ sources are formatted as .clang-format says and lists the files
# that are not. Build trees (build*/, where the generated protobuf and moc code lives) are left out.
set -euo pipefail
cd "$(dirname "$0")/.."
CLANG_FORMAT="${CLANG_FORMAT:-clang-format}"
if ! command -v "$CLANG_FORMAT" >/dev/null; then
  echo "check_format: $CLANG_FORMAT not found (bash scripts/setup.sh installs it)" >&2
  exit 2
fi

SOURCE_DIRS=(core pelvora host tulm_api kivo_localization testing tests bench)
dirs=()
for d in "${SOURCE_DIRS[@]}"; do [ -d "$d" ] && dirs+=("$d"); done
mapfile -d '' files < <(find "${dirs[@]}" -type d -name 'build*' -prune -o -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

# One clang-format per file so that only the names of the offending files are printed.
bad="$(printf '%s\0' "${files[@]}" |
  xargs -0 -n 16 -P "$(nproc)" sh -c 'for f; do "$0" --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"; done' "$CLANG_FORMAT" |
  sort)"

if [ -n "$bad" ]; then
  echo "check_format: $(wc -l <<<"$bad") of ${#files[@]} files are not formatted as .clang-format says:"
  sed 's/^/  /' <<<"$bad"
  echo "Fix: clang-format -i <file>...   ($("$CLANG_FORMAT" --version | head -1); the project uses version 14)"
  exit 1
fi
echo "check_format: ${#files[@]} files formatted as .clang-format says"
