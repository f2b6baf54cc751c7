#!/usr/bin/env bash
# scripts/play reaches the GM service it starts whatever data folder the game is given: the
# game, run headless for a few seconds with --data-dir, is known to the service as a player.
set -euo pipefail
src="$1"
build="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
status=0
GM_SERVER_HOME="$tmp/home" XDG_DATA_HOME="$tmp/xdg" RICOCHET_PLAY_BUILD="$build" \
  timeout 120 "$src/scripts/play" --headless --realtime --seconds 6 \
  --content-dir "$src/content" --data-dir "$tmp/data" >"$tmp/out" 2>&1 || status=$?
players=$(python3 - "$tmp/home/gm.sqlite" <<'PY'
import sqlite3, sys
try:
    print(sqlite3.connect(sys.argv[1]).execute("select count(*) from players").fetchone()[0])
except sqlite3.Error as e:
    print(0)
PY
)
if [ "$status" -ne 0 ] || [ "$players" -lt 1 ]; then
  echo "FAIL: status $status, players known to the service: $players; the output:"
  cat "$tmp/out"
  exit 1
fi
