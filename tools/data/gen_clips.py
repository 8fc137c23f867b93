#!/usr/bin/env python3
"""Writes our default clips into data/DefaultAnimations/ (run from anywhere; the output is committed):

  data/DefaultAnimations/<file>            one clip file per default clip (zlib of the MessagePack clip record)
  data/DefaultAnimations/animIndex         the enciphered index that lists them
  data/DefaultAnimations/Jump/takeoff      the jump's start, a Normal clip
  data/DefaultAnimations/Jump/landing      the jump's end, a Normal clip
  data/DefaultAnimations/Jump/default      the clip a new Jump clip starts from, a Jump clip

    gen_clips.py [DATA_DIR] [PASS_PHRASE]

The source is data/ClipSources/defaultClips.json (format: data/README.md). The index is enciphered under the
client's default index pass phrase (the setting AnimIndexPassPhrase); the salt and initialisation vector come from
a digest of the index text, so the same source gives the same files.
"""
import hashlib
import json
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'crypto'))
import rijndael256_vector as rijndael  # noqa: E402

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, '..', '..', 'data')
PASS_PHRASE = sys.argv[2] if len(sys.argv) > 2 else 'hearthgrid-clips-ix1'

PARTS = {'Head': 0, 'LeftArm': 1, 'RightArm': 2, 'LeftLeg': 3, 'RightLeg': 4, 'Flip': 5, 'Body': 6, 'Speech': 7}


# ---- MessagePack in the clip form: smallest signed integers, bin8 only up to 254 bytes, maps by field name

def mp_int(v):
    if -32 <= v <= 127:
        return struct.pack('b', v) if v < 0 else bytes([v])
    if -128 <= v <= 127:
        return b'\xd0' + struct.pack('>b', v)
    if -32768 <= v <= 32767:
        return b'\xd1' + struct.pack('>h', v)
    return b'\xd2' + struct.pack('>i', v)


def mp_str(s):
    if s is None:
        return b'\xc0'
    b = s.encode('utf-8')
    n = len(b)
    if n <= 31:
        return bytes([0xa0 | n]) + b
    if n <= 255:
        return b'\xd9' + bytes([n]) + b
    if n <= 65535:
        return b'\xda' + struct.pack('>H', n) + b
    return b'\xdb' + struct.pack('>I', n) + b


def mp_bin(b):
    n = len(b)
    if n <= 254:
        return b'\xc4' + bytes([n]) + b
    if n <= 65534:
        return b'\xc5' + struct.pack('>H', n) + b
    return b'\xc6' + struct.pack('>I', n) + b


def mp_head(n, fix, b16, b32):
    if n <= 15:
        return bytes([fix | n])
    if n <= 65535:
        return bytes([b16]) + struct.pack('>H', n)
    return bytes([b32]) + struct.pack('>I', n)


def mp_array(items):
    return mp_head(len(items), 0x90, 0xdc, 0xdd) + b''.join(items)


def mp_map(entries):
    return mp_head(len(entries), 0x80, 0xde, 0xdf) + b''.join(mp_str(k) + v for k, v in entries)


def span_base(s):
    return [('d', mp_int(60)), ('l', mp_int(s['l'])), ('o', mp_int(s.get('o', 0)))]


def angle_span(s):
    keys = [mp_map([('t', mp_int(t)), ('v', mp_int(v))]) for t, v in s['k']]
    return mp_map(span_base(s) + [('k', mp_array(keys))])


def flip_span(s):
    return mp_map(span_base(s) + [('f', b'\xc3' if s['f'] else b'\xc2')])


def speech_span(s):
    r, g, b, a = s.get('c', [0, 0, 0, 255])
    colour = mp_map([('r', mp_int(r)), ('g', mp_int(g)), ('b', mp_int(b)), ('a', mp_int(a))])
    return mp_map(span_base(s) + [('t', mp_str(s.get('t'))), ('c', colour), ('s', mp_int(s.get('s', 0)))])


def payload(part, spans):
    if part in ('Head', 'Body'):
        return mp_array([angle_span(s) for s in spans])
    if part == 'Flip':
        return mp_array([flip_span(s) for s in spans])
    if part == 'Speech':
        return mp_array([speech_span(s) for s in spans])
    upper, lower = spans['u'], spans['l']
    assert len(upper) == len(lower), part + ': upper and lower spans differ in count'
    for u, l in zip(upper, lower):
        assert (u.get('o', 0), u['l']) == (l.get('o', 0), l['l']), part + ': upper and lower spans differ'
    return mp_map([('u', mp_array([angle_span(s) for s in upper])), ('l', mp_array([angle_span(s) for s in lower]))])


def clip_file(clip):
    tracks = [mp_map([('t', mp_int(PARTS[part])), ('d', mp_bin(payload(part, spans)))])
              for part, spans in clip['tracks']]
    pack = mp_map([('tracks', mp_array(tracks)), ('kind', mp_int(clip.get('kind', 0)))])
    contents = mp_map([('guid', mp_str(clip['guid'])), ('name', mp_str(clip.get('name', ''))),
                       ('rawData', mp_bin(pack)), ('version', mp_str('v2'))])
    return zlib.compress(contents, 6)


def encipher(text, phrase):
    digest = hashlib.sha512(text.encode('utf-8')).digest()
    salt, iv = digest[:32], digest[32:]
    key = hashlib.pbkdf2_hmac('sha1', phrase.encode('utf-8'), salt, 1000, 32)
    data = text.encode('utf-8')
    pad = 32 - len(data) % 32
    data += bytes([pad]) * pad
    w = rijndael.expand_key(key)
    prev, out = iv, b''
    for i in range(0, len(data), 32):
        prev = rijndael.encrypt_block(bytes(a ^ b for a, b in zip(data[i:i + 32], prev)), w)
        out += prev
    import base64
    return base64.b64encode(salt + iv + out).decode('ascii')


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)


def main():
    with open(os.path.join(ROOT, 'ClipSources', 'defaultClips.json'), encoding='utf-8') as f:
        source = json.load(f)
    out = os.path.join(ROOT, 'DefaultAnimations')
    anims = []
    for clip in source['clips']:
        data = clip_file(clip)
        write(os.path.join(out, clip['file']), data)
        anims.append({'filePath': clip['file'], 'md5sum': hashlib.md5(data).hexdigest().upper(), 'compress': 1})
    index = json.dumps({'anims': anims}, separators=(',', ':'))
    write(os.path.join(out, 'animIndex'), encipher(index, PASS_PHRASE).encode('ascii'))
    for name, clip in source['jump'].items():
        write(os.path.join(out, 'Jump', name), clip_file(clip))
    return 0


if __name__ == '__main__':
    sys.exit(main())
