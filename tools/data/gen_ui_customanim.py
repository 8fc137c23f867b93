#!/usr/bin/env python3
"""Writes the clip editor's puppet into data/ (run from anywhere; output committed):

  data/UI/CustomAnimRagdoll.json        the puppet: body and head hinges, four two-segment limbs, the facing
                                        buttons and the speech line (format: data/README.md, "Interface templates")
  data/UI/CustomAnimRagdollHandle.json  a drag handle (made live from each rest marker of the puppet)
  data/UI/Sprites/ragdoll_*.sprite.json their sprites

    gen_ui_customanim.py [DATA_DIR]

The puppet stands in a 400 x 560 panel. Its origin is the hip; the body turns there, the head at the neck, the
arms at the shoulder (with the body) and the legs at the hip (not with the body: their limits follow its turn).
A limb segment hangs straight down from its joint at 0 degrees; the back limbs are drawn behind and darker.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from shapes import circle, poly, rect  # noqa: E402
from uitree import INK, at, node, write_json as write  # noqa: E402

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'data')
SPRITES = {}


def sprite(name, w, h, shapes):
    SPRITES[name] = {"width": w, "height": h, "shapes": shapes}
    return "UI/Sprites/" + name


segment = sprite("ragdoll_segment", 32, 96, [rect(1, 1, 30, 94, "#ffffff", INK, 2, 14)])
head_img = sprite("ragdoll_head", 80, 80, [circle(40, 40, 38, "#ffffff", INK, 2)])
handle_img = sprite("ragdoll_handle", 40, 40, [circle(20, 20, 18, "#3a7bd5cc", "#ffffff", 3)])
face_left = sprite("ragdoll_face_left", 48, 48, [rect(0, 0, 48, 48, "#efe3c4", INK, 2, 8),
                                                 poly([[34, 10], [14, 24], [34, 38]], INK)])
face_right = sprite("ragdoll_face_right", 48, 48, [rect(0, 0, 48, 48, "#efe3c4", INK, 2, 8),
                                                   poly([[14, 10], [34, 24], [14, 38]], INK)])

SKIN = "#e8c39e"
SKIN_BACK = "#b89572"
CLOTH = "#6b8fb3"

# Joint limits (degrees; counter-clockwise; 0 hangs straight down, facing right).
BODY = (-90, 90)
HEAD = (-60, 60)
ARM_UPPER, ARM_LOWER = (-180, 180), (0, 150)
LEG_UPPER, LEG_LOWER = (-60, 120), (-150, 0)


def joint(name, pos, limits, children):
    return node(name, at((0.5, 0.5), pos, (0, 0)), component="JointConstraints",
                refs={"minRotationDegrees": limits[0], "maxRotationDegrees": limits[1]}, children=children)


def marker(name, pos):
    return node(name, at((0.5, 0.5), pos, (0, 0)))


def limb(name, pos, upper_len, lower_len, width, limits_up, limits_low, color):
    upper = joint("Upper", (0, 0), limits_up, [
        node("UpperImage", at((0.5, 0.5), (0, 0), (width, upper_len), pivot=(0.5, 1)),
             image={"sprite": segment, "color": color, "raycast": False}),
        joint("Lower", (0, -upper_len), limits_low, [
            node("LowerImage", at((0.5, 0.5), (0, 0), (width - 2, lower_len), pivot=(0.5, 1)),
                 image={"sprite": segment, "color": color, "raycast": False}),
            marker("LowerHandle", (0, -lower_len))]),
        marker("UpperHandle", (0, -upper_len))])
    return node(name, at((0.5, 0.5), pos, (0, 0)), component="RagdollLimbController",
                refs={"upperDragPrototype": "Upper/UpperHandle", "lowerDragPrototype": "Upper/Lower/LowerHandle",
                      "upperConstraints": "Upper", "lowerConstraints": "Upper/Lower"},
                children=[upper])


def hinge(name, pos, limits, image, handle_pos, before=(), after=()):
    return node(name, at((0.5, 0.5), pos, (0, 0)), component="RagdollHingeController",
                refs={"hingeDragPrototype": "Joint/Handle", "hingeConstraints": "Joint"},
                children=[joint("Joint", (0, 0), limits,
                                     list(before) + [image] + list(after) + [marker("Handle", handle_pos)])])


head = hinge("Head", (0, 150), HEAD, node("HeadImage", at((0.5, 0.5), (0, -6), (80, 80), pivot=(0.5, 0)),
                                          image={"sprite": head_img, "color": SKIN, "raycast": False}), (0, 70))
body = hinge("Body", (0, 0), BODY, node("Torso", at((0.5, 0.5), (0, -10), (64, 160), pivot=(0.5, 0)),
                                        image={"sprite": segment, "color": CLOTH, "raycast": False}), (0, 120),
             before=[limb("LeftArm", (-16, 140), 70, 66, 22, ARM_UPPER, ARM_LOWER, SKIN_BACK)],
             after=[head, limb("RightArm", (16, 140), 70, 66, 22, ARM_UPPER, ARM_LOWER, SKIN)])

ragdoll = node("CustomAnimRagdoll", at((0.5, 0.5), (0, 0), (400, 560)), component="RagdollUIController",
               refs={"head": "Scaler/VisualRoot/Body/Joint/Head", "body": "Scaler/VisualRoot/Body",
                     "leftArm": "Scaler/VisualRoot/Body/Joint/LeftArm", "rightArm": "Scaler/VisualRoot/Body/Joint/RightArm",
                     "leftLeg": "Scaler/VisualRoot/LeftLeg", "rightLeg": "Scaler/VisualRoot/RightLeg",
                     "speechCtrl": "Speech", "visualRoot": "Scaler/VisualRoot", "scaler": "Scaler",
                     "faceLeftButton": "FaceLeft", "faceRightButton": "FaceRight"},
               children=[node("Scaler", at((0.5, 0.5), (0, -20), (0, 0)), children=[
                   node("VisualRoot", at((0.5, 0.5), (0, 0), (0, 0)), children=[
                       limb("LeftLeg", (-20, 0), 80, 76, 26, LEG_UPPER, LEG_LOWER, SKIN_BACK),
                       body,
                       limb("RightLeg", (20, 0), 80, 76, 26, LEG_UPPER, LEG_LOWER, SKIN)])]),
                   node("FaceLeft", at((0.5, 0), (-40, 12), (48, 48), pivot=(0.5, 0)), image={"sprite": face_left},
                        button={}),
                   node("FaceRight", at((0.5, 0), (40, 12), (48, 48), pivot=(0.5, 0)), image={"sprite": face_right},
                        button={}),
                   node("Speech", at((0.5, 0.5), (0, 0), (0, 0)), component="RagdollSpeechController",
                        refs={"bubbleTemplate": "TypedTextPanel"})])

handle = node("CustomAnimRagdollHandle", at((0.5, 0.5), (0, 0), (30, 30)), image={"sprite": handle_img},
              component="DragFollower")


def main():
    for t in (ragdoll, handle):
        write(ROOT, "UI/%s.json" % t["name"], t)
    for name, desc in SPRITES.items():
        write(ROOT, "UI/Sprites/%s.sprite.json" % name, desc)
    print("interface: the clip editor's puppet, %d sprites" % len(SPRITES))


if __name__ == "__main__":
    main()
