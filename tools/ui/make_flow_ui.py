#!/usr/bin/env python3
"""Writes the screens around a level's run: the start view, the pause view, the HUD's pause button
and its progress bar.

    tools/ui/make_flow_ui.py

They go to assets/resources/Templates/UI/ (StartView, PauseView, PauseButton, ProgressBar); the game
UI template (Templates/GameUI) places all four. Sizes are in the canvas's reference pixels
(750 x 1334), in the look of the settings screen (tools/ui/make_settings_ui.py). The same script
writes the same bytes every time.
"""

import sys

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
from make_settings_ui import OUT, PANEL, ACCENT, DIM_TEXT, obj, rect, image, text, rounded, write  # noqa: E402

SETS = ["Grapplor", "Dance", "Cat"]
SLOTS = ["Head", "Chest", "Gloves", "Foot"]
# The sets' own colours, as their pedestals and pieces on the track show them.
SET_COLOUR = {"Grapplor": "#D64828", "Dance": "#B040C8", "Cat": "#ECB218"}
YELLOW = "#FFD23C"
INK = "#1E2A44"


def pill_button(name, label, y, colour, method, target, id, label_colour=INK):
    click = {"type": "Button", "id": id,
             "fields": {"_transition": "ColorTint", "OnClick": [{"target": target, "method": method}]}}
    return rounded(name, (420, 104), colour, (0, y), comps=[click], raycast=True, children=[
        obj("Label", rect((420, 90)), [text(label, 46, label_colour)]),
    ])


def set_view(gear_set):
    """The four pieces of one set on tiles of its colour, in the order the doll wears them."""
    tiles = []
    for i, slot in enumerate(SLOTS):
        x = -195 + i * 130
        tiles.append(rounded(slot, (112, 112), SET_COLOUR[gear_set], (x, 0), radius=22, children=[
            obj("Icon", rect((84, 84), (0, 6)), [image("#FFFFFF", sprite="Sprites/Gear/" + gear_set + slot)]),
            obj("Label", rect((112, 30), (0, -42)), [text(slot.upper(), 18, INK)]),
        ]))
    return obj(gear_set, rect((520, 112), (0, 0)), children=tiles, id="set" + gear_set, active=False)


def finger_hint():
    """A finger swinging across a track of dots; the view moves the finger, and nothing here takes a
    touch, so the run steers through it while it stays up."""
    dots = [obj("Dot %d" % i, rect((14, 14), (-150 + i * 50, 0)), [image("#FFFFFF80", sprite="UI/Circle")])
            for i in range(7)]
    finger = obj("Finger", rect((96, 96), (0, 0)), [], [
        obj("Ring", rect((96, 96)), [image("#FFFFFF66", sprite="UI/Circle")]),
        obj("Tip", rect((58, 58)), [image("#FFFFFF", sprite="UI/Circle")]),
    ], id="finger")
    return obj("Steering Hint", rect((600, 220), (0, -300)), [], [
        obj("Track", rect((340, 20), (0, 20)), children=dots),
        finger,
        obj("Shadow", rect((600, 60), (3, -73)), [text("drag to steer", 44, "#00000080")]),
        obj("Label", rect((600, 60), (0, -70)), [text("drag to steer", 44)]),
    ], id="hint")


def start_view():
    view = {"type": "UIStartView", "id": "startView", "fields": {
        "_levelText": "levelText", "_setText": "setText", "_setViews": ["set" + s for s in SETS],
        "_panel": "panel", "_hint": "hint", "_finger": "finger"}}
    settings = {"type": "Button", "fields": {"_transition": "ColorTint", "OnClick": [{"target": "startView", "method": "OpenSettings"}]}}
    # Opaque: the rounded box is drawn from overlapping parts.
    card = rounded("Card", (600, 420), PANEL, (0, 330), radius=40, children=[
        obj("Level", rect((560, 100), (0, 140)), [text("LEVEL 1", 76, YELLOW, id="levelText")]),
        obj("Set Caption", rect((560, 50), (0, 60)), [text("Collect the Grapplor set", 34, id="setText")]),
        obj("Sets", rect((520, 112), (0, -40)), children=[set_view(s) for s in SETS]),
        obj("Warning", rect((560, 40), (0, -150)), [text("three wrong pieces end the run", 26, DIM_TEXT)]),
    ])
    # Touching anywhere on the panel starts the run; the settings button keeps its own touches.
    panel = obj("Panel", rect(None, stretch=True), [image("#0B102040", raycast=True)], [
        card,
        obj("Touch", rect((600, 60), (0, -470)), [text("touch to run", 36, DIM_TEXT)]),
        obj("Settings Button", rect((84, 84), (62, -62), anchor=(0, 1)), [image("#1E2A44E6", raycast=True, sprite="UI/Circle"), settings], [
            obj("Icon", rect((84, 84), (0, 2)), [text("\u2699", 56)]),
        ]),
    ], id="panel")
    root = obj("Start View", rect(None, stretch=True), [view],
               [panel, finger_hint()], id="startViewRoot", active=False)
    return {"version": 1, "root": root}


def pause_view():
    view = {"type": "UIPauseView", "id": "pauseView"}
    card = rounded("Card", (600, 720), PANEL, (0, 0), radius=40, children=[
        obj("Title", rect((560, 110), (0, 250)), [text("PAUSED", 72)]),
        pill_button("Resume Button", "RESUME", 100, ACCENT, "Resume", "pauseView", "resumeButton", "#FFFFFF"),
        pill_button("Restart Button", "RESTART", -40, YELLOW, "Restart", "pauseView", "pauseRestartButton"),
        pill_button("Settings Button", "SETTINGS", -180, "#2A3A5C", "OpenSettings", "pauseView", "pauseSettingsButton",
                    "#FFFFFF"),
        obj("Hint", rect((560, 50), (0, -300)), [text("back or Esc to go on", 28, DIM_TEXT)]),
    ])
    # The GameUI shows and hides the child named "Paused".
    root = obj("Paused", rect(None, stretch=True), [image("#0B1020B3", raycast=True), view], [card], id="paused",
               active=False)
    return {"version": 1, "root": root}


def pause_button():
    # The HUD takes no touches; this button does, as the settings button beside it.
    click = {"type": "Button", "fields": {"_transition": "ColorTint", "OnClick": [{"target": "pauseButton", "method": "Pause"}]}}
    bars = [obj("Bar %s" % side, rect((14, 40), (x, 0)), [image("#FFFFFF")]) for side, x in (("L", -11), ("R", 11))]
    root = obj("Pause Button", rect((84, 84), (-62, -112), anchor=(1, 1)), [
        {"type": "CanvasGroup", "fields": {"_alpha": 1, "_interactable": True, "_blocksRaycasts": True, "_ignoreParentGroups": True}},
        image("#1E2A44E6", raycast=True, sprite="UI/Circle"), click, {"type": "UIPauseButton", "id": "pauseButton"},
    ], bars, id="pauseButtonRoot")
    return {"version": 1, "root": root}


def progress_bar():
    bar = {"type": "UIProgressBar", "fields": {"_fill": "progressFill", "_marker": "progressMarker"}}
    # Under the bonus meter's caption, clear of the gear doll on the left.
    root = obj("Progress Bar", rect((360, 16), (0, -176), anchor=(0.5, 1)), [image("#1E2A4499"), bar], [
        obj("Fill", rect(None, stretch=True), [{"type": "UIImage", "fields": {
            "_color": "#FFFFFF", "_raycastTarget": False, "_type": "Filled", "_fillMethod": "Horizontal", "_fillAmount": 0}}],
            id="progressFill"),
        obj("Marker", rect((30, 30), (0, 0), anchor=(0, 0.5)), [image(YELLOW, sprite="UI/Circle")], id="progressMarker"),
        obj("Flag", rect((30, 30), (0, 0), anchor=(1, 0.5)), [image("#FFFFFF", sprite="UI/Circle")], [
            obj("Core", rect((16, 16)), [image(INK, sprite="UI/Circle")]),
        ]),
    ], id="progressBar")
    return {"version": 1, "root": root}


if __name__ == "__main__":
    write(OUT / "StartView.json", start_view())
    write(OUT / "PauseView.json", pause_view())
    write(OUT / "PauseButton.json", pause_button())
    write(OUT / "ProgressBar.json", progress_bar())
