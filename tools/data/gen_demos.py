#!/usr/bin/env python3
"""Writes the recordings of the eight gesture demos into data/GestureDemos/<name>.json (committed):

    gen_demos.py [DATA_DIR]

A recording is {"recs": [{"time": seconds, "bytes": [byte values], "action": text}, ...]} in playing order. A
message record holds one game-server message as the server sends it, without its frame ("MC" with its
compressed cells after the "#"); a record whose action is "RECORD_PAUSE" is a pause mark, at which the demo
shows its gesture. Every demo starts with a 16 by 16 grassland chunk around the cell (0, 0) and its self player
(player 1, a woman of 20), and puts what its gestures point at in place: an object on the cell (3, 0), a drop
onto the cell (4, 0), a worn coat.
"""
import json
import os
import sys
import zlib

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'data')
NO_CLOTHES = "0;0;0;0;0;0;0"
STONE, SHARP_STONE, BIG_ROCK, BUSH, BERRY = 33, 34, 32, 30, 31
REED_BUNDLE, BASKET, COAT, BACKPACK, CARROT = 124, 292, 712, 198, 402


def chunk(objects):
    """The map chunk message: cells (-8, -8) to (7, 7), objects {(x, y): id}."""
    cells = []
    for y in range(-8, 8):
        for x in range(-8, 8):
            cells.append("0:0:%d" % objects.get((x, y), 0))
    return b"MC\n16 16 -8 -8\n#" + zlib.compress(" ".join(cells).encode())


def status(x, y, held="0", clothes=NO_CLOTHES, forced=0, origin=None, ate=0):
    ov, ox, oy = (1, origin[0], origin[1]) if origin else (0, 0, 0)
    line = "1 19 0 0 %d %d %s %d %d %d 0 0 0.5 1 %d %d %d 20 60 3.75 %s %d %d -1" % (
        x, y, held, ov, ox, oy, forced, x, y, clothes, 1 if ate else 0, ate)
    return ("PU\n%s\n" % line).encode()


def tile(x, y, content):
    return ("MX\n%d %d 0 %s -1 0 0 0\n" % (x, y, content)).encode()


FM = b"FM\n"


class Recording:
    def __init__(self, objects, x, y, held="0", clothes=NO_CLOTHES):
        self.recs = []
        self.at(0.0, chunk(objects))
        self.at(0.05, status(x, y, held, clothes, forced=1))
        self.at(0.1, FM)

    def at(self, time, message):
        self.recs.append({"time": round(time, 3), "bytes": list(message), "action": ""})

    def pause(self, time):
        self.recs.append({"time": round(time, 3), "bytes": [], "action": "RECORD_PAUSE"})

    def then(self, time, *messages):
        for m in messages:
            self.at(time, m)
        self.at(time + 0.05, FM)

    def write(self, name):
        self.at(self.recs[-1]["time"] + 1.0, FM)
        path = os.path.join(ROOT, "GestureDemos", name + ".json")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            json.dump({"recs": self.recs}, f, separators=(",", ":"))
            f.write("\n")


def main():
    r = Recording({(3, 0): STONE}, 2, 0)
    r.pause(0.8)
    r.then(0.9, status(2, 0, str(STONE), origin=(3, 0)), tile(3, 0, "0"))
    r.write("PickupObjectDemo")

    r = Recording({}, 3, 0, held=str(STONE))
    r.pause(0.8)
    r.then(0.9, status(3, 0), tile(4, 0, str(STONE)))
    r.write("DropObjectDemo")

    r = Recording({(3, 0): BUSH}, 2, 0)
    r.pause(0.6)
    r.then(0.7, status(2, 0, str(BERRY), origin=(3, 0)))
    r.pause(1.5)
    r.then(1.6, status(2, 0, ate=BERRY))
    r.write("EatFoodDemo")

    r = Recording({(3, 0): REED_BUNDLE}, 2, 0, held=str(REED_BUNDLE))
    r.pause(0.8)
    r.then(0.9, status(2, 0), tile(3, 0, str(BASKET)))
    r.write("CraftObjectDemo")

    r = Recording({(3, 0): BIG_ROCK}, 2, 0, held=str(STONE))
    r.pause(0.8)
    r.then(0.9, status(2, 0, str(SHARP_STONE)))
    r.write("GeneralUseDemo")

    r = Recording({(3, 0): BASKET}, 2, 0, held=str(SHARP_STONE))
    r.pause(0.8)
    r.then(0.9, status(2, 0), tile(3, 0, "%d,%d" % (BASKET, SHARP_STONE)))
    r.then(1.5, status(2, 0, str(BERRY)))
    r.pause(2.0)
    r.then(2.1, status(2, 0), tile(3, 0, "%d,%d,%d" % (BASKET, SHARP_STONE, BERRY)))
    r.pause(3.0)
    r.then(3.1, status(2, 0, "%d,%d,%d" % (BASKET, SHARP_STONE, BERRY), origin=(3, 0)), tile(3, 0, "0"))
    r.write("UseBasketDemo")

    r = Recording({}, 2, 0, held=str(COAT))
    r.pause(0.8)
    r.then(0.9, status(2, 0, clothes="0;%d;0;0;0;0;0" % COAT))
    r.pause(2.0)
    r.then(2.1, status(2, 0, str(COAT)))
    r.write("WearClothesDemo")

    worn = "0;0;0;0;0;%d;0" % BACKPACK
    r = Recording({}, 2, 0, held=str(CARROT), clothes=worn)
    r.pause(0.8)
    r.then(0.9, status(2, 0, clothes="0;0;0;0;0;%d,%d;0" % (BACKPACK, CARROT)))
    r.pause(2.0)
    r.then(2.1, status(2, 0, str(CARROT), clothes=worn))
    r.write("UseBackpackDemo")


if __name__ == '__main__':
    main()
