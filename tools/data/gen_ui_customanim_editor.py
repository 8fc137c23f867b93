#!/usr/bin/env python3
"""Writes the clip editor's panel and its timeline tracks into data/ (run from anywhere; output committed):

  data/UI/CustomAnimTrackHead.json, CustomAnimTrackBody.json   the hinge tracks (head, body)
  data/UI/CustomAnimTrackLimb.json                             the track of an arm or a leg (two recorders)
  data/UI/CustomAnimTrackFlip.json, CustomAnimTrackSpeech.json the facing and speech tracks
  data/UI/CustomAnimEditor.json                                the editing panel of the scene "customAnimator"
  data/UI/Sprites/editor_*.sprite.json                         their sprites

    gen_ui_customanim_editor.py [DATA_DIR]

A track is a 760 x 28 strip: its label (the editor writes the part's name), the section root where sections
lie at start / total length of its width, the lock indicator and the highlight outline. The panel is laid out
on the 1280 x 720 reference canvas: the puppet on the left, the character seen through the top right, the
speech line, the time cursor with its buttons, the eight tracks and the buttons of the selected track below.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from shapes import rect  # noqa: E402
from uitree import INK, STRETCH, at, node, text, write_json as write  # noqa: E402

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'data')
SPRITES = {}


def sprite(name, w, h, shapes):
    SPRITES[name] = {"width": w, "height": h, "shapes": shapes}
    return "UI/Sprites/" + name


strip = sprite("editor_strip", 64, 28, [rect(0, 0, 64, 28, "#f4ecd8", INK, 1, 4)])
outline = sprite("editor_outline", 64, 28, [rect(0, 0, 64, 28, "#00000000", "#e0462f", 3, 4)])
lock = sprite("editor_lock", 20, 20, [rect(3, 8, 14, 11, "#6a6a6a", INK, 1, 2), rect(6, 1, 8, 10, "#00000000", "#6a6a6a", 2, 4)])
button = sprite("editor_button", 96, 40, [rect(1, 1, 94, 38, "#f2c14e", INK, 2, 8)])
button_off = sprite("editor_button_off", 96, 40, [rect(1, 1, 94, 38, "#c9bc98", INK, 2, 8)])
panel = sprite("editor_panel", 64, 64, [rect(0, 0, 64, 64, "#efe6cf", INK, 2, 10)])
cover = sprite("editor_cover", 8, 8, [rect(0, 0, 8, 8, "#ffffff")])

LABEL_W = 120
TRACK_W, TRACK_H = 760, 28


def track(name, component, recorders, refs=None):
    refs = dict(refs or {})
    refs.update({"sectionRoot": "Strip/Sections", "lockIndicator": "Lock", "highlighter": "Highlight"})
    children = [node("Label", at((0, 0.5), (0, 0), (LABEL_W - 6, TRACK_H), pivot=(0, 0.5)),
                     text=text("", 16, INK, "MiddleLeft")),
                node("Strip", {"stretch": [LABEL_W, 0, 0, 0]}, image={"sprite": strip},
                     children=[node("Sections", STRETCH)]),
                node("Lock", at((0, 0.5), (LABEL_W - 24, 0), (20, 20), pivot=(0, 0.5)), image={"sprite": lock},
                     active=False),
                node("Highlight", STRETCH, image={"sprite": outline, "raycast": False})]
    for rec_name, rec_type in recorders:
        children.append(node(rec_name, at((0, 0), (0, 0), (0, 0)), component=rec_type))
    return node(name, at((0, 1), (0, 0), (TRACK_W, TRACK_H), pivot=(0, 1)), component=component, refs=refs,
                children=children)


tracks = [
    track("CustomAnimTrackHead", "HingeAnimationTrackController", [("HingeAnim", "AngleAnimRecorder")],
          {"hingeAnim": "HingeAnim"}),
    track("CustomAnimTrackBody", "HingeAnimationTrackController", [("HingeAnim", "AngleAnimRecorder")],
          {"hingeAnim": "HingeAnim"}),
    track("CustomAnimTrackLimb", "LimbAnimationTrackController",
          [("UpperAnim", "AngleAnimRecorder"), ("LowerAnim", "AngleAnimRecorder")],
          {"upperAnim": "UpperAnim", "lowerAnim": "LowerAnim"}),
    track("CustomAnimTrackFlip", "FlipAnimationTrackController", [("FlipAnim", "FlipAnimRecorder")],
          {"flipAnim": "FlipAnim"}),
    track("CustomAnimTrackSpeech", "SpeechAnimationTrackController", [("SpeechAnim", "SpeechAnimRecorder")],
          {"speechAnim": "SpeechAnim"}),
]


def push(name, r, label, size=16):
    return node(name, r, image={"sprite": button}, button={"pressedSprite": button_off},
                children=[node("Label", STRETCH, text=text(label, size, INK))])


def row(name, y, items, w=92, h=36, x0=0, gap=6):
    """Buttons in a row from the left edge of the right-hand column, at height y from the bottom."""
    return [push(n, at((0, 0), (x0 + i * (w + gap), y), (w, h), pivot=(0, 0)), label) for i, (n, label) in
            enumerate(items)]


RIGHT_X = 510
right = node("Right", {"stretch": [RIGHT_X, 0, 0, 0]}, children=(
    row("Top", 672, [("Return", "Back"), ("FileMenu", "Files"), ("Save", "Save"), ("SwitchToJump", "Jump"),
                     ("SwitchToStand", "Stand"), ("RecordMode", "Record"), ("Snapshot", "Snapshot")])
    + [node("SpeechInput", at((0, 0), (0, 392), (520, 36), pivot=(0, 0))),
       node("ColorList", at((0, 0), (530, 392), (120, 36), pivot=(0, 0)))]
    + row("Time", 348, [("Backward", "<<"), ("Play", "Play"), ("ResetTime", "|<"), ("Forward", ">>")])
    + [node("TimeCursor", at((0, 0), (LABEL_W, 312), (TRACK_W - LABEL_W, 28), pivot=(0, 0))),
       node("Tracks", at((0, 0), (0, 304), (TRACK_W, 8 * (TRACK_H + 2)), pivot=(0, 1)), layout={"vertical": 2}),
       node("TrackSpecifics", at((0, 0), (0, 8), (TRACK_W, 36), pivot=(0, 0)), children=row(
           "Track", 0, [("DeleteSelected", "Delete"), ("TrimHead", "Trim <"), ("TrimTail", "Trim >"),
                        ("MoveToStart", "|< Start"), ("MoveToEnd", "End >|"), ("LockTrack", "Lock"),
                        ("BorderType", "Border")], w=100))]))

editor = node("CustomAnimEditor", STRETCH, component="CustomAnimEditingUIController",
              refs={"headAnimationTrackPrefab": "CustomAnimTrackHead", "bodyAnimationTrackPrefab": "CustomAnimTrackBody",
                    "limbAnimationTrackPrefab": "CustomAnimTrackLimb", "flipAnimationTrackPrefab": "CustomAnimTrackFlip",
                    "speechAnimationTrackPrefab": "CustomAnimTrackSpeech",
                    "trackRoot": "Right/Tracks", "ragdollPanel": "RagdollPanel", "fileMenuRoot": "FileMenu",
                    "waitingPanel": "Waiting", "trackSpecificsRoot": "Right/TrackSpecifics",
                    "timeCursor": "Right/TimeCursor", "snapshotButton": "Right/Snapshot", "saveButton": "Right/Save",
                    "recordModeButton": "Right/RecordMode", "returnButton": "Right/Return",
                    "fileMenuButton": "Right/FileMenu", "switchToJumpButton": "Right/SwitchToJump",
                    "switchToStandButton": "Right/SwitchToStand", "playButton": "Right/Play",
                    "resetTimeButton": "Right/ResetTime", "forwardTimeButton": "Right/Forward",
                    "backwardTimeButton": "Right/Backward", "deleteSelectedButton": "Right/TrackSpecifics/DeleteSelected",
                    "trimSelectedHeadButton": "Right/TrackSpecifics/TrimHead",
                    "trimSelectedTailButton": "Right/TrackSpecifics/TrimTail",
                    "moveToSelectedEndButton": "Right/TrackSpecifics/MoveToEnd",
                    "moveToSelectedStartButton": "Right/TrackSpecifics/MoveToStart",
                    "lockTrackButton": "Right/TrackSpecifics/LockTrack",
                    "borderTypeButton": "Right/TrackSpecifics/BorderType",
                    "inputField": "Right/SpeechInput", "textColorDropdown": "Right/ColorList",
                    "colorOptions": ["#000000", "#c0392b", "#2e7d32", "#1f5fbf", "#8e44ad"],
                    "simpleMode": 0, "totalLength": 10, "timeMinQuantity": 0.5},
              children=[node("RagdollPanel", {"stretch": [0, 0, 1280 - RIGHT_X + 10, 0]}, image={"sprite": panel}),
                        right,
                        node("FileMenu", STRETCH),
                        node("Waiting", STRETCH, image={"sprite": cover, "color": "#000000b0"},
                             children=[node("Label", STRETCH, text=text("", 30, "#ffffff"))])])


def main():
    for t in tracks + [editor]:
        write(ROOT, "UI/%s.json" % t["name"], t)
    for name, desc in SPRITES.items():
        write(ROOT, "UI/Sprites/%s.sprite.json" % name, desc)
    print("interface: the clip editor's panel and %d track templates, %d sprites" % (len(tracks), len(SPRITES)))


if __name__ == "__main__":
    main()
