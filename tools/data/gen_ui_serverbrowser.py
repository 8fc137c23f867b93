#!/usr/bin/env python3
"""Writes the server browser's interface templates and their sprites into data/ (run from anywhere; output
committed):

  data/UI/ServerBrowser.json, ServerRow.json, ServerGroup.json
  data/UI/Sprites/browser_*.sprite.json   the shape descriptions of their sprites

    gen_ui_serverbrowser.py [DATA_DIR]

The browser covers the 1280 x 720 reference canvas: a title, the column heads, the scrolling list of tier
groups with their rows (name, version mark, state, load, ping, short description) and the total line, and the
cancel, be-born-again and play buttons at the bottom. Format: data/README.md, "Interface templates".
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from shapes import rect  # noqa: E402
from uitree import INK, STRETCH, at, node, text, write_json  # noqa: E402

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'data')
SPRITES = {}
PAPER = "#fbf3dc"
ROW_HEIGHT = 56
# Columns of the rows and the heads: (x, width) from the row's left edge.
COLUMNS = {"Name": (16, 300), "Version": (320, 100), "State": (424, 160), "Load": (588, 130), "Ping": (722, 110),
           "Description": (836, 330)}


def sprite(name, w, h, shapes):
    SPRITES["browser_" + name] = {"width": w, "height": h, "shapes": shapes}
    return "UI/Sprites/browser_" + name


# ---------------------------------------------------------------- sprites

backdrop = sprite("backdrop", 64, 36, [rect(0, 0, 64, 36, "#d8c9a3")])
list_panel = sprite("list", 1200, 508, [rect(0, 0, 1200, 508, PAPER, INK, 3, 10)])
row_back = sprite("row", 1188, 56, [rect(0, 0, 1188, 56, "#fffaf0", "#b89f6e", 2, 6)])
row_selected = sprite("row_selected", 1188, 56, [rect(0, 0, 1188, 56, "#f6d77a", INK, 3, 6)])
band = sprite("band", 1188, 36, [rect(0, 0, 1188, 36, "#e6d5a8", "#b89f6e", 1, 4)])
link = sprite("link", 330, 44, [rect(0, 0, 330, 44, "#eef4ff", "#6a86b8", 2, 6)])
button = sprite("button", 220, 56, [rect(1, 1, 218, 54, "#f2c14e", INK, 3, 12)])
button_pressed = sprite("button_pressed", 220, 56, [rect(1, 1, 218, 54, "#c99a2e", INK, 3, 12)])

# ---------------------------------------------------------------- templates


def column(name, key, content):
    x, w = COLUMNS[key]
    return node(name, at((0, 0.5), (x, 0), (w, ROW_HEIGHT - 8)), text=content)


def push_button(name, term, pos, **kw):
    return node(name, at((0.5, 0), pos, (220, 56), pivot=(0.5, 0)), image={"sprite": button},
                button={"pressedSprite": button_pressed}, children=[node("Label", STRETCH, text=text(None, 24, tr=term))], **kw)


heads = node("Heads", {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "pos": [0, -82], "size": [-80, 30]},
             children=[column(k, k, text(None, 18, "#5a4630", "MiddleLeft", tr=term))
                       for k, term in (("Name", "Server"), ("Version", "Version"), ("State", "State"),
                                       ("Load", "Players"), ("Ping", "Ping"), ("Description", "Description"))])

browser = node("ServerBrowser", STRETCH, active=False, image={"sprite": backdrop},
               component="GameServerBrowserUIController",
               refs={"gameServerRowPrefab": "ServerRow", "gameServerGroupPrefab": "ServerGroup",
                     "playButton": "Buttons/Play", "rebirthButton": "Buttons/Rebirth", "cancelButton": "Buttons/Cancel",
                     "observeButton": "Buttons/Observe", "scrollView": "List", "scrollViewport": "List/Viewport",
                     "listRoot": "List/Viewport/Content", "scrollSensitivity": 40},
               children=[
                   node("Title", {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "pos": [0, -16],
                                  "size": [-80, 56]}, text=text(None, 36, INK, tr="Choose a server")),
                   heads,
                   node("List", {"stretch": [40, 96, 40, 116]}, image={"sprite": list_panel},
                        children=[node("Viewport", {"stretch": [6, 6, 6, 6]},
                                       children=[node("Content", {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                                                                  "pos": [0, 0], "size": [0, 0]})])]),
                   node("Buttons", {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "pos": [0, 20],
                                    "size": [0, 60]},
                        children=[push_button("Cancel", "Cancel", (-260, 0)),
                                  push_button("Rebirth", "Be born again", (0, 0)),
                                  push_button("Play", "Play", (260, 0)),
                                  push_button("Observe", "Observe", (520, 0), active=False)]),
               ])

row = node("ServerRow", at((0, 1), (0, 0), (1180, ROW_HEIGHT), pivot=(0, 1)), image={"sprite": row_back},
           toggle={"checkmark": "Selected"}, component="GameServerInfoRowController",
           refs={"serverIdText": "Name", "serverVersionText": "Version", "serverStateText": "State",
                 "serverLoadText": "Load", "pingTimeText": "Ping", "descriptionText": "Description/Text",
                 "descriptionBackground": "Description", "descriptionButton": "Description",
                 "selectToggle": "."},
           children=[
               node("Selected", STRETCH, image={"sprite": row_selected, "raycast": False}),
               column("Name", "Name", text("", 22, INK, "MiddleLeft", bestFit=[12, 22])),
               column("Version", "Version", text("", 18, INK, "MiddleLeft")),
               column("State", "State", text("", 20, INK, "MiddleLeft")),
               column("Load", "Load", text("", 20, INK, "MiddleLeft")),
               column("Ping", "Ping", text("", 20, INK, "MiddleLeft")),
               node("Description", at((0, 0.5), (COLUMNS["Description"][0], 0), (COLUMNS["Description"][1], ROW_HEIGHT - 12)),
                    image={"sprite": link}, button={},
                    children=[node("Text", {"stretch": [8, 2, 8, 2]}, text=text("", 18, INK, "MiddleLeft", bestFit=[10, 18]))]),
           ])

group = node("ServerGroup", at((0, 1), (0, 0), (1180, 40), pivot=(0, 1)), component="GameServerGroupUIController",
             refs={"tierDescriptionText": "Description/Text", "tierDescriptionGO": "Description", "childrenRoot": "Rows"},
             children=[node("Description", at((0, 1), (0, 0), (1180, 36), pivot=(0, 1)), image={"sprite": band, "raycast": False},
                            children=[node("Text", {"stretch": [16, 0, 16, 0]}, text=text("", 20, INK, "MiddleLeft"))]),
                       node("Rows", at((0, 1), (0, 0), (1180, 0), pivot=(0, 1)))])


def main():
    for t in (browser, row, group):
        write_json(ROOT, "UI/%s.json" % t["name"], t)
    for name, desc in SPRITES.items():
        write_json(ROOT, "UI/Sprites/%s.sprite.json" % name, desc)
    print("server browser: 3 templates, %d sprites" % len(SPRITES))


main()
