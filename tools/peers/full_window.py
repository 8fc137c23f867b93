#!/usr/bin/env python3
"""Writes a game peer script (docs/protocol.md, "The local game peer") for a full-window session: a 64 x 64
window around the cell (0, 0) with an object in every cell (eight kinds mixed), the self player at (0, 0) and
PLAYERS other players walking back and forth in view (dressed, holding things), four tile changes and a frame
mark RATE times a second, for SECONDS seconds, then the connection closes. The same load as the whole-frame
benchmark with players (bench/README.md), played to a real client.

Usage: full_window.py OUT.json [--players N] [--seconds S] [--rate R]
"""
import argparse
import json

KINDS = [33, 30, 31, 292, 121, 2142, 620, 40]
PERSONS = [19, 347, 351, 354, 1628, 1629]
HELD = [33, 31, 292, 640, 641]
CLOTHES = "601;712;602;602;0;0;0"
SPEED = 3.0  # cells a second


def kind_at(x, y):
    return KINDS[((x * 7 + y * 3) % 8 + 8) % 8]


def status_line(pid, display, x, y, held, clothes, age):
    # id display facing attempt target(x y) holding origin(valid x y) transition companion heat done forced
    # dest(x y) age invAgeRate speed clothes justAte justAteId responsible
    return (f"{pid} {display} 0 0 {x} {y} {held} 0 0 0 -1 0 0.5 1 1 {x} {y} {age} 60 {SPEED:g} {clothes} 0 0 -1")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("out")
    ap.add_argument("--players", type=int, default=100)
    ap.add_argument("--seconds", type=float, default=60)
    ap.add_argument("--rate", type=int, default=20, help="stream frames (tile changes + frame mark) a second")
    a = ap.parse_args()

    steps = [{"expect": "LOGIN", "timeout": 120}, {"send": "ACCEPTED\n"}]
    side, x0, y0 = 64, -32, -32
    cells = " ".join(f"1:0:{kind_at(x0 + x, y0 + y)}" for y in range(side) for x in range(side))
    steps.append({"mc": {"w": side, "h": side, "x": x0, "y": y0, "cells": cells}})
    steps.append({"fm": True})
    steps.append({"send": "PU\n" + status_line(1, 19, 0, 0, 0, "0;0;0;0;0;0;0", 30) + "\n"})
    steps.append({"fm": True})
    # The others in rows across the view, each on its own line (a message's lines are taken last first).
    homes = []
    lines = []
    for i in range(a.players):
        x, y = -6 + i % 10, -4 + (i // 10) % 8
        homes.append((x, y))
        lines.append(status_line(1000 + i, PERSONS[i % 6], x, y, HELD[i % 5], CLOTHES, 20 + i % 40))
    if lines:
        steps.append({"send": "PU\n" + "\n".join(lines) + "\n"})
    steps.append({"fm": True})

    # A walk: three cells along x, then a step in y (as the server's paths turn), and back.
    walk_time = 4 / SPEED
    frames = int(a.seconds * a.rate)
    cells_x, cells_y = [-2, 1, 3, -4], [0, 2, -1, -3]
    next_walk = 0.0
    outward = True
    for f in range(frames):
        t = f / a.rate
        if lines and t >= next_walk:
            d = 1 if outward else -1
            pm = []
            for i, (x, y) in enumerate(homes):
                sx, sy = (x, y) if outward else (x + 3, y + 1)
                path = f"{d} 0 {2 * d} 0 {3 * d} 0 {3 * d} {d}"
                pm.append(f"{1000 + i} {sx} {sy} {walk_time:.3f} {walk_time:.3f} 0 {path}")
            steps.append({"send": "PM\n" + "\n".join(pm) + "\n"})
            outward = not outward
            next_walk = t + walk_time + 0.2
        mx = "".join(f"{x} {y} 0 {kind_at(x + 1, y) if f % 2 == 0 else kind_at(x, y)} 0 0 0 0\n"
                     for x, y in zip(cells_x, cells_y))
        steps.append({"send": "MX\n" + mx})
        steps.append({"fm": True})
        steps.append({"wait": 1 / a.rate})
    with open(a.out, "w") as out:
        json.dump({"close": True, "steps": steps}, out)


if __name__ == "__main__":
    main()
