"""Node records of the interface templates (data/README.md, "Interface templates"), shared by the UI generators."""

INK = "#3b2a1a"
STRETCH = {"stretch": [0, 0, 0, 0]}


def node(name, rect_=None, children=None, **kw):
    n = {"name": name}
    if rect_:
        n["rect"] = rect_
    n.update(kw)
    if children:
        n["children"] = children
    return n


def at(anchor, pos, size, pivot=None):
    return {"anchor": list(anchor), "pos": list(pos), "size": list(size), "pivot": list(pivot if pivot else anchor)}


def text(txt=None, size=22, color=INK, align="MiddleCenter", **kw):
    t = {"size": size, "color": color, "align": align}
    if txt is not None:
        t["text"] = txt
    t.update(kw)
    return t


def write_json(root, path, data):
    """Writes a record as indented UTF-8 JSON to root/path, making its folders."""
    import json
    import os
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=1, ensure_ascii=False)
        f.write("\n")
