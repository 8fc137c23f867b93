#!/usr/bin/env python3
"""Writes the lobby's interface templates and their sprites into data/ (run from anywhere; output committed):

  data/UI/<name>.json                 Start, Lobby, Settings, the four settings rows, AboutInformation,
                                      SupportButton, RatePrompt, InGameSettings
  data/UI/Sprites/lobby_*.sprite.json the shape descriptions of their sprites

    gen_ui_lobby.py [DATA_DIR]

All are laid out on the 1280 x 720 reference canvas (format: data/README.md, "Interface templates").
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from shapes import circle, poly, rect  # noqa: E402
from uitree import INK, STRETCH, at, node, text, write_json as write  # noqa: E402

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'data')
SPRITES = {}
PAPER = "#fbf3dc"


def sprite(name, w, h, shapes):
    SPRITES["lobby_" + name] = {"width": w, "height": h, "shapes": shapes}
    return "UI/Sprites/lobby_" + name


# ---------------------------------------------------------------- sprites

# Sprite rows run downwards: the sky on top, a far hill line, the grass below with a few bushes.
backdrop = sprite("backdrop", 128, 72, [rect(0, 0, 128, 72, "#9cc3e6"), circle(20, 62, 40, "#7fa85c"),
                                        circle(100, 66, 46, "#7fa85c"), rect(0, 40, 128, 32, "#6f9a4e"),
                                        circle(14, 58, 6, "#4f7a35"), circle(112, 60, 7, "#4f7a35"),
                                        circle(30, 66, 4, "#4f7a35"), circle(96, 46, 4, "#4f7a35")])
panel = sprite("panel", 480, 360, [rect(0, 0, 480, 360, PAPER, INK, 4, 22)])
button = sprite("button", 96, 48, [rect(1, 1, 94, 46, "#f2c14e", INK, 3, 12)])
button_pressed = sprite("button_pressed", 96, 48, [rect(1, 1, 94, 46, "#c99a2e", INK, 3, 12)])
plain = sprite("plain", 96, 48, [rect(1, 1, 94, 46, "#ffffff", INK, 2, 10)])
plain_pressed = sprite("plain_pressed", 96, 48, [rect(1, 1, 94, 46, "#c9bc98", INK, 2, 10)])
box = sprite("toggle_box", 32, 32, [rect(2, 2, 28, 28, "#ffffff", INK, 3, 6)])
check = sprite("toggle_check", 32, 32, [rect(8, 8, 16, 16, "#2a8a2a", radius=4)])
shade = sprite("shade", 8, 8, [rect(0, 0, 8, 8, "#101418")])
arrow_left = sprite("arrow_left", 48, 48, [poly([[40, 6], [8, 24], [40, 42]], "#ffffff", INK, 3)])
arrow_right = sprite("arrow_right", 48, 48, [poly([[8, 6], [40, 24], [8, 42]], "#ffffff", INK, 3)])
credit = sprite("credit", 64, 36, [rect(0, 0, 64, 36, "#1d2a38")])


def push_button(name, r, term, size=24, pressed=True, look=None, **kw):
    look = look or (button, button_pressed)
    return node(name, r, image={"sprite": look[0]}, button={"pressedSprite": look[1]},
                children=[node("Label", STRETCH, text=text(None, size, INK, tr=term))] + kw.pop("extra", []), **kw)


def toggle(name, r, term, size=22, **kw):
    """A box with a check mark and a label to its right; the node itself is the toggle."""
    return node(name, r, toggle={"checkmark": "Box/Checkmark"}, image={"sprite": shade, "color": "#ffffff00"},
                children=[node("Box", at((0, 0.5), (0, 0), (32, 32)), image={"sprite": box},
                               children=[node("Checkmark", STRETCH, image={"sprite": check, "raycast": False})]),
                          node("Label", {"stretch": [40, 0, 0, 0]}, text=text(None, size, INK, "MiddleLeft", tr=term))],
                **kw)


def choice_row(name, component, label, choices):
    """A settings row: its label and a group of choices, each a toggle (exactly one on)."""
    width = 150
    return node(name, at((0.5, 0.5), (0, 0), (640, 44)), component=component,
                refs={field: "Choices/" + child for field, child, _ in choices},
                children=[node("Title", at((0, 0.5), (0, 0), (190, 40)), text=text(None, 22, INK, "MiddleLeft", tr=label)),
                          node("Choices", {"stretch": [200, 0, 0, 0]}, layout={"horizontal": 8},
                               children=[toggle(child, at((0, 0.5), (0, 0), (width, 40)), term)
                                         for _, child, term in choices])])


# ---------------------------------------------------------------- the start scene


start = node("Start", STRETCH, canvas={"reference": [1280, 720], "match": 0.5, "sortingOrder": 0},
             component="Main",
             refs={"creditPanels": ["Credits/Studio", "Credits/Adaptation"], "aboutPanelTemplate": "AboutInformation",
                   "rootCanvas": ".", "waitingText": "WaitingText"},
             children=[
    node("Background", STRETCH, image={"sprite": credit}),
    node("WaitingText", at((0.5, 0.5), (0, 0), (800, 60)), text=text(None, 34, "#ffffff", tr="Connecting to server...")),
    node("Credits", STRETCH, children=[
        node("Studio", STRETCH, active=False, children=[
            node("Title", at((0.5, 0.5), (0, 40), (1000, 90)), text=text("Hearthgrid", 64, "#ffffff")),
            node("Line", at((0.5, 0.5), (0, -40), (1000, 50)),
                 text=text(None, 28, "#e0e0e0", tr="A survival game on a shared grid world")),
            node("Cover", STRETCH, image={"sprite": shade}, canvasGroup={"alpha": 1, "blocksRaycasts": False})]),
        node("Adaptation", STRETCH, active=False, component="LogoSceneryController",
             refs={"title": "Title", "description": "Line"}, children=[
            node("Title", at((0.5, 0.5), (0, 40), (1000, 70)), text=text(None, 40, "#ffffff", tr="Made by players, for players")),
            node("Line", at((0.5, 0.5), (0, -40), (1100, 50)),
                 text=text(None, 26, "#e0e0e0", tr="Every world you join is run by its own community")),
            node("Cover", STRETCH, image={"sprite": shade}, canvasGroup={"alpha": 1, "blocksRaycasts": False})])]),
])

# ---------------------------------------------------------------- the lobby

lobby = node("Lobby", STRETCH, canvas={"reference": [1280, 720], "match": 0.5, "sortingOrder": 0},
             component="LobbyUIController",
             refs={"chooseServerButton": "GetBorn", "lineageButton": "Bottom/FamilyTree", "lineageTemplate": "LineageViewer",
                   "familyboardTemplate": "FamilyBoard",
                   "randomObserveButton": "RandomObserve", "privateServerButton": "Bottom/PrivateServers",
                   "forumButton": "Bottom/Forum", "familyboardButton": "Bottom/Familyboard",
                   "animEditButton": "Bottom/AnimEdit", "waitingPanel": "WaitingPanel",
                   "settingsButton": "Bottom/Settings", "featuresButton": "Bottom/Features",
                   "bottomButtonGroup": "Bottom", "settingsTemplate": "Settings",
                   "gameServerBrowserTemplate": "ServerBrowser",
                   "ratePromptTemplate": "RatePrompt",
                   "privateServerBrowserTemplate": "PrivateServerBrowser"},
             children=[
    node("Background", STRETCH, image={"sprite": backdrop}),
    node("Title", at((0.5, 1), (0, -40), (900, 90)), text=text("Hearthgrid", 64, "#ffffff")),
    # The countdown text comes first: the cooldown button shows the first text below it.
    node("GetBorn", at((0.5, 0.5), (0, 30), (340, 110)), image={"sprite": button}, button={"pressedSprite": button_pressed},
         component="CooldownButton",
         children=[node("Number", at((0.5, 0), (0, 4), (300, 34)), text=text("", 26, "#7a1a1a"), active=False),
                   node("Label", {"stretch": [0, 24, 0, 0]}, text=text(None, 40, INK, tr="Get Born"))]),
    push_button("RandomObserve", at((0.5, 0.5), (0, -90), (340, 64)), "Watch a Game", 28, look=(plain, plain_pressed)),
    node("Bottom", at((0.5, 0), (0, 24), (1200, 64), pivot=(0.5, 0)), layout={"horizontal": 16}, children=[
        push_button("Settings", at((0, 0.5), (0, 0), (220, 60)), "Settings", 26, look=(plain, plain_pressed)),
        push_button("Forum", at((0, 0.5), (0, 0), (220, 60)), "Forum", 26, look=(plain, plain_pressed)),
        push_button("FamilyTree", at((0, 0.5), (0, 0), (220, 60)), "Family Tree", 26, look=(plain, plain_pressed)),
        push_button("Familyboard", at((0, 0.5), (0, 0), (220, 60)), "Family Board", 26, look=(plain, plain_pressed), active=False),
        push_button("Features", at((0, 0.5), (0, 0), (220, 60)), "Upgrades", 26, look=(plain, plain_pressed), active=False),
        push_button("AnimEdit", at((0, 0.5), (0, 0), (220, 60)), "Animations", 26, look=(plain, plain_pressed), active=False),
        push_button("PrivateServers", at((0, 0.5), (0, 0), (220, 60)), "Private Servers", 26, look=(plain, plain_pressed))]),
    node("WaitingPanel", STRETCH, active=False, image={"sprite": shade, "color": "#101418e6"},
         children=[node("Text", at((0.5, 0.5), (0, 0), (900, 80)), text=text(None, 36, "#ffffff", tr="Loading..."))]),
])

# ---------------------------------------------------------------- settings

fps_row = choice_row("FPSRow", "FPSUIController", "Frame Rate", [("lowToggle", "Low", "Low (30)")])
camera_row = choice_row("CameraSizeRow", "CameraSizeUIController", "View Size",
                        [("nearToggle", "Near", "Near"), ("mediumToggle", "Medium", "Medium"), ("farToggle", "Far", "Far")])
orientation_row = choice_row("OrientationRow", "OrientationUIController", "Orientation",
                             [("portraitToggle", "Portrait", "Portrait"), ("landscapeToggle", "Landscape", "Landscape"),
                              ("autoToggle", "Auto", "Automatic")])
mute_row = choice_row("MuteRow", "ToggleSettingUIController", "Sound", [("toggle", "Mute", "Mute")])

support = push_button("SupportButton", at((0.5, 0.5), (0, 0), (320, 44)), "Report a problem", 22,
                      look=(plain, plain_pressed), component="SupportButtonController",
                      refs={"button": ".", "text": "Label"})

settings = node("Settings", at((0.5, 0.5), (0, 0), (760, 660)), image={"sprite": panel}, component="SettingsUIController",
                refs={"fpsTemplate": "FPSRow", "cameraSizeTemplate": "CameraSizeRow",
                      "orientationTemplate": "OrientationRow", "muteSoundTemplate": "MuteRow",
                      "aboutTemplate": "AboutInformation", "supportButtonTemplate": "SupportButton",
                      "networkTestTemplate": "NetworkTest",
                      "nudityInGameToggle": "NudityInGame", "nudityInLobbyToggle": "NudityInLobby",
                      "OKButton": "OK", "CancelButton": "Cancel", "networkTestButton": "List/NetworkTest",
                      "listRoot": "List", "binaryVersionText": "BinaryVersion", "dataVersionText": "DataVersion",
                      "enterTutorialToggle": "List/EnterTutorial", "playGestureVideoButton": "PlayGestureVideo",
                      "showAboutInformationButton": "ShowAbout", "privacyLink": "List/PolicyLinks",
                      "emailLabel": "List/EmailLabel", "servicePolicyButton": "List/PolicyLinks/ServicePolicy",
                      "privacyPolicyButton": "List/PolicyLinks/PrivacyPolicy"},
                children=[
    node("Title", at((0.5, 1), (0, -16), (700, 50)), text=text(None, 34, INK, tr="Settings")),
    node("List", {"stretch": [40, 150, 40, 80]}, layout={"vertical": 6}, children=[
        toggle("EnterTutorial", at((0.5, 1), (0, 0), (640, 40)), "Play the tutorial at the next birth"),
        push_button("NetworkTest", at((0.5, 1), (0, 0), (320, 44)), "Network Test", 22, look=(plain, plain_pressed)),
        node("PolicyLinks", at((0.5, 1), (0, 0), (640, 40)), layout={"horizontal": 12}, children=[
            push_button("ServicePolicy", at((0, 0.5), (0, 0), (300, 40)), "Terms of Service", 20, look=(plain, plain_pressed)),
            push_button("PrivacyPolicy", at((0, 0.5), (0, 0), (300, 40)), "Privacy Policy", 20, look=(plain, plain_pressed))]),
        node("EmailLabel", at((0.5, 1), (0, 0), (640, 34)),
             children=[node("Text", STRETCH, text=text(None, 20, INK, "MiddleLeft", tr="Support: "))])]),
    toggle("NudityInGame", at((0, 0), (40, 100), (300, 36)), "Nudity in game", active=False),
    toggle("NudityInLobby", at((0, 0), (360, 100), (300, 36)), "Nudity in lobby", active=False),
    node("BinaryVersion", at((0, 0), (40, 100), (340, 36)), text=text("", 20, INK, "MiddleLeft")),
    node("DataVersion", at((0, 0), (400, 100), (320, 36)), text=text("", 20, INK, "MiddleLeft")),
    push_button("ShowAbout", at((0, 0), (40, 24), (200, 56)), "About", 24, look=(plain, plain_pressed)),
    push_button("PlayGestureVideo", at((0, 0), (250, 24), (200, 56)), "Control Gestures", 22, look=(plain, plain_pressed)),
    push_button("Cancel", at((1, 0), (-250, 24), (200, 56)), "Cancel", 26, look=(plain, plain_pressed)),
    push_button("OK", at((1, 0), (-40, 24), (200, 56)), "OK", 26),
])

# Dialogs over everything: a shade over the whole screen with the dialog's box in the middle.
about = node("AboutInformation", STRETCH, image={"sprite": shade, "color": "#10141899"},
             component="AboutInformationUIController",
             refs={"titleText": "Box/Title", "contentsText": "Box/Contents", "okButton": "Box/OK"},
             children=[node("Box", at((0.5, 0.5), (0, 0), (820, 520)), image={"sprite": panel}, children=[
    node("Title", at((0.5, 1), (0, -16), (760, 56)), text=text("", 34, INK)),
    node("Contents", {"stretch": [40, 100, 40, 90]}, text=text("", 24, INK, "UpperLeft", lineSpacing=1.2)),
    push_button("OK", at((0.5, 0), (0, 24), (260, 60)), "I understand", 26),
])])

# The list the HUD opens during play (it keeps the names "Quit" and "Close").
in_game_settings = node("InGameSettings", at((0.5, 0.5), (0, 0), (740, 420)), component="InGameSettingsUIController",
                        refs={"fpsTemplate": "FPSRow", "cameraSizeTemplate": "CameraSizeRow",
                              "orientationTemplate": "OrientationRow", "muteSoundTemplate": "MuteRow",
                              "closeButton": "Close", "quitButton": "Quit", "listRoot": "List"},
                        children=[
    node("Back", STRETCH, image={"sprite": panel}),
    node("Title", at((0.5, 1), (0, -12), (700, 46)), text=text(None, 30, INK, tr="Settings")),
    node("List", {"stretch": [40, 100, 40, 70]}, layout={"vertical": 8}),
    push_button("Quit", at((0.5, 0), (-130, 24), (220, 56)), "Quit", 26, look=(plain, plain_pressed)),
    push_button("Close", at((0.5, 0), (130, 24), (220, 56)), "Close", 26),
])

rate = node("RatePrompt", STRETCH, image={"sprite": shade, "color": "#10141899"}, component="RatePromptUIController",
            refs={"titleText": "Box/Title", "messageText": "Box/Message", "rateButton": "Box/Rate",
                  "laterButton": "Box/Later", "neverButton": "Box/Never"},
            children=[node("Box", at((0.5, 0.5), (0, 0), (720, 320)), image={"sprite": panel}, children=[
    node("Title", at((0.5, 1), (0, -20), (660, 50)), text=text("", 32, INK)),
    node("Message", at((0.5, 0.5), (0, 20), (660, 80)), text=text("", 24, INK)),
    push_button("Rate", at((0.5, 0), (-230, 28), (200, 56)), "Rate", 24),
    push_button("Later", at((0.5, 0), (0, 28), (200, 56)), "Later", 24, look=(plain, plain_pressed)),
    push_button("Never", at((0.5, 0), (230, 28), (200, 56)), "Don't Ask Again", 20, look=(plain, plain_pressed)),
])])

TEMPLATES = (start, lobby, settings, fps_row, camera_row, orientation_row, mute_row, support, about, rate,
             in_game_settings)


def main():
    for t in TEMPLATES:
        write(ROOT, "UI/%s.json" % t["name"], t)
    for name, desc in SPRITES.items():
        write(ROOT, "UI/Sprites/%s.sprite.json" % name, desc)
    print("lobby interface: %d templates, %d sprites" % (len(TEMPLATES), len(SPRITES)))


if __name__ == "__main__":
    main()
