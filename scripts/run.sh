#!/usr/bin/env bash
# Builds the client, starts the local peers of tools/peers/ (two head servers on 127.0.0.1 and 127.0.0.2, two
# game servers, the configuration and description servers, the lineage server, the private-server root service) and
# runs the client with them: it starts in the
# start scene and enters the lobby; its get-born button opens the server browser, which lists the servers of
# the heads (fetched over HTTPS, each head's key made with the build and pinned for this run) with their pings; the
# chosen server's play button logs in and shows the world it sends; when that server closes the connection the
# death screen shows, and its OK leads back to the lobby, whose family-tree button then shows the family of the
# life just played. Without a display the client plays that road by
# itself and keeps a screenshot of each screen in road/. SERVER=NAME joins that listed server directly instead
# (no lobby). The peers stop when the client ends. Extra arguments go to the client (see --help).
set -euo pipefail
cd "$(dirname "$0")/.."
HEAD1_ADDR=${HEAD1_ADDR:-127.0.0.1}
HEAD2_ADDR=${HEAD2_ADDR:-127.0.0.2}
# The build's progress goes to standard error, so it shows while the first build takes its minutes. Each head's
# TLS key (4096-bit RSA, seconds to make) is made once with the build and kept in build/peer-keys/.
echo "Building the client (the first build takes a few minutes)..." >&2
bash scripts/build.sh --target hearthgrid peer_keys >&2
KEYS=build/peer-keys
RUN_DIR=$(mktemp -d)
PIDS=()
cleanup() {
  if [ -s "$RUN_DIR/commands.txt" ]; then
    echo "Commands the game server received:" >&2
    sed 's/^\(LOGIN [^ ]*\) .*/\1 .../' "$RUN_DIR/commands.txt" >&2
  fi
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${PIDS[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$RUN_DIR"
}
trap cleanup EXIT

# Every peer starts at once; the first line a peer prints once it is ready is read after (waits while the peer
# runs).
first_line() {
  local file=$1 pid=$2
  while [ ! -s "$file" ] || ! grep -q . "$file"; do
    kill -0 "$pid" 2>/dev/null || { echo "a local peer did not start" >&2; exit 1; }
    sleep 0.1
  done
  head -n 1 "$file"
}

# Two game servers, each serving one session after another for as long as the run lasts: the first plays
# GAME_SCRIPT, by default a world (map chunks around the cell (0, 0), tile changes, frame marks) kept for 30
# seconds before it closes the connection (tools/peers/world_demo.json; GAME_SCRIPT=tools/peers/life.json plays
# a whole life with the mouse and keyboard; both are described in docs/protocol.md); the second only greets and
# keeps the connection. The commands the client sent are printed when the run ends.
GAME_SCRIPT=${GAME_SCRIPT:-tools/peers/world_demo.json}
python3 -u tools/peers/game_peer.py --connections 0 --script "$GAME_SCRIPT" --server-id TG9jYWwgU2VydmVy \
  --lineage-id 20 --record "$RUN_DIR/commands.txt" >"$RUN_DIR/game.out" &
GAME_PID=$!
PIDS+=($!)
python3 -u tools/peers/game_peer.py --connections 0 --record "$RUN_DIR/commands2.txt" >"$RUN_DIR/game2.out" &
GAME2_PID=$!
PIDS+=($!)

# The configuration server and the description server (plain HTTP).
python3 -u tools/peers/web_peer.py --role config >"$RUN_DIR/config.out" &
CONFIG_PID=$!
PIDS+=($!)
python3 -u tools/peers/web_peer.py --role descriptions >"$RUN_DIR/desc.out" &
DESC_PID=$!
PIDS+=($!)
GAME_PORT=$(first_line "$RUN_DIR/game.out" "$GAME_PID" | sed 's/^PORT //')
GAME2_PORT=$(first_line "$RUN_DIR/game2.out" "$GAME2_PID" | sed 's/^PORT //')
CONFIG_PORT=$(first_line "$RUN_DIR/config.out" "$CONFIG_PID" | sed 's/^PORT //')
DESC_PORT=$(first_line "$RUN_DIR/desc.out" "$DESC_PID" | sed 's/^PORT //')

# The lineage server: a family of six generations on the first game server ("Local Server", lineage 20), in
# which player 1 - the life the first game server gives the client - is a child of the family's first ancestor.
# Every lineage host name is resolved to 127.0.0.1, so the lobby's family tree shows that family once a game
# has been played (or at once with --set "DeepLink=version=v1&action=lineage&playerId=1&serverId=TG9jYWwgU2VydmVy&lineageId=20").
python3 -u tools/peers/lineage_peer.py --server-id TG9jYWwgU2VydmVy >"$RUN_DIR/lineage.out" &
PIDS+=($!)
LINEAGE_PORT=$(first_line "$RUN_DIR/lineage.out" "${PIDS[-1]}" | sed 's/^PORT //')

# What the heads list: the two game servers (the first with a description and a classifier), an event server
# that only a ticket holder sees, and a preview line.
python3 - "$GAME_PORT" "$GAME2_PORT" "$DESC_PORT" >"$RUN_DIR/servers.json" <<'PY'
import base64, json, sys
game, game2, desc = sys.argv[1:4]
name = lambda t: base64.b64encode(t.encode()).decode()
classifier = json.dumps({"expression": "totalSessions >= 0", "observe_expression": "true", "tier": 0, "language": "en"})
print(json.dumps([
    {"version": "3.1.0", "type": 256, "currPlayers": 1, "maxPlayers": 40, "serverId": name("Local Server"),
     "addr": "127.0.0.1 http://127.0.0.1:%s/desc/one.json %s" % (desc, classifier), "port": int(game),
     "currObservers": 0, "maxObservers": 4},
    {"version": "3.1.0", "type": 0, "currPlayers": 0, "maxPlayers": 20, "serverId": name("Local Server 2"),
     "addr": "127.0.0.1 http://127.0.0.1:%s/desc/two.json" % desc, "port": int(game2)},
    {"version": "3.1.0", "type": 10, "currPlayers": 0, "maxPlayers": 20, "serverId": name("Event") + " evt1",
     "addr": "127.0.0.1 none", "port": int(game2)},
    {"version": "3.1.0", "type": 32, "currPlayers": 0, "maxPlayers": 50, "serverId": name("Preview"), "addr": "127.0.0.1",
     "port": 1}]))
PY

# Two head servers, each with its own key (kept in build/peer-keys/ and pinned for this run), on two loopback
# addresses; the second head's key also serves the private-server root service.
python3 -u tools/peers/head_peer.py --host "$HEAD1_ADDR" --key-dir "$KEYS/head1" --servers "$RUN_DIR/servers.json" \
  --record "$RUN_DIR/head.jsonl" >"$RUN_DIR/head.out" &
HEAD_PID=$!
PIDS+=($!)
python3 -u tools/peers/head_peer.py --host "$HEAD2_ADDR" --key-dir "$KEYS/head2" --servers "$RUN_DIR/servers.json" \
  --record "$RUN_DIR/head2.jsonl" >"$RUN_DIR/head2.out" &
HEAD2_PID=$!
PIDS+=($!)
HEAD_INFO=$(first_line "$RUN_DIR/head.out" "$HEAD_PID")
HEAD2_INFO=$(first_line "$RUN_DIR/head2.out" "$HEAD2_PID")
read -r HEAD_PORT HEAD_KEY HEAD2_PORT HEAD2_KEY < <(python3 -c '
import json, sys
a, b = json.loads(sys.argv[1]), json.loads(sys.argv[2])
print(a["port"], a["pubkey"], b["port"], b["pubkey"])' "$HEAD_INFO" "$HEAD2_INFO")

# The private-server root service: every user owns a solo server and a server to share, which it prepares for
# two seconds and then runs as the first game server (tools/peers/root_peer.py).
python3 -u tools/peers/root_peer.py --key "$KEYS/head2/key.pem" --cert "$KEYS/head2/cert.pem" \
  --game-server "127.0.0.1:$GAME_PORT" --server-version 3.1.0 --record "$RUN_DIR/root.jsonl" >"$RUN_DIR/root.out" &
PIDS+=($!)
ROOT_PORT=$(first_line "$RUN_DIR/root.out" "${PIDS[-1]}" | python3 -c 'import json,sys; print(json.load(sys.stdin)["port"])')

# Without a display (a server, a container) the client runs headless and plays the road by itself: the lobby,
# the server browser with the pings, the chosen server (SERVER, default "Local Server"), its world, the death
# screen and the lobby again, keeping a screenshot of each screen and a log of the steps in road/.
EXTRA=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [[ " $* " != *" --headless "* ]]; then
  mkdir -p road
  EXTRA=(--headless --autoplay road --set "AutoplayServer=${SERVER:-Local Server}")
  echo "No display: playing the road headless; screenshots and road.txt go to $(pwd)/road/" >&2
fi

# SERVER=NAME with a display joins that listed server directly ("*" the first that can be joined), as do the
# client's own --connect and --server.
WAY=()
if [ -n "${SERVER:-}" ] && [ ${#EXTRA[@]} -eq 0 ] && [[ " $* " != *" --connect "* ]] && [[ " $* " != *" --server "* ]]; then
  WAY=(--server "$SERVER")
fi

# Each run is a new user's (a fresh data folder, so the about information shows and no play cooldown is left
# from an earlier run) unless DATA_DIR names a folder to keep; the tutorial switch is off so that get-born opens
# the server browser (--set EnterTutorialMode=1 after the command turns it on).
DATA=(--data-dir "${DATA_DIR:-$RUN_DIR/data}")
if [[ " $* " == *" --data-dir "* ]]; then DATA=(); fi

./build/hearthgrid "${DATA[@]}" --set EnterTutorialMode=0 "${EXTRA[@]}" "${WAY[@]}" \
  --set "HeadServer1=https://$HEAD1_ADDR:$HEAD_PORT/" --set "HeadServer2=https://$HEAD2_ADDR:$HEAD2_PORT/" \
  --set "PinnedPubKey=$HEAD_KEY" --set "PinnedMainKey=$HEAD2_KEY" --set "PrivateServerRoot=https://127.0.0.1:$ROOT_PORT" \
  --set "ConfigServer=http://127.0.0.1:$CONFIG_PORT" \
  --set "LineageServerPort=$LINEAGE_PORT" --set "LineageServerAddress=127.0.0.1" "$@"
