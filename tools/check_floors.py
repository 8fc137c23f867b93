#!/usr/bin/env python3
"""The floors check: every include points to its own floor or one below, and no two folders of a floor tie.

    check_floors.py SOURCE_ROOT

Reads the floors table of SOURCE_ROOT/docs/layout.md (the row order is the floor order, lowest first; the
`folders` column names folders such as `src/world/` and single files such as `src/main.cpp`) and every
`#include "..."` of the .h and .cpp files under SOURCE_ROOT/src. A file belongs to the floor of the longest
entry that holds it; its folder is the directory it lies in. It fails, printing file and line, on
  - an include of a file on a higher floor;
  - a tie: folders of one floor that include each other, directly or round a circle (every include on the circle
    is printed);
  - a source file that lies on no floor of the table.
Includes are looked up beside the including file, then under src/; one that names no file of the tree (a
library's header) is not a floor's concern.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
ENTRY = re.compile(r"`(src/[^`]*)`")
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp")


def read_floors(layout_path):
    """The floors table: a list of (floor name, [entries]) in floor order, lowest first."""
    with open(layout_path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    floors = []
    column = None
    for line in lines:
        cells = [c.strip() for c in line.strip().strip("|").split("|")] if line.lstrip().startswith("|") else None
        if cells is None:
            if column is not None and floors:
                break  # the table has ended
            continue
        if column is None:
            lowered = [c.lower() for c in cells]
            if "floor" in lowered and "folders" in lowered:
                column = (lowered.index("floor"), lowered.index("folders"))
            continue
        if set("".join(cells)) <= set("-: "):
            continue  # the rule under the header
        entries = ENTRY.findall(cells[column[1]]) if len(cells) > column[1] else []
        if entries:
            floors.append((cells[column[0]], entries))
    if not floors:
        raise SystemExit("%s: no floors table (a table with the columns 'floor' and 'folders')" % layout_path)
    return floors


def source_files(root):
    src = os.path.join(root, "src")
    for d, dirs, files in os.walk(src):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(d, name), root).replace(os.sep, "/")


def floor_of(path, floors):
    """(rank, floor name) of the longest entry holding the path, or None."""
    best = None
    for rank, (name, entries) in enumerate(floors):
        for entry in entries:
            holds = path.startswith(entry) if entry.endswith("/") else path == entry
            if holds and (best is None or len(entry) > best[0]):
                best = (len(entry), rank, name)
    return None if best is None else best[1:]


def resolve(root, including, target):
    for base in (os.path.dirname(including), "src"):
        candidate = os.path.normpath(os.path.join(base, target)).replace(os.sep, "/")
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def circles(nodes, edges):
    """The strongly connected groups of more than one node (Tarjan)."""
    index, low, on_stack, stack, groups = {}, {}, set(), [], []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in sorted(edges.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = set()
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.add(w)
                if w == v:
                    break
            if len(group) > 1:
                groups.append(group)

    for v in sorted(nodes):
        if v not in index:
            visit(v)
    return groups


def check(root):
    floors = read_floors(os.path.join(root, "docs", "layout.md"))
    problems = []
    # Includes between two folders of one floor: (from folder, to folder) -> ["file:line: include", ...]
    sideways = {}
    for path in source_files(root):
        own = floor_of(path, floors)
        if own is None:
            problems.append("%s: lies on no floor of docs/layout.md" % path)
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = resolve(root, path, m.group(1))
                if target is None:
                    continue
                theirs = floor_of(target, floors)
                if theirs is None:
                    continue  # reported as a file of its own
                where = "%s:%d: includes \"%s\"" % (path, number, m.group(1))
                if theirs[0] > own[0]:
                    problems.append("%s, which is on floor %s, above this file's floor %s" % (where, theirs[1], own[1]))
                elif theirs[0] == own[0]:
                    a, b = os.path.dirname(path), os.path.dirname(target)
                    if a != b:
                        sideways.setdefault((a, b), []).append(where)
    edges = {}
    for a, b in sideways:
        edges.setdefault(a, set()).add(b)
    for group in circles(edges.keys(), edges):
        names = sorted(group)
        problems.append("a tie between the folders %s, which include each other:" % ", ".join(names))
        for (a, b), wheres in sorted(sideways.items()):
            if a in group and b in group:
                problems.extend("  " + w for w in wheres)
    return problems


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    problems = check(sys.argv[1])
    for p in problems:
        print(p)
    if problems:
        print("the floors do not hold (docs/layout.md): %d problem(s)" % sum(not p.startswith("  ") for p in problems))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
