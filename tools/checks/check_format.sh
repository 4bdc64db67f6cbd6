#!/usr/bin/env bash
# Lists the C++ files that do not follow .clang-format and fails if there is any. With file
# arguments, checks only those.
set -euo pipefail
# File arguments are relative to where the script was started, not to the repository.
args=()
for f in "$@"; do [[ "$f" = /* ]] && args+=("$f") || args+=("$PWD/$f"); done
cd "$(dirname "$0")/../.."
source tools/checks/clang_format.sh
gr_find_clang_format

files=$(mktemp)
differ=$(mktemp)
trap 'rm -f "$files" "$differ"' EXIT
gr_format_files ${args[@]+"${args[@]}"} >"$files"
total=$(tr -cd '\0' <"$files" | wc -c)

# A file differs when formatting it changes a byte; files that cannot be read or parsed count too.
export clang_format style="$PWD/.clang-format"
xargs -0 -r -n 16 -P "$(nproc 2>/dev/null || echo 2)" bash -c '
    for f; do
        if ! "$clang_format" --style="file:$style" "$f" | cmp -s - "$f"; then echo "$f"; fi
    done' _ <"$files" | sort >"$differ"

if [ -s "$differ" ]; then
    count=$(wc -l <"$differ")
    echo "These $count of $total files do not follow .clang-format:"
    sed 's/^/  /' "$differ"
    echo "To fix them: bash tools/checks/format.sh (every file) or bash tools/checks/format.sh FILE..."
    exit 1
fi
echo "$total files checked: all follow .clang-format."
