#!/usr/bin/env python3
"""A local game server for tests: listens on 127.0.0.1, greets each client with "SN", records every command
the client sends, and plays a scripted stream of server messages.

Usage:
  game_peer.py [--port N] [--script FILE] [--record FILE] [--send TEXT ...] [--bytewise] [--no-sn]
               [--close] [--connections N] [--life-score N] [--anim-echo SELF[,OTHER...]] [--signals DIR]

With --anim-echo (or the script's "animEcho"), every "PLAY_ANIM guid compress data" command is answered as the
game server answers it: one "ANIM_START" message with a line "id guid compress data" for the sender's own
player id and for each other listed player, then a frame mark.

Prints "PORT <n>" on its first output line once it listens. Each connection gets its own session (the greeting
and the script from the start), served beside the others; after --connections sessions (default 1) the peer
exits once they have ended, and with --connections 0 it serves sessions until it is stopped, as a game server
does. The script format is described in docs/protocol.md ("The local game peer"). With --signals DIR, a
script's pause that names a signal ({"wait": S, "signal": NAME}) lasts until the file DIR/NAME exists instead:
a test that must see what the client shows before the next message comes says so by making that file. --life-score N sends
"LIFE_SCORE" with the accumulated score N right after the script's first "ACCEPTED" (at the script's end when
it has none).
"""
import argparse
import codecs
import json
import os
import socket
import struct
import sys
import threading
import time
import zlib


def frame_hash(payload: bytes, backslash: bool = False) -> bytes:
    return (b"\\" if backslash else b"") + payload + b"#"


def frame_length(payload: bytes) -> bytes:
    return b"$" + str(len(payload)).encode() + b"#" + payload


def to_bytes(text) -> bytes:
    # Texts in scripts stand for bytes 0-255 (latin-1), so any byte can be written as \u00XX.
    return text.encode("latin-1")


def anim_start(command, ids):
    """The server's answer to a "PLAY_ANIM" command: ANIM_START with one line per player id, then a frame mark."""
    parts = command.split(" ")
    if len(parts) != 4 or parts[0] != "PLAY_ANIM":
        return None
    body = "".join("%d %s %s %s\n" % (i, parts[1], parts[2], parts[3]) for i in ids)
    return frame_hash(to_bytes("ANIM_START\n" + body)) + frame_hash(b"FM\n")


class Client:
    def __init__(self, conn, record, anim_echo=None):
        self.conn = conn
        self.record = record
        self.anim_echo = anim_echo or []
        self.commands = []
        self.cond = threading.Condition()
        self.send_lock = threading.Lock()
        self.closed = False
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        buf = b""
        try:
            while True:
                data = self.conn.recv(4096)
                if not data:
                    break
                buf += data
                while b"#" in buf:
                    cmd, buf = buf.split(b"#", 1)
                    text = cmd.decode("latin-1")
                    # Recorded before the script hears of it, so that a script that ends at once leaves it written.
                    self.record(text)
                    if self.anim_echo and text.startswith("PLAY_ANIM "):
                        echo = anim_start(text, self.anim_echo)
                        if echo:
                            with self.send_lock:
                                self.conn.sendall(echo)
                    with self.cond:
                        self.commands.append(text)
                        self.cond.notify_all()
        except OSError:
            pass
        with self.cond:
            self.closed = True
            self.cond.notify_all()

    def wait_for(self, prefix, timeout):
        deadline = time.monotonic() + timeout
        with self.cond:
            while True:
                for i, c in enumerate(self.commands):
                    if c.startswith(prefix):
                        del self.commands[: i + 1]
                        return True
                left = deadline - time.monotonic()
                if self.closed or left <= 0:
                    return False
                self.cond.wait(left)

    def send_segments(self, data: bytes, split=None, bytewise=False, pause=0.002):
        """Sends data as separate TCP segments: at the given cut positions, or one byte per segment."""
        if bytewise:
            cuts = list(range(1, len(data)))
        else:
            cuts = sorted(c for c in (split or []) if 0 < c < len(data))
        start = 0
        with self.send_lock:
            for cut in cuts + [len(data)]:
                self.conn.sendall(data[start:cut])
                start = cut
                if cut != len(data):
                    # Give each piece its own segment (no-delay is set; the pause lets the client read it alone).
                    time.sleep(pause)


def chunk_cells(mc):
    """The cell text of a map chunk: "cells" as given, or every cell "fill" (default "0:0:0") with the tokens
    of "set" ({"dx,dy": token}, offsets from the chunk's corner) in their places."""
    if "cells" in mc:
        return mc["cells"]
    w, h = mc["w"], mc["h"]
    cells = [mc.get("fill", "0:0:0")] * (w * h)
    for key, token in mc.get("set", {}).items():
        dx, dy = (int(v) for v in key.split(","))
        if 0 <= dx < w and 0 <= dy < h:
            cells[dy * w + dx] = token
    return " ".join(cells)


JUNK_LINES = [
    "[2026-12-19 03:40:00.123] [error] Connection failed: connection refused (10061) to 127.0.0.1:8005",
    "[2026-12-19 03:40:00.124] [warning] Exception caught for the close is: game::MalformedStreamException",
    "MX\n1 2 3 4 [info] Accepted 6 7 8",
    "CLIENT_MAP_ORIGIN\nO 1 2 [info] login as someone\r\n[error] \x1b[2J forged",
    "PU\n[2026-12-19 03:40:00.125] [error] The account has no password: the login is not sent.",
]


def junk(size, hashes):
    """size bytes of lines shaped like log lines (some led by message keywords), each ended by "#" when hashes
    is set, else by a line break only."""
    out = bytearray()
    i = 0
    while len(out) < size:
        out += to_bytes(JUNK_LINES[i % len(JUNK_LINES)] + " %d" % i) + (b"#" if hashes else b"\n")
        i += 1
    return bytes(out[:size])


def build(step):
    """The bytes of one scripted message step."""
    if "mc" in step:
        mc = step["mc"]
        head = "MC\n%d %d %d %d\n" % (mc["w"], mc["h"], mc["x"], mc["y"])
        return frame_length(to_bytes(head) + b"#" + zlib.compress(to_bytes(chunk_cells(mc))))
    if "cm" in step:
        inner = to_bytes(step["cm"])
        if not step.get("innerFramed", False):
            inner += b"#"
        return frame_length(b"CM\n#" + zlib.compress(inner))
    if "fm" in step:
        return frame_hash(b"FM\n")
    if "raw" in step:
        return to_bytes(step["raw"])
    if "junk" in step:
        return junk(int(step["junk"]), step.get("hashes", False))
    text = to_bytes(step["send"])
    if step.get("framing", "hash") == "length":
        return frame_length(text)
    return frame_hash(text, step.get("backslash", False))


def sn_message(args):
    return "SN\n%s\n%d\n%d\n%s\n%s\n" % (args.sn_first, args.sn_seq, args.sn_version, args.server_id, args.lineage_id)


RECORD_LOCK = threading.Lock()


def pause(step, signals):
    """A "wait" step: its seconds; with a signal folder and a "signal" name, until that file exists there (at
    most "timeout" seconds, default 600). False when the signal never came."""
    if not (signals and "signal" in step):
        time.sleep(float(step["wait"]))
        return True
    path = os.path.join(signals, step["signal"])
    deadline = time.monotonic() + float(step.get("timeout", 600))
    while not os.path.exists(path):
        if time.monotonic() > deadline:
            return False
        time.sleep(0.01)
    return True


def serve(conn, args, script, out):
    def record(text):
        with RECORD_LOCK:
            out.write(text.replace("\n", "\\n") + "\n")
            out.flush()

    echo = script.get("animEcho")
    ids = [echo["self"]] + list(echo.get("others", [])) if echo else []
    if args.anim_echo:
        ids = [int(v) for v in args.anim_echo.split(",") if v]
    client = Client(conn, record, ids)
    steps = list(script.get("steps", []))
    if script.get("sn", not args.no_sn):
        steps.insert(0, {"send": sn_message(args), "bytewise": args.bytewise})
    for step in steps:
        if "expect" in step:
            if not client.wait_for(step["expect"], step.get("timeout", 20)):
                sys.stderr.write("game_peer: no %s from the client\n" % step["expect"])
                break
            continue
        if step.get("close"):
            break
        if step.get("reset"):
            # A reset instead of an orderly close: the client's next receive fails.
            # The reader is let go first (a socket closed while a receive waits on it closes only after).
            conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            conn.shutdown(socket.SHUT_RD)
            client.reader.join(timeout=5)
            conn.close()
            return
        if "wait" in step:
            if not pause(step, args.signals):
                sys.stderr.write("game_peer: no signal %s\n" % step["signal"])
                break
            continue
        data = build(step)
        try:
            client.send_segments(data, step.get("split"), step.get("bytewise", False))
        except OSError:
            break
    else:
        if not (script.get("close", False) or args.close):
            # Keep the connection until the client closes it.
            client.reader.join()
    try:
        conn.shutdown(socket.SHUT_RDWR)
    except OSError:
        pass
    conn.close()
    client.reader.join(timeout=5)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--script", help="JSON script file")
    ap.add_argument("--record", help="file that gets every client command, one per line (default: stdout)")
    ap.add_argument("--send", action="append", default=[], help="a message to send (hash framing); repeatable")
    ap.add_argument("--bytewise", action="store_true", help="send the SN greeting one byte per segment")
    ap.add_argument("--no-sn", action="store_true", help="do not greet with SN")
    ap.add_argument("--close", action="store_true", help="close the connection after the script")
    ap.add_argument("--connections", type=int, default=1,
                    help="sessions to serve before exiting (0: serve until stopped)")
    ap.add_argument("--sn-first", default="0/0")
    ap.add_argument("--sn-seq", type=int, default=4242)
    ap.add_argument("--sn-version", type=int, default=1)
    ap.add_argument("--server-id", default="localpeer")
    ap.add_argument("--lineage-id", default="none")
    ap.add_argument("--life-score", type=int, default=None, help="send LIFE_SCORE with this score after ACCEPTED")
    ap.add_argument("--anim-echo", help="answer PLAY_ANIM with ANIM_START for these player ids (the sender's first)")
    ap.add_argument("--signals", help="folder whose files end the script's pauses that name them")
    args = ap.parse_args()

    script = {"steps": []}
    if args.script:
        with open(args.script, "r", encoding="utf-8") as f:
            script = json.load(f)
    script.setdefault("steps", [])
    # Command-line messages take escapes ("\\n" for a line break).
    script["steps"] = [{"send": codecs.decode(s, "unicode_escape")} for s in args.send] + script["steps"]
    if args.life_score is not None:
        score = {"send": "LIFE_SCORE\n%d %d\n" % (args.life_score, args.life_score)}
        steps = script["steps"]
        at = next((i + 1 for i, st in enumerate(steps) if st.get("send", "").startswith("ACCEPTED")), len(steps))
        steps.insert(at, score)

    out = open(args.record, "a", encoding="utf-8") if args.record else sys.stdout
    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", args.port))
    srv.listen(16)
    print("PORT %d" % srv.getsockname()[1], flush=True)
    sessions = []
    served = 0
    while args.connections <= 0 or served < args.connections:
        conn, _ = srv.accept()
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        session = threading.Thread(target=serve, args=(conn, args, script, out), daemon=True)
        session.start()
        sessions = [t for t in sessions if t.is_alive()] + [session]
        served += 1
    srv.close()
    for session in sessions:
        session.join()


if __name__ == "__main__":
    main()
