#!/usr/bin/env python3
"""Writes the service screens: the rating popup and the ad-retry offer into the game UI template,
the [ADS], [BACKEND] and [REMOTE-CONFIG] templates, and the AdsTest scene.
Run from the repository root: python3 tools/ui/services_ui.py"""
import json
import os

T = "assets/resources/Templates"


def rect(size, pos, anchor=(0.5, 0.5)):
    return {"type": "RectTransform", "fields": {"anchorMin": list(anchor), "anchorMax": list(anchor), "pivot": [0.5, 0.5],
                                                "sizeDelta": list(size), "anchoredPosition": list(pos)}}


def full():
    return {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
                                                "sizeDelta": [0, 0], "anchoredPosition": [0, 0]}}


def image(color, raycast=False, sprite=None):
    f = {"_color": color, "_raycastTarget": raycast}
    if sprite:
        f["_sprite"] = sprite
    return {"type": "UIImage", "fields": f}


def text(value, size, color="#FFFFFF", cid=None):
    c = {"type": "Text", "fields": {"_text": value, "_fontSize": size, "_color": color, "_alignment": "MiddleCenter",
                                    "_horizontalOverflow": "Overflow", "_verticalOverflow": "Overflow",
                                    "_raycastTarget": False}}
    if cid:
        c["id"] = cid
    return c


def node(name, transform, components=(), children=(), nid=None, active=True):
    n = {"name": name, "layer": "UI", "transform": transform, "components": list(components), "children": list(children)}
    if nid:
        n["id"] = nid
    if not active:
        n["active"] = False
    return n


def rounded(name, w, h, r, color, pos=(0, 0)):
    """A rounded rectangle from two bars and four discs, as the other panels are drawn."""
    x, y = w / 2 - r, h / 2 - r
    kids = [node("Bar H", rect((w, h - 2 * r), (0, 0)), [image(color)]),
            node("Bar V", rect((w - 2 * r, h), (0, 0)), [image(color)])]
    for cname, cx, cy in (("Corner BL", -x, -y), ("Corner TL", -x, y), ("Corner BR", x, -y), ("Corner TR", x, y)):
        kids.append(node(cname, rect((2 * r, 2 * r), (cx, cy)), [image(color, sprite="UI/Circle")]))
    return node(name, rect((w, h), pos), [], kids)


def pill_button(name, bid, label, w, h, pos, color, label_color, size=44):
    """A pill: a hit area with the button, the pill drawn under the label."""
    r = h / 2
    pill = node("Pill", rect((w - h, h), (0, 0)), [image(color)], [
        node("Cap L", rect((h, h), (-(w - h) / 2, 0)), [image(color, sprite="UI/Circle")]),
        node("Cap R", rect((h, h), ((w - h) / 2, 0)), [image(color, sprite="UI/Circle")])])
    return node(name, rect((w, h), pos),
                [image("#FFFFFF00", raycast=True), {"type": "Button", "id": bid, "fields": {"_transition": "None"}}],
                [pill, node("Label", rect((w, h), (0, 0)), [text(label, size, label_color)])])


def rating_popup():
    panel = rounded("Panel", 620, 560, 60, "#FFFFFF", (0, 0))
    star_row = []
    for i, x in enumerate((-160, -80, 0, 80, 160)):
        star_row.append(node(f"Star {i + 1}", rect((64, 64), (x, 0)), [image("#FFD23C", sprite="UI/Circle")]))
    close = node("Close Button", rect((84, 84), (270, 240)),
                 [image("#FFFFFF00", raycast=True), {"type": "Button", "id": "ratingClose", "fields": {"_transition": "None"}}],
                 [node("Disc", rect((72, 72), (0, 0)), [image("#1E2A44", sprite="UI/Circle")]),
                  node("Label", rect((72, 72), (0, 2)), [text("X", 38, "#FFFFFF")])])
    body = node("Body", rect((620, 560), (0, 40)), [], [
        panel,
        node("Title", rect((560, 80), (0, 190)), [text("ENJOYING THE RUN?", 46, "#1E2A44")]),
        node("Stars", rect((400, 64), (0, 100)), [], star_row),
        node("Message", rect((540, 90), (0, 10)), [text("A rating in the store helps us\nbuild more levels.", 30, "#1E2A44CC")]),
        pill_button("Yes Button", "ratingYes", "RATE NOW", 420, 100, (0, -110), "#2FBF71", "#FFFFFF", 46),
        pill_button("No Button", "ratingNo", "NO, THANKS", 320, 70, (0, -215), "#E6E9F0", "#1E2A44", 30),
        close])
    return node("App Rating Request", full(),
                [image("#0B1020B3", raycast=True),
                 {"type": "UIAppRatingRequestPopup", "id": "ratingPopupComponent",
                  "fields": {"_yesButton": "ratingYes", "_noButton": "ratingNo", "_closeButton": "ratingClose"}}],
                [body], nid="ratingPopup", active=False)


def ad_offer():
    """The failed screen's 'watch an ad, retry wearing the gear' button with its badge."""
    w, h = 460, 100
    tag = node("Ad Tag", rect((84, 48), (-w / 2 + 62, 0)), [image("#1E2A44", sprite=None)],
               [node("Label", rect((84, 48), (0, 0)), [text("AD", 28, "#FFD23C")])])
    badge = node("Error Badge", rect((260, 50), (w / 2 - 70, h / 2 + 6)), [], [
        rounded("Pill", 260, 50, 25, "#E5484D"),
        node("Label", rect((260, 50), (0, 0)), [text("Loading...", 26, "#FFFFFF", cid="adErrorText")])], nid="adErrorUI",
        active=False)
    button = node("Ad Button", rect((w, h), (0, 0)),
                  [image("#4C7DFF", raycast=True, sprite=None),
                   {"type": "Button", "id": "adButtonButton",
                    "fields": {"_transition": "ColorTint", "_targetGraphic": "adButtonFace",
                               "_colors": {"normalColor": "#FFFFFF", "highlightedColor": "#F0F0F0",
                                           "pressedColor": "#C8C8C8", "disabledColor": "#8A8FA0B0",
                                           "colorMultiplier": 1, "fadeDuration": 0.1}}},
                   {"type": "UIAdButton", "id": "adButtonComponent",
                    "fields": {"_errorUI": "adErrorUI", "_errorText": "adErrorText"}}],
                  [tag, node("Label", rect((w - 120, h), (50, 0)), [text("RETRY WITH GEAR", 36, "#FFFFFF")]), badge],
                  nid="adButtonFace")
    return node("Ad Retry", rect((w, h), (0, -470)),
                [{"type": "UIAdRetry", "id": "adRetry", "fields": {"_adButton": "adButtonComponent", "_offer": "adOffer"}}],
                [node("Offer", rect((w, h), (0, 0)), [], [button], nid="adOffer")], nid="adRetryRoot")


def dump(value, indent):
    """JSON in the template's own style: lists of numbers on one line, the rest one member a line."""
    pad = " " * indent
    inner = " " * (indent + 2)
    if isinstance(value, dict):
        if not value:
            return "{}"
        items = [f"{inner}{json.dumps(k)}: {dump(v, indent + 2)}" for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(value, list):
        if not value:
            return "[]"
        if all(isinstance(v, (int, float)) and not isinstance(v, bool) for v in value):
            return "[" + ", ".join(json.dumps(v) for v in value) + "]"
        return "[\n" + ",\n".join(inner + dump(v, indent + 2) for v in value) + "\n" + pad + "]"
    return json.dumps(value, ensure_ascii=False)


def game_ui():
    """Adds the pieces to the game UI template as text, leaving every other line as it stands."""
    path = f"{T}/GameUI.json"
    with open(path) as f:
        lines = f.read().split("\n")
    if any('"id": "ratingPopup"' in line for line in lines):
        return  # already there
    for i, line in enumerate(lines):
        if '"_appRatingRequestPopup": null' in line:
            lines[i] = line.replace("null", '"ratingPopupComponent"')
    # The popup goes over the end screen and the pause panel, under the fade.
    fade = next(i for i, line in enumerate(lines) if line.strip() == '"id": "fade",')
    assert lines[fade - 1].strip() == "{"
    lines[fade - 1:fade - 1] = [" " * 6 + dump(rating_popup(), 6) + ","]
    # The ad offer is the last child of the failed view (after its subtitle).
    subtitle = next(i for i, line in enumerate(lines) if "Collect the whole set and try again" in line)
    close = next(i for i in range(subtitle, len(lines)) if lines[i] == " " * 14 + "}")
    lines[close] = lines[close] + ","
    lines[close + 1:close + 1] = [" " * 14 + dump(ad_offer(), 14)]
    with open(path, "w") as f:
        f.write("\n".join(lines))


def singleton_templates():
    for name, component in (("ADS", {"type": "DummyAds"}), ("BACKEND", {"type": "Backend"}),
                            ("REMOTE-CONFIG", {"type": "DummyRemoteConfig",
                                               "fields": {"_testConfig": {"rateme_enabled": "true", "review_mode": ""}}})):
        with open(f"{T}/[{name}].json", "w") as f:
            json.dump({"version": 1, "root": {"id": name.lower(), "name": f"[{name}]", "components": [component]}}, f,
                      indent=2)
            f.write("\n")


def ads_test_scene():
    def button(name, bid, label, y, color):
        return node(name, rect((520, 96), (0, y)),
                    [image(color, raycast=True),
                     {"type": "Button", "id": bid,
                      "fields": {"_transition": "ColorTint", "_targetGraphic": f"{bid}Face",
                                 "_colors": {"normalColor": "#FFFFFF", "highlightedColor": "#F0F0F0",
                                             "pressedColor": "#C8C8C8", "disabledColor": "#6A6F80A0",
                                             "colorMultiplier": 1, "fadeDuration": 0.1}}},
                     {"type": "VibrationHaptic", "id": f"{bid}Haptic", "fields": {"_type": "LightImpact"}}],
                    [node("Label", rect((520, 96), (0, 0)), [text(label, 38, "#FFFFFF")])], nid=f"{bid}Face")

    panel = node("Panel", rect((640, 900), (0, 0)), [], [
        rounded("Back", 640, 900, 50, "#1E2A44"),
        node("Title", rect((600, 80), (0, 380)), [text("ADS TEST", 56, "#FFD23C")]),
        button("Rewarded Video Button", "rewardedButton", "SHOW REWARDED VIDEO", 250, "#2FBF71"),
        button("Interstitial Button", "interstitialButton", "SHOW INTERSTITIAL", 130, "#4C7DFF"),
        button("Refresh Button", "refreshButton", "REFRESH", 10, "#E5484D"),
        node("Status", rect((560, 300), (0, -250)), [
            {"type": "Text", "id": "statusText",
             "fields": {"_text": "Press REFRESH", "_fontSize": 30, "_color": "#FFFFFFE6", "_alignment": "UpperLeft",
                        "_horizontalOverflow": "Wrap", "_verticalOverflow": "Overflow", "_raycastTarget": False}}])])
    # A panel of its own: no game, no camera rig, only the services it tests (the UI draws as an
    # overlay). Every button also rumbles a little when pressed (the haptic pattern of the panel).
    for child in panel["children"]:
        for comp in child["components"]:
            if comp["type"] == "Button":
                comp["fields"]["OnClick"] = [{"target": f"{comp['id']}Haptic", "method": "Haptic"}]
    canvas = {"id": "canvas", "name": "Ads Test UI", "layer": "UI", "transform": {"type": "RectTransform"},
              "components": [
                  {"type": "Canvas", "fields": {"_renderMode": "ScreenSpaceOverlay", "_sortingOrder": 0}},
                  {"type": "CanvasScaler", "fields": {"_uiScaleMode": "ScaleWithScreenSize",
                                                       "_referenceResolution": [750, 1334], "_matchWidthOrHeight": 0.5}},
                  {"type": "AdsTest", "fields": {"_rewardedVideoButton": "rewardedButton",
                                                 "_interstitialButton": "interstitialButton",
                                                 "_refreshButton": "refreshButton", "_statusText": "statusText"}}],
              "children": [node("Background", full(), [image("#0B1020")]), panel]}
    scene = {"version": 1, "objects": [
        {"template": "Templates/[BACKEND]", "id": "backend"},
        canvas]}
    with open("assets/scenes/AdsTest.json", "w") as f:
        json.dump(scene, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    game_ui()
    singleton_templates()
    ads_test_scene()
