#!/usr/bin/env bash
# A full-window session in a real window, with the client's frame counter: the local game server plays
# tools/peers/full_window.py's stream (a 64 x 64 window with an object in every cell, 100 walking players, tile
# changes and frame marks, 20 times a second) to the client, started through scripts/run.sh with --fps and
# SERVER="Local Server" (the heads' login, then straight into that server), on a virtual screen (Xvfb,
# 1280 x 720) unless DISPLAY is set. Prints the renderer's back end and the client's once-a-second frame rate
# lines, and keeps a screenshot from the middle of the session in OUT (default build/test-output/full-window).
# SECONDS_TO_PLAY (default 40) is the length of the stream. What it needs is installed by scripts/deps.sh --window.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/deps.sh --window
OUT=${OUT:-build/test-output/full-window}
PLAY=${SECONDS_TO_PLAY:-40}
mkdir -p "$OUT"
WORK=$(mktemp -d)
XVFB_PID=""
RUN_PID=""
finish() {
  if [ -n "$RUN_PID" ]; then
    local client
    client=$(pgrep -P "$RUN_PID" -f build/hearthgrid || true)
    [ -n "$client" ] && kill "$client" 2>/dev/null || true
    wait "$RUN_PID" 2>/dev/null || true
  fi
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap finish EXIT
if [ -z "${DISPLAY:-}" ]; then
  export DISPLAY=:78
  Xvfb "$DISPLAY" -screen 0 1280x720x24 >/dev/null 2>&1 &
  XVFB_PID=$!
  sleep 1
fi
python3 tools/peers/full_window.py "$WORK/stream.json" --players 100 --seconds "$PLAY"
GAME_SCRIPT="$WORK/stream.json" SERVER="Local Server" setsid bash scripts/run.sh --fps --size 1280x720 \
  --set FirstLanguage=en >"$WORK/run.out" 2>"$WORK/client.log" &
RUN_PID=$!
echo "Waiting for the login (the first build takes minutes)..." >&2
until grep -q "Accepted" "$WORK/client.log"; do
  kill -0 "$RUN_PID" 2>/dev/null || { echo "the client ended early" >&2; cat "$WORK/client.log" >&2; exit 1; }
  sleep 1
done
sleep $((PLAY / 2))
xwd -root -silent >"$WORK/shot.xwd" && python3 tools/window/xwd2png.py "$WORK/shot.xwd" "$OUT/full-window.png"
sleep $((PLAY - PLAY / 2))
grep "renderer: \|frames a second" "$WORK/client.log" ||
  { echo "no frame rate lines; the client's log:" >&2; cat "$WORK/client.log" >&2; exit 1; }
