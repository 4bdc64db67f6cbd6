#!/usr/bin/env python3
"""Writes the settings screen and the debug panel templates of the game UI.

    tools/ui/make_settings_ui.py

They go to assets/resources/Templates/UI/Settings.json and UI/DebugPanel.json; Templates/GameUI
places both, and a HUD button opens the settings screen. Sizes are in the canvas's reference
pixels (750 x 1334). The same script writes the same bytes every time.
"""

import json
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
OUT = ROOT / "assets" / "resources" / "Templates" / "UI"

PANEL = "#1E2A44"
ROW = "#2A3A5C"
ACCENT = "#2FBF71"
TEXT = "#FFFFFF"
DIM_TEXT = "#FFFFFFB3"
LINK = "#7FC8FF"


def rect(size, pos=(0, 0), anchor=(0.5, 0.5), pivot=(0.5, 0.5), stretch=False):
    if stretch:
        return {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
                                                     "sizeDelta": [0, 0], "anchoredPosition": [0, 0]}}
    return {"type": "RectTransform", "fields": {"anchorMin": list(anchor), "anchorMax": list(anchor), "pivot": list(pivot),
                                                 "sizeDelta": list(size), "anchoredPosition": list(pos)}}


def obj(name, transform, comps=None, children=None, id=None, active=True):
    o = {}
    if id:
        o["id"] = id
    o["name"] = name
    if not active:
        o["active"] = False
    o["layer"] = "UI"
    o["transform"] = transform
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def image(color, raycast=False, sprite=None, id=None):
    f = {"_color": color, "_raycastTarget": raycast}
    if sprite:
        f["_sprite"] = sprite
    c = {"type": "UIImage", "fields": f}
    if id:
        c["id"] = id
    return c


def text(value, size, color=TEXT, align="MiddleCenter", id=None):
    c = {"type": "Text", "fields": {"_text": value, "_fontSize": size, "_color": color, "_alignment": align,
                                     "_horizontalOverflow": "Overflow", "_verticalOverflow": "Overflow",
                                     "_raycastTarget": False}}
    if id:
        c["id"] = id
    return c


def rounded(name, size, color, pos=(0, 0), radius=None, anchor=(0.5, 0.5), comps=None, children=None, id=None, raycast=False):
    """A box with round corners: two crossed bars and four corner discs, as the end screen draws them."""
    w, h = size
    r = radius if radius is not None else min(w, h) / 2
    parts = [
        obj("Bar H", rect((w, h - 2 * r)), [image(color)]),
        obj("Bar V", rect((w - 2 * r, h)), [image(color)]),
    ]
    for corner, (sx, sy) in {"BL": (-1, -1), "TL": (-1, 1), "BR": (1, -1), "TR": (1, 1)}.items():
        parts.append(obj("Corner " + corner, rect((2 * r, 2 * r), (sx * (w / 2 - r), sy * (h / 2 - r))),
                         [image(color, sprite="UI/Circle")]))
    # The clickable area is the box's own (invisible) image.
    own = [image("#FFFFFF00", raycast=raycast)] + (comps or [])
    return obj(name, rect(size, pos, anchor), own, parts + (children or []), id=id)


def check_toggle(name, label, y, id):
    """A row: its label on the left and a check box on the right that fills while on."""
    box = obj("Box", rect((64, 64), (200, 0)), [image("#FFFFFF")], [
        obj("Hole", rect((54, 54)), [image(ROW)]),
        obj("Check", rect((38, 38)), [image(ACCENT, id=id + "Check")]),
    ])
    toggle = {"type": "Toggle", "id": id, "fields": {"_transition": "None", "_graphic": id + "Check"}}
    return rounded(name, (520, 96), ROW, (0, y), radius=20, comps=[toggle], raycast=True, children=[
        obj("Label", rect((300, 60), (-90, 0)), [text(label, 36, align="MiddleLeft")]),
        box,
    ])


def level_toggle(name, label, x, y, id):
    """One segment of the graphics row: it lights up while its level is the one in use."""
    toggle = {"type": "Toggle", "id": id, "fields": {"_transition": "None", "_graphic": id + "Check", "_group": "graphicsGroup"}}
    return obj(name, rect((164, 84), (x, y)), [image(ROW, raycast=True), toggle], [
        obj("Selected", rect((156, 76)), [image(ACCENT, id=id + "Check")]),
        obj("Label", rect((164, 60)), [text(label, 30)]),
    ])


def link_button(name, label, y, id):
    button = {"type": "Button", "id": id, "fields": {"_transition": "None"}}
    return obj(name, rect((520, 64), (0, y)), [image("#FFFFFF00", raycast=True), button], [
        obj("Label", rect((520, 60)), [text(label, 30, LINK)]),
    ])


def settings_screen():
    close = {"type": "Button", "id": "closeButton",
             "fields": {"_transition": "None", "OnClick": [{"target": "settings", "method": "SetActive", "argument": False}]}}
    ui = {"type": "UISettings", "fields": {
        "_audioToggle": "soundToggle", "_hapticsToggle": "hapticsToggle",
        "_graphicsToggles": ["lowToggle", "mediumToggle", "highToggle"],
        "_versionText": "versionText", "_termsOfServiceText": "termsButton", "_privacyPolicyText": "privacyButton"}}
    panel = rounded("Panel", (600, 940), PANEL, (0, 0), radius=40, children=[
        obj("Title", rect((560, 90), (0, 400)), [text("SETTINGS", 56)]),
        check_toggle("Sound", "Sound", 280, "soundToggle"),
        check_toggle("Haptics", "Haptics", 170, "hapticsToggle"),
        obj("Graphics Title", rect((520, 50), (0, 75)), [text("Graphics", 32, DIM_TEXT, align="MiddleLeft")]),
        obj("Graphics", rect((520, 84), (0, 10)), [{"type": "ToggleGroup", "id": "graphicsGroup"}], [
            level_toggle("Low", "Low", -178, 0, "lowToggle"),
            level_toggle("Medium", "Medium", 0, 0, "mediumToggle"),
            level_toggle("High", "High", 178, 0, "highToggle"),
        ]),
        link_button("Terms Of Service", "Terms of Service", -110, "termsButton"),
        link_button("Privacy Policy", "Privacy Policy", -180, "privacyButton"),
        obj("Version", rect((520, 50), (0, -255)), [text("Version", 28, DIM_TEXT, id="versionText")]),
        rounded("Close Button", (300, 90), ACCENT, (0, -370), comps=[close], raycast=True, children=[
            obj("Label", rect((300, 70)), [text("DONE", 40)]),
        ]),
    ])
    root = obj("Settings Screen", rect(None, stretch=True), [image("#0B1020CC", raycast=True), ui], [panel],
               id="settings", active=False)
    return {"version": 1, "root": root}


def debug_panel():
    button = {"type": "Button", "id": "debugButton", "fields": {"_transition": "ColorTint"}}
    template = obj("Debug Button", rect((460, 80)), [image("#C0392B", raycast=True), button], [
        obj("Label", rect((440, 60)), [text("Debug", 32)]),
    ])
    layout = {"type": "VerticalLayoutGroup", "fields": {
        "_spacing": 16, "_childAlignment": "UpperCenter", "_childControlWidth": False, "_childControlHeight": False,
        "_childForceExpandWidth": False, "_childForceExpandHeight": False}}
    panel = rounded("Panel", (520, 340), "#101623", (0, -300), radius=30, id="panel", children=[
        obj("Title", rect((480, 60), (0, 125)), [text("DEBUG", 40, "#FF8A7A")]),
        obj("Hint", rect((480, 40), (0, 82)), [text("four fingers to close", 24, DIM_TEXT)]),
        obj("Buttons", rect((480, 200), (0, -60)), [layout], [template]),
    ])
    panel["active"] = False
    root = obj("Debug Panel", rect(None, stretch=True),
               [{"type": "UIDebugPanel", "fields": {"_panel": "panel", "_debugButtonTemplate": "debugButton"}}], [panel],
               id="debug")
    return {"version": 1, "root": root}


def write(path, data):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(data, indent=1) + "\n")
    print("wrote", path.relative_to(ROOT))


if __name__ == "__main__":
    write(OUT / "Settings.json", settings_screen())
    write(OUT / "DebugPanel.json", debug_panel())
