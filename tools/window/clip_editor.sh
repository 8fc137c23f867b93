#!/usr/bin/env bash
# Makes a clip in the clip editor and plays it in a game, in a real window, with mouse drags and clicks sent
# from outside the process (tools/window/xpointer.py, through the XTest extension), on a virtual screen (Xvfb, 1280 x 720) unless DISPLAY is set: lobby ->
# editor, record mode, a drag of the puppet's front hand, save, back to the lobby, get born on the local game
# server (tools/peers/game_peer.py, through scripts/run.sh), the clip list of the HUD, the first clip. The game
# server's record must then hold a "PLAY_ANIM" command whose bytes decode as a stored clip with a v2 pack that
# holds the recorded front-arm track (tools/window/check_play_anim.py). Screenshots go to OUT (default
# build/test-output/clip-window). What it needs is installed by scripts/deps.sh --window.
#
# The screen points are those of the 1280 x 720 window: the lobby's editor button at the bottom left, the
# editor's buttons along its top right, the puppet's front hand on the left, the server browser's first row.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/deps.sh --window
OUT=${OUT:-build/test-output/clip-window}
mkdir -p "$OUT"
LOG=$(mktemp)
DATA=$(mktemp -d)
XVFB_PID=""
if [ -z "${DISPLAY:-}" ]; then
  export DISPLAY=:78
  Xvfb "$DISPLAY" -screen 0 1280x720x24 >/dev/null 2>&1 &
  XVFB_PID=$!
  sleep 1
fi
DATA_DIR="$DATA" setsid bash scripts/run.sh --size 1280x720 >/dev/null 2>"$LOG" &
RUN_PID=$!
finish() {
  local client
  client=$(pgrep -P "$RUN_PID" -f build/hearthgrid || true)
  [ -n "$client" ] && kill "$client" 2>/dev/null || true
  wait "$RUN_PID" 2>/dev/null || true
  sed -n '/Commands the game server received/,$p' "$LOG" >"$OUT/commands.txt"
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$LOG" "$DATA"
}
trap finish EXIT

shot() { xwd -root -silent >"$OUT/$1.xwd" && python3 tools/window/xwd2png.py "$OUT/$1.xwd" "$OUT/$1.png" && rm "$OUT/$1.xwd"; }
click() { python3 tools/window/xpointer.py click $1 $2; }
wait_log() {
  until grep -q "$1" "$LOG"; do
    kill -0 "$RUN_PID" 2>/dev/null || { echo "the client ended early" >&2; cat "$LOG" >&2; exit 1; }
    sleep 0.5
  done
}

echo "Waiting for the start (the first build takes minutes)..." >&2
wait_log "loading scene start"
until grep -q "loading scene lobby" "$LOG"; do   # the first start's about notice, until the lobby comes
  sleep 2; click ${ABOUT_OK:-640 565}
done
sleep 4; shot 01-lobby
click ${EDITOR_BUTTON:-1094 664}
wait_log "loading scene customAnimator"
sleep 4; shot 02-editor
click ${RECORD_BUTTON:-1046 30}         # record mode
sleep 0.5
# The front hand, dragged up and forward over a second and a half.
read -r HX HY <<<"${HAND:-272 372}"
python3 tools/window/xpointer.py drag "$HX" "$HY" $((HX + 108)) $((HY - 142)) 30 1.5
sleep 1; shot 03-recorded
click ${SAVE_BUTTON:-752 30}            # save
sleep 1; shot 04-saved
click ${RETURN_BUTTON:-556 30}          # back to the lobby
until [ "$(grep -c "loading scene lobby" "$LOG")" -ge 2 ]; do sleep 0.5; done
sleep 4; shot 05-lobby-again
click ${BORN_BUTTON:-640 330}           # get born: the server browser
sleep 4; shot 06-browser                # the local server's row comes chosen
click ${PLAY_BUTTON:-900 672}           # play
wait_log "Accepted"
sleep 4; shot 07-game
click ${CLIP_LIST_BUTTON:-1036 680}     # the HUD's clip list
sleep 1.5; shot 08-clip-list
click ${FIRST_CLIP:-680 540}            # the first clip (the one just edited)
sleep 2; shot 09-playing
trap - EXIT
finish
python3 tools/window/check_play_anim.py "$OUT/commands.txt" 2
