#!/usr/bin/env python3
"""Writes the lineage viewer's and the family board's interface templates into data/ (run from anywhere; output committed):

  data/UI/LineageViewer.json   the viewer: a full-screen panel over the lobby (hidden until the lobby shows it)
                               with the header, the error text and retry button, the paging arrows, the tree
                               (a scroll view of generation rows and the view that draws the preview persons
                               and their curves) and the link-sharing panel
  data/UI/GenerationRow.json   one generation: its label and its person cards, left to right
  data/UI/PersonCard.json      one life: the preview person, the description, the focus frame with the kinship
                               label, the killer, observe and link buttons, the blood mark and the speech bubble
  data/UI/FamilyBoard.json     the family board: the list of posts (pulled up beyond its end it loads more), the
                               input bar, the reply, cancel and close buttons, the figures' own world
  data/UI/FamilyboardPost.json one post: the writer (figure in its frame, name, generation, age), the text, the
                               like count and the like, flag and delete buttons
  data/UI/ActivityUnderway.json the busy indicator over the board

    gen_ui_lineage.py [DATA_DIR]

The sprites are the lobby's and the browsers' own. Format: data/README.md, "Interface templates".
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from uitree import INK, STRETCH, at, node, text, write_json  # noqa: E402

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'data')
S = "UI/Sprites/"
CARD_W, CARD_H = 300, 150


def button(name, rect_, term, size=22, **kw):
    return node(name, rect_, image={"sprite": S + "lobby_plain"}, button={"pressedSprite": S + "lobby_plain_pressed"},
                children=[node("Label", STRETCH, text=text(None, size, INK, tr=term))], **kw)


viewer = node(
    "LineageViewer", STRETCH, canvas={"reference": [1280, 720], "match": 0.5, "sortingOrder": 5},
    component="LineageUIController",
    refs={"personTemplate": "PersonCard", "rowTemplate": "GenerationRow", "previewWorld": "PreviewWorld",
          "objectRoot": "ObjectRoot", "activeElementRoot": "Panel/Tree/Viewport/Content/Rows",
          "disabledElementRoot": "Disabled", "treeView": "Panel/Tree/Viewport/Content/TreeView",
          "headerText": "Panel/Header", "errorText": "Panel/Error", "retryButton": "Panel/Retry",
          "createLineageLinkPanel": "Panel/CreateLink", "panel": "Panel", "closeButton": "Panel/Close",
          "leftButton": "Panel/Left", "rightButton": "Panel/Right"},
    children=[
        node("Panel", STRETCH, active=False, image={"sprite": S + "browser_backdrop"}, children=[
            node("Header", {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "pos": [0, -14], "size": [-240, 64]},
                 text=text("", 26, INK, "MiddleCenter", bestFit=[14, 26])),
            node("Error", {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "pos": [-100, -20], "size": [-440, 52]},
                 text=text("", 26, INK, "MiddleCenter"), active=False),
            button("Retry", at((1, 1), (-120, -20), (160, 52), pivot=(1, 1)), "Retry", active=False),
            node("Left", at((0, 1), (40, -20), (64, 64), pivot=(0, 1)), image={"sprite": S + "lobby_arrow_left"}, button={}),
            node("Right", at((1, 1), (-40, -20), (64, 64), pivot=(1, 1)), image={"sprite": S + "lobby_arrow_right"}, button={}),
            node("Tree", {"stretch": [40, 90, 40, 96]}, image={"sprite": S + "browser_list"},
                 scroll={"content": "Viewport/Content", "viewport": "Viewport", "horizontal": True, "vertical": True},
                 children=[node("Viewport", {"stretch": [6, 6, 6, 6]}, mask=True, children=[
                     node("Content", {"anchor": [0, 1], "pivot": [0, 1], "pos": [0, 0], "size": [0, 0]},
                          layout={"vertical": 0}, fit="both", children=[
                              node("Rows", {"anchor": [0, 1], "pivot": [0, 1], "pos": [0, 0], "size": [0, 0]},
                                   layout={"vertical": 26}, fit="both"),
                              node("TreeView", STRETCH),
                          ]),
                 ])]),
            button("Close", at((0.5, 0), (0, 20), (220, 56), pivot=(0.5, 0)), "Close", 24),
            node("CreateLink", at((0.5, 0.5), (0, 0), (640, 300)), active=False, image={"sprite": S + "popup"},
                 component="CreateLineageLinkUIController",
                 refs={"descriptionText": "Description", "linkURLText": "Link", "createButton": "Create",
                       "returnButton": "Return"},
                 children=[
                     node("Description", {"stretch": [30, 150, 30, 30]}, text=text("", 24, INK, "MiddleCenter")),
                     node("Link", {"stretch": [30, 100, 30, 150]}, text=text("", 20, INK, "MiddleCenter")),
                     button("Create", at((0.5, 0), (-120, 24), (200, 56), pivot=(0.5, 0)), "Share"),
                     button("Return", at((0.5, 0), (120, 24), (200, 56), pivot=(0.5, 0)), "Close"),
                 ]),
        ]),
        node("PreviewWorld", at((0.5, 0.5), (0, 0), (0, 0))),
        node("ObjectRoot", at((0.5, 0.5), (0, 0), (0, 0))),
        node("Disabled", at((0.5, 0.5), (0, 0), (0, 0)), active=False),
    ])

row = node("GenerationRow", at((0, 1), (0, 0), (0, CARD_H), pivot=(0, 1)), layout={"horizontal": 14}, fit="both",
           component="GenerationRowController", refs={"generationText": "Label"},
           children=[node("Label", at((0, 1), (0, 0), (130, CARD_H), pivot=(0, 1)),
                          text=text("", 20, INK, "MiddleLeft", bestFit=[12, 20]))])

card = node(
    "PersonCard", at((0, 1), (0, 0), (CARD_W, CARD_H), pivot=(0, 1)), image={"sprite": S + "browser_row"},
    component="PersonElementController",
    refs={"unpressedPersonRect": "Person/Unpressed", "pressedPersonRect": "Person/Pressed", "descText": "Description",
          "personButton": "Person", "focusIndicator": "Focus", "killerButton": "Killer", "observeButton": "Observe",
          "linkButton": "Link", "bloodyEffect": "Blood", "speechBubbleText": "Bubble/Text", "speechBubbleButton": "Bubble"},
    children=[
        node("Focus", {"stretch": [-4, -4, -4, -4]}, active=False, image={"sprite": S + "browser_row_selected", "raycast": False},
             children=[node("Label", {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 0], "pos": [0, 2], "size": [0, 26]},
                            text=text("", 18, "#7a1a1a", "MiddleCenter"))]),
        node("Person", at((0, 0.5), (8, 0), (104, 136), pivot=(0, 0.5)), image={"sprite": S + "paper", "color": "#ffffff00"},
             button={}, children=[node("Unpressed", {"stretch": [4, 10, 4, 4]}), node("Pressed", {"stretch": [6, 6, 6, 12]})]),
        node("Blood", at((0, 0), (10, 8), (48, 48), pivot=(0, 0)), active=False,
             image={"sprite": S + "bloody_spots", "raycast": False}),
        node("Description", {"stretch": [118, 6, 8, 6]}, text=text("", 15, INK, "UpperLeft", lineSpacing=1.05)),
        button("Killer", at((1, 0), (-8, 6), (96, 30), pivot=(1, 0)), "Killer", 16, active=False),
        node("Observe", at((0, 1), (80, -6), (34, 34), pivot=(0, 1)), image={"sprite": S + "icon_eye"}, button={},
             active=False),
        button("Link", at((1, 1), (-8, -6), (80, 28), pivot=(1, 1)), "Share", 16, active=False),
        node("Bubble", at((0, 1), (4, 30), (70, 34), pivot=(0, 0)), image={"sprite": S + "popup"}, button={}, active=False,
             children=[node("Text", STRETCH, text=text("...", 20, INK))]),
    ])


board = node(
    "FamilyBoard", STRETCH, canvas={"reference": [1280, 720], "match": 0.5, "sortingOrder": 6},
    component="FamilyboardUIController",
    refs={"panel": "Panel", "CloseButton": "Panel/Close", "ReplyButton": "Panel/Reply", "CancelButton": "Panel/Cancel",
          "inputField": "Panel/InputBar/Input", "InputBar": "Panel/InputBar", "scrollView": "Panel/List",
          "ContentAnchor": "Panel/List/Viewport/Content", "PostPrefab": "FamilyboardPost",
          "ActivityUnderwayPrefab": "ActivityUnderway", "BottomRollingIndicator": "Panel/List/Indicator",
          "objectRoot": "ObjectRoot", "map": "Map"},
    children=[
        node("Panel", STRETCH, active=False, image={"sprite": S + "browser_backdrop"}, children=[
            node("Title", {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "pos": [0, -14], "size": [-240, 56]},
                 text=text(None, 32, INK, tr="Family Board")),
            node("List", {"stretch": [40, 100, 40, 80]}, image={"sprite": S + "browser_list"},
                 scroll={"content": "Viewport/Content", "viewport": "Viewport", "horizontal": False, "vertical": True},
                 children=[node("Viewport", {"stretch": [6, 6, 6, 6]}, mask=True, children=[
                     node("Content", {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "pos": [0, 0], "size": [0, 0]},
                          layout={"vertical": 10}, fit="height")]),
                     node("Indicator", at((0.5, 0), (0, 8), (40, 40), pivot=(0.5, 0)),
                          children=[node("Spinner", at((0.5, 0.5), (0, 0), (32, 32)), image={"sprite": S + "icon_rebirth"})])]),
            node("InputBar", {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "pos": [0, 20], "size": [-560, 60]},
                 active=False, image={"sprite": S + "paper"},
                 children=[node("Input", {"stretch": [10, 6, 10, 6]}, children=[
                     node("Text", STRETCH, text=text("", 20, INK, "MiddleLeft")),
                     node("Placeholder", STRETCH, text=text("", 20, "#8a7a60", "MiddleLeft"))])]),
            button("Reply", at((1, 0), (-40, 20), (200, 56), pivot=(1, 0)), "Reply", active=False),
            button("Cancel", at((1, 0), (-250, 20), (200, 56), pivot=(1, 0)), "Cancel", active=False),
            button("Close", at((0, 0), (40, 20), (200, 56), pivot=(0, 0)), "Close"),
        ]),
        node("Map", at((0.5, 0.5), (0, 0), (0, 0))),
        node("ObjectRoot", at((0.5, 0.5), (0, 0), (0, 0))),
    ])

post = node(
    "FamilyboardPost", {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "pos": [0, 0], "size": [0, 150]},
    image={"sprite": S + "browser_row"}, component="FamilyboardPostElement",
    refs={"text": "Text", "likesCounter": "Likes", "LikeButton": "Like", "FlagButton": "Flag", "DeleteButton": "Delete",
          "playerName": "Avatar/Name", "relation": "Avatar/Relation", "death": "Avatar/Death",
          "avatarAnchor": "Avatar/Frame/Anchor", "avatarRoot": "Avatar"},
    children=[
        node("Avatar", at((0, 0.5), (8, 0), (200, 140), pivot=(0, 0.5)), children=[
            node("Frame", at((0, 0.5), (0, 0), (90, 130), pivot=(0, 0.5)), mask=True,
                 image={"sprite": S + "paper"}, children=[node("Anchor", at((0.5, 0.5), (0, 48), (80, 120)))]),
            node("Name", at((0, 1), (96, -4), (104, 40), pivot=(0, 1)), text=text("", 16, INK, "UpperLeft")),
            node("Relation", at((0, 1), (96, -48), (104, 30), pivot=(0, 1)), text=text("", 15, INK, "UpperLeft")),
            node("Death", at((0, 1), (96, -80), (104, 30), pivot=(0, 1)), text=text("", 15, INK, "UpperLeft")),
        ]),
        node("Text", {"stretch": [220, 10, 150, 10]}, text=text("", 20, INK, "UpperLeft")),
        node("Likes", at((1, 1), (-96, -10), (40, 30), pivot=(1, 1)), text=text("0", 18, INK, "MiddleRight")),
        button("Like", at((1, 1), (-10, -8), (80, 34), pivot=(1, 1)), "Like", 16),
        button("Flag", at((1, 0), (-10, 8), (80, 34), pivot=(1, 0)), "Flag", 16),
        button("Delete", at((1, 0), (-10, 8), (80, 34), pivot=(1, 0)), "Delete", 16),
    ])

busy = node("ActivityUnderway", STRETCH, image={"sprite": S + "lobby_shade", "color": "#10141860", "raycast": False},
            children=[node("Text", at((0.5, 0.5), (0, 0), (400, 60)), text=text(None, 28, "#ffffff", tr="loading..."))])


def main():
    for t in (viewer, row, card, board, post, busy):
        write_json(ROOT, "UI/%s.json" % t["name"], t)
    print("lineage viewer and family board: 6 templates")


main()
