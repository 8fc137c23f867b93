"""Shape records of the sprite descriptions (data/README.md), shared by the data generators."""


def rect(x, y, w, h, fill, outline=None, stroke=0, radius=0):
    s = {"type": "rect", "x": x, "y": y, "w": w, "h": h, "fill": fill}
    if outline:
        s.update(outline=outline, stroke=stroke or 2)
    if radius:
        s["radius"] = radius
    return s


def circle(cx, cy, r, fill, outline=None, stroke=2):
    s = {"type": "circle", "cx": cx, "cy": cy, "r": r, "fill": fill}
    if outline:
        s.update(outline=outline, stroke=stroke)
    return s


def ellipse(cx, cy, rx, ry, fill, outline=None, stroke=2):
    s = {"type": "ellipse", "cx": cx, "cy": cy, "rx": rx, "ry": ry, "fill": fill}
    if outline:
        s.update(outline=outline, stroke=stroke)
    return s


def poly(points, fill, outline=None, stroke=2):
    s = {"type": "polygon", "points": points, "fill": fill}
    if outline:
        s.update(outline=outline, stroke=stroke)
    return s


def line(x1, y1, x2, y2, color, stroke=3):
    return {"type": "line", "x1": x1, "y1": y1, "x2": x2, "y2": y2, "stroke": stroke, "color": color}
