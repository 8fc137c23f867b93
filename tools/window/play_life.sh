#!/usr/bin/env bash
# Plays the whole life of tools/peers/life.json in a real window, with mouse clicks and key presses sent from
# outside the process (xdotool), on a virtual screen (Xvfb, 1280 x 720) unless DISPLAY is set; a screenshot of
# each stage goes to OUT (default build/test-output/life-window). The client runs through scripts/run.sh, which
# prints the commands the game server received when it ends. What it needs is installed by
# scripts/deps.sh --window.
#
# The screen points are those of the 1280 x 720 window with the camera on the self player; the pauses are long
# enough for each stage of the script to have arrived (the script waits for each command, never the reverse).
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/deps.sh --window
OUT=${OUT:-build/test-output/life-window}
mkdir -p "$OUT"
LOG=$(mktemp)
XVFB_PID=""
if [ -z "${DISPLAY:-}" ]; then
  export DISPLAY=:77
  Xvfb "$DISPLAY" -screen 0 1280x720x24 >/dev/null 2>&1 &
  XVFB_PID=$!
  sleep 1
fi
GAME_SCRIPT=tools/peers/life.json setsid bash scripts/run.sh --size 1280x720 >/dev/null 2>"$LOG" &
RUN_PID=$!
finish() {
  local client
  client=$(pgrep -P "$RUN_PID" -f build/hearthgrid || true)
  [ -n "$client" ] && kill "$client" 2>/dev/null || true
  wait "$RUN_PID" 2>/dev/null || true
  sed -n '/Commands the game server received/,$p' "$LOG"
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -f "$LOG"
}
trap finish EXIT

shot() { xwd -root -silent >"$OUT/$1.xwd" && python3 tools/window/xwd2png.py "$OUT/$1.xwd" "$OUT/$1.png" && rm "$OUT/$1.xwd"; }
click() { xdotool mousemove "$1" "$2" click 1; }

echo "Waiting for the login (the first build takes minutes)..." >&2
until grep -q "Accepted" "$LOG"; do
  kill -0 "$RUN_PID" 2>/dev/null || { echo "the client ended early" >&2; cat "$LOG" >&2; exit 1; }
  sleep 1
done
sleep 3; shot 01-born
sleep 6; shot 02-carried
click 900 300                      # a tap while carried: JUMP
sleep 10; shot 03-grown
click 731 418                      # the gooseberry beside her: USE 3 0
sleep 2; shot 04-holding-berry
xdotool mousemove 749 387 mousedown 1   # a drag from the berry onto herself: SELF
for p in "729 381" "709 375" "689 369" "669 363" "640 360"; do sleep 0.05; xdotool mousemove $p; done
sleep 0.05; xdotool mouseup 1
sleep 2; shot 05-ate
click 1176 538                     # the keyboard button, a line and Return: SAY
sleep 1; xdotool type --delay 60 "hello mother"; shot 06-typing
xdotool key Return
sleep 3; shot 07-naming-the-pet    # the puppy has come; its naming keyboard is open
xdotool type --delay 60 "Rex"; xdotool key Return
sleep 2; click 965 672             # the pet button, then Follow
sleep 1; shot 08-pet-commands
click 966 364
sleep 3; shot 09-daughter
click 731 385                      # a tap on the daughter picks her up: BABY
sleep 3; click 1176 468            # the name button
sleep 1; xdotool type --delay 60 "Ada"; shot 10-naming-the-daughter
xdotool key Return
sleep 4; shot 11-stranger
xdotool mousemove 458 160 mousedown 1; sleep 0.8; xdotool mouseup 1   # held on the stranger: his description
sleep 1; click 1176 328            # the vote button
sleep 1; shot 12-vote
click 520 391                      # OK
sleep 2; shot 13-voted
sleep 8; shot 14-shutdown-notice
sleep 8; shot 15-death
