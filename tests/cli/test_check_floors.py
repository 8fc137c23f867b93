#!/usr/bin/env python3
"""The floors check on small trees that hold or break the floors, and on the real tree with an upward include.

    test_check_floors.py CHECK_SCRIPT OUTPUT_DIR SOURCE_ROOT

Each case writes a tree (docs/layout.md and a few sources) under OUTPUT_DIR, runs the check on it and compares
its exit code and the lines it must print.
"""
import os
import shutil
import subprocess
import sys

LAYOUT = """# Floors

| floor | library | folders | holds |
|---|---|---|---|
| 1 | `base` | `src/base/` | the ground |
| 2 | `mid` | `src/left/`, `src/right/`, `src/third/` | beside each other |
| top | `app` | `src/main.cpp` | the executable |

Text after the table: `src/elsewhere/` is not a floor.
"""

# name: (files, expected exit code, lines the output must hold)
CASES = {
    "holds": (
        {
            "src/base/A.h": '#pragma once\n#include <string>\n#include "base/Sub/B.h"\n',
            "src/base/Sub/B.h": "#pragma once\n",
            "src/left/L.h": '#pragma once\n#include "base/A.h"\n#include "right/R.h"\n',  # sideways, one way
            "src/left/L.cpp": '#include "L.h"\n#include "generated/NotInTree.h"\n',
            "src/right/R.h": '#pragma once\n#include "base/A.h"\n',
            "src/main.cpp": '#include "left/L.h"\n',
        },
        0, []),
    "upward": (
        {
            "src/base/A.h": "#pragma once\n",
            "src/base/A.cpp": '#include "base/A.h"\n\n#include "left/L.h"\n',
            "src/left/L.h": "#pragma once\n",
        },
        1, ['src/base/A.cpp:3: includes "left/L.h", which is on floor 2, above this file\'s floor 1']),
    "upward, relative": (
        {
            "src/base/A.cpp": '#include "../left/L.h"\n',
            "src/left/L.h": "#pragma once\n",
        },
        1, ['src/base/A.cpp:1: includes "../left/L.h", which is on floor 2, above this file\'s floor 1']),
    "two-way tie": (
        {
            "src/left/L.h": '#pragma once\n#include "right/R.h"\n',
            "src/right/R.h": "#pragma once\n",
            "src/right/R.cpp": '#include "base/A.h"\n#include "left/L.h"\n',
            "src/base/A.h": "#pragma once\n",
        },
        1, ["a tie between the folders src/left, src/right, which include each other:",
            '  src/left/L.h:2: includes "right/R.h"',
            '  src/right/R.cpp:2: includes "left/L.h"']),
    "circle of three": (
        {
            "src/left/L.h": '#pragma once\n#include "right/R.h"\n',
            "src/right/R.h": '#pragma once\n#include "third/T.h"\n',
            "src/third/T.h": "#pragma once\n",
            "src/third/T.cpp": '#include "left/L.h"\n',
        },
        1, ["a tie between the folders src/left, src/right, src/third, which include each other:",
            '  src/third/T.cpp:1: includes "left/L.h"']),
    "file on no floor": (
        {"src/elsewhere/E.cpp": "\n"},
        1, ["src/elsewhere/E.cpp: lies on no floor of docs/layout.md"]),
}


def write_tree(root, files, layout=LAYOUT):
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(os.path.join(root, "docs"))
    with open(os.path.join(root, "docs", "layout.md"), "w") as f:
        f.write(layout)
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)


def run(script, root):
    done = subprocess.run([sys.executable, script, root], capture_output=True, text=True)
    return done.returncode, done.stdout.splitlines()


def main():
    script, out, source_root = sys.argv[1:4]
    failures = []
    for name, (files, code, lines) in CASES.items():
        root = os.path.join(out, name.replace(" ", "_").replace(",", ""))
        write_tree(root, files)
        got_code, got = run(script, root)
        if got_code != code:
            failures.append("%s: exit code %d, expected %d; printed:\n%s" % (name, got_code, code, "\n".join(got)))
        missing = [l for l in lines if l not in got]
        if missing:
            failures.append("%s: missing lines %s; printed:\n%s" % (name, missing, "\n".join(got)))

    # A layout without a floors table is an error, not an empty set of floors.
    root = os.path.join(out, "no_table")
    write_tree(root, {"src/base/A.h": "\n"}, layout="# Floors\n\nNo table.\n")
    got_code, _ = run(script, root)
    if got_code == 0:
        failures.append("a layout without a floors table passed")

    # The real tree holds, and an upward include added by hand to a world file breaks it.
    root = os.path.join(out, "tree")
    shutil.rmtree(root, ignore_errors=True)
    shutil.copytree(os.path.join(source_root, "src"), os.path.join(root, "src"))
    shutil.copytree(os.path.join(source_root, "docs"), os.path.join(root, "docs"))
    got_code, got = run(script, root)
    if got_code != 0:
        failures.append("the tree itself breaks the floors:\n%s" % "\n".join(got))
    victim = os.path.join(root, "src", "world", "WorldMap.h")
    with open(victim) as f:
        lines = f.read().splitlines(keepends=True)
    lines.insert(1, '#include "session/GameController.h"\n')
    with open(victim, "w") as f:
        f.writelines(lines)
    got_code, got = run(script, root)
    expected = ('src/world/WorldMap.h:2: includes "session/GameController.h", which is on floor 6, above this '
                "file's floor 3")
    if got_code == 0 or expected not in got:
        failures.append("an upward include in the tree was not reported as %r; printed:\n%s" % (expected, "\n".join(got)))

    for f in failures:
        print(f)
    print("%d case(s) failed" % len(failures) if failures else "every case passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
