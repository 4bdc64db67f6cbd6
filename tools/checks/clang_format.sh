# Sourced by format.sh and check_format.sh: finds clang-format 14 and the C++ files it looks after.
# Other major versions lay out some constructs differently, so they would disagree with the files
# in the repository; CLANG_FORMAT may name a binary, which must still be version 14.

gr_find_clang_format() {
    local candidate version
    local -a candidates=(clang-format-14 clang-format)
    if [ -n "${CLANG_FORMAT:-}" ]; then candidates=("$CLANG_FORMAT"); fi
    for candidate in "${candidates[@]}"; do
        command -v "$candidate" >/dev/null 2>&1 || continue
        version=$("$candidate" --version 2>/dev/null | sed -nE 's/.*version ([0-9]+)\..*/\1/p' | head -n 1) || true
        if [ "$version" = 14 ]; then
            clang_format=$(command -v "$candidate")
            return 0
        fi
        if [ -n "${CLANG_FORMAT:-}" ]; then
            echo "error: CLANG_FORMAT=$CLANG_FORMAT is clang-format ${version:-of an unknown version}; the style is kept with version 14" >&2
            return 1
        fi
    done
    if [ -n "${CLANG_FORMAT:-}" ]; then
        echo "error: CLANG_FORMAT=$CLANG_FORMAT: no such program" >&2
    else
        echo "error: clang-format 14 not found; bash scripts/install-deps installs it (Debian 12's clang-format package)" >&2
    fi
    return 1
}

# The tracked C++ sources and headers of every layer, NUL-separated. Files given as arguments
# replace the list (each must exist).
gr_format_files() {
    if [ $# -gt 0 ]; then
        local f
        for f in "$@"; do
            if [ ! -f "$f" ]; then
                echo "error: $f: no such file" >&2
                return 1
            fi
            printf '%s\0' "$f"
        done
        return 0
    fi
    if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        echo "error: $(pwd) is not a git checkout; the files to check are the tracked ones" >&2
        return 1
    fi
    local dir
    local -a specs=()
    for dir in engine library game app tests bench; do
        specs+=("$dir/*.h" "$dir/*.cpp")
    done
    # A file deleted in the work tree but still in the index has nothing to format.
    git ls-files -z -- "${specs[@]}" | while IFS= read -r -d '' f; do
        [ -f "$f" ] && printf '%s\0' "$f"
    done
}
