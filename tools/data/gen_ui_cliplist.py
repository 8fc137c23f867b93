#!/usr/bin/env python3
"""Writes the clip editor's file list into data/ (run from anywhere; output committed):

  data/UI/CustomAnimFileList.json      the panel: a close button, the scrolling list of clip rows and the
                                       overlay above it that holds a dragged row (format: data/README.md,
                                       "Interface templates")
  data/UI/CustomAnimFileRow.json       one clip: its name, a delete button and the drag handle that reorders
  data/UI/CustomAnimFileRowSpace.json  the space kept in the list where a dragged row will land
  data/UI/Sprites/cliplist_*.sprite.json their sprites

    gen_ui_cliplist.py [DATA_DIR]

The panel stretches over its parent (the editor's canvas); rows are ROW_W x ROW_H, one under the other, with their
pivot at their centre: a dragged row is held there at the pointer's height.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from shapes import line, rect  # noqa: E402
from uitree import INK, STRETCH, at, node, text, write_json as write  # noqa: E402

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'data')
SPRITES = {}
ROW_W, ROW_H, GAP = 520, 52, 6


def sprite(name, w, h, shapes):
    SPRITES[name] = {"width": w, "height": h, "shapes": shapes}
    return "UI/Sprites/" + name


row_back = sprite("cliplist_row", ROW_W, ROW_H, [rect(1, 1, ROW_W - 2, ROW_H - 2, "#fffaf0", "#b9a27f", 2, 8)])
space_back = sprite("cliplist_space", ROW_W, ROW_H, [rect(1, 1, ROW_W - 2, ROW_H - 2, "#e4d8bf", "#c8b592", 2, 8)])
grip = sprite("cliplist_grip", 40, 40, [rect(0, 0, 40, 40, "#d9c7a3", None, 0, 6)] +
              [line(9, y, 31, y, INK, 3) for y in (13, 20, 27)])
cross = sprite("cliplist_delete", 40, 40, [rect(0, 0, 40, 40, "#c0392b", None, 0, 6),
                                           line(12, 12, 28, 28, "#ffffff", 4), line(28, 12, 12, 28, "#ffffff", 4)])

panel = node("CustomAnimFileList", STRETCH, active=False, image={"color": "#f3ead6"},
             component="CustomAnimSelectionUIController",
             refs={"fileRowPrefab": "CustomAnimFileRow", "emptyRowPrefab": "CustomAnimFileRowSpace",
                   "fileListRoot": "List/Viewport/Content", "overlayRoot": "Overlay", "closeButton": "Close"},
             children=[
                 node("List", {"stretch": [16, 16, 16, 72]}, scroll={"content": "Viewport/Content", "viewport": "Viewport"},
                      children=[node("Viewport", STRETCH, mask=True, image={"color": "#00000000"},
                                     children=[node("Content", {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                                                                "pos": [0, 0], "size": [0, 0]},
                                                    layout={"vertical": GAP}, fit="height")])]),
                 node("Overlay", STRETCH),
                 node("Close", at((1, 1), (-12, -12), (48, 48)), image={"sprite": "UI/Sprites/icon_close"}, button={}),
             ])

row = node("CustomAnimFileRow", at((0.5, 1), (0, 0), (ROW_W, ROW_H), pivot=(0.5, 0.5)), component="AnimationFileRowController",
           refs={"nameLabel": "Visual/Name", "deleteButton": "Visual/Delete", "dragHandle": "Visual/Handle",
                 "visualRoot": "Visual"},
           children=[node("Visual", STRETCH, image={"sprite": row_back}, children=[
               node("Handle", at((0, 0.5), (8, 0), (40, 40), pivot=(0, 0.5)), image={"sprite": grip},
                    component="PointerEventDetector"),
               node("Name", {"stretch": [60, 4, 60, 4]}, text=text("", 22, "#000000", "MiddleLeft", raycast=False)),
               node("Delete", at((1, 0.5), (-8, 0), (40, 40), pivot=(1, 0.5)), image={"sprite": cross}, button={}),
           ])])

space = node("CustomAnimFileRowSpace", at((0.5, 1), (0, 0), (ROW_W, ROW_H), pivot=(0.5, 0.5)), image={"sprite": space_back, "raycast": False})


def main():
    for t in (panel, row, space):
        write(ROOT, "UI/%s.json" % t["name"], t)
    for name, desc in SPRITES.items():
        write(ROOT, "UI/Sprites/%s.sprite.json" % name, desc)
    print("interface: the clip editor's file list, %d sprites" % len(SPRITES))


if __name__ == "__main__":
    main()
