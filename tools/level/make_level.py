#!/usr/bin/env python3
"""Writes the game's levels and the track templates they are built from.

    tools/level/make_level.py                  # Level1 to Level6 (seeds 1 to 6, the LEVELS table)
    tools/level/make_level.py --seed 7 --out /tmp/Level7.json
    tools/level/make_level.py --assets /tmp/assets --quiet   # what tools/level/check_levels.py runs

Everything is made from the standard library and a seeded random generator, so the same seed
writes the same bytes. The track pieces (pickups, walls, zones, the enemy, road and props) are
templates under assets/resources/Templates/Track/ with their materials under
assets/resources/Track/; a level is a short list of template instances with overrides. Files are
written one object per line with defaults left out (level_format.py).
See docs/level-design.md for the layout and the reasons behind it.
"""

import argparse
import json
import math
import random
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
import decal_art  # noqa: E402
import level_format  # noqa: E402
import gear_meshes  # noqa: E402

ROOT = Path(__file__).resolve().parents[2]
ASSETS = ROOT / "assets"

CUBE = "Runner/Meshes/Cube"
# A low-poly sphere: the look of the track, and small enough for the renderer to batch.
SPHERE = "Track/Meshes/Sphere"
CYLINDER = "Runner/Meshes/Cylinder"

SETS = ["Grapplor", "Dance", "Cat"]
SLOTS = ["Head", "Chest", "Gloves", "Foot"]

# Steering keeps the runner within 2.5 of the centre line; its colliders are 0.8 wide and a
# pickup's sphere has radius 0.6, so lanes 2 apart never share a pickup.
LANES = [-2.0, 0.0, 2.0]
ROAD_HALF = 3.0
# Across the level, centred a little towards the turn's side.
GROUND_WIDTH = 400.0
SPEED = 10.0
TURN_SECONDS = 0.5
JUMP_SECONDS = 1.5
JUMP_LENGTH = 16.0
PIT_FROM, PIT_TO = 2.5, 13.5  # along the jump zone, from its origin
PLAZA_TILE = 4.0  # the arena's checker squares
# A zone's box starts this far ahead of its origin: the runner's front collider reaches it when
# the runner itself stands on the origin, so turns and jumps start from the zone's own place.
FRONT = 0.6
# Copies the pool makes at a level's start (see the level's preloader): the most of each that
# the winning bot has out at once, measured, with one to spare.
POOLED_BONUS_POPUPS = 4
POOLED_MALUS_POPUPS = 2
POOLED_SHARD_SETS = 6

PALETTE = {
    "Road": "#E4DCCB",
    "RoadLine": "#F7F3EA",
    "Curb": "#C9BFAE",
    "CurbRed": "#D9735E",
    "Grass": "#8CC77A",
    "GrassDark": "#74B265",
    "Post": "#D9735E",
    "Trunk": "#8A5A3C",
    "Leaves": "#4FA35A",
    "LeavesLight": "#6DBE5E",
    "Rock": "#A9A9B3",
    "Water": "#4A90D9",
    "Sand": "#E8D39A",
    "Bonus": "#2EC4E8",
    "BonusCore": "#E9FBFF",
    "Malus": "#3B2E3F",
    "MalusSpike": "#E8343F",
    "Brick": "#B85C3C",
    "BrickDark": "#9E4B30",
    "Shard": "#C46A48",
    "Stone": "#CFC8BC",
    "StoneDark": "#B4AC9F",
    "Hazard": "#F2C230",
    "HazardDark": "#3A3A44",
    "Finish": "#FFFFFF",
    "FinishDark": "#2E2E38",
    "EnemySkin": "#7FA65A",
    "EnemyBody": "#3D4256",
    "EnemyBelt": "#F2C230",
    "EnemyEye": "#E8343F",
    "EnemyHorn": "#F4EBDD",
    "Pedestal": "#F4F0E6",
    "TapArch": "#FF9F43",
}
GEAR_MATERIAL = {s: "Materials/Gear/" + s for s in SETS}


def colour(hex_rgb):
    """"#RRGGBB" as the [r, g, b, a] a colour field takes."""
    return [r(int(hex_rgb[i:i + 2], 16) / 255.0) for i in (1, 3, 5)] + [1]


def mat(name):
    return "Track/Materials/" + name


# ---------------------------------------------------------------------------------------------
# Small builders for object entries.


def placement(pos, rot, scale):
    """The transform members an entry sets (those left out keep the template's)."""
    t = {}
    for key, value in (("position", pos), ("rotation", rot), ("scale", scale)):
        if value is not None:
            t[key] = [r(v) for v in value]
    return t


def obj(name, id=None, pos=None, rot=None, scale=None, comps=None, children=None, active=None,
        static=None, layer=None):
    o = {}
    if id is not None:
        o["id"] = id
    o["name"] = name
    if active is not None:
        o["active"] = active
    if static is not None:
        o["static"] = static
    if layer is not None:
        o["layer"] = layer
    t = placement(pos, rot, scale)
    if t:
        o["transform"] = t
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def r(v):
    """Numbers as short as they read: whole numbers without a fraction, others to 4 places."""
    v = round(float(v), 4)
    return int(v) if v == int(v) else v


def comp(type_, fields=None, id=None, enabled=None):
    c = {"type": type_}
    if id is not None:
        c["id"] = id
    if enabled is not None:
        c["enabled"] = enabled
    if fields:
        c["fields"] = fields
    return c


def mesh(mesh_path, material, shadows=True):
    fields = {"_materials": [material]}
    if not shadows:
        fields["_shadowCastingMode"] = "Off"
    return [comp("MeshFilter", {"_mesh": mesh_path}), comp("MeshRenderer", fields)]


def part(name, pos, scale, material, mesh_path=CUBE, rot=None, id=None, shadows=True, children=None,
         extra=None):
    comps = mesh(mesh_path, material, shadows)
    if extra:
        comps += extra
    return obj(name, id=id, pos=pos, rot=rot, scale=scale, comps=comps, children=children)


def box_trigger(center, size):
    return comp("BoxCollider", {"_isTrigger": True, "_center": [r(v) for v in center],
                                "_size": [r(v) for v in size]})


# Every sound goes through a group of the game's mixer, so the "Master" volume (the player's
# sound setting) reaches all of them.
SOUND_GROUPS = {"Pickup": "Pickups", "Malus": "Pickups", "Gear": "Pickups", "Punch": "Impacts", "Burst": "Impacts",
                "Win": "Jingles", "Lose": "Jingles"}


def sound(clip, volume=0.8, id=None):
    return comp("AudioSource", {"_clip": "Sounds/" + clip, "_output": {"mixer": "Audio/Game", "group": SOUND_GROUPS[clip]},
                                "_volume": volume}, id=id)


# A little pitch spread keeps a row of the same pickup (or wall after wall) from sounding like a
# loop. Returns the source and the component that plays it ("PlayRandomized", under the given id).
SOUND_PITCH = {"Pickup": [0.94, 1.08], "Malus": [0.95, 1.05], "Gear": [0.97, 1.03], "Punch": [0.9, 1.1],
               "Burst": [0.9, 1.1]}


def sound_plus(clip, volume=0.8, id=None):
    return [sound(clip, volume), comp("AudioSourcePlus", {"AudioClips": ["Sounds/" + clip],
                                                          "Pitch": SOUND_PITCH[clip]}, id=id)]


# Jingles need no place of their own: they play on the Audio service's source for their group
# ("PlayOneShot"), which the [AUDIO] template must list.
def jingle(clip, volume=0.8, id=None):
    return comp("AudioPlayer", {"AudioClip": "Sounds/" + clip,
                                "OutputAudioMixerGroup": {"mixer": "Audio/Game", "group": SOUND_GROUPS[clip]},
                                "VolumeScale": volume}, id=id)


def instance(template, id=None, pos=None, rot=None, scale=None, fields=None, overrides=None,
             children=None, name=None):
    o = {"template": "Templates/" + template}
    if id is not None:
        o["id"] = id
    if name is not None:
        o["name"] = name
    t = placement(pos, rot, scale)
    if t:
        o["transform"] = t
    if fields:
        o["fields"] = fields
    if overrides:
        o["overrides"] = overrides
    if children:
        o["children"] = children
    return o


# ---------------------------------------------------------------------------------------------
# Track templates.


def spin_holder(children, height=0.0):
    """Pickup models turn and bob so they read as things to take, not scenery."""
    return obj("Spin", id="spin", pos=[0, height, 0], comps=[comp("Animator", {"_controller": "Track/Animation/Spin"})],
               children=children)


# The bursts of particles that show a pickup taken and a wall bursting, by kind: two colours
# each (every particle picks one between them), how many particles, how fast they fly (units per
# second) and how big they start (units). One burst lasts under half a second.
BURSTS = {
    "BonusBurst": dict(colours=("#2EC4E8", "#8FE8FA"), count=16, speed=(2.0, 4.0), size=(0.45, 0.75)),
    "MalusBurst": dict(colours=("#E8343F", "#7A2E4F"), count=14, speed=(2.0, 3.5), size=(0.5, 0.8)),
    "GearBurst": dict(colours=("#FFC21A", "#FFE27A"), count=18, speed=(2.0, 4.5), size=(0.45, 0.75)),
    "WallBurst": dict(colours=("#B85C3C", "#D9A27E"), count=22, speed=(3.0, 6.0), size=(0.6, 1.0)),
}
BURST_SECONDS = 0.45  # the longest a particle lives; the system stops after its one burst
# Copies the pool makes at a level's start: bursts outlive the gap between two pickups of a
# kind at most a few times over.
POOLED_BURSTS = {"BonusBurst": 4, "MalusBurst": 3, "GearBurst": 2, "WallBurst": 2}


def burst_template(name):
    """A pooled particle burst: inactive until the pool hands it out, back in the pool once its
    last particle is gone (PoolableParticleFX)."""
    b = BURSTS[name]
    system = comp("ParticleSystem", {
        "main": {"duration": BURST_SECONDS, "loop": False, "startLifetime": {"constantMin": 0.3, "constantMax": BURST_SECONDS},
                 "startSpeed": {"constantMin": r(b["speed"][0]), "constantMax": r(b["speed"][1])},
                 "startSize": {"constantMin": r(b["size"][0]), "constantMax": r(b["size"][1])},
                 "startColor": colour(b["colours"][0]), "startColorMax": colour(b["colours"][1]),
                 "gravityModifier": 0.6, "simulationSpace": "World", "maxParticles": b["count"]},
        "emission": {"rateOverTime": 0, "bursts": [{"time": 0, "count": b["count"]}]},
        "shape": {"shapeType": "Sphere", "radius": 0.3},
        "sizeOverLifetime": {"enabled": True, "size": [{"time": 0, "value": 1}, {"time": 1, "value": 0.2}]},
        "colorOverLifetime": {"enabled": True, "color": {"colorKeys": [{"color": [1, 1, 1, 1], "time": 0}],
                                                         "alphaKeys": [{"alpha": 1, "time": 0}, {"alpha": 1, "time": 0.6},
                                                                       {"alpha": 0, "time": 1}]}},
    })
    return {"version": 1, "root": obj(name, id="burst", active=False, comps=[system, comp("PoolableParticleFX")])}


def burst(name, offset):
    return comp("BurstFX", {"_effect": {"template": "Templates/Track/" + name}, "_offset": [r(v) for v in offset]},
                id="burst")


def pickup_root(name, clip, kind, radius, model, gear_template=None, volume=0.7):
    fields = {"_type": kind}
    if gear_template:
        fields["_gearTemplate"] = {"template": "Templates/" + gear_template}
    # The pickup object goes away on contact, so its sound and its burst play from the root,
    # which stays.
    pickup = obj("Pickup", id="pickup", comps=[
        comp("SphereCollider", {"_isTrigger": True, "_center": [0, 0.9, 0], "_radius": radius}),
        comp("PickUps", fields, id="pickUps"),
        comp("PlayerTrigger", {"OnPlayerEnter": [{"target": "sound", "method": "PlayRandomized"},
                                                 {"target": "burst", "method": "Play"}]}),
    ], children=model)
    root_comps = sound_plus(clip, volume, id="sound") + [burst(kind + "Burst", [0, 0.9, 0])]
    return {"version": 1, "root": obj(name, id="root", comps=root_comps, children=[pickup])}


def bonus_template():
    gem = [
        part("Gem", [0, 0.9, 0], [0.5, 0.5, 0.5], mat("Bonus"), rot=[45, 0, 45]),
        part("Core", [0, 0.9, 0], [0.42, 0.42, 0.42], mat("BonusCore"), mesh_path=SPHERE, shadows=False),
    ]
    model = [spin_holder(gem)]
    return pickup_root("Bonus", "Pickup", "Bonus", 0.6, model)


def malus_template():
    spikes = []
    dirs = [(0, 0, 0), (0, 0, 90), (90, 0, 0), (0, 45, 45), (0, -45, 45), (45, 0, 90)]
    for i, rot in enumerate(dirs):
        spikes.append(part("Spike %d" % i, [0, 0.9, 0], [0.14, 1.15, 0.14], mat("MalusSpike"), rot=rot))
    body = [part("Ball", [0, 0.9, 0], [0.62, 0.62, 0.62], mat("Malus"), mesh_path=SPHERE)] + spikes
    model = [spin_holder(body)]
    return pickup_root("Malus", "Malus", "Malus", 0.6, model)


def gear_pickup_template(gear_set, slot):
    template = "Gear.%s.%s" % (gear_set, slot)
    # The piece itself, larger than on the runner, turning above a disc of its set's colour.
    piece = instance(template, id="piece", pos=[0, 1.1, 0], scale=[1.2, 1.2, 1.2])
    model = [
        spin_holder([piece]),
        part("Pedestal", [0, 0.04, 0], [1.5, 0.08, 1.5], GEAR_MATERIAL[gear_set], mesh_path=CYLINDER),
        part("Pedestal Top", [0, 0.09, 0], [1.2, 0.04, 1.2], mat("Pedestal"), mesh_path=CYLINDER, shadows=False),
        part("Beam", [0, 3.0, 0], [0.06, 0.9, 0.06], GEAR_MATERIAL[gear_set], mesh_path=CYLINDER, shadows=False),
    ]
    return pickup_root("Gear %s %s" % (gear_set, slot), "Gear", "Gear", 0.7, model, gear_template=template)


def wall_template():
    """A brick wall across the road: kinematic bricks the wall bursts, a set of shards, and two
    thin zones that play the punch and the burst once each (the runner has five colliders)."""
    bricks = []
    rows = 3
    h = 0.7
    k = 0
    for row in range(rows):
        y = 0.41 + row * h
        if row % 2 == 0:
            xs = [(-2.4, 1.6), (-0.8, 1.6), (0.8, 1.6), (2.4, 1.6)]
        else:
            xs = [(-2.8, 0.8), (-1.6, 1.6), (0.0, 1.6), (1.6, 1.6), (2.8, 0.8)]
        for x, w in xs:
            material = mat("Brick" if (row + k) % 3 else "BrickDark")
            bricks.append(part("Brick %d" % k, [x, y, 0], [w - 0.06, h - 0.06, 0.6], material, extra=[
                comp("Rigidbody", {"_mass": 3, "_isKinematic": True}),
                comp("BoxCollider"),
            ]))
            k += 1
    # The shards come from the pool (Track/WallShards), spawned where this spot is when the wall
    # bursts: a level keeps a few sets for all its walls instead of one hidden set per wall.
    shard_spot = obj("Shards", id="shards", comps=[
        comp("ShardsBurstPoint", {"_shards": {"template": "Templates/Track/WallShards"}}, id="shardsFx"),
    ])
    punch_zone = obj("Punch Zone", id="punchZone", pos=[0, 0, -0.55], comps=[
        box_trigger([0, 1, 0], [6.6, 2, 0.1]),
        comp("PlayerTrigger", {"OnPlayerEnter": [{"target": "punchSound", "method": "PlayRandomized"},
                                                 {"target": "punchZone", "method": "SetActive", "argument": False}]}),
    ])
    # The wall bursts at the runner's fourth collider, 0.75 behind the first.
    burst_zone = obj("Burst Zone", id="burstZone", pos=[0, 0, 0.3], comps=[
        box_trigger([0, 1, 0], [6.6, 2, 0.1]),
        comp("PlayerTrigger", {"OnPlayerEnter": [{"target": "burstSound", "method": "PlayRandomized"},
                                                 {"target": "shardsFx", "method": "PlayExplosionFromHere"},
                                                 {"target": "burstZone", "method": "SetActive", "argument": False}]}),
    ])
    children = bricks + [
        shard_spot,
        obj("Punch Sound", id="punchSound", comps=sound_plus("Punch", 0.8)),
        obj("Burst Sound", id="burstSound", comps=sound_plus("Burst", 0.8)),
        punch_zone,
        burst_zone,
    ]
    # The burst plays by itself when the wall bursts, from its middle.
    root = obj("Wall", id="wall", comps=[box_trigger([0, 1.05, 0], [6.6, 2.1, 1.0]), comp("DestroyableWall", id="destroyableWall"),
                                         burst("WallBurst", [0, 1.0, 0])],
               children=children)
    return {"version": 1, "root": root}


def wall_shards_template():
    """The set of shards a wall bursts into: inactive until the pool hands it out, back to the
    pool once it has lain about for a while."""
    shards = []
    rng = random.Random(1234)
    for i in range(12):
        x = -2.6 + 5.2 * (i % 6) / 5.0 + rng.uniform(-0.2, 0.2)
        y = 0.5 + (i // 6) * 1.2 + rng.uniform(-0.2, 0.2)
        s = rng.uniform(0.22, 0.34)
        shard = part("Shard %d" % i, [x, y, 0], [s, s, s], mat("Shard"), rot=[rng.uniform(0, 90), rng.uniform(0, 90), 0],
                     extra=[comp("Rigidbody", {"_mass": 0.3}), comp("BoxCollider")])
        # Effect bodies fly past the runner instead of knocking into it.
        shard["layer"] = "FXPhysic"
        shards.append(shard)
    root = obj("Wall Shards", id="shards", active=False, comps=[
        comp("RigidbodyShardsExplosionFX", {"_delay": 0, "_explosionForce": 9, "_upwardModifier": 1}, id="shardsFx"),
    ], children=shards)
    return {"version": 1, "root": root}


def chevrons(sign, y, z):
    """A yellow board with dark arrows pointing the way of the turn."""
    kids = [part("Board", [0, y, z], [4.4, 1.3, 0.15], mat("Hazard"))]
    for i in range(3):
        x = (-1.3 + i * 1.3) * sign
        kids.append(part("Arrow %d Up" % i, [x, y + 0.22, z - 0.09], [0.18, 0.6, 0.05], mat("HazardDark"),
                         rot=[0, 0, 40 * sign], shadows=False))
        kids.append(part("Arrow %d Down" % i, [x, y - 0.22, z - 0.09], [0.18, 0.6, 0.05], mat("HazardDark"),
                         rot=[0, 0, -40 * sign], shadows=False))
    kids.append(part("Leg L", [-1.8, y / 2, z + 0.05], [0.15, y, 0.15], mat("HazardDark")))
    kids.append(part("Leg R", [1.8, y / 2, z + 0.05], [0.15, y, 0.15], mat("HazardDark")))
    return kids


def turn_template(direction):
    sign = 1 if direction == "Right" else -1
    root = obj("Turn " + direction, id="turn", comps=[
        box_trigger([0, 1, FRONT + 0.5], [2 * ROAD_HALF, 2, 1]),
        comp("RotateTrigger", {"_direction": direction}, id="rotateTrigger"),
    ], children=[obj("Sign", pos=[0, 0, ROAD_HALF + 1.0], children=chevrons(sign, 1.6, 0))])
    return {"version": 1, "root": root}


def jump_template():
    ramp = []
    for i in range(6):
        x = -2.5 + i
        ramp.append(part("Stripe %d" % i, [x, 0.16, -0.6], [0.5, 0.04, 1.6],
                         mat("HazardDark") if i % 2 else mat("Hazard"), rot=[-8, 0, 0], shadows=False))
    root = obj("Jump", id="jump", comps=[
        box_trigger([0, 1, FRONT + 0.5], [2 * ROAD_HALF, 2, 1]),
        comp("JumpTrigger", {"_target": "landing"}, id="jumpTrigger"),
    ], children=[
        obj("Landing", id="landing", pos=[0, 0, JUMP_LENGTH]),
        part("Ramp", [0, 0.08, -0.6], [2 * ROAD_HALF, 0.16, 1.8], mat("StoneDark"), rot=[-8, 0, 0]),
    ] + ramp)
    return {"version": 1, "root": root}


def raised_camera_template():
    # The instance sets the box's size to the stretch of road it covers.
    root = obj("Raised Camera Zone", id="zone", comps=[
        box_trigger([0, 2, 0], [8, 4, 10]),
        comp("RaisedCameraArea", id="raisedCameraArea"),
    ])
    return {"version": 1, "root": root}


def gate(material, width=7.0, height=3.6):
    """Two pillars with lamps; no beam across, which the following camera would pass through."""
    return [
        part("Pillar L", [-width / 2, height / 2, 0], [0.4, height, 0.4], material),
        part("Pillar R", [width / 2, height / 2, 0], [0.4, height, 0.4], material),
        part("Lamp L", [-width / 2, height + 0.25, 0], [0.6, 0.6, 0.6], mat("Finish"), mesh_path=SPHERE),
        part("Lamp R", [width / 2, height + 0.25, 0], [0.6, 0.6, 0.6], mat("Finish"), mesh_path=SPHERE),
    ]


def tap_template():
    kids = gate(mat("TapArch"))
    for i in range(6):
        kids.append(part("Stripe %d" % i, [-2.5 + i, 0.004, 0.6], [0.5, 0.008, 1.2],
                         mat("TapArchDecal") if i % 2 == 0 else mat("FinishDecal"), shadows=False))
    root = obj("Tap Zone", id="tap", comps=[
        box_trigger([0, 1, FRONT + 0.5], [2 * ROAD_HALF, 2, 1]),
        comp("TapTrigger", {"_timeRemaining": 4}, id="tapTrigger"),
    ], children=kids)
    return {"version": 1, "root": root}


def end_zone_template():
    kids = []
    for i in range(12):
        for j in range(2):
            kids.append(part("Check %d %d" % (i, j), [-2.75 + i * 0.5, 0.006, 0.25 + j * 0.5], [0.5, 0.01, 0.5],
                             mat("FinishDecal") if (i + j) % 2 == 0 else mat("FinishDarkDecal"), shadows=False))
    kids += gate(mat("FinishDark"), width=7.0, height=4.0)
    root = obj("End Zone", id="end", comps=[
        box_trigger([0, 1, FRONT + 0.5], [2 * ROAD_HALF, 2, 1]),
        comp("EndTrigger", id="endTrigger"),
    ], children=kids)
    return {"version": 1, "root": root}


def enemy_template():
    """A stocky horned brute from boxes and spheres, with the bone paths its controller moves."""
    skin, body, belt = mat("EnemySkin"), mat("EnemyBody"), mat("EnemyBelt")
    # Knees and elbows, so that it can stand guard, be flung and lie without looking rigid.
    leg = lambda side, x: obj("Leg " + side, pos=[x, -0.05, 0], children=[
        part("Leg %s Mesh" % side, [0, -0.22, 0], [0.3, 0.46, 0.32], body),
        obj("Knee " + side, pos=[0, -0.42, 0], children=[
            part("Shin %s Mesh" % side, [0, -0.21, 0], [0.28, 0.44, 0.3], body),
            part("Foot " + side, [0, -0.44, 0.06], [0.34, 0.12, 0.46], mat("FinishDark")),
        ]),
    ])
    arm = lambda side, x: obj("Arm " + side, pos=[x, 0.62, 0], children=[
        part("Arm %s Mesh" % side, [0, -0.17, 0], [0.26, 0.36, 0.26], skin),
        obj("Elbow " + side, pos=[0, -0.32, 0], children=[
            part("Forearm %s Mesh" % side, [0, -0.15, 0], [0.25, 0.32, 0.25], skin),
            part("Fist " + side, [0, -0.34, 0.02], [0.36, 0.36, 0.36], skin, mesh_path=SPHERE),
            part("Band " + side, [0, -0.14, 0], [0.3, 0.1, 0.3], belt),
        ]),
    ])
    head = obj("Head", pos=[0, 0.82, 0], children=[
        part("Head Mesh", [0, 0.24, 0], [0.52, 0.48, 0.5], skin),
        part("Brow", [0, 0.36, 0.25], [0.54, 0.08, 0.06], body, shadows=False),
        part("Eye L", [-0.12, 0.28, 0.26], [0.09, 0.07, 0.03], mat("EnemyEye"), shadows=False),
        part("Eye R", [0.12, 0.28, 0.26], [0.09, 0.07, 0.03], mat("EnemyEye"), shadows=False),
        part("Jaw", [0, 0.06, 0.2], [0.4, 0.12, 0.16], skin),
        part("Horn L", [-0.3, 0.5, 0], [0.1, 0.3, 0.1], mat("EnemyHorn"), rot=[0, 0, 35]),
        part("Horn R", [0.3, 0.5, 0], [0.1, 0.3, 0.1], mat("EnemyHorn"), rot=[0, 0, -35]),
    ])
    torso = obj("Torso", pos=[0, 0.1, 0], children=[
        part("Body", [0, 0.38, 0], [0.86, 0.78, 0.5], body),
        part("Belly", [0, 0.3, 0.2], [0.6, 0.5, 0.16], skin),
        part("Belt", [0, 0.02, 0], [0.9, 0.14, 0.54], belt),
        head, arm("L", -0.56), arm("R", 0.56),
    ])
    hips = obj("Hips", pos=[0, 0.95, 0], children=[
        part("Pelvis", [0, 0, 0], [0.7, 0.24, 0.44], body), leg("L", -0.2), leg("R", 0.2), torso,
    ])
    colliders = [
        obj("Collider Legs", pos=[0, 0, 0], comps=[comp("BoxCollider", {"_center": [0, 0.5, 0], "_size": [0.8, 1.0, 0.6]}),
                                                   comp("EnemyCharacter")]),
        obj("Collider Body", pos=[0, 0, 0], comps=[comp("BoxCollider", {"_center": [0, 1.4, 0], "_size": [1.0, 0.8, 0.6]}),
                                                   comp("EnemyCharacter")]),
        obj("Collider Head", pos=[0, 0, 0], comps=[comp("BoxCollider", {"_center": [0, 2.05, 0], "_size": [0.6, 0.5, 0.5]}),
                                                   comp("EnemyCharacter")]),
    ]
    # The player on the animator's object is the one its taunt (the player lost) plays by event.
    root = obj("Enemy", id="enemy", scale=[1.5, 1.5, 1.5], comps=[
        comp("Animator", {"_controller": "Animation/Enemy"}, id="animator"),
        jingle("Lose", 0.8, id="loseSound"),
    ], children=[obj("Model", id="model", children=[hips]),
                 ] + colliders)
    return {"version": 1, "root": root}


def road_template():
    # One unit long along +z from the origin; instances stretch it with their z scale. The surface
    # throws no shadow: the curbs along its edges throw theirs over the same strip of ground, and
    # the road's own would cost the shadow map draw calls for nothing.
    return {"version": 1, "root": obj("Road", id="road", static=True, children=[
        part("Surface", [0, -0.06, 0.5], [2 * ROAD_HALF, 0.12, 1], mat("Road"), extra=[comp("BoxCollider")],
             shadows=False),
        part("Lane Line L", [-1, 0.002, 0.5], [0.08, 0.004, 1], mat("RoadLine"), shadows=False),
        part("Lane Line R", [1, 0.002, 0.5], [0.08, 0.004, 1], mat("RoadLine"), shadows=False),
        part("Curb L", [-ROAD_HALF - 0.15, 0.03, 0.5], [0.3, 0.2, 1], mat("Curb")),
        part("Curb R", [ROAD_HALF + 0.15, 0.03, 0.5], [0.3, 0.2, 1], mat("Curb")),
    ])}


def corner_template(direction):
    """The square where the road turns: curbs only on the two outer sides."""
    outer = -1 if direction == "Right" else 1
    return {"version": 1, "root": obj("Corner " + direction, id="corner", static=True, children=[
        part("Surface", [0, -0.06, 0], [2 * ROAD_HALF, 0.12, 2 * ROAD_HALF], mat("Road"), extra=[comp("BoxCollider")],
             shadows=False),
        part("Curb Far", [0, 0.03, ROAD_HALF + 0.15], [2 * ROAD_HALF + 0.6, 0.2, 0.3], mat("Curb")),
        part("Curb Side", [outer * (ROAD_HALF + 0.15), 0.03, 0], [0.3, 0.2, 2 * ROAD_HALF], mat("Curb")),
    ])}


def slab_template(name, material, height=-0.16, collider=False):
    extra = [comp("BoxCollider")] if collider else None
    return {"version": 1, "root": obj(name, id="slab", static=True, children=[
        part("Slab", [0, height, 0.5], [1, 0.1, 1], mat(material), extra=extra, shadows=False),
    ])}


def pit_template():
    # Across the whole ground: water between sandy banks, below the road's level.
    return {"version": 1, "root": obj("Pit", id="pit", static=True, children=[
        part("Water", [0, -0.9, 0.5], [GROUND_WIDTH + 60, 0.1, 1], mat("Water"), shadows=False),
        part("Bank Near", [0, -0.5, 0.02], [GROUND_WIDTH + 60, 0.9, 0.04], mat("Sand"), shadows=False),
        part("Bank Far", [0, -0.5, 0.98], [GROUND_WIDTH + 60, 0.9, 0.04], mat("Sand"), shadows=False),
    ])}


def tree_template():
    return {"version": 1, "root": obj("Tree", id="tree", static=True, children=[
        # Under the crown, whose shadow covers the trunk's but for a stub at its foot.
        part("Trunk", [0, 0.7, 0], [0.35, 0.7, 0.35], mat("Trunk"), mesh_path=CYLINDER, shadows=False),
        part("Crown", [0, 2.0, 0], [1.7, 1.7, 1.7], mat("Leaves"), mesh_path=SPHERE),
        # The top's shadow falls mostly inside the crown's; the light leaves throw none (see
        # bush_template), which keeps the shadow map's draws down.
        part("Crown Top", [0.15, 2.75, 0.1], [1.1, 1.1, 1.1], mat("LeavesLight"), mesh_path=SPHERE, shadows=False),
    ])}


def rock_template():
    return {"version": 1, "root": obj("Rock", id="rock", static=True, comps=[comp("RandomizeProp")], children=[
        # Low and well off the road: their shadows would be a sliver nobody looks at.
        part("Rock", [0, 0.25, 0], [0.9, 0.6, 0.7], mat("Rock"), rot=[12, 30, 8], shadows=False),
        part("Pebble", [0.55, 0.12, 0.2], [0.35, 0.25, 0.3], mat("Rock"), rot=[0, 15, 20], shadows=False),
    ])}


def bush_template():
    return {"version": 1, "root": obj("Bush", id="bush", static=True, comps=[comp("RandomizeProp")], children=[
        # The bush's body throws the shadow; its lighter side, like a tree's top, none.
        part("Bush", [0, 0.3, 0], [0.9, 0.6, 0.8], mat("Leaves"), mesh_path=SPHERE),
        part("Bush Side", [0.4, 0.22, 0.15], [0.55, 0.44, 0.5], mat("LeavesLight"), mesh_path=SPHERE, shadows=False),
    ])}


def post_template():
    return {"version": 1, "root": obj("Post", id="post", static=True, children=[
        part("Post", [0, 0.6, 0], [0.35, 1.2, 0.35], mat("Post")),
        # The cap's shadow hardly reaches past the post's.
        part("Cap", [0, 1.25, 0], [0.45, 0.1, 0.45], mat("Finish"), shadows=False),
    ])}


DECAL_TEXTURE = "Track/Textures/Decals"
DECAL_MATERIAL = "Track/Materials/Decals"
DECAL_SPRITES = ["Track/Sprites/" + name for name in decal_art.NAMES]
# The ground's top is 11 cm below the road's level; a decal lies 2 cm above it (set on the
# instance: the template's root takes each decal's size).
DECAL_HEIGHT = -0.09


def decal_template():
    """Something small lying flat in the grass: RandomizeTile picks which of the decals it is and
    turns half of them over, as the level is made (the world's seeded random source). All of them
    share one material that holds their sheet, so the renderer batches neighbours. They lie on the
    decoration layer, which the main camera leaves out at the Low graphics level (still made, so
    the random source draws the same)."""
    return {"version": 1, "root": obj("Decal", id="decal", children=[
        obj("Sprite", id="sprite", rot=[90, 0, 0], layer="Decoration",
            comps=[comp("SpriteRenderer", {"_materials": [DECAL_MATERIAL], "_sprite": DECAL_SPRITES[0]}),
                   comp("RandomizeTile", {"_tileSprites": DECAL_SPRITES})]),
    ])}


def plaza_tile_template():
    """One square of the arena's checker floor; its place picks Stone or StoneDark."""
    return {"version": 1, "root": obj("Plaza Tile", id="tile", static=True, children=[
        part("Tile", [0, -0.08, 0], [PLAZA_TILE, 0.1, PLAZA_TILE], mat("Stone"), id="tileRenderer", shadows=False,
             extra=[comp("Tile", {"_tileRenderer": "tileRenderer", "_material1": "Track/Materials/Stone",
                                  "_material2": "Track/Materials/StoneDark", "_tileScale": [r(PLAZA_TILE), r(PLAZA_TILE)]})]),
    ])}


# Each level's ambient gradient (sky, equator, ground) and its linear fog, which hides where the
# ground ends. The fog starts past the runner's view of the track and closes before the far edge.
LIGHTING = {
    1: {"AmbientSkyColor": "#5C6775", "AmbientEquatorColor": "#454A45", "AmbientGroundColor": "#211E1A",
        "Fog": True, "FogColor": "#C7DCF0", "FogMode": "Linear", "FogStartDistance": 60, "FogEndDistance": 170},
    2: {"AmbientSkyColor": "#705C52", "AmbientEquatorColor": "#4D4038", "AmbientGroundColor": "#241C17",
        "Fog": True, "FogColor": "#F0D1B8", "FogMode": "Linear", "FogStartDistance": 50, "FogEndDistance": 150},
}


def environment_lighting(seed, look):
    """The first two levels keep the light they were tuned with; the later ones take their look's
    ambient gradient and fog."""
    if seed in LIGHTING:
        fields = dict(LIGHTING[seed])
    else:
        fields = {"AmbientSkyColor": look["ambient_sky"], "AmbientEquatorColor": look["ambient_equator"],
                  "AmbientGroundColor": look["ambient_ground"], "Fog": True, "FogColor": look["fog"],
                  "FogMode": "ExponentialSquared", "FogDensity": look["fog_density"]}
    for key, value in fields.items():
        if isinstance(value, str) and value.startswith("#"):
            fields[key] = hex_colour(value)
    return obj("Environment Lighting", comps=[comp("EnvironmentLighting", fields)])


def scenery_root(children):
    """The level's scenery under one object that combines its static meshes once its parts are set."""
    return obj("Scenery", comps=[comp("CombineMeshes")], children=children)


def hex_colour(text):
    return [r(int(text[i:i + 2], 16) / 255.0) for i in (1, 3, 5)] + [1]


MATERIALS = {name: colour for name, colour in PALETTE.items()}
# Markings painted on the road (lane lines, the tap and finish stripes) are boxes a few
# millimetres thick. Lit, their side faces catch no sun and show as single black pixels along
# every line; unlit they keep one colour all round. They still fog with the rest.
DECALS = {"RoadLine": PALETTE["RoadLine"], "FinishDecal": PALETTE["Finish"],
          "FinishDarkDecal": PALETTE["FinishDark"], "TapArchDecal": PALETTE["TapArch"]}


def spin_controller():
    return {
        "name": "Spin",
        "parameters": [],
        "clips": [{
            "name": "Spin", "loop": True, "length": 2.0,
            "curves": [
                {"path": "", "property": "localRotation", "y": [[0, 0], [2, 360]]},
                {"path": "", "property": "localPosition",
                 "y": {"keys": [[0, 0], [1, 0.18], [2, 0]], "interpolation": "smooth"}},
            ],
        }],
        "layers": [{"name": "Base", "defaultState": "Spin", "states": [{"name": "Spin", "clip": "Spin"}]}],
    }


def loop_keys(values, length):
    """Evenly spaced keys of one loop, the first value again at the end, with the slopes of a
    closed curve: the loop joins with neither a jump nor a kink."""
    n, step = len(values), length / len(values)
    keys = []
    for i in range(n + 1):
        slope = (values[(i + 1) % n] - values[(i - 1) % n]) / (2 * step)
        keys.append([r(i * step), r(values[i % n]), r(slope), r(slope)])
    return {"keys": keys}


def closed_keys(keys, length):
    """Keys of one loop at any times, the first value again at `length`, with the slopes of a
    closed curve (each key's two neighbours, across the seam for the ends)."""
    n = len(keys)
    points = keys + [[length, keys[0][1]]]
    out = []
    for i in range(n + 1):
        j = i % n
        before_t, before_v = (points[j - 1][0], points[j - 1][1]) if j > 0 else (points[n - 1][0] - length, points[n - 1][1])
        after_t, after_v = points[j + 1]
        slope = (after_v - before_v) / (after_t - before_t)
        out.append([r(points[i][0]), r(points[i][1]), r(slope), r(slope)])
    return {"keys": out}


def enemy_controller():
    """The enemy faces the runner (its +z). It stands guard with its fists up; beaten, it is
    thrown back, flails on the flight and lies flat where it lands; winning, it beats its chest and
    cheers. The limbs bend at the knees and elbows in every clip but the rest pose."""
    hips, torso = "Model/Hips", "Model/Hips/Torso"
    arm_l, arm_r, head = torso + "/Arm L", torso + "/Arm R", torso + "/Head"
    elbow_l, elbow_r = arm_l + "/Elbow L", arm_r + "/Elbow R"
    leg_l, leg_r = hips + "/Leg L", hips + "/Leg R"
    knee_l, knee_r = leg_l + "/Knee L", leg_r + "/Knee R"
    smooth = lambda keys: {"keys": keys, "interpolation": "smooth"}
    hold = lambda value, length: [[0, value], [length, value]]
    return {
        "name": "Enemy",
        "parameters": [{"name": "Win", "type": "trigger"}, {"name": "Lose", "type": "trigger"},
                       {"name": "Land", "type": "trigger"}],
        "clips": [
            # Guard: knees bent, fists up in front of the chest, breathing.
            {"name": "Idle", "loop": True, "length": 1.6, "curves": [
                {"path": hips, "property": "localPosition", "y": loop_keys([0.92, 0.9, 0.88, 0.9], 1.6)},
                {"path": torso, "property": "localRotation", "x": loop_keys([8, 10, 12, 10], 1.6)},
                {"path": head, "property": "localRotation", "x": loop_keys([-6, -8, -10, -8], 1.6)},
                {"path": arm_l, "property": "localRotation", "x": loop_keys([-40, -44, -48, -44], 1.6),
                 "z": hold(-22, 1.6)},
                {"path": arm_r, "property": "localRotation", "x": loop_keys([-48, -44, -40, -44], 1.6),
                 "z": hold(22, 1.6)},
                {"path": elbow_l, "property": "localRotation", "x": hold(-95, 1.6)},
                {"path": elbow_r, "property": "localRotation", "x": hold(-95, 1.6)},
                {"path": leg_l, "property": "localRotation", "x": hold(-18, 1.6), "z": hold(-6, 1.6)},
                {"path": leg_r, "property": "localRotation", "x": hold(-4, 1.6), "z": hold(6, 1.6)},
                {"path": knee_l, "property": "localRotation", "x": loop_keys([18, 22, 26, 22], 1.6)},
                {"path": knee_r, "property": "localRotation", "x": loop_keys([10, 14, 18, 14], 1.6)},
            ]},
            # The enemy wins: a chest-beating taunt, then it cheers until the restart.
            {"name": "Taunt", "loop": False, "length": 1.2, "curves": [
                {"path": arm_l, "property": "localRotation", "x": smooth([[0, -80], [0.3, -110], [0.6, -80], [0.9, -110], [1.2, -80]]),
                 "z": hold(-15, 1.2)},
                {"path": arm_r, "property": "localRotation", "x": smooth([[0, -110], [0.3, -80], [0.6, -110], [0.9, -80], [1.2, -110]]),
                 "z": hold(15, 1.2)},
                {"path": elbow_l, "property": "localRotation", "x": hold(-100, 1.2)},
                {"path": elbow_r, "property": "localRotation", "x": hold(-100, 1.2)},
                {"path": torso, "property": "localRotation", "x": [[0, -10], [1.2, -10]]},
                {"path": head, "property": "localRotation", "x": hold(-15, 1.2)},
                {"path": knee_l, "property": "localRotation", "x": hold(12, 1.2)},
                {"path": knee_r, "property": "localRotation", "x": hold(12, 1.2)},
            ], "events": [{"time": 0, "function": "PlayOneShot"}]},
            {"name": "Cheer", "loop": True, "length": 0.8, "curves": [
                {"path": hips, "property": "localPosition", "y": closed_keys([[0, 0.95], [0.2, 1.3], [0.4, 0.95]], 0.8)},
                {"path": arm_l, "property": "localRotation", "z": loop_keys([-150, -165], 0.8)},
                {"path": arm_r, "property": "localRotation", "z": loop_keys([150, 165], 0.8)},
                {"path": elbow_l, "property": "localRotation", "x": loop_keys([-20, -35], 0.8)},
                {"path": elbow_r, "property": "localRotation", "x": loop_keys([-20, -35], 0.8)},
                {"path": knee_l, "property": "localRotation", "x": closed_keys([[0, 25], [0.2, 5], [0.4, 25]], 0.8)},
                {"path": knee_r, "property": "localRotation", "x": closed_keys([[0, 25], [0.2, 5], [0.4, 25]], 0.8)},
            ]},
            # The enemy loses: the punch throws it back, arms up over its head and legs kicked out
            # towards the runner, so it reads as flung from the side view and from the front...
            {"name": "Hit", "loop": False, "length": 0.35, "curves": [
                {"path": hips, "property": "localRotation", "x": smooth([[0, 0], [0.35, -40]])},
                {"path": torso, "property": "localRotation", "x": smooth([[0, 0], [0.2, 22], [0.35, 15]])},
                {"path": head, "property": "localRotation", "x": smooth([[0, 0], [0.2, -40], [0.35, -32]])},
                {"path": arm_l, "property": "localRotation", "x": smooth([[0, 0], [0.35, -145]]), "z": smooth([[0, 0], [0.35, -32]])},
                {"path": arm_r, "property": "localRotation", "x": smooth([[0, 0], [0.35, -160]]), "z": smooth([[0, 0], [0.35, 28]])},
                {"path": elbow_l, "property": "localRotation", "x": smooth([[0, 0], [0.35, -25]])},
                {"path": elbow_r, "property": "localRotation", "x": smooth([[0, 0], [0.35, -15]])},
                {"path": leg_l, "property": "localRotation", "x": smooth([[0, 0], [0.35, -45]]), "z": smooth([[0, 0], [0.35, -10]])},
                {"path": leg_r, "property": "localRotation", "x": smooth([[0, 0], [0.35, -20]]), "z": smooth([[0, 0], [0.35, 10]])},
                {"path": knee_l, "property": "localRotation", "x": smooth([[0, 0], [0.35, 50]])},
                {"path": knee_r, "property": "localRotation", "x": smooth([[0, 0], [0.35, 80]])},
            ]},
            # ...and flails in that shape all the way to the wall.
            {"name": "Fly", "loop": True, "length": 0.5, "curves": [
                {"path": hips, "property": "localRotation", "x": hold(-40, 0.5)},
                {"path": torso, "property": "localRotation", "x": loop_keys([12, 18], 0.5)},
                {"path": head, "property": "localRotation", "x": loop_keys([-30, -40], 0.5)},
                {"path": arm_l, "property": "localRotation", "x": loop_keys([-140, -155, -170, -155], 0.5), "z": hold(-32, 0.5)},
                {"path": arm_r, "property": "localRotation", "x": loop_keys([-170, -155, -140, -155], 0.5), "z": hold(28, 0.5)},
                {"path": elbow_l, "property": "localRotation", "x": loop_keys([-30, -10], 0.5)},
                {"path": elbow_r, "property": "localRotation", "x": loop_keys([-10, -30], 0.5)},
                {"path": leg_l, "property": "localRotation", "x": loop_keys([-45, -30, -15, -30], 0.5), "z": hold(-10, 0.5)},
                {"path": leg_r, "property": "localRotation", "x": loop_keys([-15, -30, -45, -30], 0.5), "z": hold(10, 0.5)},
                {"path": knee_l, "property": "localRotation", "x": loop_keys([50, 70, 85, 70], 0.5)},
                {"path": knee_r, "property": "localRotation", "x": loop_keys([85, 70, 50, 70], 0.5)},
            ]},
            # Down on its back, limbs spread.
            {"name": "Land", "loop": False, "length": 0.6, "curves": [
                {"path": hips, "property": "localPosition", "y": smooth([[0, 0.95], [0.6, 0.25]])},
                {"path": hips, "property": "localRotation", "x": smooth([[0, -40], [0.6, -88]])},
                {"path": torso, "property": "localRotation", "x": smooth([[0, 15], [0.6, 0]])},
                {"path": head, "property": "localRotation", "x": smooth([[0, -20], [0.6, 10]])},
                {"path": arm_l, "property": "localRotation", "z": smooth([[0, -60], [0.6, -95]])},
                {"path": arm_r, "property": "localRotation", "z": smooth([[0, 60], [0.6, 100]])},
                {"path": elbow_l, "property": "localRotation", "x": smooth([[0, -30], [0.6, -20]])},
                {"path": elbow_r, "property": "localRotation", "x": smooth([[0, -30], [0.6, -35]])},
                {"path": leg_l, "property": "localRotation", "x": smooth([[0, -40], [0.6, -10]]), "z": hold(-12, 0.6)},
                {"path": leg_r, "property": "localRotation", "x": smooth([[0, -30], [0.6, -25]]), "z": hold(10, 0.6)},
                {"path": knee_l, "property": "localRotation", "x": smooth([[0, 50], [0.6, 10]])},
                {"path": knee_r, "property": "localRotation", "x": smooth([[0, 50], [0.6, 35]])},
            ]},
        ],
        "layers": [{
            "name": "Base", "defaultState": "Idle",
            "states": [
                {"name": "Idle", "clip": "Idle"},
                {"name": "Taunt", "clip": "Taunt",
                 "transitions": [{"to": "Cheer", "exitTime": 1, "duration": 0.1}]},
                {"name": "Cheer", "clip": "Cheer"},
                {"name": "Hit", "clip": "Hit",
                 "transitions": [{"to": "Land", "conditions": [{"parameter": "Land", "mode": "if"}], "duration": 0.1},
                                 {"to": "Fly", "exitTime": 1, "duration": 0.1}]},
                {"name": "Fly", "clip": "Fly",
                 "transitions": [{"to": "Land", "conditions": [{"parameter": "Land", "mode": "if"}], "duration": 0.1}]},
                {"name": "Land", "clip": "Land"},
            ],
            "anyState": [
                {"to": "Taunt", "conditions": [{"parameter": "Win", "mode": "if"}], "duration": 0.15},
                {"to": "Hit", "conditions": [{"parameter": "Lose", "mode": "if"}], "duration": 0.1},
            ],
        }],
    }


def gear_mesh_text(m):
    """A generated mesh: one list to a line."""
    data = m.data(r)
    return "{\n" + ",\n".join("  %s: %s" % (level_format.value(k), level_format.value(v)) for k, v in data.items()) + "\n}\n"
def write_bytes(path, data):
    path.parent.mkdir(parents=True, exist_ok=True)
    if not path.exists() or path.read_bytes() != data:
        path.write_bytes(data)


def write_text(path, text):
    path.parent.mkdir(parents=True, exist_ok=True)
    old = path.read_text() if path.exists() else None
    if old != text:
        path.write_text(text)


def track_templates():
    """The track's templates by resource path ("Templates/Track/Bonus")."""
    t = {
        "Bonus": bonus_template(),
        "Malus": malus_template(),
        "Wall": wall_template(),
        "WallShards": wall_shards_template(),
        **{name: burst_template(name) for name in BURSTS},
        "TurnRight": turn_template("Right"),
        "TurnLeft": turn_template("Left"),
        "JumpZone": jump_template(),
        "RaisedCameraZone": raised_camera_template(),
        "TapZone": tap_template(),
        "EndZone": end_zone_template(),
        "Enemy": enemy_template(),
        "Road": road_template(),
        "CornerRight": corner_template("Right"),
        "CornerLeft": corner_template("Left"),
        "Ground": slab_template("Ground", "Grass"),
        # Its top 4 cm under the road's: where the last road piece runs onto it, two faces at one
        # height striped in and out of each other at the finish line.
        "Plaza": slab_template("Plaza", "Stone", height=-0.09, collider=True),
        "Pit": pit_template(),
        "Tree": tree_template(),
        "Rock": rock_template(),
        "Post": post_template(),
        "Bush": bush_template(),
        "PlazaTile": plaza_tile_template(),
        "Decal": decal_template(),
    }
    for s in SETS:
        for slot in SLOTS:
            t["GearPickup.%s.%s" % (s, slot)] = gear_pickup_template(s, slot)
    return {"Templates/Track/" + name: data for name, data in t.items()}


# The wide slabs under everything (the ground, the water of a pit) draw after the rest of the
# opaque scene: most of their pixels lie under the road and the props, and drawn last they fail
# the depth test there instead of being shaded and then painted over.
DRAWN_LAST = {"Grass", "Water"}
GEOMETRY_QUEUE = 2000


def write_templates(assets, tidier):
    res = assets / "resources"
    for name, colour in sorted({**MATERIALS, **DECALS}.items()):
        material = {"shader": "Standard", "name": name, "color": colour}
        if name in DRAWN_LAST:
            material["renderQueue"] = GEOMETRY_QUEUE + 1
        if name in DECALS:
            material = {"shader": "Unlit/Color", "name": name, "color": colour, "keywords": ["FOG_ON"]}
        write_text(res / "Track" / "Materials" / (name + ".mat.json"), level_format.value(material) + "\n")
    write_bytes(res / (DECAL_TEXTURE + ".png"), decal_art.png(*decal_art.draw()))
    # The sprites' own material holds their sheet, so neighbouring decals draw in one call.
    decal_material = {"shader": "Sprites/Default", "name": "Decals", "mainTexture": DECAL_TEXTURE}
    write_text(res / (DECAL_MATERIAL + ".mat.json"), level_format.value(decal_material) + "\n")
    for name, sprite in decal_art.sprites(DECAL_TEXTURE).items():
        write_text(res / "Track" / "Sprites" / (name + ".sprite.json"), level_format.value(sprite) + "\n")
    write_text(res / "Track" / "Animation" / "Spin.controller.json", level_format.compact_text(spin_controller()))
    write_text(res / "Animation" / "Enemy.controller.json", level_format.compact_text(enemy_controller()))
    for slot in SLOTS:
        write_text(res / "Meshes" / "Gear" / (slot + ".mesh.json"), gear_mesh_text(gear_meshes.GEAR_MESHES[slot]()))
    for path, data in tidier.templates.items():
        root = tidier.entry(data["root"], path)
        write_text(res / (path + ".json"), level_format.template_text({"version": data["version"], "root": root}))


def write_scene(path, scene, tidier):
    objects = [tidier.entry(o, "%s object %d" % (path.name, i)) for i, o in enumerate(scene["objects"])]
    write_text(path, level_format.scene_text({"version": scene["version"], "objects": objects}))


# ---------------------------------------------------------------------------------------------
# The level.


class Level:
    """Places things along the main straight (+z, distance d) and the stretch after the turn."""

    def __init__(self, seed, turn, targeted_set, blocks):
        self.rng = random.Random(seed)
        self.seed = seed
        self.turn = turn
        self.sign = 1 if turn == "Right" else -1
        self.targeted = targeted_set
        self.blocks = blocks
        self.objects = []
        self.pickups = []  # (time order key, kind, lane offset, description)
        self.sections = []
        self.counts = {"Bonus": 0, "Malus": 0, "Gear": 0, "Wall": 0}
        self.ids = {}
        self.turn_d = float("inf")
        self.jump_d = None
        self.jump_ds = []  # every jump zone's distance, in order
        self.jump_blocks = set()
        self.malus_rate = 0.0
        self.pattern_bag = []

    def uid(self, prefix):
        n = self.ids.get(prefix, 0)
        self.ids[prefix] = n + 1
        return "%s%d" % (prefix, n)

    # Positions: on the straight, (lane, d) is (x, z); after the turn, d counts on from the turn
    # and the lane is across the new direction, positive to the runner's right.
    def at(self, lane, d, y=0.0):
        if d <= self.turn_d:
            return [lane, y, d]
        along = d - self.turn_d
        # Facing +x the runner's right is -z; facing -x it is +z.
        return [self.sign * along, y, self.turn_d - self.sign * lane]

    def yaw(self, d):
        return 0 if d <= self.turn_d else 90 * self.sign

    def add(self, o):
        self.objects.append(o)
        return o

    def pickup(self, kind, lane, d, gear=None):
        if kind == "Gear":
            template = "Track/GearPickup.%s.%s" % gear
        else:
            template = "Track/" + kind
        self.counts[kind] += 1
        self.pickups.append((d, kind, lane, gear))
        self.add(instance(template, pos=self.at(lane, d), rot=[0, self.yaw(d), 0]))

    def wall(self, d):
        self.counts["Wall"] += 1
        return self.add(instance("Track/Wall", id=self.uid("wall"), pos=self.at(0, d), rot=[0, self.yaw(d), 0]))

    # Pickup patterns for a stretch of road starting at d, each returning its length.
    def pattern_trail(self, d):
        lane = self.rng.choice([LANES[0], LANES[2], LANES[0], LANES[2], LANES[1]])
        for i in range(4):
            self.pickup("Bonus", lane, d + i * 3.5)
        return 14

    def pattern_zigzag(self, d):
        # Bonuses swing across the road; every one at the side has a malus in the middle.
        lanes = [LANES[0], LANES[1], LANES[2], LANES[1]]
        if self.rng.random() < 0.5:
            lanes.reverse()
        for i, lane in enumerate(lanes):
            self.pickup("Bonus", lane, d + i * 5)
            if lane != 0.0:
                self.pickup("Malus", 0.0, d + i * 5)
        return 18

    def pattern_gate(self, d, bonuses=3):
        free = self.rng.choice(LANES)
        for lane in LANES:
            if lane != free:
                self.pickup("Malus", lane, d)
        for i in range(bonuses):
            self.pickup("Bonus", free, d + 3.5 + i * 3.5)
        return 12

    def pattern_choice(self, d):
        lanes = LANES[:]
        self.rng.shuffle(lanes)
        self.pickup("Bonus", lanes[0], d)
        self.pickup("Bonus", lanes[0], d + 3.5)
        self.pickup("Malus", lanes[1], d + 1.75)
        return 6

    def pickups_block(self, d, length):
        """One pattern, then open road up to the block's length."""
        if not self.pattern_bag:
            self.pattern_bag = [self.pattern_trail, self.pattern_zigzag, self.pattern_gate, self.pattern_choice]
            self.rng.shuffle(self.pattern_bag)
        used = self.pattern_bag.pop()(d)
        # Later levels close more of the open road: a row of two maluses with a bonus in the lane
        # they leave free, so a careful runner still loses nothing.
        if self.malus_rate > 0 and length - used >= 10 and self.rng.random() < self.malus_rate:
            self.pattern_gate(d + used + 4, bonuses=1)
        return d + length

    def gear_row(self, d, slot, correct_lane):
        """The targeted set's piece in one lane, the two other sets across from it."""
        others = [s for s in SETS if s != self.targeted]
        self.rng.shuffle(others)
        lanes = [l for l in LANES if l != correct_lane]
        self.pickup("Gear", correct_lane, d, (self.targeted, slot))
        for lane, s in zip(lanes, others):
            self.pickup("Gear", lane, d, (s, slot))

    def build(self):
        rng = self.rng
        d = 30.0
        plan = []
        # Where the targeted piece lies in each row: a runner who never steers wears two of them
        # and two wrong ones (three wrong end the run), a careful one all four.
        gear_lanes = [0.0, rng.choice([-2.0, 2.0]), rng.choice([-2.0, 2.0]), 0.0]
        gear_lanes[2] = -gear_lanes[1]
        slots = SLOTS[:]
        sections = []

        def section(name, start):
            sections.append([name, start])

        section("start: three bonuses down the middle", 0)
        for i in range(3):
            self.pickup("Bonus", 0.0, 14 + i * 4)
        n_gear = 0
        n_walls = 0
        tap_done = False
        for b in range(self.blocks):
            section("pickups", d)
            d = self.pickups_block(d, 26 + rng.randint(0, 8))
            if n_walls < len(self.wall_plan) and b in self.wall_plan:
                section("wall", d)
                self.wall(d + 4)
                self.pickup("Bonus", rng.choice(LANES), d + 12)
                d += 20
                n_walls += 1
            if b in self.gear_plan:
                section("gear row: " + slots[n_gear], d)
                self.gear_row(d + 4, slots[n_gear], gear_lanes[n_gear])
                d += 14
                n_gear += 1
            if b in self.jump_blocks:
                section("raised camera, jump over the river", d)
                self.jump(d)
                d += 40
            if b == self.tap_block and not tap_done:
                section("tap zone: warm up the finisher", d)
                self.add(instance("Track/TapZone", pos=self.at(0, d + 4)))
                for i in range(3):
                    self.pickup("Bonus", LANES[(i + 1) % 3], d + 12 + i * 5)
                d += 30
                tap_done = True
        section("wall gauntlet", d)
        for i in range(2):
            self.wall(d + 4 + i * 16)
            self.pickup("Bonus", 2.0 * (1 - 2 * (i % 2)), d + 11 + i * 16)
            self.pickup("Malus", -2.0 * (1 - 2 * (i % 2)), d + 11 + i * 16)
        d += 36
        self.turn_d = d + 14
        section("raised camera, turn " + self.turn, d)
        self.pickup("Bonus", 0.0, d + 4)
        self.pickup("Bonus", 0.0, d + 8)
        self.straight_end = self.turn_d
        self.finish(d)
        self.sections = sections
        return self

    def jump(self, d):
        jd = d + 10
        self.jump_d = jd
        n = len(self.jump_ds)
        self.jump_ds.append(jd)
        suffix = "" if n == 0 else str(n + 1)
        self.add(instance("Track/JumpZone", id="jump" + suffix, pos=self.at(0, jd)))
        self.add(instance("Track/RaisedCameraZone", id="raisedJump" + suffix, pos=self.at(0, jd + 2),
                          fields={"BoxCollider": {"_center": [0, 2, 0], "_size": [8, 4, 34]}}))
        # Bonuses lead to the ramp, one waits on the far bank.
        for i in range(3):
            self.pickup("Bonus", 0.0, jd - 9 + i * 3)
        self.pickup("Bonus", 0.0, jd + JUMP_LENGTH + 5)
        self.pickup("Malus", 2.0, jd + JUMP_LENGTH + 5)
        self.pickup("Malus", -2.0, jd + JUMP_LENGTH + 5)

    def finish(self, d):
        s, td = self.sign, self.turn_d
        self.add(instance("Track/Turn" + self.turn, id="turn", pos=[0, 0, td]))
        # The raised view covers the corner and the first part of the last stretch; it ends
        # before the end zone so the pitch is back when the fight's camera move starts.
        self.add(instance("Track/RaisedCameraZone", id="raisedTurn", pos=[s * 6, 0, td - 6],
                          fields={"BoxCollider": {"_center": [0, 2, 0], "_size": [24, 4, 22]}}))
        end_along = 30.0
        self.end_along = end_along
        for i in range(3):
            self.pickup("Bonus", 0.0, td + 8 + i * 4)
        self.pickup("Malus", -2.0, td + 12)
        self.pickup("Malus", 2.0, td + 16)
        ex = s * (end_along + 6)
        self.add(instance("Track/EndZone", id="endZone", pos=self.at(0, td + end_along), rot=[0, 90 * s, 0],
                          fields={"EndTrigger": {
                              "_enemyAnimator": "enemy",
                              "_walls": ["endWall%d" % i for i in range(5)],
                              "OnCameraSide": [{"target": "winSound", "method": "PlayOneShot"}]}}))
        # The enemy stands at the road's far edge facing back across it; the runner is walked up
        # to 1.9 in front of it, onto the centre line, and it flies off along +z through the walls.
        ez = td + 1.9
        self.enemy_pos = [ex, 0, ez]
        self.add(instance("Track/Enemy", id="enemy", pos=[ex, 0, ez], rot=[0, 180, 0]))
        for i in range(5):
            self.add(instance("Track/Wall", id="endWall%d" % i, pos=[ex, 0, ez + 4.5 + 6.5 * i]))
        self.add(obj("Win Sound", id="winSound", comps=[jingle("Win", 0.9)]))
        self.counts["Wall"] += 0

    def plaza_tiles(self, x0, z0, width, length):
        """The arena's checker over the plaza slab, row by row along z: a view of the arena sees a
        few whole rows, which are then next to each other in the floor's two batches."""
        for j in range(int(length / PLAZA_TILE)):
            for i in range(int(width / PLAZA_TILE)):
                x = x0 - width / 2 + (i + 0.5) * PLAZA_TILE
                self.add(instance("Track/PlazaTile", pos=[r(x), 0, r(z0 + (j + 0.5) * PLAZA_TILE)]))

    def scenery(self):
        first = len(self.objects)
        self.place_scenery()
        self.objects[first:] = [scenery_root(self.objects[first:])]

    def prop(self, side, o):
        """A prop off the road, kept with the others on its side of it (see place_scenery)."""
        self.props.setdefault(side, []).append(o)

    def place_scenery(self):
        s, td = self.sign, self.turn_d
        rng = random.Random(self.seed * 7919 + 1)
        pits = [(jd + PIT_FROM, jd + PIT_TO) for jd in self.jump_ds]

        def near_pit(z, margin):
            return any(a - margin < z < b + margin for a, b in pits)

        # The props go into the scenery side by side, each side in the order it was placed in:
        # the static batches keep that order, and a view, which sees a stretch of one side or of
        # both, then finds what it draws of each side next to each other in a batch (one draw
        # call), where placing them in turn, left and right, cut that into one call per prop.
        self.props = {}

        # Road: the straight in pieces between the rivers, the corner and the last stretch.
        starts = [-20.0] + [b for _, b in pits]
        ends = [a for a, _ in pits] + [td - ROAD_HALF]
        for start, end in zip(starts, ends):
            self.add(instance("Track/Road", pos=[0, 0, start], scale=[1, 1, end - start]))
        self.add(instance("Track/Corner" + self.turn, pos=[0, 0, td]))
        last_len = self.end_along + 6 + ROAD_HALF
        self.add(instance("Track/Road", pos=[s * ROAD_HALF, 0, td], rot=[0, 90 * s, 0], scale=[1, 1, last_len - ROAD_HALF]))
        for a, b in pits:
            self.add(instance("Track/Pit", pos=[0, 0, a], scale=[1, 1, b - a]))
        # Ground on both sides, cut where the rivers run; wide and deep enough that no raised
        # view sees its edge against the sky.
        starts = [-120.0] + [b for _, b in pits]
        ends = [a for a, _ in pits] + [td + 240]
        for start, end in zip(starts, ends):
            self.add(instance("Track/Ground", pos=[s * 20, 0, start], scale=[GROUND_WIDTH, 1, end - start]))
        ex, _, ez = self.enemy_pos
        self.add(instance("Track/Plaza", pos=[ex, 0, td - 5], scale=[16, 1, 44]))
        self.plaza_tiles(ex, td - 5, 16, 44)
        # Posts mark the road's edges, trees and rocks stand back from it.
        z = 0.0
        while z < td - 4:
            if not near_pit(z, 1):
                for side in (-1, 1):
                    self.prop(side, instance("Track/Post", pos=[side * 4.0, 0, z]))
            z += 12
        z = -10.0
        while z < td + 30:
            for side in (-1, 1):
                x = side * rng.uniform(7.5, 16)
                if near_pit(z, 2):
                    continue
                # Keep the corner and the arena clear.
                if z > td - 8 and (x * s) > -4:
                    continue
                kind = "Track/Tree" if rng.random() < 0.7 else "Track/Rock"
                sc = rng.uniform(0.8, 1.3)
                pos, yaw = [x, 0, z + rng.uniform(-2, 2)], rng.uniform(0, 360)
                if kind == "Track/Rock":  # rocks turn and size themselves (RandomizeProp)
                    self.prop(side, instance(kind, pos=pos))
                else:
                    self.prop(side, instance(kind, pos=pos, rot=[0, yaw, 0], scale=[sc, sc, sc]))
            z += rng.uniform(7, 11)
        # Bushes just off the curbs, where the portrait view still shows them.
        z = 3.0
        while z < td - 6:
            side = -1 if rng.random() < 0.5 else 1
            if not near_pit(z, 2):
                rng.uniform(0.7, 1.2)  # drawn still, so the places after it stay where they were
                self.prop(side, instance("Track/Bush", pos=[side * rng.uniform(4.8, 6.0), 0, z]))
                rng.uniform(0, 360)
            z += rng.uniform(5, 9)
        # Along the last stretch, on its near side (the far side is the arena).
        a = 4.0
        while a < self.end_along + 4:
            # With the posts of the turn's side: where the view takes in both, one run of each batch.
            self.prop(s, instance("Track/Post", pos=[s * a, 0, td - 4.0]))
            a += 8
        for side in sorted(self.props):
            self.objects.extend(self.props[side])
        # Flowers and pebbles in the grass beside the first straight, placed from a random source of
        # their own so that nothing placed above moves. They come last: RandomizeTile draws from the
        # world's random source as each is made, after the rocks and bushes have drawn theirs.
        # The end's view looks back along the whole straight: there they batch, a few draws for all.
        decals = random.Random(self.seed * 7919 + 2)
        z = 4.0
        while z < td - 8:
            side = -1 if decals.random() < 0.5 else 1
            x, yaw, size = side * decals.uniform(3.9, 5.4), decals.uniform(0, 360), decals.uniform(1.2, 1.8)
            # Not under a post's foot (posts stand at 4 every 12 along).
            near_post = abs(abs(x) - 4.0) < 1.0 and min(z % 12, 12 - z % 12) < 1.0
            if not near_pit(z, 2) and not near_post:
                self.add(instance("Track/Decal", pos=[r(x), DECAL_HEIGHT, r(z)], rot=[0, r(yaw), 0],
                                  scale=[r(size)] * 3))
            z += decals.uniform(6, 10)

    def scene(self):
        look = self.look
        sun = {"_type": "Directional", "_shadows": "Soft", "_intensity": look["sun_intensity"]}
        if look["sun"] != "#FFFFFF":
            sun["_color"] = colour(look["sun"])
        header = [
            environment_lighting(self.seed, self.look),
            # The sun stands behind the camera's left on the first stretch and behind its right on the
            # last (Right turn; mirrored for Left), so the runner's back, which is what the camera
            # sees, is lit on both: at yaw -30 a Right turn put it in its own shade.
            obj("Sun", id="sun", rot=[50, 45 * self.sign, 0], comps=[comp("Light", sun)]),
            # The level opens on its start view and runs from the first touch; it is one of the
            # levels played in turn.
            instance("[GAME]", id="game", fields={"Game": {"_player": "runner"},
                                                  "LevelFlow": {"_levelCount": LEVEL_COUNT, "_waitForFirstTouch": True}}),
            instance("[TARGET-CAMERA]", id="camera"),
            instance("Runner", id="runner", fields={"PlayerInfo": {"_targetedSet": self.targeted}}),
            instance("GameUI", id="ui", fields={"GameUI": {"_playerInput": "steering"}}),
            obj("Touch Steering", id="steering", comps=[comp("UIPlayerInput", {"_moveJoystickTrigger": "ui/steeringTrigger"})]),
            # The level's music: a loop on the mixer's music group, so the sound setting mutes it
            # with the rest.
            obj("Music", id="music", comps=[comp("AudioSource", {
                "_clip": "Sounds/Music", "_output": {"mixer": "Audio/Game", "group": "Music"}, "_volume": 0.45,
                "_loop": True, "_playOnCreate": True})]),
            # What the level shows while it runs comes from the pool, filled here before the first
            # frame: popups for the pickups taken close together, shards for walls that burst
            # while an earlier set still lies about (the enemy flies through five in a row).
            obj("[POOL]", id="pool", comps=[comp("Pool")]),
            obj("Pool Preloader", comps=[comp("PoolItemPreloader", {"_items": [
                {"Original": {"template": "Templates/BonusPopup"}, "Count": POOLED_BONUS_POPUPS},
                {"Original": {"template": "Templates/MalusPopup"}, "Count": POOLED_MALUS_POPUPS},
                {"Original": {"template": "Templates/Track/WallShards"}, "Count": POOLED_SHARD_SETS, "ForceActivate": True},
            ] + [{"Original": {"template": "Templates/Track/" + name}, "Count": count, "ForceActivate": True}
                 for name, count in POOLED_BURSTS.items()]})]),
        ]
        return {"version": 1, "objects": header + self.objects}

    def centre_run(self):
        """What a runner who never steers takes: the pickups on the centre line, in order."""
        bonus, wrong, gears = 0, 0, {}
        taken = {"Bonus": 0, "Malus": 0, "Gear": 0}
        for d, kind, lane, gear in sorted(self.pickups, key=lambda p: p[0]):
            if lane != 0.0:
                continue
            taken[kind] += 1
            if kind == "Bonus":
                bonus = min(15, bonus + 1)
            elif kind == "Malus":
                bonus = max(0, bonus - 1)
            else:
                gears[gear[1]] = gear[0]
        wrong = sum(1 for s in gears.values() if s != self.targeted)
        return {"taken": taken, "bonusCount": bonus, "gearsWorn": len(gears), "wrongGear": wrong}

    def careful_max(self):
        """Bonuses a player can take without a single malus, lane by lane at every distance."""
        rows = {}
        for d, kind, lane, gear in self.pickups:
            rows.setdefault(round(d, 2), []).append((kind, lane))
        total = 0
        for items in rows.values():
            best = 0
            for lane in LANES:
                here = [k for k, l in items if l == lane]
                if "Malus" in here:
                    continue
                best = max(best, here.count("Bonus"))
            total += best
        return total

    def seconds(self):
        straight = self.turn_d
        last = self.end_along
        # A jump covers its length in 1.5 s instead of at running speed; the turn holds 0.5 s.
        jumps = len(self.jump_ds)
        return (straight + last - jumps * JUMP_LENGTH) / SPEED + jumps * JUMP_SECONDS + TURN_SECONDS


# The levels in the order they are played, each harder than the one before: longer (more blocks of
# pickups), more walls and more of the malus rows that close two lanes, more jumps (each with its
# raised view), the turn going the other way, and a different set wanted than the level before.
# Blocks are counted from 0; gear rows come after the blocks named, walls, jumps and the tap zone
# likewise.
LEVELS = {
    1: dict(turn="Right", targeted="Grapplor", blocks=9, walls=(1, 3, 5), gears=(1, 2, 4, 6), jumps=(3,), tap=7),
    2: dict(turn="Left", targeted="Cat", blocks=9, walls=(0, 2, 4, 6), gears=(0, 2, 4, 6), jumps=(3,), tap=7,
            maluses=0.3),
    3: dict(turn="Right", targeted="Dance", blocks=10, walls=(1, 3, 5, 7), gears=(0, 2, 5, 7), jumps=(2, 6), tap=8,
            maluses=0.4),
    4: dict(turn="Left", targeted="Grapplor", blocks=11, walls=(0, 2, 4, 6, 8), gears=(1, 3, 6, 8), jumps=(2, 7),
            tap=9, maluses=0.5),
    5: dict(turn="Right", targeted="Cat", blocks=12, walls=(0, 2, 3, 5, 7, 9), gears=(1, 4, 6, 9), jumps=(2, 5, 8),
            tap=10, maluses=0.6),
    6: dict(turn="Left", targeted="Dance", blocks=13, walls=(0, 1, 3, 5, 7, 9, 11), gears=(1, 4, 7, 10),
            jumps=(2, 6, 9), tap=11, maluses=0.7),
}
# The build's first scenes, in this order; the level flow plays them in turn and then again.
LEVEL_COUNT = len(LEVELS)

# Each level's light, from a bright morning to a dusky evening. The sun is the scene's own light
# and is set now; fog and ambient light are what the lighting environment of a level takes once
# its scenery has a component for them (they are written nowhere yet).
LOOKS = {
    1: dict(sun="#FFFFFF", sun_intensity=1.0, fog="#D8ECF8", fog_density=0.004,
            ambient_sky="#C4DDF2", ambient_equator="#E9E4D4", ambient_ground="#8C8676"),
    2: dict(sun="#FFF1D6", sun_intensity=1.05, fog="#F2E6CF", fog_density=0.005,
            ambient_sky="#D9E4EE", ambient_equator="#F0E2C8", ambient_ground="#91846C"),
    3: dict(sun="#FFE2B8", sun_intensity=1.0, fog="#F5D9B8", fog_density=0.006,
            ambient_sky="#E2D6E8", ambient_equator="#F2D2B0", ambient_ground="#8E7760"),
    4: dict(sun="#E6F0FF", sun_intensity=0.95, fog="#C9D9E8", fog_density=0.008,
            ambient_sky="#B4C8DE", ambient_equator="#CED8E0", ambient_ground="#6E7680"),
    5: dict(sun="#FFD0A0", sun_intensity=0.95, fog="#F0C8A8", fog_density=0.008,
            ambient_sky="#D8B8C8", ambient_equator="#F0C0A0", ambient_ground="#806050"),
    6: dict(sun="#FFB890", sun_intensity=0.9, fog="#C8A8C0", fog_density=0.01,
            ambient_sky="#A890B8", ambient_equator="#D8A8A0", ambient_ground="#604858"),
}


def make(seed, turn=None, targeted=None):
    plan = dict(LEVELS.get(seed, LEVELS[1]))
    if turn:
        plan["turn"] = turn
    if targeted:
        plan["targeted"] = targeted
    level = Level(seed, plan["turn"], plan["targeted"], plan["blocks"])
    level.wall_plan = set(plan["walls"])
    level.gear_plan = set(plan["gears"])
    level.jump_blocks = set(plan["jumps"])
    level.tap_block = plan["tap"]
    level.malus_rate = plan.get("maluses", 0.0)
    level.look = LOOKS.get(seed, LOOKS[1])
    level.build()
    level.scenery()
    return level


def report(level, path):
    c = level.centre_run()
    lines = [
        "%s: seed %d, turn %s, targeted set %s" % (path.name, level.seed, level.turn, level.targeted),
        "  about %.1f s of running (%.0f units straight, %.0f after the turn)" % (level.seconds(), level.turn_d, level.end_along),
        "  pickups: %d bonuses, %d maluses, %d gear pieces; %d walls on the road, 5 behind the enemy"
        % (level.counts["Bonus"], level.counts["Malus"], level.counts["Gear"], level.counts["Wall"]),
        "  a careful player can take %d bonuses without a malus" % level.careful_max(),
        "  without steering: %d bonuses, %d maluses, %d gear taken; bonus count %d, %d pieces worn, %d wrong"
        % (c["taken"]["Bonus"], c["taken"]["Malus"], c["taken"]["Gear"], c["bonusCount"], c["gearsWorn"], c["wrongGear"]),
    ]
    for name, start in level.sections:
        lines.append("    %6.1f s  %s" % (start / SPEED, name))
    return "\n".join(lines)


def main(argv):
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--seed", type=int, help="make one level from this seed (default: every level of LEVELS)")
    p.add_argument("--turn", choices=["Right", "Left"], help="the level's one turn")
    p.add_argument("--target", choices=SETS, help="the targeted gear set")
    p.add_argument("--out", type=Path, help="scene file to write (default <assets>/scenes/Level<seed>.json)")
    p.add_argument("--assets", type=Path, default=ASSETS, help="assets folder to write into (default: the game's)")
    p.add_argument("--quiet", action="store_true", help="do not print the levels' summaries")
    args = p.parse_args(argv)
    try:
        tidier = level_format.Tidier(level_format.load_defaults(), track_templates())
        write_templates(args.assets, tidier)
        seeds = [args.seed] if args.seed is not None else sorted(LEVELS)
        for seed in seeds:
            level = make(seed, args.turn, args.target)
            out = args.out or (args.assets / "scenes" / ("Level%d.json" % seed))
            write_scene(out, level.scene(), tidier)
            if not args.quiet:
                print(report(level, out))
    except level_format.FormatError as e:
        print("make_level.py: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
