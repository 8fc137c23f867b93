#!/usr/bin/env python3
"""Writes the perk panel's and the extra-food panel's interface templates and their sprites into data/ (run from
anywhere; output committed):

  data/UI/FeatureMenu.json            the lobby's perk panel (its rows are made from SingleFeatureRow)
  data/UI/SingleFeatureRow.json       one perk: title, description, gauge with its time text, video button
  data/UI/ExtraPlayBenefits.json      the extra-food panel: three item slots, the video button, proceed
  data/UI/Sprites/perk_*.sprite.json  the shape descriptions of their sprites

    gen_ui_perks.py [DATA_DIR]

All are laid out on the 1280 x 720 reference canvas (format: data/README.md, "Interface templates").
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from shapes import circle, rect  # noqa: E402
from uitree import INK, STRETCH, at, node, text, write_json as write  # noqa: E402

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'data')
SPRITES = {}
PAPER = "#fbf3dc"


def sprite(name, w, h, shapes):
    SPRITES["perk_" + name] = {"width": w, "height": h, "shapes": shapes}
    return "UI/Sprites/perk_" + name


shade = sprite("shade", 8, 8, [rect(0, 0, 8, 8, "#101418")])
panel = sprite("panel", 480, 360, [rect(0, 0, 480, 360, PAPER, INK, 4, 22)])
row_back = sprite("row", 240, 40, [rect(0, 0, 240, 40, "#fffaf0", "#b8a27a", 2, 8)])
button = sprite("button", 96, 48, [rect(1, 1, 94, 46, "#f2c14e", INK, 3, 12)])
button_off = sprite("button_off", 96, 48, [rect(1, 1, 94, 46, "#c9bc98", INK, 3, 12)])
# gauge bars: full (gold), running (green), inactive (grey); backgrounds: running and inactive
full_bar = sprite("gauge_full", 64, 16, [rect(0, 0, 64, 16, "#e0a82e", radius=6)])
normal_bar = sprite("gauge_normal", 64, 16, [rect(0, 0, 64, 16, "#5aa84a", radius=6)])
inactive_bar = sprite("gauge_inactive", 64, 16, [rect(0, 0, 64, 16, "#9a9a9a", radius=6)])
gauge_back = sprite("gauge_back", 64, 16, [rect(0, 0, 64, 16, "#2f3b24", INK, 2, 6)])
gauge_back_inactive = sprite("gauge_back_inactive", 64, 16, [rect(0, 0, 64, 16, "#4a4a4a", INK, 2, 6)])
onion = sprite("onion", 64, 64, [circle(32, 38, 20, "#e8d9b0", INK, 2), rect(28, 6, 8, 16, "#5aa84a", radius=3)])
carrot = sprite("carrot", 64, 64, [rect(26, 18, 12, 40, "#e8822e", INK, 2, 6), rect(24, 4, 16, 14, "#5aa84a", radius=4)])
banana = sprite("banana", 64, 64, [circle(32, 32, 22, "#f2d94e", INK, 2), circle(40, 24, 18, "#fffaf0")])


def push_button(name, r, term, size=24, look=(button, button_off), **kw):
    return node(name, r, image={"sprite": look[0]}, button={"pressedSprite": look[1]},
                children=[node("Label", STRETCH, text=text(None, size, INK, tr=term) if term else text("", size, INK))],
                **kw)


menu = node("FeatureMenu", STRETCH, image={"sprite": shade, "color": "#10141899"}, component="FeatureUIController",
            refs={"CloseButton": "Box/Close", "SingleFeatureRoot": "Box/List/Viewport/Content",
                  "singleRowPrefab": "SingleFeatureRow"},
            children=[node("Box", at((0.5, 0.5), (0, 0), (1100, 660)), image={"sprite": panel}, children=[
    node("Title", at((0.5, 1), (0, -16), (1000, 50)), text=text(None, 34, INK, tr="Upgrades")),
    node("List", {"stretch": [30, 90, 30, 74]}, scroll={"content": "Viewport/Content", "viewport": "Viewport",
                                                       "vertical": True},
         children=[node("Viewport", STRETCH, mask=True, children=[
             node("Content", {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "pos": [0, 0], "size": [0, 0]},
                  layout={"vertical": 8}, fit="height")])]),
    push_button("Close", at((0.5, 0), (0, 20), (220, 56)), "Close", 26),
])])

ROW_W, ROW_H = 1030, 96
row = node("SingleFeatureRow", at((0.5, 1), (0, 0), (ROW_W, ROW_H), pivot=(0.5, 1)), image={"sprite": row_back},
           component="SingleFeatureRowController",
           refs={"headerText": "Header", "descriptionText": "Description", "gaugeImage": "Gauge/Bar",
                 "frameObject": "Gauge", "gaugeText": "Gauge/Time", "watchAdButton": "WatchAd",
                 "buttonText": "WatchAd/Label", "fullGaugeImage": full_bar, "normalGaugeImage": normal_bar,
                 "inactiveGaugeImage": inactive_bar, "gaugeBackground": gauge_back,
                 "inactiveGaugeBackground": gauge_back_inactive},
           children=[
               node("Header", at((0, 1), (16, -8), (420, 34)), text=text("", 26, INK, "MiddleLeft")),
               node("Description", at((0, 0), (16, 8), (440, 46)), text=text("", 18, "#5a4630", "UpperLeft", bestFit=[12, 18])),
               node("Gauge", at((0, 0.5), (480, 0), (300, 40), pivot=(0, 0.5)), image={"sprite": gauge_back}, children=[
                   node("Bar", {"stretch": [0, 0, 0, 0]}, image={"sprite": normal_bar, "raycast": False}),
                   node("Time", STRETCH, text=text("", 22, "#ffffff", raycast=False))]),
               push_button("WatchAd", at((1, 0.5), (-16, 0), (200, 60), pivot=(1, 0.5)), None, 20),
           ])

extra = node("ExtraPlayBenefits", STRETCH, active=False, image={"sprite": shade, "color": "#10141899"},
             component="ExtraPlayBenefitsUIController",
             refs={"titleText": "Box/Title", "descriptionText": "Box/Description", "playAdsButton": "Box/PlayAds",
                   "buttonDescriptionText": "Box/PlayAds/Label", "iconRoot": "Box/Icons",
                   "proceedButton": "Box/Proceed"},
             children=[node("Box", at((0.5, 0.5), (0, 0), (760, 460)), image={"sprite": panel}, children=[
    node("Title", at((0.5, 1), (0, -16), (700, 50)), text=text("", 32, INK)),
    node("Description", at((0.5, 1), (0, -70), (700, 70)), text=text("", 22, INK)),
    node("Icons", at((0.5, 0.5), (0, 10), (300, 90)), layout={"horizontal": 18}, children=[
        node(name, at((0, 0.5), (0, 0), (88, 88)), image={"sprite": icon}, button={"pressedSprite": button_off})
        for name, icon in (("Onion", onion), ("Carrot", carrot), ("Banana", banana))]),
    push_button("PlayAds", at((0.5, 0), (0, 100), (660, 60)), None, 20),
    push_button("Proceed", at((0.5, 0), (0, 24), (220, 56)), "Play", 26),
])])

TEMPLATES = (menu, row, extra)


def main():
    for t in TEMPLATES:
        write(ROOT, "UI/%s.json" % t["name"], t)
    for name, desc in SPRITES.items():
        write(ROOT, "UI/Sprites/%s.sprite.json" % name, desc)
    print("perk interface: %d templates, %d sprites" % (len(TEMPLATES), len(SPRITES)))


if __name__ == "__main__":
    main()
