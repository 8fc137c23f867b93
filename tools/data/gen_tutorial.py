#!/usr/bin/env python3
"""Writes the tutorial's authored data into data/ (run by hand after a change, like gen_objects.py):

  * teenagerTutorialMap.json and tutorialMap.json, the two maps of the first lesson (format in data/README.md);
  * Tutorial/hand_up and Tutorial/hand_down, the touch indicator's hand pictures.
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_objects import circle, ellipse, poly, rect  # noqa: E402

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'data')

GRASS, DESERT, JUNGLE = 0, 1, 3
FLOWER, TALL_GRASS, ROCK, BUSH = 670, 623, 32, 30


def biome(x, y):
    """Green camp; a jungle strip round the banana tree at (6, -7); desert round the cactus at (9, -7)."""
    if y <= -4 and x >= 8:
        return DESERT
    if y <= -6 and 5 <= x <= 7:
        return JUNGLE
    return GRASS


# Scenery keeps to the map's edges, away from every cell and walk of the lesson (x -5..9, y -8..1) and the
# husband's path later on, so that every walk target stays free and reachable.
SCENERY_FIRST = {(-14, 12): FLOWER, (-11, 10): TALL_GRASS, (-15, 7): FLOWER, (-13, -9): ROCK, (13, 11): FLOWER,
                 (12, 8): TALL_GRASS, (-9, 13): FLOWER, (14, -13): ROCK, (-15, -14): TALL_GRASS, (10, 13): FLOWER}
# Years later: the camp has grown.
SCENERY_LATER = dict(SCENERY_FIRST)
SCENERY_LATER.update({(-12, 9): BUSH, (11, 10): FLOWER, (-14, 3): FLOWER, (13, -11): FLOWER, (-10, 12): TALL_GRASS})


def map_rows(scenery):
    """30 rows of 32 tokens "biome:floor:object"; row k is world y = 14 - k, token j world x = j - 16. Every row
    but the first ends with a blank, as the rows are joined without separators."""
    rows = []
    for k in range(30):
        y = 14 - k
        tokens = ["%d:0:%d" % (biome(x, y), scenery.get((x, y), 0)) for x in range(-16, 16)]
        rows.append(" ".join(tokens) + ("" if k == 0 else " "))
    return rows


def hand(pressed):
    """A pointing hand, finger tip at the top left; pressed: the finger bent down onto the surface."""
    skin, line = "#f6d7b8", "#7a5230"
    tip = 18 if pressed else 6
    shapes = [
        rect(26, tip, 20, 60 - tip, skin, line, 3, 10),      # the pointing finger
        rect(20, 44, 70, 62, skin, line, 3, 18),             # the palm with the folded fingers
        ellipse(86, 76, 14, 22, skin, line, 3),              # the thumb
        poly([[24, 96], [88, 96], [80, 126], [32, 126]], "#5b8fd6", "#2f5a96", 3),  # the sleeve
    ]
    if pressed:
        shapes.insert(0, circle(36, 16, 14, "#ffffff88", "#ffffffcc", 3))  # the touch ring
    return {"width": 112, "height": 128, "shapes": shapes}


def write(rel, data):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        json.dump(data, f, indent=1, ensure_ascii=False)
        f.write("\n")


def main():
    write("teenagerTutorialMap.json", {"mapData": map_rows(SCENERY_FIRST)})
    write("tutorialMap.json", {"mapData": map_rows(SCENERY_LATER)})
    write("Tutorial/hand_up.sprite.json", hand(False))
    write("Tutorial/hand_down.sprite.json", hand(True))
    print("tutorial: 2 maps, 2 hand pictures")


if __name__ == '__main__':
    main()
