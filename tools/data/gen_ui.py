#!/usr/bin/env python3
"""Writes the in-game interface templates (the settings list is gen_ui_lobby.py's) and their sprites into data/ (run from anywhere; output committed):

  data/UI/<name>.json                 the templates (format: data/README.md, "Interface templates")
  data/UI/Sprites/<name>.sprite.json  the shape descriptions of their sprites

    gen_ui.py [DATA_DIR]

The HUD is laid out on a 1280 x 720 reference canvas: the description line on a paper strip at the top, the
food boxes under it at the top left with the warning slip sliding down below them, the top message line under
those, the heat meter and the buttons at the right, the compass at the bottom, the notice popup sliding down
from the top.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from shapes import circle, line, poly, rect  # noqa: E402
from uitree import INK, STRETCH, at, node, text, write_json as write  # noqa: E402

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'data')
SPRITES = {}
MAX_FOOD = 20      # food boxes (at least the largest food capacity)
HEAT_STEPS = 10    # heat meter drawings


def sprite(name, w, h, shapes):
    SPRITES[name] = {"width": w, "height": h, "shapes": shapes}
    return "UI/Sprites/" + name


PAPER = "#efe3c4"

# ---------------------------------------------------------------- sprites

paper = sprite("paper", 256, 32, [rect(0, 0, 256, 32, PAPER, "#b89f6e", 2, 6)])
paper_stained = sprite("paper_stained", 256, 32, [rect(0, 0, 256, 32, PAPER, "#b89f6e", 2, 6),
                                                  circle(60, 16, 10, "#7a8c3a99"), circle(180, 12, 7, "#7a8c3a99"),
                                                  circle(210, 22, 5, "#6b7a3399")])
box_filled = sprite("food_box_filled", 24, 32, [rect(2, 2, 20, 28, "#d9822b", INK, 2, 3)])
box_semi = sprite("food_box_semi", 24, 32, [rect(2, 2, 20, 28, "#f3e0c0", INK, 2, 3), line(4, 28, 20, 4, "#b0a080", 2)])
box_full = sprite("food_box_erased", 24, 32, [rect(2, 2, 20, 28, "#9a9a9a", "#555555", 2, 3),
                                              line(4, 4, 20, 28, "#cc2222", 3), line(20, 4, 4, 28, "#cc2222", 3)])
box_empty = sprite("food_box_empty", 24, 32, [rect(2, 2, 20, 28, "#00000000", INK, 2, 3)])
slip_full = sprite("slip_full", 200, 48, [rect(0, 0, 200, 48, "#8fd16a", INK, 3, 10), circle(30, 24, 12, "#ffffff", INK),
                                          line(24, 24, 29, 30, INK, 3), line(29, 30, 38, 17, INK, 3)])
slip_hungry = sprite("slip_hungry", 200, 48, [rect(0, 0, 200, 48, "#f2c14e", INK, 3, 10), circle(30, 24, 12, "#ffffff", INK),
                                              line(30, 16, 30, 26, INK, 3), circle(30, 31, 2, INK)])
slip_starving = sprite("slip_starving", 200, 48, [rect(0, 0, 200, 48, "#e0533d", INK, 3, 10), circle(30, 24, 12, "#ffffff", INK),
                                                  line(24, 18, 36, 30, INK, 3), line(36, 18, 24, 30, INK, 3)])
heat = []
for i in range(HEAT_STEPS):
    k = i / (HEAT_STEPS - 1)
    r, g, b = int(40 + 215 * k), int(110 + 40 * (1 - abs(2 * k - 1))), int(230 - 200 * k)
    level = int(8 + 88 * (i + 1) / HEAT_STEPS)
    heat.append(sprite("heat_%d" % i, 40, 120, [rect(10, 4, 20, 100, "#ffffff", INK, 2, 10), circle(20, 104, 14, "#%02x%02x%02x" % (r, g, b), INK),
                                               rect(14, 104 - level, 12, level, "#%02x%02x%02x" % (r, g, b), radius=6)]))
spots = sprite("bloody_spots", 128, 72, [circle(14, 10, 12, "#aa000088"), circle(118, 16, 16, "#aa000088"), circle(10, 62, 14, "#aa000088"),
                                         circle(120, 60, 10, "#aa000088"), circle(30, 20, 5, "#aa000088")])
waiting = sprite("waiting", 8, 8, [rect(0, 0, 8, 8, "#101418")])
apocalypse = sprite("apocalypse", 8, 8, [rect(0, 0, 8, 8, "#5a0a0a")])
popup = sprite("popup", 410, 75, [rect(0, 0, 410, 75, "#fbf3dc", INK, 3, 14)])
button = sprite("button", 64, 64, [circle(32, 32, 30, "#fbf3dc", INK, 3)])
button_pressed = sprite("button_pressed", 64, 64, [circle(32, 32, 30, "#c9bc98", INK, 3)])
icon = {
    "keyboard": [rect(14, 18, 36, 22, "#ffffff", INK, 3, 6), poly([[22, 40], [30, 40], [20, 50]], "#ffffff", INK)],
    "name": [poly([[14, 26], [40, 18], [52, 30], [40, 42], [14, 38]], "#f2c14e", INK), circle(22, 32, 3, INK)],
    "book": [rect(14, 16, 17, 32, "#5b8bd6", INK, 2, 2), rect(33, 16, 17, 32, "#5b8bd6", INK, 2, 2)],
    "settings": [circle(32, 32, 14, "#9a9a9a", INK, 3), circle(32, 32, 5, "#fbf3dc", INK)],
    "eat": [poly([[14, 30], [50, 30], [44, 46], [20, 46]], "#c47a3a", INK), circle(26, 26, 5, "#cc2222"), circle(37, 25, 5, "#cc2222")],
    "curse": [circle(32, 28, 14, "#eeeeee", INK, 3), circle(26, 26, 3, INK), circle(38, 26, 3, INK), rect(26, 40, 12, 8, "#eeeeee", INK, 2)],
    "people": [circle(24, 24, 7, "#d9822b", INK), circle(40, 24, 7, "#5b8bd6", INK), rect(16, 34, 32, 14, "#dddddd", INK, 2, 5)],
    "anim": [circle(32, 20, 6, INK), line(32, 26, 32, 40, INK, 3), line(32, 30, 22, 24, INK, 3), line(32, 30, 44, 22, INK, 3),
             line(32, 40, 24, 50, INK, 3), line(32, 40, 40, 50, INK, 3)],
    "pet": [circle(32, 34, 12, "#b07a45", INK), circle(22, 22, 5, "#b07a45", INK), circle(42, 22, 5, "#b07a45", INK)],
    "close": [line(20, 20, 44, 44, INK, 5), line(44, 20, 20, 44, INK, 5)],
    "home": [poly([[32, 14], [50, 30], [14, 30]], "#cc5533", INK), rect(19, 30, 26, 18, "#f2e6c8", INK, 2)],
    "rebirth": [circle(32, 32, 14, "#8fd16a", INK, 3), poly([[32, 12], [40, 20], [24, 20]], INK)],
    "ancient": [poly([[32, 12], [46, 50], [18, 50]], "#a0a0b0", INK)],
    "eye": [poly([[12, 32], [32, 20], [52, 32], [32, 44]], "#ffffff", INK), circle(32, 32, 6, INK)],
}
icons = {k: sprite("icon_" + k, 64, 64, v) for k, v in icon.items()}
hunger_bar = sprite("hunger_bar", 56, 8, [rect(0, 0, 56, 8, "#d9822b", INK, 1, 3)])
check = sprite("check", 32, 32, [line(6, 16, 13, 24, "#2a8a2a", 5), line(13, 24, 27, 7, "#2a8a2a", 5)])
toggle_box = sprite("toggle_box", 32, 32, [rect(2, 2, 28, 28, "#ffffff", INK, 3, 6)])
arrow = {k: sprite("arrow_" + k, 48, 64, [poly([[24, 2], [46, 40], [30, 34], [30, 62], [18, 62], [18, 34], [2, 40]], c, INK)])
         for k, c in (("home", "#cc5533"), ("rebirth", "#8fd16a"), ("ancient", "#a0a0b0"))}

# ---------------------------------------------------------------- templates


def icon_button(name, icon_name, pos, anchor=(1, 0), size=64, extra=(), **kw):
    return node(name, at(anchor, pos, (size, size)),
                image={"sprite": button}, button={"pressedSprite": button_pressed},
                children=[node("Icon", STRETCH, image={"sprite": icons[icon_name], "raycast": False})] + list(extra), **kw)


# The food bar runs along the top, under the top line and clear of the crafting book (which starts 100 units
# below the top), as the tutorial's words place it.
food_boxes = node("FoodBoxes", at((0, 1), (96, -60), (MAX_FOOD * 26 + 60, 36)),
                  component="HungerBoxesController",
                  refs={"boxSlots": ["Box %d" % i for i in range(MAX_FOOD)],
                        "emptyBoxSprites": [box_empty] * MAX_FOOD, "filledBoxSprites": [box_filled] * MAX_FOOD,
                        "semiErasedBoxSprites": [box_semi] * MAX_FOOD, "fullErasedBoxSprites": [box_full] * MAX_FOOD,
                        "yumBonusText": "YumBonus"},
                  children=[node("Box %d" % i, at((0, 0.5), (i * 26, 0), (24, 32)), image={"sprite": box_empty})
                            for i in range(MAX_FOOD)] +
                           [node("YumBonus", at((1, 0.5), (0, 0), (60, 32)), text=text("", 24, "#2a7a2a", "MiddleLeft"))])

hunger_slip = node("HungerSlip", at((0, 1), (96, 60), (200, 48)),
                   image={"sprite": slip_hungry}, slide={"hidden": [96, 60], "shown": [96, -100], "seconds": 0.3},
                   component="HungerSlipController",
                   refs={"slipImage": ".", "fullSprite": slip_full, "hungerySprite": slip_hungry,
                         "starveSprite": slip_starving, "hungerSound": ".", "hungerSoundClip": "Sounds/decay"})

heat_meter = node("HeatMeter", at((1, 0), (-16, 16), (40, 120)), image={"sprite": heat[0]},
                  component="TemperatureMeterController", refs={"temperatureImages": heat})

# The pulse of a button whose step waits for it.
BUMP = {"scale": 0.12, "seconds": 0.6}

buttons = [
    icon_button("KeyboardButton", "keyboard", (-72, 150)),
    icon_button("NameButton", "name", (-72, 220), bump=BUMP),
    icon_button("EatButton", "eat", (-72, 290), bump=BUMP),
    icon_button("CurseButton", "curse", (-72, 360)),
    icon_button("BookButton", "book", (-142, 16)),
    icon_button("SettingsButton", "settings", (-16, -76), anchor=(1, 1)),
    icon_button("PlayerListButton", "people", (-86, -76), anchor=(1, 1)),
    icon_button("ShowAnimationListButton", "anim", (-212, 16)),
    icon_button("ShowPetCommandsListButton", "pet", (-282, 16), component="PetCommandsUIController",
                refs={"commandList": "PetCommandList", "commandButtonTemplate": "PetCommandButton",
                      "buttonRoot": "PetCommandList/Buttons", "hungerIndicator": "Hunger"},
                extra=[node("Hunger", at((0.5, 0), (0, -10), (56, 8)), image={"sprite": hunger_bar, "fill": "horizontal",
                                                                            "raycast": False}),
                       node("PetCommandList", at((0.5, 1), (0, 8), (220, 300), pivot=(0.5, 0)), image={"sprite": popup},
                            active=False,
                            children=[node("Buttons", {"stretch": [10, 10, 10, 10]}, layout={"vertical": 6})])]),
]

compass_buttons = [
    icon_button("HomeCompassButton", "home", (-60, 0), anchor=(0, 0), size=48),
    icon_button("RebirthCompassButton", "rebirth", (84, 0), anchor=(0, 0), size=48),
    icon_button("AncientCompassButton", "ancient", (140, 0), anchor=(0, 0), size=48),
]

# A clear backing takes the pointer, so that the compass stays "over" while its arrow hides.
compass = node("HomeCompass", at((0.5, 0), (0, 16), (72, 72)), image={"sprite": waiting, "color": "#ffffff00"},
               component="HomeCompassController",
               refs={"displayRoot": "HomeMarkerRoot", "homeMarkerRoot": "HomeMarkerRoot",
                     "rebirthMarkerRoot": "RebirthMarkerRoot", "ancientLocRoot": "AncientLocRoot",
                     "homeMarkerImage": "HomeMarkerRoot/Arrow", "rebirthMarkerImage": "RebirthMarkerRoot/Arrow",
                     "ancientImage": "AncientLocRoot/Arrow", "homeMarkerIcon": "HomeMarkerRoot/Icon",
                     "rebirthMarkerIcon": "RebirthMarkerRoot/Icon", "ancientIcon": "AncientLocRoot/Icon"},
               children=compass_buttons + [
    node(kind + "Root", STRETCH, active=False, children=[
        node("Arrow", at((0.5, 0.5), (0, 0), (48, 64)), image={"sprite": arrow[kind.lower().replace("marker", "").replace("loc", "")]}),
        node("Icon", at((0.5, 0.5), (0, 0), (64, 64)), image={"sprite": icons[key]}, active=False)])
    for kind, key in (("HomeMarker", "home"), ("RebirthMarker", "rebirth"), ("AncientLoc", "ancient"))])


pick_toggle = node("PickTargetToggle", at((0, 1), (16, -76), (64, 64)), image={"sprite": toggle_box},
                   toggle={"checkmark": "Checkmark"},
                   children=[node("Eye", STRETCH, image={"sprite": icons["eye"], "raycast": False}),
                             node("Checkmark", at((1, 0), (0, 0), (28, 28)), image={"sprite": check, "raycast": False})])

# Speech panels keep below the top line and the food bar.
SPEECH_TOP_MARGIN = 100

game_ui = node("GameUICanvas", STRETCH, canvas={"reference": [1280, 720], "match": 0.5, "sortingOrder": 10},
               component="GameUIController",
               refs={"inGameNotificationTemplate": "InGameNotification", "inGameSettingsTemplate": "InGameSettings",
                     "transitionPreviewTemplate": "TransitionPreview", "cursePlayerTemplate": "CursePlayerDialog",
                     "hungerBoxesController": "FoodBoxes", "hungerSlipController": "HungerSlip",
                     "temperatureMeterController": "HeatMeter", "generalInfoText": "TopPaper/GeneralInfo",
                     "keyboardButton": "KeyboardButton", "nameButton": "NameButton", "bookButton": "BookButton",
                     "settingsButton": "SettingsButton", "eatButton": "EatButton", "curseButton": "CurseButton",
                     "playerListButton": "PlayerListButton", "showAnimationListButton": "ShowAnimationListButton",
                     "showPetCommandsListButton": "ShowPetCommandsListButton", "pickTargetToggle": "PickTargetToggle",
                     "homeCompassController": "HomeCompass", "homeCompassButton": "HomeCompass/HomeCompassButton",
                     "rebirthCompassButton": "HomeCompass/RebirthCompassButton",
                     "ancientCompassButton": "HomeCompass/AncientCompassButton",
                     "bloodySpots": "BloodySpots", "waitingPanel": "WaitingPanel",
                     "notificationRoot": "NotificationRoot", "settingsRoot": "SettingsRoot",
                     "apocalypseCoverImage": "ApocalypseCover", "topInfoMessageGO": "TopMessage",
                     "topPaperBackgroundImage": "TopPaper", "normalPaperBackground": paper,
                     "stainedPaperBackground": paper_stained, "petCommandList": "ShowPetCommandsListButton/PetCommandList",
                     "petCommandsController": "ShowPetCommandsListButton", "playerSpeechesController": "Speeches",
                     "inGameExtraBenefitItemTemplate": "InGameExtraBenefitItem", "extraBenefitItemRoot": "ExtraFood",
                     "playerBrowserTemplate": "PlayerBrowser"},
               children=[
                   node("Speeches", STRETCH, component="PlayerSpeechesController", refs={"topMargin": SPEECH_TOP_MARGIN}),
                   node("BloodySpots", STRETCH, image={"sprite": spots, "raycast": False}),
                   node("TopPaper", {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "pos": [0, -6],
                                     "size": [-220, 48]}, image={"sprite": paper, "raycast": False},
                        children=[node("GeneralInfo", {"stretch": [16, 2, 16, 2]}, text=text("", 24, INK, "MiddleCenter"))]),
                   node("TopMessage", at((0.5, 1), (0, -154), (900, 40)), canvasGroup={"alpha": 0, "blocksRaycasts": False},
                        children=[node("Text", STRETCH, text=text("", 26, "#fff4b0"))]),
                   food_boxes, hunger_slip, heat_meter, compass] + buttons + [
                   node("ExtraFood", at((0, 0), (16, 112), (400, 48)), layout={"horizontal": 4}),
                   pick_toggle,
                   node("ApocalypseCover", STRETCH, image={"sprite": apocalypse, "color": "#ffffff00", "raycast": False}),
                   node("SettingsRoot", STRETCH),
                   node("NotificationRoot", STRETCH),
                   node("WaitingPanel", STRETCH, image={"sprite": waiting},
                        children=[node("Text", at((0.5, 0.5), (0, 0), (800, 60)), text=text(None, 32, "#f0f0f0", tr="Connecting to server..."))]),
               ])

notification = node("InGameNotification", at((0.5, 1), (0, 200), (820, 150), pivot=(0.5, 1)),
                    image={"sprite": popup}, slide={"hidden": [0, 200], "shown": [0, -70], "seconds": 0.35},
                    component="InGameNotificationController",
                    refs={"contentText": "Content", "closeButton": "Close", "soundClip": "Sounds/create"},
                    children=[node("Content", {"stretch": [24, 12, 64, 12]}, text=text("", 30, INK, bestFit=[12, 60])),
                              icon_button("Close", "close", (-8, -8), anchor=(1, 1), size=44)])

EXTRA_FOOD = ((31, "gooseberry"), (40, "wild_carrot"), (402, "carrot"), (2143, "banana"), (768, "cactus_fruit"))
extra_item = node("InGameExtraBenefitItem", at((0, 0.5), (0, 0), (48, 48)), image={"sprite": button},
                  component="InGameExtraBenefitItemController",
                  refs={"icon": "Icon", "itemIds": [i for i, _ in EXTRA_FOOD],
                        "itemIcons": ["ObjectSprites/" + n for _, n in EXTRA_FOOD]},
                  children=[node("Icon", {"stretch": [6, 6, 6, 6]}, image={"sprite": "ObjectSprites/gooseberry", "preserveAspect": True,
                                                                          "raycast": False})])

pet_button = node("PetCommandButton", at((0.5, 1), (0, 0), (200, 44)), image={"sprite": popup}, button={},
                  children=[node("Label", STRETCH, text=text("", 22, INK))])

def main():
    for t in (game_ui, notification, extra_item, pet_button):
        write(ROOT, "UI/%s.json" % t["name"], t)
    for name, desc in SPRITES.items():
        write(ROOT, "UI/Sprites/%s.sprite.json" % name, desc)
    print("interface: 4 templates, %d sprites" % len(SPRITES))


if __name__ == "__main__":
    main()
