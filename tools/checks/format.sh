#!/usr/bin/env bash
# Rewrites the C++ files in place to follow .clang-format: every tracked source and header of
# engine, library, game, app, tests and bench, or only the files given as arguments.
set -euo pipefail
# File arguments are relative to where the script was started, not to the repository.
args=()
for f in "$@"; do [[ "$f" = /* ]] && args+=("$f") || args+=("$PWD/$f"); done
cd "$(dirname "$0")/../.."
source tools/checks/clang_format.sh
gr_find_clang_format

files=$(mktemp)
trap 'rm -f "$files"' EXIT
gr_format_files ${args[@]+"${args[@]}"} >"$files"
xargs -0 -r -n 16 -P "$(nproc 2>/dev/null || echo 2)" "$clang_format" --style="file:$PWD/.clang-format" -i <"$files"
echo "Formatted with $("$clang_format" --version)."
