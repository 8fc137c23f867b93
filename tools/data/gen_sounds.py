#!/usr/bin/env python3
"""Writes the short sound clips of our data set into data/Sounds/ and three short background tunes into
data/Music/ (committed): plain tones and noise bursts,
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


def melody(name, notes, beat=0.25, rate=11025):
    """A short tune of plain tones with soft edges (background music pieces)."""
    path = os.path.join(ROOT, "Music", name + ".wav")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    frames = bytearray()
    for note in notes:
        n = int(rate * beat)
        f = 0 if note is None else 220.0 * 2 ** (note / 12.0)
        for i in range(n):
            t = i / rate
            env = min(1.0, t / 0.02) * max(0.0, 1.0 - t / beat) ** 0.5
            v = 0.0 if f == 0 else (math.sin(2 * math.pi * f * t) + 0.3 * math.sin(4 * math.pi * f * t)) * env
            frames += struct.pack('<h', int(max(-1.0, min(1.0, v * 0.6)) * 9000))
    with wave.open(path, 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


def main():
    clip("pick", 0.12, lambda t, r: math.sin(2 * math.pi * (900 - 2000 * t) * t))
    clip("eat", 0.18, lambda t, r: (r.random() * 2 - 1) * (0.6 if int(t * 40) % 2 else 0.2))
    clip("step", 0.08, lambda t, r: (r.random() * 2 - 1) * 0.8)
    clip("decay", 0.3, lambda t, r: math.sin(2 * math.pi * (300 - 400 * t) * t))
    clip("create", 0.15, lambda t, r: math.sin(2 * math.pi * (500 + 1500 * t) * t))
    clip("footstep", 0.06, lambda t, r: (r.random() * 2 - 1) * 0.5)
    clip("curse", 0.35, lambda t, r: math.sin(2 * math.pi * (220 - 120 * t) * t) * (1 if int(t * 24) % 2 else 0.4))
    melody("morning", [0, 4, 7, 12, 7, 4, 0, None, 2, 5, 9, 14, 9, 5, 2, None])
    melody("river", [7, 5, 4, 2, 0, 2, 4, None, 7, 9, 7, 5, 4, 2, 0, None], beat=0.3)
    melody("evening", [12, 11, 7, 4, 5, 7, 0, None, 9, 7, 4, 2, 4, 0, None, None], beat=0.35)
    print("sounds written")


if __name__ == '__main__':
    main()
