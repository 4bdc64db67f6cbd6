#!/usr/bin/env bash
# Fails when the program given links any of the engine's test helpers (namespace engine::testing):
# they belong to the engine_testing library, which only tests and benchmarks link.
set -euo pipefail
program=${1:?usage: check_no_test_code.sh PROGRAM}
symbols=$(nm -C --defined-only "$program") || { echo "error: cannot read the symbols of $program" >&2; exit 2; }
if found=$(grep -m 5 'engine::testing::' <<<"$symbols"); then
    echo "$program links test helpers, for example:"
    echo "$found"
    exit 1
fi
echo "$program links no test helpers."
