#!/usr/bin/env python3
"""Computes a reference vector for the string cipher, independently of the client's code and libraries.

    rijndael256_vector.py PASSPHRASE PLAINTEXT SALT_HEX IV_HEX

Prints the base64 text: salt (32 bytes) | iv (32 bytes) | Rijndael (256-bit block, 256-bit key) in CBC mode over
the UTF-8 plain text padded with PKCS #7 to 32 bytes, under the key PBKDF2-HMAC-SHA1(passphrase, salt, 1000, 32).
The block cipher is written out here from the Rijndael definition (Nb = 8, Nk = 8, 14 rounds, row shifts 0, 1, 3, 4).
"""
import base64
import hashlib
import sys


def xtime(a):
    a <<= 1
    return (a ^ 0x1B) & 0xFF if a & 0x100 else a


def mul(a, b):
    r = 0
    while b:
        if b & 1:
            r ^= a
        a = xtime(a)
        b >>= 1
    return r


def make_sbox():
    inv = [0] * 256
    for x in range(1, 256):
        for y in range(1, 256):
            if mul(x, y) == 1:
                inv[x] = y
                break
    sbox = []
    for x in range(256):
        b = inv[x]
        s = b
        for i in range(1, 5):
            s ^= ((b << i) | (b >> (8 - i))) & 0xFF
        sbox.append(s ^ 0x63)
    return sbox


SBOX = make_sbox()
NB, NK, NR = 8, 8, 14
SHIFTS = (0, 1, 3, 4)


def expand_key(key):
    words = [list(key[4 * i:4 * i + 4]) for i in range(NK)]
    rcon = 1
    for i in range(NK, NB * (NR + 1)):
        t = list(words[i - 1])
        if i % NK == 0:
            t = t[1:] + t[:1]
            t = [SBOX[v] for v in t]
            t[0] ^= rcon
            rcon = xtime(rcon)
        elif i % NK == 4:
            t = [SBOX[v] for v in t]
        words.append([a ^ b for a, b in zip(words[i - NK], t)])
    return words


def encrypt_block(block, w):
    # state[r][c] = block[r + 4c]
    s = [[block[r + 4 * c] for c in range(NB)] for r in range(4)]

    def add_round_key(rnd):
        for c in range(NB):
            for r in range(4):
                s[r][c] ^= w[rnd * NB + c][r]

    add_round_key(0)
    for rnd in range(1, NR + 1):
        for r in range(4):
            s[r] = [SBOX[v] for v in s[r]]
        for r in range(4):
            k = SHIFTS[r]
            s[r] = s[r][k:] + s[r][:k]
        if rnd != NR:
            for c in range(NB):
                a = [s[r][c] for r in range(4)]
                s[0][c] = mul(a[0], 2) ^ mul(a[1], 3) ^ a[2] ^ a[3]
                s[1][c] = a[0] ^ mul(a[1], 2) ^ mul(a[2], 3) ^ a[3]
                s[2][c] = a[0] ^ a[1] ^ mul(a[2], 2) ^ mul(a[3], 3)
                s[3][c] = mul(a[0], 3) ^ a[1] ^ a[2] ^ mul(a[3], 2)
        add_round_key(rnd)
    return bytes(s[r][c] for c in range(NB) for r in range(4))


def main():
    if len(sys.argv) != 5:
        print(__doc__)
        return 2
    phrase, plain = sys.argv[1], sys.argv[2]
    salt, iv = bytes.fromhex(sys.argv[3]), bytes.fromhex(sys.argv[4])
    assert len(salt) == 32 and len(iv) == 32
    key = hashlib.pbkdf2_hmac('sha1', phrase.encode('utf-8'), salt, 1000, 32)
    data = plain.encode('utf-8')
    pad = 32 - len(data) % 32
    data += bytes([pad]) * pad
    w = expand_key(key)
    prev, out = iv, b''
    for i in range(0, len(data), 32):
        blk = bytes(a ^ b for a, b in zip(data[i:i + 32], prev))
        prev = encrypt_block(blk, w)
        out += prev
    print(base64.b64encode(salt + iv + out).decode('ascii'))
    return 0


if __name__ == '__main__':
    sys.exit(main())
