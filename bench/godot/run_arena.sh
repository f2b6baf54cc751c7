#!/usr/bin/env bash
# Runs the arena in Godot 3 headless (Debian's godot3-server, not part of CI) at each number
# of bullets and prints the mean frame time; compare with engine_physics_bench's
# BM_ArenaWorldFrame and BM_ArenaOurLayer (scripts/bench engine_physics).
#   bench/godot/run_arena.sh [frames]
set -euo pipefail
cd "$(dirname "$0")"
if ! command -v godot3-server >/dev/null; then
  echo "run_arena.sh: needs godot3-server (apt-get install -y --no-upgrade godot3-server)" >&2
  exit 1
fi
frames=${1:-500}
for bullets in 10 100 300 1000; do
  godot3-server --path . -s arena.gd --fixed-fps 50 -- --bullets=$bullets --frames=$frames 2>&1 |
    grep '^godot '
done
