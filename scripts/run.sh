#!/usr/bin/env bash
# Builds the client, starts the local head server and game server of tools/peers/ on 127.0.0.1 and runs the
# client connected to them: it fetches its account over HTTPS (the head server's key, made at start, is
# pinned for this run), logs in to the game server and shows the world it sends; when that server closes the
# connection the death screen shows. The peers stop when the client ends. Extra arguments go to the client
# (see --help).
set -euo pipefail
cd "$(dirname "$0")/.."
# The build's progress goes to standard error, so it shows while the first build takes its minutes.
echo "Building the client (the first build takes a few minutes)..." >&2
bash scripts/build.sh --target hearthgrid >&2
RUN_DIR=$(mktemp -d)
PIDS=()
cleanup() {
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${PIDS[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$RUN_DIR"
}
trap cleanup EXIT

# The first line a peer prints once it is ready (waits while the peer runs).
first_line() {
  local file=$1 pid=$2
  while [ ! -s "$file" ] || ! grep -q . "$file"; do
    kill -0 "$pid" 2>/dev/null || { echo "a local peer did not start" >&2; exit 1; }
    sleep 0.1
  done
  head -n 1 "$file"
}

python3 -u tools/peers/head_peer.py --record "$RUN_DIR/head.jsonl" >"$RUN_DIR/head.out" &
PIDS+=($!)
HEAD_INFO=$(first_line "$RUN_DIR/head.out" "${PIDS[-1]}")
HEAD_PORT=$(python3 -c 'import json,sys; print(json.loads(sys.argv[1])["port"])' "$HEAD_INFO")
HEAD_KEY=$(python3 -c 'import json,sys; print(json.loads(sys.argv[1])["pubkey"])' "$HEAD_INFO")

# The game server sends a world (map chunks around the cell (0, 0), tile changes, frame marks), keeps it for 30
# seconds and closes the connection (tools/peers/world_demo.json, described in docs/protocol.md).
python3 -u tools/peers/game_peer.py --script tools/peers/world_demo.json --record "$RUN_DIR/commands.txt" >"$RUN_DIR/game.out" &
PIDS+=($!)
GAME_PORT=$(first_line "$RUN_DIR/game.out" "${PIDS[-1]}" | sed 's/^PORT //')

# Without a display (a server, a container) the client runs headless for the length of the session and leaves a
# screenshot of its last frame.
EXTRA=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [[ " $* " != *" --headless "* ]]; then
  EXTRA=(--headless --frames 600 --screenshot session.png)
  echo "No display: running headless; the last frame goes to $(pwd)/session.png" >&2
fi

./build/hearthgrid "${EXTRA[@]}" --connect "127.0.0.1:$GAME_PORT" \
  --set "HeadServer1=https://127.0.0.1:$HEAD_PORT/" --set "HeadServer2=https://127.0.0.1:$HEAD_PORT/" \
  --set "PinnedPubKey=$HEAD_KEY" "$@"
