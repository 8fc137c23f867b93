#!/usr/bin/env python3
"""Writes the seeds of the game-stream fuzz target (fuzz/fuzz_receive.cpp) into fuzz/corpus/receive/.

Each seed is what a game server sends in a session after the login: its answer, a map chunk and a frame mark,
the self player and another one, then the records of one kind, each group closed by a frame mark (records of
players and creatures are applied at their frame's mark), and a last frame mark. (The fuzzed session has no
account password, so a greeting ends it at once: only the seeds of the greeting carry one.) The first byte chooses the sizes of the pieces the
socket hands over; every kind is written twice, with the bytes 0 and 200.

    python3 tools/fuzz/receive_seeds.py [folder]
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "peers"))
from game_peer import build  # noqa: E402

STATUS = "0 0 0 0 0 0 0 0 -1 0 0.5 1 1 {x} {y} {age} 3600 1.5 0;0;0;0;0;0;0 0 0 -1"


def pu(pid, x=0, y=0, age=20.0, display=19):
    return "%d %d " % (pid, display) + STATUS.format(x=x, y=y, age=age)


GREETING = {"send": "SN\n0/0\n4242\n1\nc2VydmVy\n20\n"}


def start():
    return [
        {"send": "ACCEPTED\n"},
        {"mc": {"x": -8, "y": -8, "w": 16, "h": 16, "fill": "0:0:0",
                "set": {"11,8": "0:0:31", "13,11": "0:0:33", "5,12": "0:0:30", "12,4": "0:0:121,31,31"}}},
        {"send": "FMLYLANG\nen\n"},
        {"fm": True},
        # The self player (the first status after the login) and another one beside it. A "PU" message's lines
        # are handled last line first, so the self player's line comes last.
        {"send": "PU\n%s\n%s\n" % (pu(20, 2, 1, 30), pu(10, 0, 0, 20.5))},
        {"fm": True},
    ]


def group(*texts):
    return [{"send": t} for t in texts] + [{"fm": True}]


KINDS = {
    "greeting": [[GREETING, {"send": "ACCEPTED\n"}]],
    "greeting_refused": [[GREETING, {"send": "SERVER_FULL\n"}]],
    "map": [
        group("MX\n3 0 0 0 10 -1 -1 0\n4 5 6 7,8:9 8 2 9 10 1 1 2.5\n1 1 0 33 10 2 0 33\n",
              "CLIENT_MAP_ORIGIN\nO 100 -200\n"),
        [{"mc": {"x": 8, "y": -8, "w": 8, "h": 8, "fill": "1:0:0:10:2:0:33", "set": {"1,1": "2:0:30,31"}}},
         {"fm": True}],
        group("MX\n2 1 0 0 10 2 0 0 3 1 1.5\n"),
    ],
    "player_status": [
        group("PU\n%s\n20 19 1 1 10 11 33,44:45:46,47 1 3 4 12 0 0.5 1 0 7 8 12.5 60 3.25 1,2;0;3;0;0;0;0 1 44 -1 1 0 2\n"
              % pu(10, 1, 0, 21)),
        group("PU\n30 19 0 0 0 0 0 0 0 0 -1 0 0.5 1 1 3 0 0.1 3600 1.5 0;0;0;0;0;0;0 0 0 -1\n", "LN\n30 10 20\n",
              "NM\n30 ADA\n"),
        group("PU\n20 X X 30 reason_killed_33\n"),
    ],
    "player_moves": [
        group("PM\n20 0 0 1.2 1.2 0 1 0 2 0\n"),
        group("PU\n%s\n" % pu(20, 2, 0, 30), "PM\n20 2 0 1.6 1.6 0 -1 0 -2 0 -3 0 -4 0\n"),
        group("PM\n10 0 0 2 2 0 1 0 1 1 2 1 1\n"),
    ],
    "player_food": [
        group("FX\n1 4 0 0 1.5 -1\n", "HX\n0.5\n"),
        group("FX\n6 14 31 3 3.75 10 2 3\n", "PU\n%s\n" % pu(10, 0, 0, 22).replace("0 0 -1", "1 31 10")),
    ],
    "player_talk": [
        group("PS\n10 aGVsbG8gbW90aGVy\n20/1 SGVsbG8=\n", "LS\n1 2 hi there\n", "PE\n20 3 20\n"),
        group("NM\n20 EVE STONE\n", "CU\n20 2\n", "CX\n\n3\n"),
    ],
    "player_ends": [
        group("DY\n20 1\n", "HE\n20\n"),
        group("PO\n20\n", "GV\n2 1 20\n", "GM\n2 1 3 4\n"),
        group("PU\n10 X X 22 reason_hunger\n"),
    ],
    "player_animations": [
        group("ANIM_START\n20 guid 1 AAAA\n20 guid 1\n"),
    ],
    "companions": [
        group("CO\nSPAWNED 7 1 0 10 1645 \"\"\nABILITIES 7 2;5 -1\nSATIETY 7 3 10\n"),
        group("CO\nNAME 7 UmV4\nMOVE_BEGIN 7 2 1 0 1 0 4 1 2\n"),
        group("OBJECT_UPDATE\n7 1 0 3 1645 UmV4 5 1 0 1 0 2 0 3 0 4 0 4 1 2 1;2 1 5 10\n", "CO\nMOVE_END 7 2 0\n"),
        group("CO\nTRANSITION 7 1645 575\nDESPAWNED 7\n"),
    ],
    "session_records": [
        group("LIFE_SCORE\n12 340\n", "MN\n1 2 3\n", "HOMEMARKER\n10 20 1 0\n", "PONG\n"),
        group("NOTIFICATION\n{\"format\":{\"en\":\"Hi {0}\"},\"args\":[{\"type\":\"plain\",\"value\":\"a\"}],"
              "\"minShowSeconds\":2,\"maxShowSeconds\":5,\"isPrivate\":true}\n"),
        group("TARGET_ID\n55\n", "TARGET_FAILED\n3 4 5\n", "POWERLESS_ON\n90\n", "POWERLESS_OFF\n"),
        group("SHUTDOWN_IN_GAME\n30\n", "AP\n"),
    ],
    # Cells, offsets and origins at the edge of the range the grid holds (+-2^30 - 1).
    "edges": [
        group("PM\n20 0 0 1.2 1.2 0 1 0 1073741823 0\n"),
        group("MX\n1073741823 -1073741823 0 33 10 2 0 33\n", "CLIENT_MAP_ORIGIN\nO 1073741823 -1073741823\n"),
        group("PU\n%s\n" % pu(10, 1073741823, -1073741823, 22)),
    ],
    "server_ends": [group("SD\n")],
    "compressed": [
        [{"cm": "PS\n10 SGk=\n"}, {"fm": True}],
        [{"cm": "MX\n1 1 0 31 10 2 0 31\n#"}, {"fm": True}],
    ],
    "framing": [
        [{"send": "PS\n10 SGk=\n", "framing": "length"}, {"send": "HX\n0.25\n", "backslash": True}, {"fm": True}],
    ],
}


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "fuzz", "corpus", "receive")
    os.makedirs(folder, exist_ok=True)
    for name, groups in KINDS.items():
        steps = ([] if name.startswith("greeting") else start()) + [s for g in groups for s in g]
        stream = b"".join(build(s) for s in steps) + build({"fm": True})
        for first in (0, 200):
            with open(os.path.join(folder, "%s_%d" % (name, first)), "wb") as f:
                f.write(bytes([first]) + stream)


if __name__ == "__main__":
    main()
