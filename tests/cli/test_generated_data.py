#!/usr/bin/env python3
"""Every generator under tools/data/ still runs and writes exactly the committed data.

    test_generated_data.py SOURCE_ROOT

Each gen_*.py is run on a copy of data/; a generator that fails, or a file it writes that differs from the
committed one, fails the test (the committed data would otherwise drift from what its generator makes).
"""
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile


def differing(a, b):
    cmp = filecmp.dircmp(a, b)
    out = [os.path.join(a, f) for f in cmp.diff_files + cmp.left_only + cmp.right_only]
    for sub in cmp.common_dirs:
        out += differing(os.path.join(a, sub), os.path.join(b, sub))
    return out


def main():
    root = sys.argv[1]
    tools = os.path.join(root, "tools", "data")
    data = os.path.join(root, "data")
    failures = []
    for gen in sorted(f for f in os.listdir(tools) if f.startswith("gen_") and f.endswith(".py")):
        with tempfile.TemporaryDirectory() as tmp:
            copy = os.path.join(tmp, "data")
            shutil.copytree(data, copy)
            run = subprocess.run([sys.executable, os.path.join(tools, gen), copy], capture_output=True, text=True)
            if run.returncode != 0:
                failures.append("%s failed:\n%s" % (gen, run.stderr[-2000:]))
                continue
            changed = differing(data, copy)
            if changed:
                failures.append("%s writes other data than is committed: %s" % (gen, ", ".join(changed[:10])))
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
