#!/usr/bin/env python3
"""Builds the game's resource folder from the authored data.

    build_data.py SOURCE_DIR OUTPUT_DIR

Every file of SOURCE_DIR goes to the same relative place in OUTPUT_DIR, except:
  * NAME.sprite.json  -> NAME.png, drawn by spritegen from the shape description
  * NAME.zsrc         -> NAME.zz, the text compressed with zlib (RFC 1950)
  * README.md files are left out.
A target newer than its source is kept.
"""
import os
import shutil
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import spritegen  # noqa: E402


def newer(src, dst):
    return os.path.exists(dst) and os.path.getmtime(dst) >= os.path.getmtime(src)


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    src_root, out_root = sys.argv[1], sys.argv[2]
    gen_mtime = max(os.path.getmtime(os.path.join(os.path.dirname(__file__), f))
                    for f in os.listdir(os.path.dirname(__file__)) if f.endswith('.py'))
    count = 0
    for dirpath, _, files in os.walk(src_root):
        rel = os.path.relpath(dirpath, src_root)
        out_dir = os.path.normpath(os.path.join(out_root, rel))
        os.makedirs(out_dir, exist_ok=True)
        for f in files:
            src = os.path.join(dirpath, f)
            if f == 'README.md':
                continue
            if f.endswith('.sprite.json'):
                dst = os.path.join(out_dir, f[:-len('.sprite.json')] + '.png')
                if newer(src, dst) and os.path.getmtime(dst) >= gen_mtime:
                    continue
                spritegen.render_file(src, dst)
            elif f.endswith('.zsrc'):
                dst = os.path.join(out_dir, f[:-len('.zsrc')] + '.zz')
                if newer(src, dst):
                    continue
                with open(src, 'rb') as fh:
                    data = fh.read()
                with open(dst, 'wb') as fh:
                    fh.write(zlib.compress(data, 9))
            else:
                dst = os.path.join(out_dir, f)
                if newer(src, dst):
                    continue
                shutil.copyfile(src, dst)
            count += 1
    print(f"game data: {count} files updated in {out_root}")
    return 0


if __name__ == '__main__':
    sys.exit(main())
