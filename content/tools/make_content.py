#!/usr/bin/env python3
"""Writes the game's templates: the prefabs under content/prefabs, the levels under
content/levels, the game's screens under content/ui/game and content/ui/common, and the first
scene, content/scenes/Main.json. Levels place the player, enemies, bumpers and gates as
instances of their prefabs; a prefab's references to its own parts are paths from the
prefab's root.

Tags and layers come from content/TagsAndLayers.json, which the game's code reads too.

Run from anywhere: python3 content/tools/make_content.py
With --check it writes nothing and fails when a file it writes differs from the one on disk.
"""
import json
import math
import struct
import sys
import zlib
from dataclasses import dataclass, field
from pathlib import Path

CONTENT = Path(__file__).resolve().parent.parent
NAMES = json.loads((CONTENT / "TagsAndLayers.json").read_text())


def tag(name):
    if name not in NAMES["tags"]:
        raise SystemExit(f"make_content.py: tag '{name}' is not in TagsAndLayers.json")
    return name


def layer(name):
    if name not in NAMES["layers"]:
        raise SystemExit(f"make_content.py: layer '{name}' is not in TagsAndLayers.json")
    return NAMES["layers"][name]


# The aim line looks through the game's four layers.
AIM_IGNORES = ["Bullet", "Player", "PowerUp", "Ragdoll"]
BULLET_LAYER, PLAYER_LAYER, POWERUP_LAYER, RAGDOLL_LAYER = (layer(n) for n in AIM_IGNORES)
YELLOW = [1, 0.92156863, 0.015686275, 1]
ARENA_X, ARENA_NEAR, ARENA_FAR = 9, -6, 30
CAMERA_POSITION, CAMERA_PITCH = (0, 13, -11), 40
# The UI's rounded sprite: its corners' radius, as a share of its half side, is its slice
# border (24 of 64 pixels) drawn at as many units.
ROUNDED_RADIUS, ROUNDED_BORDER = 0.75, 24
SHADOW_BORDER = 32
SHOT_HEIGHT = 1.0
# The see-through rings under the characters: flat cylinders (the primitive is two units
# tall) whose undersides, drawn too, sit clear of the lane's top (0.01) and its ticks (0.016),
# so that no face of a ring shares a depth with the ground and flickers in wedges.
RING_HALF_HEIGHT = 0.02
RING_Y = 0.03 + RING_HALF_HEIGHT


# The files to write, by path; main() writes them or, with --check, compares them.
OUTPUT = {}


def write(path, node):
    OUTPUT[path] = json.dumps(node, indent=1) + "\n"


def write_png(path, size, coverage, colour=None):
    """A PNG whose alpha is coverage(x, y) in 0..1 for pixel centres in -1..1 (y up), sampled
    4x4 per pixel for smooth edges; white, or colour(x, y) as (r, g, b) in 0..1 at the pixel's
    centre."""
    rows = []
    for j in range(size):
        row = bytearray([0])
        for i in range(size):
            total = 0.0
            for sj in range(4):
                for si in range(4):
                    x = ((i + (si + 0.5) / 4) / size) * 2 - 1
                    y = 1 - ((j + (sj + 0.5) / 4) / size) * 2
                    total += max(0.0, min(1.0, coverage(x, y)))
            rgb = (1, 1, 1) if colour is None else colour(((i + 0.5) / size) * 2 - 1,
                                                          1 - ((j + 0.5) / size) * 2)
            row += bytes([int(round(max(0.0, min(1.0, c)) * 255)) for c in rgb])
            row.append(int(round(total / 16 * 255)))
        rows.append(bytes(row))
    chunk = lambda kind, data: (struct.pack(">I", len(data)) + kind + data +
                                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))
    OUTPUT[path] = png


def sprites():
    """The UI's sprites: a bullet for the magazine, a ring behind it, a touch mark for the
    hints."""
    def bullet(x, y):
        body = abs(x) <= 0.34 and -0.85 <= y <= 0.25
        tip = y > 0.25 and (x / 0.34) ** 2 + ((y - 0.25) / 0.6) ** 2 <= 1
        rim = -0.95 <= y < -0.75 and abs(x) <= 0.42
        return 1.0 if body or tip or rim else 0.0
    ring = lambda x, y: 1.0 if 0.78 <= math.hypot(x, y) <= 0.96 else 0.0
    disc = lambda x, y: 1.0 if math.hypot(x, y) <= 0.96 else 0.0
    touch = lambda x, y: 1.0 if math.hypot(x, y) <= 0.5 or 0.72 <= math.hypot(x, y) <= 0.92 else 0.0
    for name, f in (("Bullet", bullet), ("Ring", ring), ("Disc", disc), ("Touch", touch)):
        write_png(CONTENT / "sprites" / (name + ".png"), 64, f)
    write_png(CONTENT / "sprites" / "Rounded.png", 64, lambda x, y: 1.0 if rounded_box(x, y) <= 0 else 0.0)
    # The shadow fades out over the outer half of its border (SHADOW_BORDER): a soft edge
    # under a card.
    write_png(CONTENT / "sprites" / "Shadow.png", 64, lambda x, y: smooth(-rounded_box(x, y) / 0.5))
    write_png(CONTENT / "sprites" / "Coin.png", 64, disc, coin_colour)


def rounded_box(x, y):
    """The distance from a rounded square filling -1..1, its corners of radius
    ROUNDED_RADIUS (a share of the half side); below 0 inside."""
    r = ROUNDED_RADIUS
    qx, qy = abs(x) - (1 - r), abs(y) - (1 - r)
    outside = math.hypot(max(qx, 0), max(qy, 0))
    return outside + min(max(qx, qy), 0) - r


def smooth(t):
    t = max(0.0, min(1.0, t))
    return t * t * (3 - 2 * t)


def coin_colour(x, y):
    """A gold coin lit from the top left: a darker rim, a raised ring, a shine."""
    d = math.hypot(x, y)
    light = 0.5 + 0.5 * (-x * 0.6 + y * 0.8) / max(d, 1e-6) * min(d, 1)
    if d > 0.8:
        base = (0.86, 0.58, 0.0)
    elif 0.56 <= d <= 0.66:
        base = (0.93, 0.66, 0.02)
    else:
        base = (1.0, 0.8, 0.1)
    shine = max(0.0, 1 - math.hypot(x + 0.3, y - 0.35) / 0.35) * 0.6
    return tuple(min(1.0, c * (0.82 + 0.3 * light) + shine) for c in base)


def sound(clip, cue, volume, spread=0.0):
    """An AudioSource that plays content/audio/<clip>.wav when the game names its cue, each
    play's pitch off by up to `spread` either way so that repeats do not sound the same."""
    node = {"type": "AudioSource", "clip": "audio/%s.wav" % clip, "cue": cue, "volume": volume}
    if spread:
        node["pitchSpread"] = spread
    return node


# What a view plays as it opens.
OPENING = {"OpeningAudioClip": "audio/popup.wav"}


def box(size, center=(0, 1, 0), trigger=True):
    return {"type": "BoxCollider", "isTrigger": trigger, "size": list(size), "center": list(center)}


def material(name, **props):
    return {"type": "MeshRenderer", "sharedMaterial": {"name": name, **props}}


def shape(primitive, name, color, shadows=True, **props):
    """The two components that draw a built-in primitive in a colour."""
    renderer = material(name, _Color=color, **props)
    if not shadows:
        renderer["castShadows"] = False
    return [{"type": "MeshFilter", "mesh": primitive}, renderer]


def part(name, primitive, color, position=(0, 0, 0), scale=(1, 1, 1), rotation=None,
         children=None, shadows=True, **props):
    """A child object that only draws: a primitive at a pose, in a colour."""
    node = {"name": name, "position": list(position), "scale": list(scale),
            "components": shape(primitive, name, color, shadows, **props)}
    if rotation is not None:
        node["rotation"] = list(rotation)
    if children:
        node["children"] = children
    return node


def pivot(name, position, children):
    """An empty joint that a character's motion turns, holding its parts."""
    return {"name": name, "position": list(position), "children": children}


def text(value, size=24):
    return {"type": "Text", "text": value, "fontSize": size, "alignment": "MiddleCenter",
            "raycastTarget": False}


def character(prefix, skin, shirt, trousers, gun=False):
    """A figure of primitives about its chest, feet 1.3 below it; returns its rig and the
    paths of its moving parts (under `prefix`, the path of the rig's parent)."""
    eye = "#1B1B2A"
    head = pivot("Head", (0, 0.42, 0), [
        part("Face", "Sphere", skin, (0, 0.12, 0), (0.44, 0.44, 0.44)),
        part("EyeL", "Sphere", eye, (-0.09, 0.16, 0.19), (0.075, 0.09, 0.05), shadows=False),
        part("EyeR", "Sphere", eye, (0.09, 0.16, 0.19), (0.075, 0.09, 0.05), shadows=False),
        part("Hair", "Sphere", trousers, (0, 0.22, -0.03), (0.46, 0.3, 0.46))])
    hand = [part("Hand", "Sphere", skin, (0, -0.56, 0), (0.15, 0.15, 0.15))]
    if gun:
        hand.append(part("Gun", "Cube", "#2B2D42", (0, -0.62, 0.08), (0.11, 0.42, 0.14),
                         children=[part("Muzzle", "Cylinder", "#FFD000", (0, -0.5, 0),
                                        (0.6, 0.08, 0.6), _Emission=0.6)]))
    arm = lambda n, x, extra: pivot(n, (x, 0.2, 0), [
        part("Sleeve", "Capsule", shirt, (0, -0.26, 0), (0.17, 0.3, 0.17))] + extra)
    leg = lambda n, x: pivot(n, (x, -0.48, 0), [
        part("Thigh", "Capsule", trousers, (0, -0.4, 0), (0.21, 0.42, 0.21)),
        part("Shoe", "Cube", "#2B2D42", (0, -0.8, 0.06), (0.2, 0.1, 0.3))])
    rig = pivot("Rig", (0, 0, 0), [
        part("Torso", "Capsule", shirt, (0, -0.1, 0), (0.56, 0.4, 0.4)),
        part("Belt", "Cylinder", trousers, (0, -0.42, 0), (0.5, 0.06, 0.38)),
        head, arm("ArmL", -0.36, []), arm("ArmR", 0.36, hand),
        leg("LegL", -0.14), leg("LegR", 0.14)])
    r = prefix + "/Rig"
    paths = {"body": r, "head": r + "/Head", "leftArm": r + "/ArmL", "rightArm": r + "/ArmR",
             "leftLeg": r + "/LegL", "rightLeg": r + "/LegR"}
    return rig, paths


def motion(paths, styles, aim=None):
    node = {"type": "CharacterMotion", "styles": styles, **paths}
    if aim:
        node["aim"] = aim
    return node


# Prefabs instantiated on their own --------------------------------------------------------

def bullet():
    return {"name": "Bullet", "tag": tag("Bullet"), "layer": BULLET_LAYER, "components": [
        {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
        {"type": "SphereCollider", "isTrigger": True, "radius": 0.15},
        {"type": "BulletBehaviour", "_speed": 20}, {"type": "TrailLook", "_trail": "Trail"}],
        "children": [
            part("Ball", "Sphere", "#FFE14D", scale=(0.34, 0.34, 0.34), _Emission=0.8),
            {"name": "Trail", "components": [
                {"type": "ParticleSystem", "duration": 1, "loop": True, "startLifetime": 0.22,
                 "rateOverTime": 90, "startSpeed": 0, "startSize": 0.3, "shape": "Sphere",
                 "radius": 0.02, "startColor": [1, 0.82, 0.2, 0.8], "shrink": True,
                 "fade": True, "maxParticles": 40}]}]}


def burst(name, lifetime, count, speed, size, radius, colours, **extra):
    """A one-off burst of round particles that spread, slow down, shrink and fade."""
    return {"name": name, "components": [
        {"type": "ParticleSystem", "duration": 0.5, "loop": False, "startLifetime": lifetime,
         "rateOverTime": 0, "bursts": [{"time": 0, "count": count}], "startSpeed": speed,
         "startSize": size, "shape": "Sphere", "radius": radius, "drag": 2.5,
         "startColors": colours, "shrink": True, "fade": True, **extra}]}


def explosion():
    return burst("Explosion", 0.6, 24, 6, 0.7, 0.4, ["#FFB000", "#FF6A00", "#FFE45C", "#7A7A7A"])


# The game's canvases are laid out at the reference resolution and scaled to the screen,
# halfway between following its width and its height.
SCALER = {"type": "CanvasScaler", "referenceResolution": [540, 960], "matchWidthOrHeight": 0.5}


def death_burst():
    """The sparks of a killed enemy, hanging in the air while the last kill plays slowly."""
    return burst("DeathBurst", 0.9, 40, 6, 0.5, 0.6, ["#FFFFFF", "#FFE45C", "#FF4D6D", "#FF9F1C"],
                 fadeFrom=0.4)


def input_controller():
    return {"name": "InputCanvas", "components": [{"type": "Canvas", "sortingOrder": 0}, SCALER],
            "children": [{"name": "InputCatcher", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                 "sizeDelta": [0, 0]},
                {"type": "Image", "color": [0, 0, 0, 0]},
                {"type": "InputController", "InputType": 0,
                 "_raycastCatcher": "InputCatcher"}]}]}


def magazine():
    return {"name": "MagazineCanvas", "components": [{"type": "Canvas", "sortingOrder": 1}],
            "children": [{"name": "Magazine", "components": [
                {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1],
                 "anchoredPosition": [50, -60]},
                {"type": "MagazineController"}],
                "children": [{"name": "Slots", "children": [magazine_slot(i) for i in range(3)]}]}]}


def tutorials():
    def hint(name, kind, caption):
        # Held to the bottom edge, so that a short or wide screen keeps it in view.
        return {"name": name, "active": False,
                "components": [{"type": "RectTransform", "anchorMin": [0.5, 0],
                                "anchorMax": [0.5, 0], "anchoredPosition": [0, 150]},
                               {"type": kind, "HandImage": "%s/Hand" % name,
                                "Text": "%s/Caption" % name}],
                "children": [
                    {"name": "Hand", "components": [
                        {"type": "RectTransform", "sizeDelta": [96, 96]},
                        {"type": "Image", "color": [1, 1, 1, 0.9], "sprite": "sprites/Touch.png",
                         "raycastTarget": False}]},
                    {"name": "Caption", "components": [
                        {"type": "RectTransform", "anchoredPosition": [0, 90],
                         "sizeDelta": [400, 70]}, text(caption, 40)]}]}
    return {"name": "Tutorials", "components": [
        {"type": "Canvas", "sortingOrder": 2}, SCALER,
        {"type": "TutorialController",
         "_tutorialDictionary": {"m_keys": [0, 1], "m_values": ["Tap", "Drag"]}}],
        "children": [hint("Tap", "TapTutorial", "Tap To Shoot"),
                     hint("Drag", "DragTutorial", "Drag To Aim")]}


# Above the navigation's canvas (the panels, 10), under the level cover (20).
CONFETTI_ORDER = 15


def confetti():
    """Confetti thrown up just above the top of the player camera's view, 7 units ahead of it,
    falling through the whole picture in front of the level and of the game-over panel; on
    real time, so that the last kill's slow motion does not hold it back."""
    pitch = math.radians(CAMERA_PITCH)
    forward, up = (0, -math.sin(pitch), math.cos(pitch)), (0, math.cos(pitch), math.sin(pitch))
    ahead, above = 7, 4.2

    def at(x, lift=0.0):
        p = [CAMERA_POSITION[i] + forward[i] * ahead + up[i] * (above + lift) for i in range(3)]
        return [x, round(p[1], 3), round(p[2], 3)]

    def emitter(name, x, count, speed, lift=0.0, radius=0.5):
        return {"name": name, "position": at(x, lift), "components": [
            {"type": "ParticleSystem", "duration": 1, "loop": False, "startLifetime": 5,
             "playOnAwake": False, "useUnscaledTime": True, "rateOverTime": 0, "bursts": [{"time": 0, "count": count}],
             "startSpeed": speed, "startSize": 0.16, "shape": "Hemisphere", "radius": radius,
             "gravityModifier": 0.45, "drag": 1.1, "spin": 720, "particleShape": "Square",
             "startColors": ["#FF4D6D", "#FFD000", "#3FA9FF", "#4CD964", "#B45CFF", "#FFFFFF"],
             "fade": True, "fadeFrom": 0.75, "canvasSortingOrder": CONFETTI_ORDER}]}
    return {"name": "Confetti", "components": [
        {"type": "ConfettiBehaviour", "_delayAfterSequence": 1.0,
         "_batches": [{"Confettis": ["Left", "Right"], "Delay": 0},
                      {"Confettis": ["Center"], "Delay": 0.3},
                      {"Confettis": ["Rain"], "Delay": 0.9}]}],
        "children": [emitter("Left", -2.2, 70, 3.5), emitter("Right", 2.2, 70, 3.5),
                     emitter("Center", 0, 60, 3), emitter("Rain", 0, 90, 1, 0.6, 2.6)]}


def main_camera():
    return {"name": "Main Camera", "tag": tag("MainCamera"), "position": list(CAMERA_POSITION),
            "rotation": [CAMERA_PITCH, 0, 0], "components": [
                {"type": "Camera", "fieldOfView": 60, "farClipPlane": 200}]}


# Prefabs that levels place -----------------------------------------------------------------

def gate():
    """A power-up gate; its label shows the value it is given when it is enabled."""
    behaviour = {"type": "PowerUpBehaviour", "_powerUpValue": 2, "_powerUpText": "Label",
                 "_sides": ["LeftSide", "RightSide"], "_wall": "Wall", "_bullet": "Prefabs/Bullet"}
    side = lambda n, x: {"name": n, "layer": POWERUP_LAYER, "position": [x, 1, 0],
                         "components": [box((0.3, 2, 0.3), (0, 0, 0), trigger=False)],
                         "children": [
                             part("Post", "Cylinder", "#F4F7FB", scale=(0.32, 1, 0.32)),
                             part("Cap", "Sphere", "#3FA9FF", (0, 1.05, 0), (0.42, 0.42, 0.42),
                                  _Emission=0.3)]}
    return {"name": "Gate", "layer": POWERUP_LAYER, "position": [0, 0, 0],
            "rotation": [0, 0, 0],
            "components": [box((3, 2, 0.4)), behaviour, sound("gate", "pass", 0.7)],
            "children": [
                {"name": "Label", "position": [0, 2.7, 0], "components": [text("+2", 56)]},
                side("LeftSide", -1.65), side("RightSide", 1.65),
                {"name": "Wall", "position": [0, 1, 0], "scale": [3, 2, 0.08],
                 "components": shape("Cube", "GateWall", "#3FA9FF8C", shadows=False,
                                     _Level=0.0, _Emission=0.35)}]}


def enemy():
    """An enemy facing the player; its health text shows its health once it starts."""
    rig, paths = character("Chest", "#FFC9A8", "#E63946", "#7B1E2B")
    return {"name": "Enemy", "tag": tag("Enemy"), "position": [0, 0, 0], "rotation": [0, 180, 0],
            "components": [
                box((1, 2, 1)),
                {"type": "EnemyBehaviour", "_health": 1, "IsRunTrigger": False,
                 "_chestRigidbody": "Chest", "_healthObject": "Health",
                 "_receivedBulletForce": 16, "_receivedBulletLift": 9, "_receivedSpin": 9,
                 "_deathBurst": "Prefabs/DeathBurst"},
                {"type": "Animator", "defaultClip": "Idle", "clips": [
                    {"name": "Idle", "loop": True},
                    {"name": "Hit", "trigger": "takenHit", "duration": 0.4}]},
                motion(paths, {"Idle": "Idle", "Hit": "Hit"}),
                sound("enemy_hit", "hit", 0.8, 0.1), sound("enemy_death", "death", 0.9, 0.06)],
            "children": [
                # The ring hangs under the chest too, so a dead enemy takes it along.
                {"name": "Chest", "layer": RAGDOLL_LAYER, "position": [0, 1.3, 0], "components": [
                    {"type": "Rigidbody", "isKinematic": True, "mass": 3},
                    {"type": "SphereCollider", "radius": 0.3}], "children": [rig, {
                        "name": "Ring", "position": [0, RING_Y - 1.3, 0],
                        "scale": [1.2, RING_HALF_HEIGHT, 1.2],
                        "components": shape("Cylinder", "EnemyRing", "#E6394666",
                                            shadows=False)}]},
                {"name": "Health", "position": [0, 2.6, 0],
                 "components": [{"type": "EnemyHealthUIBehaviour"}],
                 "children": [{"name": "Text", "components": [text("1", 44)]}]}]}


def bumper():
    return {"name": "Bumper", "tag": tag("Bumper"), "position": [0, 0, 0], "rotation": [0, 0, 0],
            "components": [box((2.5, 2, 0.3)),
                           {"type": "BumperBehaviour", "_bumperTransform": "Visual"},
                           sound("bounce", "bounce", 0.8, 0.08)],
            "children": [
                {"name": "Visual", "position": [0, 1, 0], "scale": [2.5, 2, 0.3],
                 "components": shape("Cube", "Bumper", "#FF5FA2")},
                part("Base", "Cube", "#B8336A", (0, 0.1, 0), (2.8, 0.2, 0.6)),
                part("StripeTop", "Cube", "#FFFFFF", (0, 1.85, 0), (2.55, 0.12, 0.34),
                     shadows=False),
                part("StripeLow", "Cube", "#FFFFFF", (0, 0.55, 0), (2.55, 0.12, 0.34),
                     shadows=False)]}


def player():
    dash = lambda i: {"name": "Dash%d" % i, "components": [
        {"type": "IndicatorPartBehaviour", "_colorTransitionDelay": 0.1},
        {"type": "MeshFilter", "mesh": "Cube"},
        {"type": "MeshRenderer", "sharedMaterial": {"name": "Dash", "_Color": YELLOW,
                                                    "_Emission": 0.7}, "castShadows": False}],
        "scale": [0.22, 0.05, 0.7]}
    line = lambda n, active: {"name": n, "active": active,
                              "children": [dash(i) for i in range(12)]}
    components = [
        {"type": "PlayerBehaviour", "_indicator": "AimTarget/Indicator",
         "_bullet": "Prefabs/Bullet", "_rotationPoint": "Spine"},
        sound("shot", "shot", 0.7, 0.06),
        {"type": "Animator", "defaultClip": "Idle", "clips": [
            {"name": "Idle", "loop": True},
            {"name": "AimingIdle", "trigger": "AimingIdle", "loop": True},
            {"name": "Gunplay", "trigger": "Gunplay", "duration": 0.3, "next": "AimingIdle",
             "events": [{"time": 0.1, "function": "Shoot"}]},
            {"name": "Run", "trigger": "Run", "loop": True}]}]
    rig, paths = character("Figure", "#FFD6B8", "#3A86FF", "#1D3557", gun=True)
    components.append(motion(paths, {"Idle": "Idle", "AimingIdle": "Aim", "Gunplay": "Shoot",
                                     "Run": "Run"}, aim="AimTarget"))
    # The shirt and the ring under the feet wear the shop's colour.
    shirt = ["Figure/Rig/Torso", "Figure/Rig/ArmL/Sleeve", "Figure/Rig/ArmR/Sleeve", "Ring"]
    components.append({"type": "CharacterLook", "_parts": shirt})
    return {"name": "Player", "layer": PLAYER_LAYER, "position": [0, 0, 0], "components": components,
            "children": [
                {"name": "Figure", "layer": PLAYER_LAYER, "position": [0, 1.3, 0],
                 "children": [rig]},
                {"name": "Ring", "position": [0, RING_Y, 0], "scale": [1.3, RING_HALF_HEIGHT, 1.3],
                 "components": shape("Cylinder", "PlayerRing", "#3A86FF80", shadows=False)},
                {"name": "Spine", "layer": PLAYER_LAYER, "position": [0, SHOT_HEIGHT, 0.5],
                 "components": [{"type": "IkChain", "target": "AimTarget",
                                 "solver": "Rotation"}]},
                {"name": "AimTarget", "layer": PLAYER_LAYER, "position": [0, SHOT_HEIGHT, 0.5],
                 "children": [{"name": "Indicator", "active": False, "components": [
                     {"type": "IndicatorBehaviour", "_ignoreLayer": AIM_IGNORES,
                      "_ignoreLayerForColor": AIM_IGNORES,
                      "_firstLine": "AimTarget/Indicator/FirstLine",
                      "_reflectLine": "AimTarget/Indicator/ReflectLine",
                      "_defaultColor": YELLOW, "_indicatorGap": 1.5}],
                     "children": [line("FirstLine", True), line("ReflectLine", False)]}]}]}


# Parts written into a level ----------------------------------------------------------------

def instance(prefab, name, position, yaw=None, settings=None, components=None):
    """A node placing the prefab Prefabs/<prefab> as `name`; `settings` maps a component type
    of the prefab's root to overrides of its settings, `components` are added to the root."""
    node = {"template": "Prefabs/" + prefab, "name": name, "position": list(position)}
    if yaw is not None:
        node["rotation"] = [0, yaw, 0]
    if settings:
        node["settings"] = settings
    if components:
        node["components"] = components
    return node


@dataclass(frozen=True)
class Enemy:
    """An enemy placed from its prefab: `health` hit points; `run` makes the character run on
    when it is hit."""
    x: float
    z: float
    health: int = 1
    run: bool = False
    prefab: str = "Enemy"

    def node(self, name):
        overrides = {}
        if self.health != 1:
            overrides["_health"] = self.health
        if self.run:
            overrides["IsRunTrigger"] = True
        settings = {"EnemyBehaviour": overrides} if overrides else None
        return instance(self.prefab, name, (self.x, 0, self.z), settings=settings)


@dataclass(frozen=True)
class Gate:
    """A power-up gate adding `value` bullets; `settings` overrides more of its behaviour's."""
    x: float
    z: float
    value: int
    yaw: float = 0
    settings: dict = field(default_factory=dict)

    def node(self, name):
        overrides = {"_powerUpValue": self.value, **self.settings}
        return instance("Gate", name, (self.x, 0, self.z), self.yaw,
                        {"PowerUpBehaviour": overrides})


@dataclass(frozen=True)
class Bumper:
    x: float
    z: float
    yaw: float

    @staticmethod
    def toward(x, z, came_from, going_to):
        """A bumper at (x, z) whose face sends a bullet from came_from on to going_to."""
        return Bumper(x, z, reflect_yaw((x, z), came_from, going_to))

    def node(self, name):
        return instance("Bumper", name, (self.x, 0, self.z), self.yaw)


@dataclass(frozen=True)
class Obstacle:
    """A block the bullets end at, size_x by size_z seen from above."""
    x: float
    z: float
    size_x: float
    size_z: float
    yaw: float = 0

    def node(self, name):
        return obstacle(name, self.x, self.z, self.size_x, self.size_z, self.yaw)


def numbered(prefix, records):
    """The records' nodes, named prefix1, prefix2, ... in order."""
    return [r.node("%s%d" % (prefix, i + 1)) for i, r in enumerate(records)]


def player_at(start, waypoints, duration):
    path = {"type": "TweenPath", "waypoints": [list(w) for w in waypoints],
            "duration": duration, "ease": "Linear"}
    return instance("Player", "Player", start, components=[path] if waypoints else None)


def reflect_yaw(at, came_from, going_to):
    """The yaw of a bumper at `at` whose face sends a bullet from came_from on to going_to."""
    def unit(a, b):
        dx, dz = b[0] - a[0], b[1] - a[1]
        n = math.hypot(dx, dz)
        return dx / n, dz / n
    din, dout = unit(came_from, at), unit(at, going_to)
    nx, nz = din[0] - dout[0], din[1] - dout[1]
    return round(math.degrees(math.atan2(nx, nz)), 2)


def obstacle(name, x, z, sx, sz, yaw=0):
    return {"name": name, "tag": tag("Obstacle"), "position": [x, 0, z], "rotation": [0, yaw, 0],
            "components": [box((sx, 2, sz)),
                           {"type": "ObstacleBehaviour", "_explosion": "Prefabs/Explosion"},
                           sound("obstacle", "hit", 0.7, 0.1)],
            "children": [
                part("Block", "Cube", "#8D99AE", (0, 1, 0), (sx, 2, sz)),
                part("Top", "Cube", "#EDF2F4", (0, 2.05, 0), (sx + 0.1, 0.1, sz + 0.1)),
                part("Band", "Cube", "#FFB703", (0, 0.5, 0), (sx + 0.04, 0.22, sz + 0.04),
                     shadows=False)]}


def bounds():
    def wall(name, x, z, sx, sz):
        return {"name": name, "tag": tag("Wall"), "position": [x, 0, z],
                "components": [box((sx, 6, sz)), {"type": "OutOfBoundsBehaviour"}]}
    width, depth = 2 * ARENA_X + 4, ARENA_FAR - ARENA_NEAR + 4
    mid = (ARENA_FAR + ARENA_NEAR) / 2
    return {"name": "Bounds", "children": [
        wall("Left", -ARENA_X - 1, mid, 2, depth), wall("Right", ARENA_X + 1, mid, 2, depth),
        wall("Near", 0, ARENA_NEAR - 1, width, 2), wall("Far", 0, ARENA_FAR + 1, width, 2)]}


def cameras():
    cam = lambda n, priority, position, pitch, active=True: {
        "name": n, "active": active, "position": list(position), "rotation": [pitch, 0, 0],
        "components": [{"type": "VirtualCamera", "Priority": priority}]}
    return {"name": "Cameras", "components": [
        {"type": "CameraController", "_playerCam": "Cameras/PlayerCam",
         "_bulletCam": "Cameras/BulletCam", "_secondCam": "Cameras/SecondCam"}],
        "children": [cam("PlayerCam", 10, CAMERA_POSITION, CAMERA_PITCH),
                     cam("BulletCam", 1, (0, 20, 3), 48),
                     cam("SecondCam", 5, (0, 25, 10), 50, active=False)]}


@dataclass(frozen=True)
class Look:
    """A level's colours: the sky's gradient, top to horizon to below, the ground's bounce
    light, and the arena's floor and lane."""
    top: str
    horizon: str
    bottom: str
    ground: str
    floor: str
    lane: str


# The looks a level chooses from, by name.
LOOKS = {
    "Noon": Look("#5AB4FF", "#D8F0FF", "#9FD0F5", "#6B5B4E", "#E8D5B0", "#D6BE92"),
    "Blush": Look("#FF8FAB", "#FFE8D6", "#FFC2B4", "#6E4B4B", "#F5C9CF", "#E9AFB9"),
    "Lilac": Look("#8E7CFF", "#F6DDFF", "#C3B2F2", "#4B3F6B", "#D5CBF5", "#BFB1EE"),
    "Lagoon": Look("#2EC4B6", "#EAFFF3", "#A8E6CF", "#3F5F4F", "#C8EBD3", "#AEDDBE"),
    "Amber": Look("#FFA62B", "#FFF4D1", "#FFD493", "#6B4E2E", "#F7DDB0", "#EDC98C"),
    "Dusk": Look("#5E60CE", "#FFC8DD", "#A594F9", "#3A2F5B", "#D3C8EE", "#BBAEE3"),
}


def sky(look):
    return {"name": "Sky", "_Color": look.top, "_TopColor": look.top,
            "_HorizonColor": look.horizon, "_BottomColor": look.bottom,
            "_GroundColor": look.ground}


def arena(look):
    """The ground the level stands on: a slab with a lighter lane, rails on its sides and
    a cliff below, under the ground's collider."""
    floor, lane = look.floor, look.lane
    width, depth = 2 * ARENA_X + 2, ARENA_FAR - ARENA_NEAR + 2
    mid = (ARENA_FAR + ARENA_NEAR) / 2 - 12  # relative to the ground object at z = 12
    parts = [
        part("Floor", "Cube", floor, (0, 0, mid), (width, 1, depth)),
        part("Cliff", "Cube", "#6D597A", (0, -3, mid), (width - 0.6, 5, depth - 0.6)),
        part("Lane", "Cube", lane, (0, 0.505, mid), (6, 0.01, depth - 1), shadows=False)]
    for side in (-1, 1):
        parts.append(part("Rail" + ("L" if side < 0 else "R"), "Cube", "#FFFFFF",
                          (side * (ARENA_X + 0.75), 0.75, mid), (0.5, 0.5, depth)))
    for i, z in enumerate(range(ARENA_NEAR + 2, ARENA_FAR, 4)):
        parts.append(part("Tick%d" % i, "Cube", lane, (0, 0.51, z - 12), (8, 0.012, 0.25),
                          shadows=False))
    return parts


def level(name, look, enemies, bumpers=(), obstacles=(), gates=(), start=(0, 0, 0),
          waypoints=(), duration=1.5):
    """A level template "Levels/Level_<name>" in the look named `look` (LOOKS): enemies,
    bumpers, obstacles and gates are lists of Enemy, Bumper, Obstacle and Gate; the player
    starts at `start` and runs through `waypoints` in `duration` seconds."""
    if look not in LOOKS:
        raise SystemExit(f"make_content.py: level '{name}' names look '{look}', which is not "
                         f"one of {', '.join(LOOKS)}")
    look = LOOKS[look]
    return {"name": "Level_" + name, "components": [
        {"type": "LevelBehaviour", "_skybox": sky(look)},
        {"type": "EndGameBehaviour", "_levelEndDelay": 0.5},
        sound("won", "won", 0.9), sound("lost", "lost", 0.8)],
        "children": [
            {"name": "Sun", "rotation": [52, -32, 0], "components": [
                {"type": "Light", "color": "#FFF4E0", "intensity": 0.85, "shadowStrength": 0.7}]},
            {"name": "Ground", "position": [0, -0.5, 12], "components": [
                box((40, 1, 60), (0, 0, 0), trigger=False)], "children": arena(look)},
            bounds(),
            {"name": "Bullets", "components": [{"type": "BulletController"}]},
            cameras(),
            {"name": "PowerUps", "components": [
                {"type": "PowerUpController", "_powerUpPrefab": "Prefabs/Gate"}],
             "children": numbered("Gate", gates)},
            {"name": "Bumpers", "children": numbered("Bumper", bumpers)},
            {"name": "Obstacles", "children": numbered("Obstacle", obstacles)},
            {"name": "Enemies", "components": [{"type": "EnemyController"}],
             "children": numbered("Enemy", enemies)},
            player_at(start, waypoints, duration)]}


SHOT = (0, 0.5)  # where the shots leave from, seen from above, with the player at the origin


def levels():
    """The shipped levels in play order, in five blocks of ten that grow harder (level_check
    --shipped prints the curve), each new element first met in an easy level."""
    run_path = dict(start=(0, 0, -4), waypoints=[(0, 0, 0), (0, 0, 8)], duration=3)
    # Aiming, and bullets passing through every enemy but the last; an obstacle in the way.
    yield level("Straight", "Noon", enemies=[Enemy(0, 12)])
    yield level("Aim", "Blush", enemies=[Enemy(5, 13)])
    yield level("Left", "Lilac", enemies=[Enemy(-6, 15)])
    yield level("Far", "Lagoon", enemies=[Enemy(-2, 25)])
    yield level("Row", "Dusk", enemies=[Enemy(3.4, 9.9), Enemy(5.5, 15.5), Enemy(7.5, 21.2)])
    yield level("Pair", "Amber", enemies=[Enemy(-4, 11), Enemy(4, 17)])
    yield level("Line", "Lilac", enemies=[Enemy(0, 9), Enemy(0, 15), Enemy(-5, 12)])
    yield level("Pillar", "Blush", enemies=[Enemy(-4, 18), Enemy(4, 18)],
                obstacles=[Obstacle(0, 9, 2, 1)])
    yield level("PassThrough", "Dusk",
                enemies=[Enemy(-2.85, 10), Enemy(-4.35, 15), Enemy(-5.85, 20), Enemy(5, 14)])
    yield level("Gap", "Lagoon", enemies=[Enemy(2.5, 22), Enemy(-2, 24)],
                obstacles=[Obstacle(-5, 11, 7, 1), Obstacle(5, 11, 7, 1)])
    # A bumper sends a bullet on; stronger enemies; two bumpers in a row.
    yield level("Mirror", "Amber", enemies=[Enemy(0, 22)], obstacles=[Obstacle(0, 12, 6, 1)],
                bumpers=[Bumper.toward(7, 14, SHOT, (0, 22)), Bumper.toward(-7, 14, SHOT, (0, 22))])
    yield level("Bounce", "Lagoon", enemies=[Enemy(0, 17)], obstacles=[Obstacle(0, 9, 7, 1)],
                bumpers=[Bumper.toward(6.5, 10, SHOT, (0, 17))])
    yield level("Corner", "Noon", enemies=[Enemy(-7, 22)], obstacles=[Obstacle(-5, 14, 6, 1)],
                bumpers=[Bumper.toward(6, 16, SHOT, (-7, 22))])
    yield level("Trio", "Noon", enemies=[Enemy(-7, 10), Enemy(0, 22), Enemy(7, 12)])
    yield level("Sturdy", "Lilac", enemies=[Enemy(0, 14, health=2)])
    yield level("Twins", "Dusk", enemies=[Enemy(0, 10, health=2), Enemy(0, 18, health=2)])
    yield level("Zigzag", "Dusk", enemies=[Enemy(3, 27)], obstacles=[Obstacle(2.5, 14, 3, 1)],
                bumpers=[Bumper.toward(7, 8, SHOT, (-7, 18)),
                         Bumper.toward(-7, 18, (7, 8), (3, 27))])
    yield level("TwoBumpers", "Amber", enemies=[Enemy(3, 23)], obstacles=[Obstacle(2, 12, 4, 1)],
                bumpers=[Bumper.toward(6, 6, SHOT, (-6, 15)),
                         Bumper.toward(-6, 15, (6, 6), (3, 23))])
    yield level("Spiral", "Noon", enemies=[Enemy(0, 28)], obstacles=[Obstacle(0, 18, 10, 1)],
                bumpers=[Bumper.toward(8, 8, SHOT, (-8, 14)),
                         Bumper.toward(-8, 14, (8, 8), (0, 28))])
    yield level("Obstacles", "Blush", enemies=[Enemy(-6, 16), Enemy(0, 22), Enemy(6, 16)],
                obstacles=[Obstacle(-2, 9, 1.5, 1), Obstacle(2, 9, 1.5, 1),
                           Obstacle(-3.5, 18, 2, 1), Obstacle(3.5, 18, 2, 1)])
    # Gates that add bullets; a character that runs on when a marked enemy falls.
    yield level("FirstGate", "Amber", enemies=[Enemy(-2, 17, health=2), Enemy(2, 17, health=2)],
                gates=[Gate(0, 7, 2)])
    yield level("Gate", "Noon", enemies=[Enemy(0, 18, health=5)], gates=[Gate(0, 7, 2)])
    yield level("FirstRun", "Lilac", enemies=[Enemy(0, 10, run=True), Enemy(-4, 22)], **run_path)
    yield level("Relay", "Lilac", enemies=[Enemy(2, 10, run=True), Enemy(-6, 20), Enemy(5, 25)],
                obstacles=[Obstacle(-4, 12, 3, 1)], **run_path)
    yield level("Comet", "Lagoon", enemies=[Enemy(-1, 8, run=True), Enemy(-7, 26, health=3)],
                gates=[Gate(-4, 14, 2, yaw=-20)], obstacles=[Obstacle(2, 20, 6, 1)], **run_path)
    yield level("Mixed", "Amber", enemies=[Enemy(4, 22, health=2), Enemy(-6, 18)],
                gates=[Gate(2, 8, 1, yaw=15)], obstacles=[Obstacle(0, 13, 3, 1)],
                bumpers=[Bumper.toward(-6.5, 8, SHOT, (-6, 18))])
    yield level("SideGate", "Blush", enemies=[Enemy(-6, 20, health=4)],
                gates=[Gate(-4, 8, 2, yaw=-25)], obstacles=[Obstacle(-1, 14, 4, 1)])
    yield level("Bastion", "Blush", enemies=[Enemy(-5, 22, health=3), Enemy(5, 22, health=3)],
                gates=[Gate(-2, 7, 2, yaw=-10), Gate(2, 7, 2, yaw=10)],
                obstacles=[Obstacle(0, 15, 3, 1)])
    yield level("Run", "Lilac", enemies=[Enemy(3, 12, run=True), Enemy(-6, 22), Enemy(4, 24)],
                obstacles=[Obstacle(-3, 10, 5, 1)], start=(0, 0, -4),
                waypoints=[(0, 0, 0), (2, 0, 8)], duration=3)
    yield level("Tough", "Lagoon", enemies=[Enemy(-5, 20, health=3)],
                obstacles=[Obstacle(-3, 12, 6, 1)], bumpers=[Bumper.toward(6, 12, SHOT, (-5, 20))])
    # Two gates in a row, then levels that mix everything.
    yield level("Bulwark", "Lagoon", enemies=[Enemy(0, 22, health=8)],
                gates=[Gate(0, 6, 2), Gate(0, 12, 2)])
    yield level("Vault", "Lagoon", enemies=[Enemy(0, 24, health=2)],
                obstacles=[Obstacle(-3.5, 14, 5, 1), Obstacle(3.5, 14, 5, 1)])
    yield level("Maze", "Lilac", enemies=[Enemy(-6, 27), Enemy(6, 27), Enemy(3.5, 17)],
                obstacles=[Obstacle(-4.5, 10, 3, 1), Obstacle(4.5, 10, 3, 1),
                           Obstacle(0, 14, 3, 1)])
    yield level("Citadel", "Dusk", enemies=[Enemy(0, 27, health=8)],
                gates=[Gate(0, 5, 2), Gate(0, 10, 3)],
                obstacles=[Obstacle(-3, 18, 4, 1), Obstacle(3, 18, 4, 1)])
    yield level("Gauntlet", "Dusk", enemies=[Enemy(-2, 12, run=True), Enemy(7, 20), Enemy(-6, 24)],
                obstacles=[Obstacle(2, 16, 3, 1), Obstacle(-1.5, 19, 2, 1)], **run_path)
    yield level("Ricochet", "Blush", enemies=[Enemy(2, 27, health=2)],
                obstacles=[Obstacle(-2, 21, 12, 1)],
                bumpers=[Bumper.toward(-7.5, 10, SHOT, (8.2, 17)),
                         Bumper.toward(8.2, 17, (-7.5, 10), (2, 27))])
    yield level("Guards", "Noon", enemies=[Enemy(-6, 12), Enemy(6, 12), Enemy(0, 26)],
                obstacles=[Obstacle(0, 16, 5, 1)], bumpers=[Bumper.toward(7.5, 20, SHOT, (0, 26))])
    yield level("Fortress", "Amber", enemies=[Enemy(-2, 25), Enemy(2, 25), Enemy(7, 20)],
                obstacles=[Obstacle(0, 15, 8, 1)],
                bumpers=[Bumper.toward(7.5, 12, SHOT, (-2, 25)),
                         Bumper.toward(-7.5, 12, SHOT, (2, 25))])
    yield level("Sprint", "Noon", enemies=[Enemy(-3, 9, run=True), Enemy(5, 18, health=2),
                                           Enemy(-5, 26)],
                gates=[Gate(3, 12, 1)], **run_path)
    yield level("DoubleGate", "Lagoon",
                enemies=[Enemy(-3, 22, health=3), Enemy(0, 23, health=3), Enemy(3, 22, health=3)],
                gates=[Gate(0, 6, 2), Gate(0, 11, 2)])
    # The hardest: three exact shots.
    yield level("Summit", "Lilac", enemies=[Enemy(2, 10, run=True), Enemy(-5, 22), Enemy(6, 28)],
                gates=[Gate(-1, 14, 2, yaw=-15)], obstacles=[Obstacle(3, 18, 4, 1)],
                bumpers=[Bumper.toward(8, 22, (0, 8.5), (6, 28))], **run_path)
    yield level("Detour", "Amber", enemies=[Enemy(-6, 26, health=2), Enemy(6, 14)],
                obstacles=[Obstacle(-3, 18, 8, 1), Obstacle(-3, 8, 2, 1)],
                bumpers=[Bumper.toward(8, 22, SHOT, (-6, 26))])
    yield level("Tempest", "Noon", enemies=[Enemy(-3, 12), Enemy(-5.5, 22), Enemy(3, 12),
                                            Enemy(5.5, 22), Enemy(0, 27, health=2)],
                gates=[Gate(0, 7, 2)])
    yield level("Finale", "Dusk",
                enemies=[Enemy(-4, 12, health=2, run=True), Enemy(5, 22, health=2), Enemy(-6, 26)],
                gates=[Gate(-2, 6, 1, yaw=-18), Gate(3.5, 11, 1)],
                obstacles=[Obstacle(1, 16, 5, 1)],
                bumpers=[Bumper.toward(7, 14, (0, 8.5), (5, 22))],
                start=(0, 0, -3), waypoints=[(0, 0, 0), (0, 0, 8)], duration=3)
    yield level("Lanes", "Dusk", enemies=[Enemy(-6, 24), Enemy(0, 24), Enemy(6, 24)],
                obstacles=[Obstacle(-3, 16, 1, 1), Obstacle(3, 16, 1, 1)])
    yield level("Sentries", "Lilac", enemies=[Enemy(-2, 10), Enemy(-4, 19.5), Enemy(2, 10),
                                              Enemy(4, 19.5), Enemy(0, 27)])
    yield level("Crossfire", "Blush", enemies=[Enemy(-5, 14), Enemy(5, 20), Enemy(0, 26, health=2)],
                gates=[Gate(0, 6, 2)])
    yield level("GateRow", "Amber", enemies=[Enemy(5, 24, health=6), Enemy(-6, 18)],
                gates=[Gate(2, 7, 2, yaw=10), Gate(3.5, 13, 2, yaw=10)],
                obstacles=[Obstacle(-1, 16, 4, 1)])
    yield level("Echo", "Amber", enemies=[Enemy(-6, 12), Enemy(6, 27, health=2)],
                obstacles=[Obstacle(2, 18, 9, 1)],
                bumpers=[Bumper.toward(8, 8, SHOT, (-7.5, 20)),
                         Bumper.toward(-7.5, 20, (8, 8), (6, 27))])
    yield level("Labyrinth", "Blush", enemies=[Enemy(7, 28, health=2), Enemy(-8, 26)],
                obstacles=[Obstacle(0, 16, 8, 1), Obstacle(0, 22, 6, 1)],
                bumpers=[Bumper.toward(-8, 8, SHOT, (8, 13)),
                         Bumper.toward(8, 13, (-8, 8), (7, 28))])


def stress():
    """Gates in a row, so that more than 50 bullets fly at once among bumpers and enemies."""
    slow = {"_bulletSpeedMultiplier": 0.02, "_bulletInstantiateDelay": 0.05}
    gates = [Gate(0, 3 + 2.5 * i, 9, settings=slow) for i in range(6)]
    bumpers = [Bumper(0, 26, 35), Bumper(-7, 20, 60), Bumper(7, 20, -60), Bumper(4, 26, -20)]
    enemies = [Enemy(0, 19, health=1000), Enemy(0, 22, health=1000)] + [
        Enemy(x, z, health=1000) for x in (-5, 5) for z in (12, 24)]
    return level("Stress", "Noon", enemies=enemies, gates=gates, bumpers=bumpers)


# Screens ------------------------------------------------------------------------------------

DARK = [0.08, 0.09, 0.14, 1]
GOLD = "#FFD000"


def rect(anchor_min=(0.5, 0.5), anchor_max=None, position=(0, 0), size=(100, 100), pivot=None):
    r = {"type": "RectTransform", "anchorMin": list(anchor_min),
         "anchorMax": list(anchor_max or anchor_min), "anchoredPosition": list(position),
         "sizeDelta": list(size)}
    if pivot:
        r["pivot"] = list(pivot)
    return r


def full_rect():
    return rect((0, 0), (1, 1), size=(0, 0))


def label(name, value, position=(0, 0), size=(400, 60), font=28, anchor=(0.5, 0.5),
          color=None, align="MiddleCenter"):
    node = {"type": "Text", "text": value, "fontSize": font, "alignment": align,
            "raycastTarget": False}
    if color:
        node["color"] = color
    return {"name": name, "components": [rect(anchor, position=position, size=size), node]}


# The screens' style: cards and buttons are rounded sprites on soft shadows; the popups of
# every screen are made of these.
CARD = "#262B4D"
CARD_LINE = "#3A4170"
MUTED = "#AEB4D6"


def rounded(color, raycast=False):
    """An Image of the rounded sprite, its corners kept at any size."""
    return {"type": "Image", "color": color, "sprite": "sprites/Rounded.png",
            "sliceBorder": ROUNDED_BORDER, "raycastTarget": raycast}


def shadow(size, offset=(0, -8), strength=0.45):
    """A soft shadow under a rounded shape of `size`, a little below it."""
    spread = SHADOW_BORDER // 2
    return {"name": "Shadow", "components": [
        rect(position=offset, size=(size[0] + 2 * spread, size[1] + 2 * spread)),
        {"type": "Image", "color": [0, 0, 0, strength], "sprite": "sprites/Shadow.png",
         "sliceBorder": SHADOW_BORDER, "raycastTarget": False}]}


def card(name, size, position=(0, 0), color=CARD, children=(), pop_in=True, anchor=(0.5, 0.5)):
    """A panel's card: a rounded body on its shadow, with a lighter rim, holding `children`;
    it pops in whenever it shows."""
    components = [rect(anchor, position=position, size=size)]
    if pop_in:
        components.append({"type": "PopInEffect"})
    return {"name": name, "components": components, "children": [
        shadow(size, strength=0.5),
        {"name": "Rim", "components": [rect(size=(size[0] + 6, size[1] + 6)),
                                       rounded(CARD_LINE)]},
        {"name": "Body", "components": [full_rect(), rounded(color)]}] + list(children)}


def coin_icon(name, position=(0, 0), size=40):
    return {"name": name, "components": [
        rect(position=position, size=(size, size)),
        {"type": "Image", "color": [1, 1, 1, 1], "sprite": "sprites/Coin.png",
         "raycastTarget": False}]}


def darker(color, by=0.72):
    c = color.lstrip("#")
    return "#" + "".join("%02X" % int(int(c[i:i + 2], 16) * by) for i in (0, 2, 4))


def button(name, caption, position, color, size=(260, 80), font=30):
    """A button: the rectangle that takes the press, and its face (a rounded top on a darker
    lip, the caption on it) that sinks while pressed and dims while it takes no press."""
    w, h = size
    face = {"name": "Face", "components": [rect(size=size)], "children": [
        shadow(size, offset=(0, -10), strength=0.35),
        {"name": "Lip", "components": [rect(position=(0, -6), size=size), rounded(darker(color))]},
        {"name": "Top", "components": [full_rect(), rounded(color)]},
        {"name": "Shine", "components": [rect((0, 1), (1, 1), position=(0, -h * 0.16),
                                              size=(-16, h * 0.22)),
                                         rounded([1, 1, 1, 0.12])]},
        label("Caption", caption, size=size, font=font),
        {"name": "Dim", "components": [full_rect(), rounded([0.05, 0.06, 0.12, 0])]}]}
    return {"name": name, "components": [
        rect(position=position, size=size), {"type": "Image", "color": [0, 0, 0, 0]},
        {"type": "Button"}, {"type": "ButtonPressEffect"}, sound("button", "press", 0.6)],
        "children": [face]}


def pill(name, size, anchor, position, children):
    """A small rounded plate on the screen's edge, under a counter or a button."""
    return {"name": name, "components": [rect(anchor, position=position, size=size)],
            "children": [{"name": "Plate", "components": [full_rect(),
                                                          rounded([0.08, 0.09, 0.2, 0.55])]}]
            + list(children)}


def view(kind, components, settings=None, children=(), name=None):
    """A view's object, inactive until its manager opens it: `components`, then the view
    component of type `kind` with its settings. Its name, the content type its manager opens
    it by, is the view component's type unless `name` says otherwise."""
    return {"name": name or kind, "active": False,
            "components": components + [{"type": kind, **(settings or {})}],
            "children": list(children)}


def loading_panel():
    return view("LoadingPanel", [full_rect(), {"type": "Image", "color": DARK}],
                children=[label("Title", "RICOCHET", (0, 120), font=48),
                          label("Caption", "Loading...", (0, -40))])


def magazine_slot(i):
    """A round dark slot with a bullet in it; the first child is the icon the magazine hides."""
    return {"name": "Slot%d" % i, "components": [
        rect(position=(i * 50, 0), size=(44, 44)),
        {"type": "Image", "color": [0.1, 0.1, 0.2, 0.35], "sprite": "sprites/Disc.png",
         "raycastTarget": False}],
        "children": [{"name": "Icon", "components": [
            rect((0, 0), (1, 1), size=(-12, -12)),
            {"type": "Image", "color": GOLD, "sprite": "sprites/Bullet.png",
             "raycastTarget": False}]}]}


# The top of the playing screen: the magazine on the left and the coins on the right in the
# first row, the level's name alone in the row below, so that no number of digits or window
# shape brings them together.
TOP_ROW, LEVEL_ROW = -50, -118


def coin_counter(name, anchor=(1, 1), position=(-95, TOP_ROW)):
    """The player's coins on a plate: the coin icon and the amount, counting to each change."""
    return pill(name, (160, 56), anchor, position, [
        {"name": "Container", "components": [rect(size=(160, 56))], "children": [
            coin_icon("Icon", (-52, 0), 44),
            label("Amount", "0", (22, 0), size=(100, 56), font=28, align="MiddleLeft")]},
        {"name": "LeftAnchor", "components": [rect(position=(-300, 0), size=(0, 0))]},
        {"name": "RightAnchor", "components": [rect(position=(300, 0), size=(0, 0))]},
        {"name": "Counter", "components": [
            {"type": "CurrencyElement", "_currencyText": name + "/Container/Amount",
             "_coinContainer": name + "/Container",
             "_tweenLeftParent": name + "/LeftAnchor",
             "_tweenRightParent": name + "/RightAnchor"}]}])


def in_game_panel():
    slot = magazine_slot
    magazine_node = {"name": "Magazine", "components": [
        rect((0, 1), position=(50, TOP_ROW)), {"type": "MagazineController"}],
        "children": [{"name": "Slots", "children": [slot(i) for i in range(3)]}]}
    level_text = label("LevelText", "", (0, LEVEL_ROW), anchor=(0.5, 1), size=(440, 56),
                       font=36)
    level_text["components"][0] = rect((0, 1), (1, 1), position=(0, LEVEL_ROW), size=(-40, 56))
    # A plate under the name keeps it readable over the brightest skies.
    plate = pill("LevelPlate", (250, 52), (0.5, 1), (0, LEVEL_ROW), [])
    return view("InGamePanel", [full_rect()], {"_levelText": "LevelText", "_magazine": "Magazine",
                                              "_pauseButton": "PauseButton"},
                [plate, level_text, magazine_node, coin_counter("CoinBar"), pause_button(),
                 shop_button((1, 0), (-95, 60), {"_whileAiming": True})])


def pause_button():
    """The in-game panel's pause button, in the top row left of the coins: two bars on a round
    dark disc."""
    bar = lambda name, x: {"name": name, "components": [
        rect(position=(x, 0), size=(8, 24)),
        {"type": "Image", "color": [1, 1, 1, 0.95], "raycastTarget": False}]}
    return {"name": "PauseButton", "components": [
        rect((1, 1), position=(-215, TOP_ROW), size=(56, 56)),
        {"type": "Image", "color": [0.08, 0.09, 0.2, 0.55], "sprite": "sprites/Disc.png"},
        {"type": "Button"}, {"type": "ButtonPressEffect"}, sound("button", "press", 0.6)],
        "children": [bar("BarL", -7), bar("BarR", 7)]}


def pause_popup():
    """The pause menu on a card: Resume (its close button), the Sound and Vibration switches,
    whose captions the popup writes, and Restart level. It grows in by itself."""
    settings = {"CloseButton": "ResumeButton", "_soundButton": "SoundButton",
                "_vibrationButton": "VibrationButton", "_restartButton": "RestartButton",
                "_soundText": "SoundButton/Face/Caption",
                "_vibrationText": "VibrationButton/Face/Caption", **OPENING}
    size = (340, 80)
    return view("PausePopup", [rect(size=(420, 600))], settings, [
        card("Card", (420, 600), pop_in=False),
        label("Title", "PAUSED", (0, 220), size=(380, 70), font=44),
        button("ResumeButton", "RESUME", (0, 105), "#2EBD59", size),
        button("SoundButton", "SOUND: ON", (0, 0), "#4A5A8A", size),
        button("VibrationButton", "VIBRATION: ON", (0, -105), "#4A5A8A", size),
        button("RestartButton", "RESTART LEVEL", (0, -210), "#E0533D", size)])


def game_over_panel():
    coins = ["Coins/Coin%d" % i for i in range(8)]
    coin = lambda i: dict(coin_icon("Coin%d" % i, size=40), active=False)
    settings = {"_victoryContainer": "Victory", "_defeatContainer": "Defeat",
                "_scoreText": "Score", "_movingCoin": "Coins",
                "_regularClaimButton": "Victory/ClaimButton",
                "_regularRetryButton": "Defeat/RetryButton", **OPENING}
    look = [full_rect(), {"type": "Image", "color": [0, 0, 0, 0.6]}]
    size = (440, 500)

    def outcome(name, title, button_name, caption, color):
        """A layout of the card: its ribbon with the title, and its button."""
        return {"name": name, "components": [full_rect()], "children": [
            {"name": "Ribbon", "components": [rect(position=(0, 250), size=(380, 86)),
                                              {"type": "PopInEffect", "_fromScale": 0.3,
                                               "_delay": 0.08}],
             "children": [shadow((380, 86), strength=0.4),
                          {"name": "Lip", "components": [rect(position=(0, -6), size=(380, 86)),
                                                         rounded(darker(color))]},
                          {"name": "Face", "components": [full_rect(), rounded(color)]},
                          label("Title", title, size=(380, 86), font=40)]},
            button(button_name, caption, (0, -185), color, size=(280, 88), font=34)]}

    reward = {"name": "Reward", "components": [rect(position=(0, 20), size=(360, 150))],
              "children": [
                  {"name": "Well", "components": [rect(size=(300, 110)),
                                                  rounded([0.05, 0.06, 0.14, 0.45])]},
                  label("Caption", "REWARD", (0, 80), size=(300, 40), font=22, color=MUTED)]}
    return view("GameOverPanel", look, settings, [
        card("Card", size, (0, 10), children=[reward]),
        outcome("Victory", "LEVEL COMPLETE", "ClaimButton", "CLAIM", "#2EBD59"),
        outcome("Defeat", "LEVEL FAILED", "RetryButton", "RETRY", "#E0533D"),
        shop_button((0.5, 0.5), (0, -300),
                    {"_until": ["Victory/ClaimButton", "Defeat/RetryButton"]}),
        coin_icon("ScoreCoin", (-62, 30), 64),
        label("Score", "0", (58, 30), size=(160, 80), font=56, align="MiddleLeft"),
        {"name": "Coins", "components": [
            rect(position=(-62, 30), size=(0, 0)),
            {"type": "MovingCoinAnimator", "_coins": coins,
             "_targetPosition": "CoinBar/Container/Icon"},
            sound("coin", "coin", 0.5, 0.04)],
         "children": [coin(i) for i in range(8)]},
        coin_counter("CoinBar"),
        {"name": "Praise", "components": [
            rect(position=(0, 330), size=(400, 80)),
            {"type": "SuccessWordsElement", "_successWord": "Praise/Word"}],
         "children": [label("Word", "", size=(400, 80), font=48)]}])


def overlay(kind, caption):
    return view(kind, [full_rect(), {"type": "Image", "color": [0, 0, 0, 0.6]}],
                children=[label("Caption", caption)])


def update_required_popup():
    look = [rect(size=(440, 320)), {"type": "Canvas"}]
    return view("UpdateRequiredPopup", look, {"_okButton": "OkButton", **OPENING}, [
        card("Card", (440, 320)),
        label("Title", "UPDATE REQUIRED", (0, 100), size=(400, 60), font=32),
        label("Text", "A new version of the game is waiting in the store.", (0, 20),
              size=(400, 80), font=22, color=MUTED),
        button("OkButton", "UPDATE", (0, -90), "#2EBD59")])


def consent_overlay():
    settings = {"_headerText": "Header", "_descriptionText": "Description",
                "_glowImage": "Glow", "_allowButton": "AllowButton",
                "_laterButton": "LaterButton"}
    look = [full_rect(), {"type": "Image", "color": [0, 0, 0, 0.85]}]
    return view("IDFAAuthorizationOverlay", look, settings, [
        {"name": "Glow", "components": [
            rect(position=(0, 260), size=(220, 220)),
            {"type": "Image", "color": [0.2, 0.8, 0.4, 0.4], "raycastTarget": False}]},
        {"name": "Header", "components": [
            rect(position=(0, 120), size=(480, 120)),
            {"type": "Text", "text": "", "fontSize": 30, "alignment": "MiddleCenter",
             "supportRichText": True, "raycastTarget": False}]},
        label("Description", "", (0, 10), size=(480, 80), font=24),
        button("AllowButton", "ALLOW", (0, -150), "#2EBD59"),
        button("LaterButton", "LATER", (0, -260), "#555555")])


# The shop ------------------------------------------------------------------------------------

def shop_button(anchor, position, settings):
    """The button that opens the shop, on a panel: ShopButton says when it takes a press and
    greys its face when it does not."""
    node = button("ShopButton", "SHOP", position, "#F4A261", size=(150, 64), font=28)
    node["components"][0] = rect(anchor, position=position, size=(150, 64))
    node["components"].append({"type": "ShopButton", "_face": "ShopButton/Face/Top",
                               **settings})
    return node


def shop_row():
    """A line of the shop, instantiated per item of content/shop/Items.json."""
    return {"name": "ShopRow", "components": [
        rect((0.5, 1), position=(0, 0), size=(460, 58), pivot=(0.5, 1)),
        rounded([1, 1, 1, 0.07]),
        {"type": "ShopRow", "_swatch": "Swatch", "_name": "Name", "_button": "Action",
         "_caption": "Action/Caption"}],
        "children": [
            {"name": "Swatch", "components": [
                rect(position=(-196, 0), size=(44, 44)),
                {"type": "Image", "color": "#FFFFFF", "sprite": "sprites/Disc.png",
                 "raycastTarget": False}]},
            label("Name", "", (-40, 0), size=(220, 56), font=24, align="MiddleLeft"),
            {"name": "Action", "components": [
                rect(position=(145, 0), size=(150, 48)), rounded("#2EBD59", raycast=True),
                {"type": "Button", "targetGraphic": "Action"}, sound("button", "press", 0.6)],
             "children": [label("Caption", "", size=(150, 48), font=24)]}]}


def shop_popup():
    size = (500, 880)
    settings = {"_row": "UI/Game/ShopRow", "_rows": "Rows", "_coinsText": "Coins/Amount",
                "_rowHeight": 64, "CloseButton": "Close", **OPENING}
    return view("ShopPopup", [rect(size=size)], settings, [
        card("Card", size, pop_in=False),
        label("Title", "SHOP", (0, 390), font=44),
        {"name": "Coins", "components": [rect(position=(0, 335), size=(200, 50))], "children": [
            coin_icon("Icon", (-50, 0), 40),
            label("Amount", "0", (25, 0), size=(120, 50), font=30)]},
        {"name": "Rows", "components": [rect(position=(0, 295), size=(460, 0))]},
        button("Close", "CLOSE", (0, -370), "#555555")])


# The managers of the navigation, by the group of objects that holds their views.
MANAGERS = {"Panels": "PanelManager", "Popups": "PopupManager", "Overlays": "OverlayManager"}


def views():
    """The views the navigation places, by the group that holds them, each with the folder of
    content/ui its template is written to. The managers' definitions are written from this
    list: a view is listed under its object's name."""
    return {"Panels": [("game", loading_panel()), ("game", in_game_panel()),
                       ("game", game_over_panel())],
            "Popups": [("common", update_required_popup()), ("game", pause_popup()),
                       ("game", shop_popup())],
            "Overlays": [("common", overlay("LoadingOverlay", "...")),
                         ("common", overlay("NoInternetOverlay", "No internet connection")),
                         ("common", consent_overlay()), ("game", debug_options())]}


def navigation(placed):
    group = lambda name, children: {"name": name, "components": [full_rect()],
                                    "children": children}
    templates = {name: [{"template": "UI/%s/%s" % (folder.capitalize(), node["name"])}
                        for folder, node in entries] for name, entries in placed.items()}
    background = {"name": "Background", "active": False, "components": [
        full_rect(), {"type": "Image", "color": [0, 0, 0, 0.6]}]}
    managers = [{"type": manager, "Variations": {"Default": {
        node["name"]: "%s/%s" % (name, node["name"]) for _, node in placed[name]}}}
        for name, manager in MANAGERS.items()]
    return {"name": "Navigation", "components": [
        {"type": "Canvas", "sortingOrder": 10},
        SCALER,
        {"type": "Nav", "PanelManager": ".", "PopupManager": ".", "OverlayManager": ".",
         "_listenToBackKey": True},
        *managers,
        {"type": "BlackenManager", "_popupRoot": "Popups", "_overlayRoot": "Overlays",
         "_backgroundObject": "Popups/Background"},
        {"type": "DebugOptionsKey"}],
        "children": [group("Panels", templates["Panels"]),
                     group("Popups", [background] + templates["Popups"]),
                     group("Overlays", templates["Overlays"])]}


def debug_options():
    """The debug options page: the level number, lower and raise it, clear the preferences."""
    settings = {"_levelText": "Level", "_levelDownButton": "LevelDown",
                "_levelUpButton": "LevelUp", "_clearButton": "ClearPreferences",
                "CloseButton": "Close", **OPENING}
    return view("DebugOptionsPage", [full_rect(), {"type": "Image", "color": [0, 0, 0, 0.7]}],
                settings, name="DebugOptions", children=[
            card("Card", (460, 620), (0, 10), pop_in=False),
            label("Title", "DEBUG OPTIONS", (0, 265), font=36),
            label("Level", "", (0, 175), font=34, color=MUTED),
            button("LevelDown", "LEVEL -", (-107, 75), "#4A5A8A", size=(190, 80)),
            button("LevelUp", "LEVEL +", (107, 75), "#4A5A8A", size=(190, 80)),
            button("ClearPreferences", "CLEAR PREFERENCES", (0, -55), "#B03A2E",
                   size=(404, 80), font=28),
            button("Close", "CLOSE", (0, -200), "#555C7A", size=(404, 80))])


def cover():
    return {"name": "Cover", "components": [
        {"type": "Canvas", "sortingOrder": 20}, {"type": "Image", "color": DARK},
        {"type": "CrossfadeBehaviour", "CrossfadeIn": 0.3, "CrossfadeOut": 0.3}]}


def main_scene(level_names):
    """The first scene: the GM controller, the pieces a level talks to, the navigation with
    every view, the cover and the game's controllers (those last, as they start the game when
    they wake)."""
    return {"name": "Main", "children": [
        {"name": "GM", "components": [{"type": "KorGmController"}]},
        {"template": "Prefabs/MainCamera"}, {"template": "Prefabs/InputController"},
        {"template": "Prefabs/Tutorials"}, {"template": "Prefabs/Confetti"},
        {"template": "UI/Game/Navigation"}, {"template": "UI/Game/Cover"},
        {"name": "InGameController", "components": [
            {"type": "InGameController", "_levelList": level_names}]},
        {"name": "GameController", "components": [{"type": "GameController"}]}]}


def main():
    prefabs = {"Bullet": bullet(), "Explosion": explosion(), "DeathBurst": death_burst(),
               "Gate": gate(),
               "InputController": input_controller(), "Magazine": magazine(),
               "Tutorials": tutorials(), "Confetti": confetti(), "MainCamera": main_camera(),
               "Enemy": enemy(), "Bumper": bumper(), "Player": player()}
    sprites()
    for name, node in prefabs.items():
        write(CONTENT / "prefabs" / (name + ".json"), node)
    shipped = list(levels())
    for node in shipped + [stress()]:
        write(CONTENT / "levels" / (node["name"] + ".json"), node)
    placed = views()
    screens = {"game": {"Navigation": navigation(placed), "Cover": cover(),
                        "ShopRow": shop_row()}, "common": {}}
    for entries in placed.values():
        for folder, node in entries:
            screens[folder][node["name"]] = node
    for folder, nodes in screens.items():
        for name, node in nodes.items():
            write(CONTENT / "ui" / folder / (name + ".json"), node)
    names = [node["name"][len("Level_"):] for node in shipped]
    write(CONTENT / "scenes" / "Main.json", main_scene(names))
    if "--check" in sys.argv[1:]:
        same = lambda p, data: p.exists() and (
            p.read_bytes() == data if isinstance(data, bytes) else p.read_text() == data)
        stale = [p for p, data in OUTPUT.items() if not same(p, data)]
        for p in stale:
            print(f"{p.relative_to(CONTENT.parent)} differs from what make_content.py writes")
        if stale:
            raise SystemExit("rerun python3 content/tools/make_content.py and commit the result")
        return
    for path, data in OUTPUT.items():
        path.parent.mkdir(parents=True, exist_ok=True)
        if isinstance(data, bytes):
            path.write_bytes(data)
        else:
            path.write_text(data)


if __name__ == "__main__":
    main()
