#!/usr/bin/env python3
"""Checks what a game server received as "PLAY_ANIM guid compress data#": data is base64 of a stored clip file
(zlib-compressed when compress is 1) whose MessagePack record {guid, name, rawData, version} carries a "v2" pack
{tracks: [{t, d}], kind}; the pack must hold a track of the given part (default 2, the front arm) whose bytes, the map
{u: upper spans, l: lower spans}, hold at least one span on each joint. Prints what it found; exits 1 when no
command passes.

    check_play_anim.py COMMANDS_FILE [PART]
"""
import base64
import struct
import sys
import zlib


class Reader:
    """The MessagePack forms a clip uses (maps, arrays, texts, binaries, integers, nil, booleans)."""

    def __init__(self, data):
        self.data, self.pos = data, 0

    def take(self, n):
        if self.pos + n > len(self.data):
            raise ValueError("truncated")
        chunk = self.data[self.pos:self.pos + n]
        self.pos += n
        return chunk

    def uint(self, n):
        return int.from_bytes(self.take(n), "big")

    def read(self):
        b = self.uint(1)
        if b <= 0x7f:
            return b
        if b >= 0xe0:
            return b - 0x100
        if 0x80 <= b <= 0x8f:
            return self.map(b & 0x0f)
        if 0x90 <= b <= 0x9f:
            return [self.read() for _ in range(b & 0x0f)]
        if 0xa0 <= b <= 0xbf:
            return self.take(b & 0x1f).decode("utf-8")
        simple = {0xc0: None, 0xc2: False, 0xc3: True}
        if b in simple:
            return simple[b]
        if b in (0xc4, 0xc5, 0xc6):
            return bytes(self.take(self.uint({0xc4: 1, 0xc5: 2, 0xc6: 4}[b])))
        if b in (0xcc, 0xcd, 0xce, 0xcf):
            return self.uint({0xcc: 1, 0xcd: 2, 0xce: 4, 0xcf: 8}[b])
        if b in (0xd0, 0xd1, 0xd2, 0xd3):
            n = {0xd0: 1, 0xd1: 2, 0xd2: 4, 0xd3: 8}[b]
            return int.from_bytes(self.take(n), "big", signed=True)
        if b in (0xd9, 0xda, 0xdb):
            return self.take(self.uint({0xd9: 1, 0xda: 2, 0xdb: 4}[b])).decode("utf-8")
        if b in (0xdc, 0xdd):
            return [self.read() for _ in range(self.uint(2 if b == 0xdc else 4))]
        if b in (0xde, 0xdf):
            return self.map(self.uint(2 if b == 0xde else 4))
        if b == 0xca:
            return struct.unpack(">f", self.take(4))[0]
        if b == 0xcb:
            return struct.unpack(">d", self.take(8))[0]
        raise ValueError("unexpected byte 0x%02x" % b)

    def map(self, n):
        out = {}
        for _ in range(n):
            k = self.read()
            out[k] = self.read()
        return out


def decode(data):
    r = Reader(data)
    value = r.read()
    if r.pos != len(data):
        raise ValueError("trailing bytes")
    return value


def check(line, part):
    fields = line.strip().rstrip("#").split(" ")
    if len(fields) != 4 or fields[0] != "PLAY_ANIM":
        return None
    _, guid, compress, payload = fields
    raw = base64.b64decode(payload)
    if compress == "1":
        raw = zlib.decompress(raw)
    clip = decode(raw)
    if clip.get("version") != "v2":
        raise ValueError("clip version %r" % clip.get("version"))
    pack = decode(clip["rawData"])
    parts = {t["t"]: t["d"] for t in pack["tracks"]}
    if part not in parts:
        raise ValueError("no track %d in %s" % (part, sorted(parts)))
    limb = decode(parts[part])
    upper, lower = limb["u"], limb["l"]
    if not upper or len(upper) != len(lower):
        raise ValueError("front arm spans %d upper, %d lower" % (len(upper), len(lower)))
    return "clip %s (%r, %s): kind %d, parts %s; part %d has %d span(s), the last at tick %d for %d ticks, %d keys" % (
        guid, clip.get("name"), clip["version"], pack["kind"], sorted(parts), part, len(upper), upper[-1]["o"],
        upper[-1]["l"], len(upper[-1]["k"]))


def main():
    path = sys.argv[1]
    part = int(sys.argv[2]) if len(sys.argv) > 2 else 2
    ok = False
    with open(path, encoding="utf-8") as f:
        for line in f:
            if not line.startswith("PLAY_ANIM"):
                continue
            try:
                found = check(line, part)
            except (ValueError, KeyError, TypeError, zlib.error) as e:
                print("PLAY_ANIM that does not pass: %s" % e)
                continue
            if found:
                print(found)
                ok = True
    if not ok:
        print("no PLAY_ANIM with a v2 pack holding the part %d" % part)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
