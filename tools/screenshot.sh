#!/usr/bin/env bash
# Takes a screenshot of the player's first scene.
#   tools/screenshot.sh OUT.png [FRAMES] [--xvfb]
# Offscreen by default (no display needed); --xvfb runs it in a real window on a virtual X server.
set -euo pipefail
out="${1:?usage: tools/screenshot.sh OUT.png [FRAMES] [--xvfb]}"
frames="${2:-60}"
mode="${3:-}"
root="$(cd "$(dirname "$0")/.." && pwd)"
player="${GR_PLAYER:-$root/build/debug/app/gear-runner}"
[ -x "$player" ] || { echo "no player at $player: build first (cmake --build --preset debug)" >&2; exit 1; }
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$data}"
if [ "$mode" = "--xvfb" ]; then
  xvfb-run -a -s "-screen 0 1280x1024x24" "$player" --frames "$frames" --fixed-dt 0.0166667 \
    --data-dir "$data" --screenshot "$out"
else
  "$player" --headless --frames "$frames" --fixed-dt 0.0166667 --data-dir "$data" --screenshot "$out"
fi
echo "wrote $out"
