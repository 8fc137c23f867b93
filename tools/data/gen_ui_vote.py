#!/usr/bin/env python3
"""Writes the banishment-vote dialog's template into data/UI/CursePlayerDialog.json (run from anywhere; output
committed). It reuses the sprites and helpers of gen_ui.py: a paper panel in the middle of the screen with the
question and the OK and Cancel buttons.

    gen_ui_vote.py [DATA_DIR]
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_ui import INK, ROOT, STRETCH, at, node, popup, text, write  # noqa: E402

dialog = node("CursePlayerDialog", at((0.5, 0.5), (0, 40), (620, 240)), image={"sprite": popup},
              component="CursePlayerUIController",
              refs={"okButton": "OK", "cancelButton": "Cancel", "contentText": "Question"},
              children=[node("Question", {"stretch": [28, 96, 28, 20]}, text=text("", 28, INK, bestFit=[14, 28])),
                        node("OK", at((0.5, 0), (-120, 20), (200, 60), pivot=(0.5, 0)), image={"sprite": popup}, button={},
                             children=[node("Label", STRETCH, text=text(None, 26, INK, tr="OK"))]),
                        node("Cancel", at((0.5, 0), (120, 20), (200, 60), pivot=(0.5, 0)), image={"sprite": popup},
                             button={}, children=[node("Label", STRETCH, text=text(None, 26, INK, tr="Cancel"))])])


def main():
    write(ROOT, "UI/%s.json" % dialog["name"], dialog)
    print("interface: the vote dialog")


if __name__ == "__main__":
    main()
