"""Node records of the interface templates (data/README.md, "Interface templates"), shared by the UI generators."""
import json
import os


def node(name, rect=None, children=None, **kw):
    n = {"name": name}
    if rect:
        n["rect"] = rect
    n.update(kw)
    if children:
        n["children"] = children
    return n


def at(anchor, pos, size, pivot=None):
    r = {"anchor": list(anchor), "pos": list(pos), "size": list(size)}
    r["pivot"] = list(pivot if pivot else anchor)
    return r


STRETCH = {"stretch": [0, 0, 0, 0]}
INK = "#3b2a1a"


def text(txt=None, size=22, color=INK, align="MiddleCenter", **kw):
    t = {"size": size, "color": color, "align": align}
    if txt is not None:
        t["text"] = txt
    t.update(kw)
    return t


def write(root, path, data):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=1, ensure_ascii=False)
        f.write("\n")
