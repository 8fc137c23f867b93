#!/usr/bin/env python3
"""Writes the templates of the two in-game browsers and their sprites into data/ (run from anywhere; output
committed):

  data/UI/TransitionPreview.json, TransQuater.json, TransElement.json, TransHeaderLandscape.json,
  TransHeaderPortrait.json        the crafting-hint book: the sliding panel, a row, an element, the headers
  data/UI/PlayerBrowser.json, FamilyGroup.json, PlayerRow.json
                                  the living-people browser: the panel, a family group, a player row
  data/UI/Sprites/<name>.sprite.json

    gen_ui_browsers.py [DATA_DIR]

Both are laid out on the HUD's 1280 x 720 reference canvas. The book is a paper panel 520 wide at the left (in
portrait 680 high at the bottom) whose header shows the subject and whose rows scroll; its papers come in
pairs (the same index is the same paper lifted and pressed). The people browser is a paper in the middle of
the screen with one collapsible group per family.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_ui  # noqa: E402
from gen_ui import INK, PAPER, STRETCH, at, node, sprite, text  # noqa: E402
from shapes import circle, line, poly, rect  # noqa: E402

OWN_SPRITES_FROM = len(gen_ui.SPRITES)

ELEMENT_W, ELEMENT_H = 200, 184
ROW_W, ROW_H = 510, 190
HEADER_H = 200
CLEAR = "#ffffff00"

# ---------------------------------------------------------------- sprites

PAPER_TINTS = ("#f4ead0", "#efe2c2", "#f7efd9")
papers_up = [sprite("trans_paper_up_%d" % i, 100, 92, [rect(2, 2, 96, 86, c, "#a88b57", 2, 8),
                                                       rect(6, 84, 88, 6, "#c7b287", radius=3)])
             for i, c in enumerate(PAPER_TINTS)]
papers_down = [sprite("trans_paper_down_%d" % i, 100, 92, [rect(2, 6, 96, 84, c, "#8a7040", 2, 8)])
               for i, c in enumerate(PAPER_TINTS)]
flat_papers = [sprite("trans_paper_flat_%d" % i, 100, 92, [rect(4, 4, 92, 84, c, "#c9b68c", 1, 4)])
               for i, c in enumerate(("#e9e0c8", "#e4dac0"))]
plus_signs = [sprite("trans_plus_%d" % i, 40, 40, [line(20, 6, 20 + d, 34, INK, 5), line(6, 20, 34, 20 - d, INK, 5)])
              for i, d in enumerate((0, 2))]
right_arrows = [sprite("trans_arrow_%d" % i, 40, 40, [line(4, 20, 30, 20 + d, INK, 5),
                                                     poly([[24, 8], [38, 20], [24, 32]], INK)])
                for i, d in enumerate((0, 1))]
down_arrow = sprite("trans_arrow_down", 40, 40, [line(20, 4, 20, 28, INK, 5), poly([[8, 24], [20, 38], [32, 24]], INK)])
back_icon = sprite("trans_back", 56, 56, [circle(28, 28, 26, "#fbf3dc", INK, 3), line(18, 28, 40, 28, INK, 5),
                                          poly([[12, 28], [26, 16], [26, 40]], INK)])
book_panel = sprite("trans_panel", 128, 128, [rect(0, 0, 128, 128, "#d8c49a", "#7a5c30", 4, 10),
                                              rect(8, 8, 112, 112, "#e6d6b0", radius=8)])
header_paper = sprite("trans_header", 128, 64, [rect(0, 0, 128, 64, "#c9b07c", "#7a5c30", 3, 8)])
people_panel = sprite("people_panel", 128, 128, [rect(0, 0, 128, 128, PAPER, "#7a5c30", 4, 12)])
group_paper = sprite("people_group", 128, 32, [rect(0, 0, 128, 32, "#d9c79c", "#8a7040", 2, 6)])
row_paper = sprite("people_row", 128, 32, [rect(0, 0, 128, 32, "#fbf5e4", "#c9b68c", 1, 4)])
row_pressed = sprite("people_row_pressed", 128, 32, [rect(0, 0, 128, 32, "#e4d8b8", "#a88b57", 1, 4)])
fold = sprite("people_fold", 32, 32, [poly([[11, 6], [24, 16], [11, 26]], INK)])
watch = sprite("people_watch", 32, 32, [poly([[2, 16], [16, 7], [30, 16], [16, 25]], "#ffffff", INK), circle(16, 16, 4, INK)])
ignore = sprite("people_ignore", 32, 32, [circle(16, 16, 6, "#ffffff", INK)])
button = gen_ui.button
button_pressed = gen_ui.button_pressed
close_icon = gen_ui.icons["close"]


# ---------------------------------------------------------------- the book


def element(name, rect_):
    """One object on a paper: the paper is the node's image; the object stands on the lifted or the pressed
    anchor; the caption is under it."""
    return node(name, rect_, image={"sprite": papers_up[0]},
                component="TransElementController",
                refs={"unpressedObjectRect": "Unpressed", "pressedObjectRect": "Pressed", "descText": "Caption",
                      "buttonImage": ".", "unpressedButtons": papers_up, "pressedButtons": papers_down,
                      "flatPapers": flat_papers, "objectView": "Object"},
                children=[node("Unpressed", at((0.5, 1), (0, -12), (120, 104), pivot=(0.5, 1))),
                          node("Pressed", at((0.5, 1), (0, -18), (120, 104), pivot=(0.5, 1))),
                          node("Object", at((0.5, 1), (0, -12), (120, 104), pivot=(0.5, 1))),
                          node("Caption", {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "pos": [0, 8],
                                           "size": [-20, 52]},
                               text=text("", 18, INK, bestFit=[10, 18], lineSpacing=0.8))])


trans_element = element("TransElement", at((0, 0.5), (0, 0), (ELEMENT_W, ELEMENT_H), pivot=(0, 0.5)))

trans_row = node("TransQuater", at((0, 1), (0, 0), (ROW_W, ROW_H), pivot=(0, 1)), layout={"horizontal": 6},
                 component="TransQuaterController",
                 refs={"elementTemplate": "TransElement", "elementRoot": ".", "leftImage": "Left", "rightImage": "Right",
                       "rightArrows": right_arrows, "plusSigns": plus_signs},
                 children=[node("Left", at((0, 0.5), (0, 0), (40, 40)), image={"sprite": plus_signs[0], "raycast": False}),
                           node("Right", at((0, 0.5), (0, 0), (40, 40)), image={"sprite": right_arrows[0], "raycast": False})])


def header(name):
    return node(name, at((0, 1), (0, 0), (520, HEADER_H), pivot=(0, 1)), image={"sprite": header_paper},
                component="TransHeaderController",
                refs={"subjectElement": "Subject", "headerText": "Title", "arrowImage": "Arrow", "goBackButton": "Back"},
                children=[element("Subject", at((0, 0.5), (10, 0), (ELEMENT_W, ELEMENT_H - 4), pivot=(0, 0.5))),
                          node("Title", {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0, 0.5], "pos": [224, 0],
                                         "size": [-300, -30]},
                               text=text("", 28, INK, "MiddleLeft", bestFit=[14, 28])),
                          node("Arrow", at((0, 0), (300, 6), (40, 40), pivot=(0.5, 0)),
                               image={"sprite": down_arrow, "raycast": False}),
                          node("Back", at((1, 1), (-10, -10), (56, 56)), image={"sprite": back_icon},
                               button={})])


header_landscape = header("TransHeaderLandscape")
header_portrait = header("TransHeaderPortrait")

book = node("TransitionPreview", STRETCH, component="TransitionPreviewController",
            refs={"transQuaterTemplate": "TransQuater", "landscapeHeaderTemplate": "TransHeaderLandscape",
                  "portraitHeaderTemplate": "TransHeaderPortrait", "previewWorld": "PreviewWorld",
                  "objectRoot": "Objects", "activeQuaterRoot": "Panel/Scroll/Content", "disabledQuaterRoot": "Idle",
                  "headerRoot": "Panel/HeaderRoot", "uiPanel": "Panel", "scrollRect": "Panel/Scroll",
                  "clickAudio": "Click", "clickClip": "Sounds/pick", "rowHeight": ROW_H},
            children=[
                node("Panel", {"anchorMin": [0, 0], "anchorMax": [0, 1], "pivot": [0, 0], "pos": [-520, 0],
                               "size": [520, -100]}, image={"sprite": book_panel},
                     children=[node("Scroll", {"stretch": [0, 0, 0, HEADER_H]}, image={"sprite": gen_ui.waiting, "color": CLEAR},
                                    mask=True, scroll={"content": "Content", "vertical": True},
                                    children=[node("Content", {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0, 1],
                                                               "pos": [0, 0], "size": [0, 0]},
                                                   grid={"cell": [ROW_W, ROW_H], "spacing": [8, 8], "columns": 1},
                                                   fit="height")]),
                               node("HeaderRoot", STRETCH)]),
                node("Idle", STRETCH, active=False),
                node("PreviewWorld", STRETCH),
                node("Objects", STRETCH),
                node("Click", STRETCH)])

# ---------------------------------------------------------------- the people browser

player_row = node("PlayerRow", at((0, 1), (0, 0), (500, 40), pivot=(0, 1)), image={"sprite": row_paper},
                  button={"pressedSprite": row_pressed},
                  component="IndividualPlayerRowController",
                  refs={"playerNameText": "Name", "selectButton": ".", "indicatorImage": "Indicator",
                        "watchIcon": watch, "ignoreIcon": ignore},
                  children=[node("Indicator", at((0, 0.5), (8, 0), (28, 28), pivot=(0, 0.5)),
                                 image={"sprite": ignore, "raycast": False}),
                            node("Name", {"stretch": [44, 2, 8, 2]}, text=text("", 20, INK, "MiddleLeft"))])

family_group = node("FamilyGroup", at((0, 1), (0, 0), (516, 48), pivot=(0, 1)), layout={"vertical": 4}, fit="height",
                    component="ExpandableFamilyGroupController",
                    refs={"playerRowTemplate": "PlayerRow", "titleText": "Header/Title", "collapseButton": "Header",
                          "listRoot": "Rows", "collapseIndicator": "Header/Indicator"},
                    children=[node("Header", at((0, 1), (0, 0), (516, 44), pivot=(0, 1)), image={"sprite": group_paper},
                                   button={},
                                   children=[node("Indicator", at((0, 0.5), (22, 0), (28, 28), pivot=(0.5, 0.5)),
                                                  image={"sprite": fold, "raycast": False}),
                                             node("Title", {"stretch": [44, 2, 8, 2]},
                                                  text=text("", 22, INK, "MiddleLeft"))]),
                              node("Rows", at((0, 1), (16, 0), (500, 0), pivot=(0, 1)), layout={"vertical": 4},
                                   fit="height")])

people = node("PlayerBrowser", at((0.5, 0.5), (0, 0), (560, 620)), image={"sprite": people_panel},
              component="PlayerBrowserUIController",
              refs={"familyGroupTemplate": "FamilyGroup", "playerRowTemplate": "PlayerRow", "titleText": "Title",
                    "closeButton": "Close", "listRoot": "Scroll/Content"},
              children=[node("Title", {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "pos": [0, -12],
                                       "size": [-100, 44]}, text=text("", 30, INK)),
                        gen_ui.icon_button("Close", "close", (-10, -10), anchor=(1, 1), size=48),
                        node("Scroll", {"stretch": [16, 16, 16, 70]}, image={"sprite": gen_ui.waiting, "color": CLEAR},
                             mask=True, scroll={"content": "Content", "vertical": True},
                             children=[node("Content", {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0, 1],
                                                        "pos": [0, 0], "size": [0, 0]},
                                            layout={"vertical": 6}, fit="height")])])


def main():
    templates = (book, trans_row, trans_element, header_landscape, header_portrait, people, family_group, player_row)
    for t in templates:
        gen_ui.write(gen_ui.ROOT, "UI/%s.json" % t["name"], t)
    own = list(gen_ui.SPRITES.items())[OWN_SPRITES_FROM:]
    for name, desc in own:
        gen_ui.write(gen_ui.ROOT, "UI/Sprites/%s.sprite.json" % name, desc)
    print("browsers: %d templates, %d sprites" % (len(templates), len(own)))


if __name__ == "__main__":
    main()
