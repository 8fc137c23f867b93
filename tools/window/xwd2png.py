#!/usr/bin/env python3
"""Turns an X window dump (xwd -root, 24/32 bits a pixel, the form Xvfb gives) into a PNG. Standard library only.

    xwd -root -silent > screen.xwd && python3 tools/window/xwd2png.py screen.xwd screen.png
"""
import struct
import sys
import zlib


def convert(src, dst):
    data = open(src, 'rb').read()
    fields = struct.unpack('>25I', data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line, ncolors = fields[7], fields[11], fields[12], fields[19]
    if bits_per_pixel != 32:
        raise SystemExit('only 32 bits a pixel are read, not %d' % bits_per_pixel)
    offset = header_size + ncolors * 12
    rows = []
    for y in range(height):
        line = data[offset + y * bytes_per_line: offset + y * bytes_per_line + width * 4]
        out = bytearray(b'\x00')
        for x in range(width):
            px = line[4 * x: 4 * x + 4]
            b, g, r, _ = px if byte_order == 0 else px[::-1]
            out += bytes((r, g, b))
        rows.append(bytes(out))

    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xffffffff)

    png = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)) +
           chunk(b'IDAT', zlib.compress(b''.join(rows), 6)) + chunk(b'IEND', b''))
    open(dst, 'wb').write(png)


if __name__ == '__main__':
    if len(sys.argv) != 3:
        raise SystemExit('usage: xwd2png.py SCREEN.xwd SCREEN.png')
    convert(sys.argv[1], sys.argv[2])
