#!/usr/bin/env bash
# Fails when a C++ source differs from the repository's .clang-format (prints the places).
#   scripts/format-check.sh            check every source
#   scripts/format-check.sh --fix      reformat them in place
set -euo pipefail
cd "$(dirname "$0")/.."
fmt=$(command -v clang-format || command -v clang-format-14 || true)
[ -n "$fmt" ] || { echo "clang-format not found (scripts/setup.sh installs it)"; exit 1; }
mapfile -t files < <(find platform layout common editors desk diagram_editor route_editor timetable_editor loco_db launcher tests bench fuzz -type f \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null | sort)
if [ "${1:-}" = "--fix" ]; then
  "$fmt" -i "${files[@]}"
  exit 0
fi
if ! "$fmt" --dry-run -Werror "${files[@]}"; then
  echo "Formatting differs from .clang-format; scripts/format-check.sh --fix reformats."
  exit 1
fi
