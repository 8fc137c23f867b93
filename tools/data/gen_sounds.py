#!/usr/bin/env python3
"""Writes the short sound clips of our data set into data/Sounds/ (committed): plain tones and noise bursts,
16-bit mono PCM WAV at 22050 Hz, made with the standard library only.

    gen_sounds.py [DATA_DIR]
"""
import math
import os
import random
import struct
import sys
import wave

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'data')
RATE = 22050


def clip(name, seconds, fn):
    path = os.path.join(ROOT, "Sounds", name + ".wav")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    n = int(RATE * seconds)
    rnd = random.Random(name)
    frames = bytearray()
    for i in range(n):
        t = i / RATE
        env = min(1.0, t / 0.01) * max(0.0, 1.0 - t / seconds)
        v = max(-1.0, min(1.0, fn(t, rnd) * env))
        frames += struct.pack('<h', int(v * 12000))
    with wave.open(path, 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))


def main():
    clip("pick", 0.12, lambda t, r: math.sin(2 * math.pi * (900 - 2000 * t) * t))
    clip("eat", 0.18, lambda t, r: (r.random() * 2 - 1) * (0.6 if int(t * 40) % 2 else 0.2))
    clip("step", 0.08, lambda t, r: (r.random() * 2 - 1) * 0.8)
    clip("decay", 0.3, lambda t, r: math.sin(2 * math.pi * (300 - 400 * t) * t))
    clip("create", 0.15, lambda t, r: math.sin(2 * math.pi * (500 + 1500 * t) * t))
    clip("footstep", 0.06, lambda t, r: (r.random() * 2 - 1) * 0.5)
    print("sounds written")


if __name__ == '__main__':
    main()
