#!/usr/bin/env python3
"""Moves and presses the pointer of an X display from outside the client (the XTest extension through ctypes,
for machines without xdotool). Commands, run in order:

    xpointer.py move X Y | down | up | click X Y | drag X1 Y1 X2 Y2 STEPS SECONDS ...
"""
import ctypes
import sys
import time

x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
xtst = ctypes.cdll.LoadLibrary("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XFlush.argtypes = [ctypes.c_void_p]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("no X display")


def move(x, y):
    xtst.XTestFakeMotionEvent(display, -1, int(x), int(y), 0)
    x11.XFlush(display)


def button(pressed):
    xtst.XTestFakeButtonEvent(display, 1, 1 if pressed else 0, 0)
    x11.XFlush(display)


args = sys.argv[1:]
while args:
    cmd = args.pop(0)
    if cmd == "move":
        move(args.pop(0), args.pop(0))
    elif cmd == "down":
        button(True)
    elif cmd == "up":
        button(False)
    elif cmd == "click":
        move(args.pop(0), args.pop(0))
        time.sleep(0.05)
        button(True)
        time.sleep(0.08)
        button(False)
    elif cmd == "drag":
        x1, y1, x2, y2, steps = (int(args.pop(0)) for _ in range(5))
        seconds = float(args.pop(0))
        move(x1, y1)
        time.sleep(0.1)
        button(True)
        for i in range(1, steps + 1):
            time.sleep(seconds / steps)
            move(x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps)
        time.sleep(0.2)
        button(False)
    else:
        sys.exit("unknown command " + cmd)
    time.sleep(0.05)
