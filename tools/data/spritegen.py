#!/usr/bin/env python3
"""Draws sprites from shape descriptions (our own format, documented in data/README.md).

A description is JSON:
  {"width": 64, "height": 64,
   "shapes": [
     {"type": "rect", "x": 8, "y": 8, "w": 48, "h": 20, "fill": "#8a5a2b", "outline": "#3b2410", "stroke": 2,
      "radius": 4},
     {"type": "circle", "cx": 32, "cy": 20, "r": 10, "fill": "#d33"},
     {"type": "ellipse", "cx": 32, "cy": 40, "rx": 20, "ry": 10, "fill": "#2a2"},
     {"type": "polygon", "points": [[0, 0], [10, 0], [5, 8]], "fill": "#ccc"},
     {"type": "line", "x1": 0, "y1": 0, "x2": 10, "y2": 10, "stroke": 3, "color": "#000"}
   ]}
Coordinates are pixels, y down from the top. Colours are #rgb, #rrggbb or #rrggbbaa. Shapes are drawn in
order with 3x3 supersampled edges. The PNG is written with Python's standard library only.
"""
import json
import math
import struct
import sys
import zlib

SS = 3  # supersampling per axis


def parse_color(c):
    if c is None:
        return None
    c = c.lstrip('#')
    if len(c) == 3:
        c = ''.join(ch * 2 for ch in c)
    if len(c) == 6:
        c += 'ff'
    return tuple(int(c[i:i + 2], 16) for i in (0, 2, 4, 6))


def write_png(path, w, h, pixels):
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        raw.extend(pixels[y * w * 4:(y + 1) * w * 4])

    def chunk(tag, data):
        c = struct.pack('>I', len(data)) + tag + data
        return c + struct.pack('>I', zlib.crc32(tag + data) & 0xffffffff)

    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(bytes(raw), 9)) + chunk(b'IEND', b'')
    with open(path, 'wb') as f:
        f.write(png)


def point_in_poly(x, y, pts):
    inside = False
    n = len(pts)
    j = n - 1
    for i in range(n):
        xi, yi = pts[i]
        xj, yj = pts[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi + 1e-12) + xi:
            inside = not inside
        j = i
    return inside


def seg_dist(px, py, x1, y1, x2, y2):
    dx, dy = x2 - x1, y2 - y1
    l2 = dx * dx + dy * dy
    t = 0 if l2 == 0 else max(0, min(1, ((px - x1) * dx + (py - y1) * dy) / l2))
    qx, qy = x1 + t * dx, y1 + t * dy
    return math.hypot(px - qx, py - qy)


def shape_tests(s):
    """Returns (bbox, inside(x, y), on_outline(x, y)) for one shape."""
    t = s['type']
    stroke = float(s.get('stroke', 0))
    if t == 'rect':
        x, y, w, h = s['x'], s['y'], s['w'], s['h']
        r = float(s.get('radius', 0))

        def inside(px, py, grow=0.0):
            ax, ay, bx, by = x - grow, y - grow, x + w + grow, y + h + grow
            if not (ax <= px <= bx and ay <= py <= by):
                return False
            rr = r + grow if r > 0 else 0
            if rr <= 0:
                return True
            cx = min(max(px, ax + rr), bx - rr)
            cy = min(max(py, ay + rr), by - rr)
            return (px - cx) ** 2 + (py - cy) ** 2 <= rr * rr
        bbox = (x - stroke, y - stroke, x + w + stroke, y + h + stroke)
    elif t == 'circle' or t == 'ellipse':
        cx, cy = s['cx'], s['cy']
        rx = s.get('rx', s.get('r'))
        ry = s.get('ry', s.get('r'))

        def inside(px, py, grow=0.0):
            a, b = rx + grow, ry + grow
            return ((px - cx) / a) ** 2 + ((py - cy) / b) ** 2 <= 1.0
        bbox = (cx - rx - stroke, cy - ry - stroke, cx + rx + stroke, cy + ry + stroke)
    elif t == 'polygon':
        pts = s['points']

        def inside(px, py, grow=0.0):
            if point_in_poly(px, py, pts):
                return True
            if grow <= 0:
                return False
            n = len(pts)
            return any(seg_dist(px, py, *pts[i], *pts[(i + 1) % n]) <= grow for i in range(n))
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        bbox = (min(xs) - stroke, min(ys) - stroke, max(xs) + stroke, max(ys) + stroke)
    elif t == 'line':
        x1, y1, x2, y2 = s['x1'], s['y1'], s['x2'], s['y2']
        half = max(stroke, 1) / 2

        def inside(px, py, grow=0.0):
            return seg_dist(px, py, x1, y1, x2, y2) <= half + grow
        bbox = (min(x1, x2) - half, min(y1, y2) - half, max(x1, x2) + half, max(y1, y2) + half)
    else:
        raise ValueError(f"unknown shape type {t!r}")
    return bbox, inside


def blend(pixels, w, i, color, cov):
    if cov <= 0:
        return
    r, g, b, a = color
    sa = a / 255.0 * cov
    o = i * 4
    dr, dg, db, da = pixels[o], pixels[o + 1], pixels[o + 2], pixels[o + 3] / 255.0
    out_a = sa + da * (1 - sa)
    if out_a <= 0:
        return
    pixels[o] = int((r * sa + dr * da * (1 - sa)) / out_a + 0.5)
    pixels[o + 1] = int((g * sa + dg * da * (1 - sa)) / out_a + 0.5)
    pixels[o + 2] = int((b * sa + db * da * (1 - sa)) / out_a + 0.5)
    pixels[o + 3] = int(out_a * 255 + 0.5)


def render(desc):
    w, h = int(desc['width']), int(desc['height'])
    pixels = bytearray(w * h * 4)
    bg = parse_color(desc.get('background'))
    if bg:
        for i in range(w * h):
            pixels[i * 4:i * 4 + 4] = bytes(bg)
    offsets = [((sx + 0.5) / SS, (sy + 0.5) / SS) for sy in range(SS) for sx in range(SS)]
    n = len(offsets)
    for s in desc.get('shapes', []):
        bbox, inside = shape_tests(s)
        fill = parse_color(s.get('fill')) if s['type'] != 'line' else parse_color(s.get('color', '#000'))
        outline = parse_color(s.get('outline'))
        stroke = float(s.get('stroke', 0))
        x0, y0 = max(0, int(math.floor(bbox[0]))), max(0, int(math.floor(bbox[1])))
        x1, y1 = min(w, int(math.ceil(bbox[2])) + 1), min(h, int(math.ceil(bbox[3])) + 1)
        for py in range(y0, y1):
            for px in range(x0, x1):
                if outline is not None and stroke > 0:
                    c_out = sum(1 for ox, oy in offsets if inside(px + ox, py + oy, stroke)) / n
                    blend(pixels, w, py * w + px, outline, c_out)
                if fill is not None:
                    c_in = sum(1 for ox, oy in offsets if inside(px + ox, py + oy)) / n
                    blend(pixels, w, py * w + px, fill, c_in)
    return w, h, pixels


def render_file(src, dst):
    with open(src, encoding='utf-8') as f:
        desc = json.load(f)
    w, h, pixels = render(desc)
    write_png(dst, w, h, pixels)


if __name__ == '__main__':
    render_file(sys.argv[1], sys.argv[2])
