#!/usr/bin/env python3
"""Writes the private-server panel's interface templates and their sprites into data/ (run from anywhere; output
committed):

  data/UI/PrivateServerBrowser.json   the panel: own and friend tabs, their lists, the player count, cancel
  data/UI/PrivateServerRow.json       a row of an own server (start, join, shut down, options, invite)
  data/UI/PrivateServerFriendRow.json a row of a friend's server (start and join only)
  data/UI/PrivateServerSettings.json  the game-options panel: six dropdowns, two start buttons, the prompt
  data/UI/SetServerName.json          the naming dialog
  data/UI/PrivateServerWaiting.json   the waiting indicator over the panel
  data/UI/Sprites/ps_*.sprite.json    the shape descriptions of their sprites

    gen_ui_privateservers.py [DATA_DIR]

Dropdowns are nodes with a "Label" child and input fields nodes with "Text" and "Placeholder" children; the
panel's template binder makes the controls on them. Format: data/README.md, "Interface templates".
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from shapes import circle, rect  # noqa: E402
from uitree import INK, STRETCH, at, node, text, write_json  # noqa: E402

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'data')
SPRITES = {}
PAPER = "#fbf3dc"


def sprite(name, w, h, shapes):
    SPRITES["ps_" + name] = {"width": w, "height": h, "shapes": shapes}
    return "UI/Sprites/ps_" + name


# ---------------------------------------------------------------- sprites

backdrop = sprite("backdrop", 64, 36, [rect(0, 0, 64, 36, "#cfd8c0")])
panel = sprite("panel", 1200, 520, [rect(0, 0, 1200, 520, PAPER, INK, 3, 10)])
row_back = sprite("row", 1180, 76, [rect(0, 0, 1180, 76, "#fffaf0", "#8fa27a", 2, 6)])
button = sprite("button", 160, 48, [rect(1, 1, 158, 46, "#9fd17a", INK, 3, 10)])
button_pressed = sprite("button_pressed", 160, 48, [rect(1, 1, 158, 46, "#6f9f4e", INK, 3, 10)])
tab = sprite("tab", 260, 52, [rect(1, 1, 258, 50, "#e8e0c8", INK, 2, 8)])
tab_on = sprite("tab_on", 260, 52, [rect(1, 1, 258, 50, "#f6d77a", INK, 3, 8)])
field = sprite("field", 300, 44, [rect(0, 0, 300, 44, "#ffffff", "#8a7a5a", 2, 4)])
solo = sprite("solo", 48, 48, [circle(24, 24, 20, "#6fa0d8", INK, 3), circle(24, 30, 6, "#ffffff"),
                               rect(16, 10, 16, 12, "#ffffff", None, 0, 4)])
friends = sprite("friends", 48, 48, [circle(24, 24, 20, "#d8a06f", INK, 3), circle(17, 28, 5, "#ffffff"),
                                     circle(31, 28, 5, "#ffffff"), rect(10, 10, 28, 10, "#ffffff", None, 0, 4)])
busy = sprite("busy", 40, 40, [circle(20, 20, 16, "#ffffff", "#3b7a3b", 5), rect(18, 4, 4, 14, "#3b7a3b")])
ICON_COLORS = {"Fetching": "#c8c8c8", "Offline": "#8a8a8a", "Preparing": "#f2c14e", "Running": "#4caf50",
               "ShuttingDown": "#e07b39", "Recalled": "#c0392b"}
icons = {k: sprite("state_" + k.lower(), 24, 24, [circle(12, 12, 10, c, INK, 2)]) for k, c in ICON_COLORS.items()}
waiting = sprite("waiting", 16, 16, [rect(0, 0, 16, 16, "#00000080")])
prompt = sprite("prompt", 640, 260, [rect(0, 0, 640, 260, "#fffaf0", INK, 3, 12)])

# ---------------------------------------------------------------- templates


def push_button(name, term, anchor, pos, size=(160, 48), font=20, **kw):
    return node(name, at(anchor, pos, size), image={"sprite": button}, button={"pressedSprite": button_pressed},
                children=[node("Label", STRETCH, text=text(None, font, tr=term))], **kw)


def label(name, anchor, pos, size, content):
    return node(name, at(anchor, pos, size), text=content)


def row(name, buttons):
    """A row: type icon, name, days left, status icon, version, load, ping, then its buttons from the right."""
    icon_nodes = [node(k, at((0, 0.5), (360, 0), (24, 24)), active=(k == "Fetching"), image={"sprite": s})
                  for k, s in icons.items()]
    refs = {"serverTypeImage": "Type", "serverNameText": "Name", "expireTimeText": "Expire",
            "serverLoadText": "Load", "pingTimeText": "Ping", "versionText": "Version", "busyIndicator": "Busy",
            "soloTypeIcon": solo, "normalFriendTypeIcon": friends, "setServerNamePanelPrefab": "SetServerName",
            "serverFetchingIconGO": "Status/Fetching", "serverOfflineIconGO": "Status/Offline",
            "serverPreparingIconGO": "Status/Preparing", "serverRunningIconGO": "Status/Running",
            "serverShuttingdownIconGO": "Status/ShuttingDown", "serverRecalledIconGO": "Status/Recalled"}
    children = [node("Type", at((0, 0.5), (12, 0), (48, 48)), image={"sprite": friends}),
                label("Name", (0, 0.5), (70, 0), (240, 60), text("", 22, INK, "MiddleLeft", bestFit=[12, 22])),
                label("Expire", (0, 0.5), (312, 0), (44, 60), text("", 18, "#5a4630", "MiddleCenter")),
                node("Status", at((0, 0.5), (0, 0), (0, 0)), children=icon_nodes),
                label("Version", (0, 0.5), (392, 0), (90, 60), text("", 16, "#5a4630", "MiddleLeft")),
                label("Load", (0, 0.5), (484, 0), (80, 60), text("", 18, INK, "MiddleCenter")),
                label("Ping", (0, 0.5), (566, 0), (110, 60), text("", 16, INK, "MiddleLeft"))]
    x = -12
    for ref, child, term in buttons:
        children.append(push_button(child, term, (1, 0.5), (x, 0), size=(118, 48), font=18))
        children[-1]["rect"]["pivot"] = [1, 0.5]
        refs[ref] = child
        x -= 124
    children.append(node("Busy", at((1, 0.5), (x - 8, 0), (40, 40), pivot=(1, 0.5)), active=False, image={"sprite": busy}))
    return node(name, at((0, 1), (0, 0), (1180, 76), pivot=(0, 1)), image={"sprite": row_back},
                component="PrivateServerInfoRowController", refs=refs, children=children)


own_row = row("PrivateServerRow", [("joinGameButton", "Join", "Join"), ("activateButton", "Start", "Start"),
                                   ("shutdownButton", "Shutdown", "Shut Down"), ("settingsButton", "Options", "Options"),
                                   ("getLinkButton", "Invite", "Invite")])
friend_row = row("PrivateServerFriendRow", [("joinGameButton", "Join", "Join"), ("activateButton", "Start", "Start")])


# A tab's list; only the list of the tab that is on is shown from the start, so that the panel opened for the
# first time asks the registry about the servers of that tab alone.
def list_view(name, active=True):
    return node(name, {"stretch": [40, 96, 40, 150]}, active=active, image={"sprite": panel},
                children=[node("List", {"stretch": [10, 10, 10, 10]},
                               children=[node("Viewport", STRETCH,
                                              children=[node("Content", {"anchorMin": [0, 1], "anchorMax": [1, 1],
                                                                         "pivot": [0.5, 1], "pos": [0, 0],
                                                                         "size": [0, 0]})])])])


def tab_toggle(name, term, x, on):
    return node(name, at((0.5, 1), (x, -80), (260, 52), pivot=(0.5, 1)), image={"sprite": tab},
                toggle={"checkmark": "On", "isOn": on},
                children=[node("On", STRETCH, image={"sprite": tab_on, "raycast": False}),
                          node("Label", STRETCH, text=text(None, 22, tr=term))])


browser = node("PrivateServerBrowser", STRETCH, active=False, image={"sprite": backdrop},
               component="PrivateServerBrowserUIController",
               refs={"ownPrivateServerRowPrefab": "PrivateServerRow",
                     "friendPrivateServerRowPrefab": "PrivateServerFriendRow",
                     "settingsPanelPrefab": "PrivateServerSettings", "waitingScreenPrefab": "PrivateServerWaiting",
                     "cancelButton": "Buttons/Cancel", "observeButton": "Buttons/Observe",
                     "ownPrivateServerView": "OwnView", "friendPrivateServerView": "FriendView",
                     "ownPrivateServerListRoot": "OwnView/List/Viewport/Content",
                     "friendPrivateServerListRoot": "FriendView/List/Viewport/Content",
                     "ownPrivateServerToggle": "Tabs/Own", "friendPrivateServerToggle": "Tabs/Friends",
                     "totalPlayersText": "TotalPlayers", "tabs": "Tabs"},
               children=[
                   node("Title", {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "pos": [0, -16],
                                  "size": [-80, 56]}, text=text(None, 36, INK, tr="Private Servers")),
                   node("Tabs", at((0.5, 1), (0, 0), (0, 0), pivot=(0.5, 1)),
                        children=[tab_toggle("Own", "My Servers", -140, True),
                                  tab_toggle("Friends", "Friends' Servers", 140, False)]),
                   node("TotalPlayers", at((1, 1), (-48, -90), (320, 40), pivot=(1, 1)),
                        text=text("", 20, "#3b5a30", "MiddleRight")),
                   list_view("OwnView"),
                   list_view("FriendView", active=False),
                   node("Buttons", {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "pos": [0, 24],
                                    "size": [0, 56]},
                        children=[push_button("Cancel", "Cancel", (0.5, 0.5), (0, 0), size=(220, 56), font=24),
                                  push_button("Observe", "Observe", (0.5, 0.5), (260, 0), size=(220, 56), font=24)]),
               ])


def option_row(name, y):
    return node(name + "Row", at((0.5, 1), (0, y), (700, 48), pivot=(0.5, 1)),
                children=[label("Label", (0, 0.5), (0, 0), (330, 44), text("", 22, INK, "MiddleLeft")),
                          node("Dropdown", at((1, 0.5), (0, 0), (340, 44), pivot=(1, 0.5)), image={"sprite": field},
                               children=[node("Label", {"stretch": [12, 0, 12, 0]}, text=text("", 20, INK, "MiddleLeft"))])])


OPTIONS = [("hungerRate", "HungerRate"), ("mapCleanupTime", "MapCleanupTime"), ("decayTime", "DecayTime"),
           ("decayExclusion", "DecayExclusion"), ("playMode", "PlayMode"), ("forceEve", "ForceEve")]
settings_refs = {"titleText": "Title", "closeButton": "Close", "cleanMapAndStartButton": "CleanMap",
                 "resetLinkAndStartButton": "ResetLink", "promptPanel": "Prompt", "promptText": "Prompt/Text",
                 "promptConfirmButton": "Prompt/Confirm", "promptCancelButton": "Prompt/Cancel"}
for ref, child in OPTIONS:
    settings_refs[ref + "Label"] = "Options/" + child + "Row/Label"
    settings_refs[ref + "Dropdown"] = "Options/" + child + "Row/Dropdown"
settings_panel = node("PrivateServerSettings", STRETCH, active=False, image={"sprite": waiting},
                      component="PrivateServerSettingsUIController", refs=settings_refs,
                      children=[
                          node("Panel", at((0.5, 0.5), (0, 0), (820, 620)), image={"sprite": panel}),
                          node("Title", at((0.5, 0.5), (0, 270), (760, 50)), text=text("", 30)),
                          node("Options", at((0.5, 0.5), (0, 220), (0, 0), pivot=(0.5, 1)),
                               children=[option_row(child, -58 * i) for i, (_, child) in enumerate(OPTIONS)]),
                          push_button("CleanMap", "Delete Everything on Map", (0.5, 0.5), (-200, -190), size=(340, 52)),
                          push_button("ResetLink", "Revoke all Invitations", (0.5, 0.5), (200, -190), size=(340, 52)),
                          push_button("Close", "Close", (0.5, 0.5), (0, -260), size=(200, 52)),
                          node("Prompt", STRETCH, active=False, image={"sprite": waiting},
                               children=[node("Box", at((0.5, 0.5), (0, 0), (640, 260)), image={"sprite": prompt}),
                                         node("Text", at((0.5, 0.5), (0, 40), (580, 140)), text=text("", 24)),
                                         push_button("Confirm", "OK", (0.5, 0.5), (-120, -80)),
                                         push_button("Cancel", "Cancel", (0.5, 0.5), (120, -80))]),
                      ])

name_dialog = node("SetServerName", STRETCH, image={"sprite": waiting}, component="SetServerNameUIController",
                   refs={"descriptionText": "Box/Description", "nameInputField": "Box/Field", "okButton": "Box/OK",
                         "closeButton": "Box/Close"},
                   children=[node("Box", at((0.5, 0.5), (0, 0), (640, 360)), image={"sprite": prompt},
                                  children=[node("Description", at((0.5, 1), (0, -20), (580, 150), pivot=(0.5, 1)),
                                                 text=text("", 22)),
                                            node("Field", at((0.5, 0.5), (0, -20), (420, 48)), image={"sprite": field},
                                                 children=[node("Text", {"stretch": [12, 0, 12, 0]},
                                                                text=text("", 22, INK, "MiddleLeft")),
                                                           node("Placeholder", {"stretch": [12, 0, 12, 0]},
                                                                text=text("", 22, "#9a8a6a", "MiddleLeft"))]),
                                            push_button("OK", "OK", (0.5, 0), (-110, 24), pivot=None),
                                            push_button("Close", "Close", (0.5, 0), (110, 24))])])
for b in name_dialog["children"][0]["children"][2:]:
    b.pop("pivot", None)
    b["rect"]["pivot"] = [0.5, 0]

waiting_screen = node("PrivateServerWaiting", STRETCH, image={"sprite": waiting},
                      children=[node("Busy", at((0.5, 0.5), (0, 0), (80, 80)), image={"sprite": busy}),
                                node("Text", at((0.5, 0.5), (0, -80), (400, 50)), text=text(None, 26, "#ffffff", tr="loading..."))])


test_panel = node("PrivateServerTest", STRETCH, canvas={"reference": [1280, 720], "match": 0.5},
                  component="PrivateServerTestController",
                  refs={"addrField": "Box/Address", "closeButton": "Box/Close", "GetStatusButton": "Box/Status",
                        "ActiveServerButton": "Box/Activate"},
                  children=[node("Back", STRETCH, image={"sprite": backdrop}),
                            node("Box", at((0.5, 0.5), (0, 0), (720, 320)), image={"sprite": prompt},
                                 children=[node("Title", at((0.5, 1), (0, -20), (660, 44), pivot=(0.5, 1)),
                                                text=text("Root service test", 28)),
                                           node("Address", at((0.5, 0.5), (0, 30), (620, 48)), image={"sprite": field},
                                                children=[node("Text", {"stretch": [12, 0, 12, 0]},
                                                               text=text("", 22, INK, "MiddleLeft"))]),
                                           push_button("Status", "Get Status", (0.5, 0), (-200, 30)),
                                           push_button("Activate", "Start Server", (0.5, 0), (0, 30)),
                                           push_button("Close", "Close", (0.5, 0), (200, 30))])])
for b in test_panel["children"][1]["children"][2:]:
    b["rect"]["pivot"] = [0.5, 0]


def main():
    for t in (browser, own_row, friend_row, settings_panel, name_dialog, waiting_screen, test_panel):
        write_json(ROOT, os.path.join("UI", t["name"] + ".json"), t)
    for name, s in SPRITES.items():
        write_json(ROOT, os.path.join("UI", "Sprites", name + ".sprite.json"), s)


if __name__ == "__main__":
    main()
