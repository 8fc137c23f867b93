#!/usr/bin/env python3
"""Writes our object data set into data/ (run from anywhere; the output is committed):

  data/Index/ObjectFactoryInfo.json          the id space
  data/ObjectPrefabs/<id>.json               one template per object kind (format: data/README.md)
  data/ObjectPrefabs/Extra/<id>.json         kinds kept apart from the main set
  data/ObjectSprites/<name>.sprite.json      the shape descriptions of every part's sprite
  data/Transitions.zsrc, data/Extra/Transitions.zsrc   the crafting rules (one rule a line)
  data/Index/BiomeTextureInfo_<id>.json      ground tile sets, with their sprites under data/Biomes/
  data/GroundTilePrefab.json, data/Others/cellBorder.sprite.json

    gen_objects.py [DATA_DIR]

Sprites are 128 pixels to a cell. Every kind is drawn from simple shapes in clear colours so that it can be told
at a glance: a bush with red berries, a woven basket, a grey stone, a coat, a person who grows from baby to elder.
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from shapes import circle, ellipse, line, poly, rect  # noqa: E402

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'data')
PPU = 128

SPRITES = {}     # name -> description
TEMPLATES = {}   # id -> (template, extra)


# ---------------------------------------------------------------- shapes

def sprite(name, w, h, shapes):
    SPRITES[name] = {"width": w, "height": h, "shapes": shapes}
    return "ObjectSprites/" + name


# ---------------------------------------------------------------- template helpers

def part(name, spr, pos=(0, 0), pivot=(0.5, 0.0), order=0, **kw):
    p = {"name": name, "sprite": spr, "pos": list(pos), "pivot": list(pivot), "order": order}
    p.update(kw)
    return p


def node(name, pos=(0, 0), **kw):
    p = {"name": name, "pos": list(pos)}
    p.update(kw)
    return p


def obj(oid, description, parts, extra=False, **fields):
    d = {"id": oid, "description": description}
    d.update(fields)
    t = {"definition": d, "parts": parts}
    for k in ("rootAnims", "slots", "expansion", "visualScale"):
        if k in fields:
            t[k] = d.pop(k)
    TEMPLATES[oid] = (t, extra)
    return t


def simple(oid, description, spr, w=128, h=128, base=-0.42, extra=False, **fields):
    """One sprite standing on its cell (the sprite's bottom edge a little below the cell's centre)."""
    return obj(oid, description, [part("main", spr, (0, base))], extra=extra, **fields)


def sound(name, volume=1.0):
    return {"audioClips": ["Sounds/" + name], "volumeSettings": [volume]}


# ---------------------------------------------------------------- colours

GREEN, DKGREEN, LEAF = "#3f9b3a", "#23652a", "#5cc24e"
RED, BERRY = "#d62d3a", "#b0122b"
GREY, DKGREY, LTGREY = "#8d9097", "#55585e", "#c5c8cc"
BROWN, DKBROWN, TAN = "#8a5a2b", "#4e3112", "#d2a66a"
ORANGE, YELLOW, WHITE = "#f08a24", "#f2d33c", "#f4f4ef"
SOIL, WETSOIL = "#6b4626", "#3f2a16"
WATER = "#3a8ee6"
PINK, PURPLE = "#ec6fa6", "#7d3c98"


# ---------------------------------------------------------------- plants and natural things

def bush_shapes(berries=True):
    s = [ellipse(64, 88, 56, 36, DKGREEN, "#1b4a1f"), ellipse(44, 70, 30, 26, GREEN), ellipse(86, 68, 30, 26, GREEN),
         ellipse(64, 56, 32, 26, LEAF)]
    return s


def berry_cluster():
    return [circle(10, 10, 8, RED, "#7a0d18"), circle(6, 5, 2.5, "#ffb3bb")]


# Gooseberry bush: four uses; three berries vanish one by one, two bare twigs appear as it is picked.
sprite("gooseberry_bush", 128, 128, bush_shapes())
sprite("gooseberry_cluster", 20, 20, berry_cluster())
sprite("bare_twig", 40, 40, [line(4, 36, 20, 4, DKBROWN, 4), line(20, 16, 34, 6, DKBROWN, 3)])
obj(30, "Gooseberry Bush#natural, four pickings", [
    part("bush", "ObjectSprites/gooseberry_bush", (0, -0.42), order=0,
         anims=[{"type": "ground", "rockOscPerSec": 0.5, "rockAmp": 0.004, "durationSec": 1.5, "pauseSec": 2.0}]),
    part("berry1", "ObjectSprites/gooseberry_cluster", (-0.22, -0.02), (0.5, 0.5), order=1, vanishAfterUse=True, index=1),
    part("berry2", "ObjectSprites/gooseberry_cluster", (0.18, 0.08), (0.5, 0.5), order=1, vanishAfterUse=True, index=2),
    part("berry3", "ObjectSprites/gooseberry_cluster", (0.02, -0.18), (0.5, 0.5), order=1, vanishAfterUse=True, index=3),
    part("twig1", "ObjectSprites/bare_twig", (-0.3, 0.1), (0.5, 0.5), order=2, appearAfterUse=True, index=4),
    part("twig2", "ObjectSprites/bare_twig", (0.3, 0.12), (0.5, 0.5), order=2, appearAfterUse=True, index=5),
], numUses=4, mapChance=0.4, blocksWalking=False, permanent=True, usingSound=sound("pick"))
sprite("picked_bush", 128, 128, bush_shapes() + [line(30, 40, 50, 20, DKBROWN, 4), line(90, 44, 100, 22, DKBROWN, 4)])
simple(700, "Picked Gooseberry Bush", "ObjectSprites/picked_bush", permanent=True)

sprite("gooseberry", 40, 40, [circle(20, 22, 14, RED, "#7a0d18"), circle(15, 16, 4, "#ffb3bb"), line(20, 8, 24, 2, DKGREEN, 3)])
simple(31, "Gooseberry#food", "ObjectSprites/gooseberry", base=-0.3, containable=True, foodValue=3,
       eatingSound=sound("eat"), heldInHand=True)

sprite("big_rock", 128, 110, [poly([[6, 104], [18, 40], [50, 10], [92, 14], [122, 56], [120, 104]], GREY, DKGREY, 4),
                              poly([[30, 50], [52, 24], [80, 28]], LTGREY)])
simple(32, "Big Hard Rock#natural, blocks the way", "ObjectSprites/big_rock", permanent=True, blocksWalking=True,
       mapChance=0.2)
sprite("stone", 48, 40, [ellipse(24, 24, 20, 14, GREY, DKGREY), ellipse(18, 18, 7, 4, LTGREY)])
simple(33, "Stone#natural", "ObjectSprites/stone", base=-0.32, containable=True, mapChance=0.3)
sprite("sharp_stone", 48, 48, [poly([[4, 44], [26, 4], [44, 44]], GREY, DKGREY), line(26, 8, 22, 40, LTGREY, 2)])
simple(34, "Sharp Stone#tool", "ObjectSprites/sharp_stone", base=-0.32, containable=True, heldInHand=True,
       creationSound=sound("create"))


def carrot_plant(seed=False, dug=False):
    s = []
    if dug:
        s += [ellipse(64, 100, 44, 14, SOIL), poly([[52, 96], [76, 96], [64, 124]], ORANGE)]
    for dx in (-16, 0, 16):
        s.append(line(64, 92, 64 + dx * 2, 50, GREEN, 4))
    if seed:
        s += [line(64, 92, 64, 24, DKGREEN, 3), ellipse(64, 22, 22, 10, WHITE, "#bbbbaa")]
    return s


sprite("seeding_wild_carrot", 128, 128, carrot_plant(seed=True))
simple(36, "Seeding Wild Carrot#natural", "ObjectSprites/seeding_wild_carrot", mapChance=0.3)
sprite("dug_wild_carrot", 128, 128, carrot_plant(dug=True))
simple(39, "Dug Wild Carrot", "ObjectSprites/dug_wild_carrot")
sprite("wild_carrot", 48, 48, [poly([[10, 10], [38, 10], [24, 46]], ORANGE, "#a35210"), line(24, 10, 18, 0, GREEN, 3)])
simple(40, "Wild Carrot#food", "ObjectSprites/wild_carrot", base=-0.3, containable=True, foodValue=5, eatingSound=sound("eat"))
sprite("wild_carrot_plant", 128, 128, carrot_plant())
simple(404, "Wild Carrot Plant", "ObjectSprites/wild_carrot_plant")


def reeds(n, h):
    s = []
    for i in range(n):
        x = 20 + i * (88 // max(1, n - 1))
        s.append(line(x, 124, x + (i % 3 - 1) * 6, 124 - h, "#6e8b3d", 5))
        if h > 60:
            s.append(ellipse(x + (i % 3 - 1) * 6, 124 - h + 10, 5, 12, BROWN))
    return s


sprite("tule_reeds", 128, 192, reeds(7, 170))
obj(121, "Tule Reeds#natural, tall", [part("reeds", "ObjectSprites/tule_reeds", (0, -0.42))], mapChance=0.3)
sprite("tule_stumps", 128, 64, reeds(7, 22))
simple(122, "Tule Stumps", "ObjectSprites/tule_stumps")
sprite("harvested_tule", 128, 64, reeds(7, 22) + [line(10, 50, 118, 40, "#8fa852", 6), line(12, 56, 116, 50, "#8fa852", 6)])
simple(123, "Harvested Tule", "ObjectSprites/harvested_tule")
sprite("reed_bundle", 96, 64, [rect(8, 20, 80, 28, "#9cb35a", "#5b6b2d", 2, 10), rect(42, 16, 10, 36, BROWN)])
simple(124, "Reed Bundle", "ObjectSprites/reed_bundle", base=-0.3, containable=True, creationSound=sound("create"))
sprite("tilled_row", 128, 80, [rect(4, 10, 120, 60, SOIL, "#3b2410", 2, 8)] +
       [line(10, 24 + 14 * i, 118, 24 + 14 * i, "#4a2f15", 3) for i in range(3)])
simple(213, "Deep Tilled Row", "ObjectSprites/tilled_row", base=-0.45)
sprite("straw", 96, 48, [ellipse(48, 32, 44, 14, YELLOW, "#b8961c")] + [line(10 + 12 * i, 40, 20 + 12 * i, 14, "#c9a92a", 2) for i in range(7)])
simple(227, "Straw", "ObjectSprites/straw", base=-0.3, containable=True)
sprite("clay_bowl", 64, 40, [poly([[4, 6], [60, 6], [48, 36], [16, 36]], "#b5653a", "#6e3516")])
simple(235, "Clay Bowl", "ObjectSprites/clay_bowl", base=-0.3, containable=True, creationSound=sound("create"))
sprite("bowl_of_water", 64, 40, [poly([[4, 6], [60, 6], [48, 36], [16, 36]], "#b5653a", "#6e3516"), ellipse(32, 8, 26, 5, WATER)])
simple(382, "Bowl of Water", "ObjectSprites/bowl_of_water", base=-0.3, containable=True)


def basket_shapes(content=None):
    s = [poly([[10, 30], [118, 30], [104, 92], [24, 92]], TAN, BROWN, 3)]
    s += [line(14 + 10 * i, 32, 26 + 8 * i, 90, "#a87b43", 2) for i in range(10)]
    s += [line(16, 50, 112, 50, "#a87b43", 2), line(20, 70, 108, 70, "#a87b43", 2)]
    if content:
        s.insert(0, ellipse(64, 32, 50, 14, content))
    return s


sprite("basket", 128, 96, basket_shapes())
obj(292, "Basket#container", [part("basket", "ObjectSprites/basket", (0, -0.42), order=0)],
    containable=True, numSlots=3, slotSize=1, vertContainRotOffset=0, creationSound=sound("create"),
    slots=[{"pos": [-0.22, -0.05]}, {"pos": [0.0, -0.02], "vert": True}, {"pos": [0.22, -0.05]}])
sprite("basket_of_soil", 128, 96, basket_shapes(SOIL))
simple(336, "Basket of Soil", "ObjectSprites/basket_of_soil", containable=True)
sprite("seed_head", 48, 48, [line(24, 46, 24, 20, DKGREEN, 3), ellipse(24, 16, 18, 10, WHITE, "#bbbbaa")])
simple(395, "Carrot Seed Head", "ObjectSprites/seed_head", base=-0.3, containable=True)
sprite("dry_planted", 128, 80, [rect(4, 10, 120, 60, SOIL, "#3b2410", 2, 8)] + [circle(20 + 22 * i, 40, 4, WHITE) for i in range(5)])
simple(396, "Dry Planted Carrots", "ObjectSprites/dry_planted", base=-0.45)
sprite("wet_planted", 128, 80, [rect(4, 10, 120, 60, WETSOIL, "#20140a", 2, 8)] + [circle(20 + 22 * i, 40, 4, WHITE) for i in range(5)] +
       [ellipse(40, 30, 14, 4, "#5a9be0"), ellipse(92, 52, 14, 4, "#5a9be0")])
simple(399, "Wet Planted Carrots", "ObjectSprites/wet_planted", base=-0.45)
sprite("carrot_row", 128, 96, [rect(4, 26, 120, 60, SOIL, "#3b2410", 2, 8)] +
       sum([[line(20 + 22 * i, 50, 14 + 22 * i, 10, GREEN, 4), line(20 + 22 * i, 50, 26 + 22 * i, 10, GREEN, 4)] for i in range(5)], []))
simple(400, "Carrot Row", "ObjectSprites/carrot_row", base=-0.45)
sprite("carrot", 48, 56, [poly([[8, 14], [40, 14], [24, 54]], ORANGE, "#a35210"), line(24, 14, 14, 0, GREEN, 4), line(24, 14, 34, 0, GREEN, 4)])
simple(402, "Carrot#food", "ObjectSprites/carrot", base=-0.3, containable=True, foodValue=5, eatingSound=sound("eat"))


def cactus(fruit=False):
    s = [rect(40, 30, 48, 94, "#4f9a4b", "#2a5e2a", 3, 22)]
    s += [line(52 + 8 * i, 36, 52 + 8 * i, 118, "#3b7d38", 2) for i in range(4)]
    if fruit:
        s += [circle(50, 30, 9, PINK, "#a5316b"), circle(72, 26, 9, PINK, "#a5316b")]
    return s


sprite("barrel_cactus", 128, 128, cactus())
simple(761, "Barrel Cactus#natural", "ObjectSprites/barrel_cactus", mapChance=0.2, permanent=True)
sprite("fruiting_cactus", 128, 128, cactus(True))
simple(763, "Fruiting Barrel Cactus#natural, tall", "ObjectSprites/fruiting_cactus", mapChance=0.1, permanent=True)
sprite("cactus_fruit", 40, 40, [circle(20, 22, 14, PINK, "#a5316b"), circle(15, 16, 4, "#ffd0e6")])
simple(768, "Cactus Fruit#food", "ObjectSprites/cactus_fruit", base=-0.3, containable=True, foodValue=8, eatingSound=sound("eat"))
sprite("burdock", 128, 128, [ellipse(64, 100, 50, 22, DKGREEN), ellipse(44, 90, 22, 14, GREEN), ellipse(84, 90, 22, 14, GREEN)] +
       [circle(40 + 16 * i, 60 - (i % 2) * 8, 8, PURPLE, "#4a1f5c") for i in range(4)])
simple(804, "Burdock#natural", "ObjectSprites/burdock", mapChance=0.3)
sprite("wild_onion_plant", 128, 128, [line(56 + 6 * i, 110, 48 + 12 * i, 30, "#6fbf4a", 4) for i in range(3)] + [ellipse(64, 112, 16, 10, WHITE, "#c9c9b0")])
simple(805, "Wild Onion Plant#natural", "ObjectSprites/wild_onion_plant", mapChance=0.3)
sprite("dug_burdock", 128, 128, [ellipse(64, 104, 48, 16, SOIL), ellipse(44, 90, 22, 14, GREEN), poly([[56, 96], [72, 96], [64, 124]], "#8a6a3a")])
simple(806, "Dug Burdock", "ObjectSprites/dug_burdock")
sprite("burdock_root", 56, 40, [poly([[4, 14], [52, 10], [50, 22], [6, 30]], "#8a6a3a", "#4e3112")])
simple(807, "Burdock Root#food", "ObjectSprites/burdock_root", base=-0.3, containable=True, foodValue=7, eatingSound=sound("eat"))
sprite("wild_onion", 40, 48, [ellipse(20, 32, 14, 12, WHITE, "#c9c9b0"), line(20, 22, 20, 2, "#6fbf4a", 4)])
simple(808, "Wild Onion#food", "ObjectSprites/wild_onion", base=-0.3, containable=True, foodValue=4, eatingSound=sound("eat"))
sprite("soil_pile", 96, 56, [ellipse(48, 36, 44, 18, SOIL, "#3b2410"), ellipse(40, 28, 18, 8, "#8a5f38")])
simple(1101, "Fertile Soil Pile", "ObjectSprites/soil_pile", base=-0.3, containable=True)
sprite("stumps_with_basket", 128, 96, reeds(7, 22) + basket_shapes()[:1] + [line(14 + 10 * i, 32, 26 + 8 * i, 90, "#a87b43", 2) for i in range(10)])
# The tutorial puts a sharp stone into the basket that stands in the stumps: a container of one slot.
obj(1927, "Tule Stumps with Basket#container", [part("main", "ObjectSprites/stumps_with_basket", (0, -0.42))],
    numSlots=1, slotSize=1, slots=[{"pos": [0.0, -0.05]}])
sprite("banana_tree", 192, 256, [rect(86, 90, 20, 164, "#8b6b3d", "#5a4322", 2, 6)] +
       [ellipse(96 + dx, 80 + dy, 60, 18, LEAF, DKGREEN) for dx, dy in ((-40, 10), (40, 6), (-24, -20), (24, -26), (0, -40))] +
       [poly([[110, 100], [130, 96], [132, 130], [114, 128]], YELLOW, "#b8961c")])
obj(2142, "Banana Tree#natural, tall and wide at its crown", [part("tree", "ObjectSprites/banana_tree", (0, -0.42))],
    mapChance=0.1, permanent=True, blocksWalking=True)
sprite("banana", 56, 40, [poly([[4, 10], [14, 30], [40, 34], [52, 24], [34, 26], [16, 20]], YELLOW, "#b8961c")])
# The tutorial's banana goes into the basket, not into a mouth: no food value.
simple(2143, "Banana", "ObjectSprites/banana", base=-0.3, containable=True)


# ---------------------------------------------------------------- creatures (display objects of companion creatures)

def quadruped(body, head, leg, small=False, ears=None):
    k = 0.6 if small else 1.0
    s = []
    for x in (36, 52, 80, 96):
        s.append(rect(64 + (x - 64) * k - 5, 70, 10, 40 * k, leg))
    s.append(ellipse(64, 70, 42 * k, 24 * k, body, "#333333", 2))
    s.append(ellipse(64 + 44 * k, 56 - 8 * k, 16 * k, 13 * k, head, "#333333", 2))
    if ears:
        s.append(ellipse(64 + 40 * k, 46 - 10 * k, 6 * k, 10 * k, ears))
    s.append(circle(64 + 50 * k, 52 - 8 * k, 2.5, "#111111"))
    return s


sprite("sheep", 128, 112, quadruped(WHITE, "#3a3a3a", "#3a3a3a") + [circle(40, 58, 14, "#ffffff"), circle(64, 52, 14, "#ffffff"), circle(86, 58, 14, "#ffffff")])
simple(575, "Domestic Sheep#companion creature", "ObjectSprites/sheep", mapChance=0.05,
       rootAnims=[{"type": "moving", "randomStartPhase": True}])
for oid, name, col, small, ears in ((1645, "Beagle Puppy", "#c98b4a", True, "#6b3d14"), (1649, "Poodle Puppy", "#f0e6dc", True, "#d8c8b8"),
                                    (1660, "Beagle", "#c98b4a", False, "#6b3d14"), (1662, "Poodle", "#f0e6dc", False, "#d8c8b8")):
    sname = name.lower().replace(" ", "_")
    sprite(sname, 128, 112, quadruped(col, col, "#6b3d14" if "Beagle" in name else "#d8c8b8", small, ears))
    simple(oid, name + "#companion creature", "ObjectSprites/" + sname)


# ---------------------------------------------------------------- clothing

sprite("sealskin_coat", 96, 104, [poly([[18, 8], [78, 8], [94, 40], [84, 46], [78, 100], [18, 100], [12, 46], [2, 40]], "#5d6b78", "#2e3740", 3),
                                  line(48, 10, 48, 98, "#2e3740", 2), circle(42, 40, 3, "#c9c9c9"), circle(42, 62, 3, "#c9c9c9")])
sprite("sealskin_coat_worn", 76, 84, [poly([[10, 4], [66, 4], [74, 82], [2, 82]], "#5d6b78", "#2e3740", 3), line(38, 6, 38, 80, "#2e3740", 2), circle(32, 30, 3, "#c9c9c9"), circle(32, 52, 3, "#c9c9c9")])
obj(712, "Sealskin Coat#tunic", [
    node("looks", children=[
        part("coat_default", "ObjectSprites/sealskin_coat", (0, -0.42)),
        part("coat_worn", "ObjectSprites/sealskin_coat_worn", (0, 0.02), (0.5, 0.0), order=0),
    ], switchClothing={"worn": "coat_worn", "default": "coat_default"}),
], containable=True, clothing="Tunic", clothingOffset=[0, 0.0])

sprite("backpack", 96, 104, [rect(12, 20, 72, 80, "#7a4a22", "#3e230c", 3, 14), rect(24, 40, 48, 30, "#94602f", "#3e230c", 2, 6), line(30, 20, 36, 4, "#3e230c", 4), line(66, 20, 60, 4, "#3e230c", 4)])
sprite("backpack_worn", 76, 84, [rect(2, 10, 20, 60, "#7a4a22", "#3e230c", 2, 8), line(16, 10, 52, 60, "#3e230c", 6), line(60, 10, 24, 60, "#3e230c", 6)])
sprite("premium_star", 32, 32, [poly([[16, 0], [20, 11], [32, 12], [22, 19], [26, 31], [16, 24], [6, 31], [10, 19], [0, 12], [12, 11]], YELLOW, "#b8961c")])
obj(198, "Backpack#container, worn on the back", [
    node("looks", children=[
        part("pack_default", "ObjectSprites/backpack", (0, -0.42)),
        part("pack_worn", "ObjectSprites/backpack_worn", (-0.06, 0.04), order=0),
    ], switchClothing={"worn": "pack_worn", "default": "pack_default"}),
    part("premium_star", "ObjectSprites/premium_star", (-0.2, 0.6), (0.5, 0.5), order=5, premium=True),
], containable=True, clothing="Backpack", numSlots=3, slotSize=1,
    slots=[{"pos": [-0.24, 0.2]}, {"pos": [-0.24, 0.32]}, {"pos": [-0.24, 0.44]}])

sprite("wool_hat", 72, 48, [poly([[6, 44], [14, 14], [36, 2], [58, 14], [66, 44]], "#c0392b", "#6e1e16", 3), rect(2, 36, 68, 10, WHITE, "#888", 2, 4)])
simple(601, "Wool Hat#hat", "ObjectSprites/wool_hat", base=-0.3, containable=True, clothing="Hat", clothingOffset=[0, 0.72])
sprite("leather_shoe", 48, 28, [rect(2, 6, 44, 20, "#5a3716", "#2a1808", 2, 8)])
simple(602, "Leather Shoe#shoe", "ObjectSprites/leather_shoe", base=-0.3, containable=True, clothing="Shoe", clothingOffset=[0.02, 0.29])
sprite("wool_skirt", 64, 40, [poly([[14, 2], [50, 2], [62, 38], [2, 38]], "#2e86c1", "#1a4d70", 3)])
simple(603, "Wool Skirt#bottom", "ObjectSprites/wool_skirt", base=-0.3, containable=True, clothing="Bottom", clothingOffset=[0, 0.24])
sprite("rope_belt", 72, 24, [rect(2, 6, 68, 12, TAN, BROWN, 2, 5), rect(44, 2, 18, 20, "#a87b43", BROWN, 2, 4)])
obj(604, "Rope Belt#belt with a pouch", [part("belt", "ObjectSprites/rope_belt", (0, -0.3))],
    containable=True, clothing="Belt", clothingOffset=[0, 0.58], numSlots=1, slotSize=0.5, slots=[{"pos": [0.1, -0.25]}])


# ---------------------------------------------------------------- floors, blocking, wide, behind-player, expansion

sprite("wooden_floor", 128, 128, [rect(0, 0, 128, 128, "#b07a43", "#6b4522", 2)] + [line(0, 32 * i, 128, 32 * i, "#6b4522", 2) for i in range(1, 4)])
obj(610, "Wooden Floor#floor, quicker walking", [part("floor", "ObjectSprites/wooden_floor", (0, 0), (0.5, 0.5))],
    floor=True, permanent=True, speedFactor=1.2, usingSound=sound("step"))
sprite("stone_road", 128, 128, [rect(0, 0, 128, 128, "#9ea3a8", "#6b6f74", 2)] + [circle(20 + 30 * (i % 4), 20 + 30 * (i // 4), 12, "#b7bcc1") for i in range(16)])
obj(611, "Stone Road#floor, a road", [part("floor", "ObjectSprites/stone_road", (0, 0), (0.5, 0.5))],
    floor=True, permanent=True, rideable=True, speedFactor=1.5, usingSound=sound("step"))
sprite("stone_wall", 128, 160, [rect(2, 10, 124, 148, "#8d8f91", "#4b4d50", 3)] + [line(2, 40 + 36 * i, 126, 40 + 36 * i, "#4b4d50", 2) for i in range(3)])
simple(620, "Stone Wall#blocks, never mirrored", "ObjectSprites/stone_wall", permanent=True, blocksWalking=True)
sprite("long_table", 384, 128, [rect(8, 30, 368, 30, "#9a6a38", "#4e3112", 3, 4), rect(20, 60, 16, 64, "#7a4a22"), rect(348, 60, 16, 64, "#7a4a22")])
simple(621, "Long Table#wide, three cells", "ObjectSprites/long_table", permanent=True, blocksWalking=True, wide=True,
       leftBlockingRadius=1, rightBlockingRadius=1)
sprite("fence_back", 128, 96, [rect(4, 20, 120, 10, BROWN), rect(4, 54, 120, 10, BROWN)])
sprite("fence_post", 24, 112, [rect(2, 2, 20, 108, "#7a4a22", "#3e230c", 2, 3)])
obj(622, "Fence#its rails are drawn behind players", [
    part("rails", "ObjectSprites/fence_back", (0, -0.3), behindPlayer=True, order=0),
    part("post_l", "ObjectSprites/fence_post", (-0.44, -0.42), order=1),
    part("post_r", "ObjectSprites/fence_post", (0.44, -0.42), order=1),
], permanent=True)
sprite("tall_grass", 128, 96, [line(10 + 9 * i, 94, 6 + 9 * i + (i % 3) * 4, 10 + (i % 4) * 8, "#7fb05a", 4) for i in range(13)])
simple(623, "Tall Grass#drawn behind players", "ObjectSprites/tall_grass", behindPlayer=True)


def ditch_piece(name, w, h):
    return sprite(name, w, h, [rect(0, 0, w, h, "#5b3d22"), rect(3, 3, w - 6, h - 6, "#3a74b8")])


ditch_piece("ditch_small", 64, 64)
ditch_piece("ditch_side_h", 64, 64)
sprite("ditch_corner_small", 64, 64, [rect(8, 8, 56, 56, "#5b3d22"), rect(12, 12, 50, 50, "#3a74b8")])
corner_parts = []
for i, (at, px, py) in enumerate((("north_east", 0.25, 0.25), ("north_west", -0.25, 0.25), ("south_east", 0.25, -0.25), ("south_west", -0.25, -0.25))):
    corner_parts.append(node("corner_" + at, (px, py), switchCorner={"small": "q_small_" + at, "extendedSide": "q_side_" + at,
                                                                   "extendedPole": "q_pole_" + at, "corner": "q_corner_" + at,
                                                                   "extended": "q_full_" + at, "at": at},
                             children=[part("q_small_" + at, "ObjectSprites/ditch_corner_small", pivot=(0.5, 0.5), scale=[0.9, 0.9]),
                                       part("q_side_" + at, "ObjectSprites/ditch_side_h", pivot=(0.5, 0.5), scale=[1.0, 0.8], active=False),
                                       part("q_pole_" + at, "ObjectSprites/ditch_side_h", pivot=(0.5, 0.5), scale=[0.8, 1.0], active=False),
                                       part("q_corner_" + at, "ObjectSprites/ditch_corner_small", pivot=(0.5, 0.5), active=False),
                                       part("q_full_" + at, "ObjectSprites/ditch_small", pivot=(0.5, 0.5), active=False)]))
obj(630, "Ditch#joins up with the ditches around it", corner_parts + [
    node("edge_west", (-0.5, 0), switchSide={"small": "w_small", "extended": "w_ext", "side": "west"},
         children=[part("w_small", "ObjectSprites/ditch_corner_small", pivot=(0.5, 0.5), scale=[0.1, 0.1]),
                   part("w_ext", "ObjectSprites/ditch_side_h", pivot=(0.5, 0.5), scale=[0.5, 0.8], active=False)]),
], expansion="Ditch", permanent=True, floor=False)


# ---------------------------------------------------------------- tools, weapon, markers, mount, variants, multi-use food

sprite("knife", 80, 24, [poly([[2, 12], [50, 4], [54, 12], [50, 20]], LTGREY, DKGREY), rect(52, 6, 26, 12, BROWN, DKBROWN, 2, 4)])
simple(640, "Flint Knife#weapon", "ObjectSprites/knife", base=-0.3, containable=True, heldInHand=True, deadlyDistance=1)
sprite("fishing_pole", 128, 24, [line(4, 20, 124, 4, "#8b6b3d", 4), line(124, 4, 124, 22, "#dddddd", 1)])
simple(641, "Fishing Pole#reaches three cells", "ObjectSprites/fishing_pole", base=-0.3, heldInHand=True, useDistance=3)
sprite("home_marker", 64, 96, [rect(28, 20, 8, 74, BROWN), poly([[36, 20], [62, 30], [36, 40]], RED, "#7a0d18")])
simple(650, "Home Marker#home", "ObjectSprites/home_marker", homeMarker=True, permanent=True, creationSound=sound("create"))
sprite("cart_body", 160, 96, [rect(8, 10, 144, 50, "#a0703a", "#4e3112", 3, 6), line(0, 30, 8, 30, "#4e3112", 4)])
sprite("cart_wheel", 64, 64, [circle(32, 32, 28, "#5a3716", "#2a1808", 3), line(32, 6, 32, 58, "#2a1808", 3), line(6, 32, 58, 32, "#2a1808", 3)])
obj(651, "Hand Cart#ridden while held", [
    part("cart", "ObjectSprites/cart_body", (0, -0.2), order=0),
    part("wheel", "ObjectSprites/cart_wheel", (0, -0.2), (0.5, 0.5), order=1,
         anims=[{"type": "moving", "rotPerSec": 1.0}, {"type": "ground"}]),
], rideable=True, speedFactor=1.6, heldOffset=[0, -0.1])
sprite("gate", 128, 128, [rect(4, 20, 12, 104, BROWN), rect(112, 20, 12, 104, BROWN), rect(16, 40, 96, 12, TAN, BROWN), rect(16, 84, 96, 12, TAN, BROWN)])
simple(660, "Gate#reached from the side", "ObjectSprites/gate", sideAccess=True, permanent=True)
for k, col in enumerate((RED, YELLOW, PURPLE)):
    sprite("flower_%d" % k, 64, 80, [line(32, 78, 32, 30, GREEN, 4)] + [circle(32 + dx, 24 + dy, 9, col) for dx, dy in ((-10, 0), (10, 0), (0, -10), (0, 10))] + [circle(32, 24, 6, YELLOW if k != 1 else ORANGE)])
obj(670, "Wild Flower#three variants", [part("flower", "ObjectSprites/flower_0", (0, -0.42))], mapChance=0.2, containable=True)
sprite("pie", 80, 40, [ellipse(40, 26, 36, 12, "#d8a45c", "#8a5a2b"), ellipse(40, 22, 28, 8, BERRY)])
sprite("pie_slice_gone", 40, 24, [poly([[0, 0], [40, 12], [0, 24]], "#efe6d2")])
obj(680, "Berry Pie#two servings", [
    part("pie", "ObjectSprites/pie", (0, -0.3)),
    part("missing_half", "ObjectSprites/pie_slice_gone", (0.12, -0.22), order=1, appearAfterUse=True),
], numUses=2, containable=True, foodValue=10, eatingSound=sound("eat"), decaySound=sound("decay"))


# ---------------------------------------------------------------- persons

SKINS = {"light": "#f3d4b5", "medium": "#d9a877", "dark": "#8d5a35", "darkest": "#5a3620", "asian": "#f0cf9a", "tovan": "#b5835a"}
HAIR = {"light": "#e0b84a", "medium": "#5b3a1e", "dark": "#241409", "darkest": "#120a05", "asian": "#0e0e0e", "tovan": "#3a2410"}
PS = 1.7  # persons are drawn this much larger than the base sizes below
AGES = [("baby", -1, 3, 0.55 * PS), ("child", 3, 12, 0.78 * PS), ("adult", 12, 200, 1.0 * PS)]
HEAD_AGES = [("baby", -1, 3, 0.55 * PS), ("child", 3, 12, 0.78 * PS), ("adult", 12, 50, 1.0 * PS), ("elder", 50, 200, 1.0 * PS)]


def person_sprites(tag, skin, hair, male):
    for age, _, _, k in HEAD_AGES:
        r = int(22 * (1.2 if age == "baby" else 1.0) * k + 0.5)
        w = h = 2 * r + 16
        cx = cy = w // 2
        hc = "#d8d8d8" if age == "elder" else hair
        s = []
        if not male and age in ("adult", "elder", "child"):
            s.append(rect(cx - r - 2, cy - r + 2, 2 * r + 4, int(r * 2.0), hc, None, 0, r))
        s.append(circle(cx, cy + 2, r, skin, "#5a3b25", 2))
        if age != "baby":
            s.append(ellipse(cx, cy - r * 0.55, r * 0.95, r * 0.5, hc))
        else:
            s.append(ellipse(cx - 3, cy - r * 0.75, r * 0.35, r * 0.2, hc))
        s += [circle(cx + r * 0.35, cy, 2.2, "#111"), line(cx + r * 0.1, cy + r * 0.45, cx + r * 0.5, cy + r * 0.45, "#7a3b2b", 2)]
        if age == "elder":
            s.append(line(cx - r * 0.2, cy + r * 0.15, cx + r * 0.2, cy + r * 0.2, "#8b6b55", 1))
            if male:
                s.append(ellipse(cx + r * 0.25, cy + r * 0.75, r * 0.45, r * 0.3, "#e8e8e8"))
        sprite("%s_head_%s" % (tag, age), w, h, s)
    for age, _, _, k in AGES:
        bw, bh = int(40 * k), int(52 * k)
        shirt = "#e3c9a0" if age == "baby" else ("#8fbf6a" if male else "#d98cb3")
        sprite("%s_body_%s" % (tag, age), bw + 8, bh + 8, [rect(4, 4, bw, bh, skin, "#5a3b25", 2, int(12 * k)),
                                                         rect(4, 4 + bh // 2, bw, bh // 2, shirt, None, 0, int(6 * k))])
        lw, lh = int(14 * k), int(20 * k)
        sprite("%s_upper_%s" % (tag, age), lw + 4, lh + 4, [rect(2, 2, lw, lh, shirt if age != "baby" else skin, "#5a3b25", 2, lw // 2)])
        sprite("%s_lower_%s" % (tag, age), lw + 4, lh + 4, [rect(2, 2, lw, lh - 4, skin, "#5a3b25", 2, lw // 2), circle(2 + lw / 2, lh - 2, lw / 2 + 1, skin)])
        sprite("%s_foot_%s" % (tag, age), int(24 * k) + 4, int(14 * k) + 4, [rect(2, 2, int(24 * k), int(14 * k), "#6b4a2e", "#2a1808", 2, 5)])
        if age == "adult":
            sprite("%s_mark" % tag, 28, 16, [ellipse(14, 8, 11, 5, skin, "#7a5a45", 1)])
    sprite("shadow", 120, 30, [ellipse(60, 15, 54, 12, "#00000055")])


FEET = 0.42  # how far the parts below are drawn from the feet


def person(oid, description, tag, male, extra=False):
    # World units: 1 = a cell. The person stands on its cell; heights grow with age.
    parts = [part("shadow", "ObjectSprites/shadow", (0, -0.42), (0.5, 0.5), order=-10)]
    for age, a0, a1, k in AGES:
        hip = -0.40 + 0.12 * k
        body_h = 52 * k / PPU
        shoulder = hip + body_h * 0.9
        lower = dict(ageStart=a0, ageEnd=a1)
        # back arm: upper segment with the back hand below it
        parts.append(part("back_arm_%s" % age, "ObjectSprites/%s_upper_%s" % (tag, age), (-0.05 * k, shoulder), (0.5, 1.0), order=-3, arm=True,
                          children=[part("back_hand_%s" % age, "ObjectSprites/%s_lower_%s" % (tag, age), (0, -0.15 * k), (0.5, 1.0), order=-3,
                                         role="backHand", arm=True, **lower)], **lower,
                          anims=[{"type": "moving", "rockOscPerSec": 1.6, "rockAmp": 0.06}, {"type": "ground", "rockOscPerSec": 0.3, "rockAmp": 0.01}]))
        parts.append(part("back_foot_%s" % age, "ObjectSprites/%s_foot_%s" % (tag, age), (-0.05 * k, -0.40), (0.5, 0.0), order=-2, role="backFoot",
                          anims=[{"type": "moving", "xOscPerSec": 1.6, "xAmp": 0.05 * k, "xPhase": 0.5}], **lower))
        body = part("body_%s" % age, "ObjectSprites/%s_body_%s" % (tag, age), (0, hip), (0.5, 0.0), order=0, role="body", **lower,
                    anims=[{"type": "ground", "yOscPerSec": 0.4, "yAmp": 0.006}, {"type": "held", "yOscPerSec": 0.3, "yAmp": 0.01}])
        if age == "adult":
            body["children"] = [part("breasts" if not male else "penis", "ObjectSprites/%s_mark" % tag, (0.02, 0.16 if not male else 0.04), (0.5, 0.5), order=1)]
        parts.append(node("body_offset_%s" % age, ageOffset="body", children=[body]))
        parts.append(part("front_foot_%s" % age, "ObjectSprites/%s_foot_%s" % (tag, age), (0.05 * k, -0.42), (0.5, 0.0), order=2, role="frontFoot",
                          anims=[{"type": "moving", "xOscPerSec": 1.6, "xAmp": 0.05 * k}], **lower))
        parts.append(part("front_arm_%s" % age, "ObjectSprites/%s_upper_%s" % (tag, age), (0.06 * k, shoulder), (0.5, 1.0), order=4, arm=True,
                          children=[part("front_hand_%s" % age, "ObjectSprites/%s_lower_%s" % (tag, age), (0, -0.15 * k), (0.5, 1.0), order=4,
                                         arm=True, **lower)], **lower,
                          anims=[{"type": "moving", "rockOscPerSec": 1.6, "rockAmp": 0.06, "rockPhase": 0.5}]))
    for age, a0, a1, k in HEAD_AGES:
        hk = k
        hip = -0.40 + 0.12 * hk
        neck = hip + 52 * hk / PPU
        head = part("head_%s" % age, "ObjectSprites/%s_head_%s" % (tag, age), (0.01, neck - 0.02), (0.5, 0.1), order=3, role="head",
                    ageStart=a0, ageEnd=a1, anims=[{"type": "babyWiggle", "rockOscPerSec": 2.0, "rockAmp": 0.03}])
        parts.append(node("head_offset_%s" % age, ageOffset="head", children=[head]))
    # Footsteps while walking (from the age of one), on the floor's own sound where the floor has one.
    parts.append(node("footsteps", (0, -0.4), animSound={
        "animType": "moving", "loopDuration": 0.45, "startTime": 0.1, "activationAge": 1, "deactivationAge": 999,
        "isFootstepSound": True, "sound": sound("footstep", 0.6)}))
    # The person's origin is between its feet (the feet stand on the cell's centre), so that the part origins,
    # which the age offsets scale, lie above it.
    for p in parts:
        target = p["children"][0] if "ageOffset" in p else p
        target["pos"] = [target["pos"][0], round(target["pos"][1] + FEET, 4)]
    return obj(oid, description, parts, extra=extra, person=True, male=male, containable=False, heldOffset=[0.15, 0.3],
               rootAnims=[{"type": "moving"}, {"type": "ground", "randomStartPhase": True}])


for oid, tone, male in ((19, "medium", False), (347, "medium", True), (351, "dark", False), (354, "dark", True),
                        (1628, "light", False), (1629, "darkest", True), (10045, "tovan", True), (10046, "asian", False)):
    tag = "person_%s_%s" % (tone, "m" if male else "f")
    person_sprites(tag, SKINS[tone], HAIR[tone], male)
    person(oid, "%s#person, %s skin" % ("Man" if male else "Woman", tone), tag, male, extra=oid >= 10000)


# ---------------------------------------------------------------- what players need: graves, a monument, a load too heavy to walk with,
# the snowball splat on a face

sprite("grave", 128, 80, [ellipse(64, 52, 56, 22, SOIL, "#3b2410"), rect(52, 6, 24, 44, LTGREY, DKGREY, 2, 6), line(64, 14, 64, 40, DKGREY, 3), line(56, 22, 72, 22, DKGREY, 3)])
simple(87, "Fresh Grave#origGrave, where a player died", "ObjectSprites/grave", base=-0.4, permanent=True)
sprite("old_grave", 128, 64, [ellipse(64, 40, 52, 18, "#5b4a35", "#3b2410")] + [ellipse(40 + 16 * i, 34 - 4 * (i % 2), 8, 4, WHITE, "#bbbbaa") for i in range(4)])
simple(88, "Bone Pile#origGrave, an old grave", "ObjectSprites/old_grave", base=-0.4, permanent=True)
sprite("monument", 96, 192, [rect(30, 20, 36, 168, LTGREY, DKGREY, 3, 4), poly([[26, 24], [48, 0], [70, 24]], YELLOW, "#b8961c"), rect(14, 176, 68, 14, GREY, DKGREY, 2, 2)])
obj(2480, "Bell Monument#monument, rings when it is made", [part("monument", "ObjectSprites/monument", (0, -0.42))],
    permanent=True, blocksWalking=True, creationSound=sound("create"))
sprite("heavy_log", 160, 56, [rect(4, 10, 152, 40, "#7a5230", "#3e230c", 3, 18), ellipse(148, 30, 12, 18, TAN, "#3e230c")])
simple(690, "Heavy Log#too heavy to walk with", "ObjectSprites/heavy_log", base=-0.3, speedFactor=0.0, heldOffset=[0, 0.1])
sprite("Extra/snowball_splat", 64, 48, [ellipse(32, 24, 26, 18, WHITE, "#c8d8e8"), circle(16, 12, 7, WHITE), circle(50, 36, 6, WHITE)])
obj(2406, "Snowball Splat#on a face", [part("splat", "ObjectSprites/Extra/snowball_splat", (0.06, 0.12), (0.5, 0.5), collider=False)])


# The sickness look: the yellow head and body a sick, dying person shows.
sprite("Extra/yellow_head", 76, 76, [circle(38, 38, 34, YELLOW, "#9a7d10", 3), circle(50, 32, 4, "#333333")])
sprite("Extra/yellow_body", 72, 96, [rect(4, 4, 64, 88, YELLOW, "#9a7d10", 3, 16)])


# ---------------------------------------------------------------- id space

FULL = {}  # kind -> full-use dummy id, filled below
ORIGINAL_MAX = 10100
NEXT_ID = 10120
USEABLE = [(30, 4), (680, 2)]
VARIABLE = [(670, 3)]
NATURAL = [30, 32, 33, 36, 121, 761, 763, 804, 805, 2142, 670, 575]
b = max(ORIGINAL_MAX, NEXT_ID - 1)
for kind, n in USEABLE:
    b = b + n - 1
    FULL[kind] = b
LAST = {kind: FULL[kind] - n + 2 for kind, n in USEABLE}

# ---------------------------------------------------------------- rules (oriActor oriTarget newActor newTarget lastUseActor lastUseTarget hintable)

BUSH_FULL, BUSH_LAST = FULL[30], LAST[30]
RULES = [
    # tools of the first lesson
    (33, 32, 34, 32, 0, 0, 1), (34, 121, 34, 123, 0, 0, 1), (34, 804, 34, 806, 0, 0, 1), (34, 404, 34, 39, 0, 0, 1),
    (34, 36, 34, 39, 0, 0, 1), (124, 124, 0, 292, 0, 0, 1), (124, 123, 0, 1927, 0, 0, 1), (395, 213, 0, 396, 0, 0, 1),
    (382, 396, 235, 399, 0, 0, 1),
    # picking: the bush gives a berry per use; the last use leaves a picked bush, which time refills
    (0, 30, 31, BUSH_FULL, 0, 0, 1), (0, BUSH_FULL, 31, BUSH_FULL - 1, 0, 0, 1), (0, BUSH_LAST, 31, 700, 0, 1, 1),
    (-1, 700, 0, 30, 0, 0, 0),
    (0, 805, 808, 0, 0, 0, 1), (0, 2142, 2143, 2142, 0, 0, 1), (0, 763, 768, 761, 0, 0, 1), (0, 36, 395, 404, 0, 0, 1),
    (0, 806, 807, 0, 0, 0, 1), (0, 39, 40, 0, 0, 0, 1), (0, 123, 124, 122, 0, 0, 1), (0, 1927, 292, 122, 0, 0, 1),
    # containers and bare ground
    (292, 1101, 336, 0, 0, 0, 1), (336, -1, 292, 1101, 0, 0, 1), (34, -1, 34, 213, 0, 0, 1), (2143, -1, 0, 0, 0, 0, 0),
    (235, 382, 382, 235, 0, 0, 0),
    # time
    (-1, 399, 0, 400, 0, 0, 0), (-1, 761, 0, 763, 0, 0, 0), (-1, 122, 0, 121, 0, 0, 0), (-1, 1645, 0, 1660, 0, 0, 0),
    (-1, 1649, 0, 1662, 0, 0, 0), (0, 400, 402, 213, 0, 0, 1),
    # pie: two servings, the last one leaves a clay bowl
    (0, 680, 0, FULL[680], 0, 0, 1), (0, LAST[680], 0, 235, 0, 1, 1), (31, 235, 0, 680, 0, 0, 1),
    # clothing made from things at hand
    (124, 33, 0, 601, 0, 0, 1), (640, 575, 640, 712, 0, 0, 1), (227, 292, 0, 198, 0, 0, 1), (124, 227, 0, 604, 0, 0, 1),
    (640, 1101, 640, 602, 0, 0, 1), (227, 227, 0, 603, 0, 0, 1),
    # building
    (34, 33, 640, 33, 0, 0, 1), (33, 33, 0, 620, 0, 0, 1), (640, 2142, 640, 610, 0, 0, 1), (33, 610, 0, 611, 0, 0, 1),
    (34, 213, 34, 630, 0, 0, 1), (124, 610, 0, 622, 0, 0, 1), (640, 121, 641, 122, 0, 0, 1), (610, 610, 0, 621, 0, 0, 1),
    (610, -1, 0, 650, 0, 0, 1), (292, 610, 0, 651, 0, 0, 1), (610, 620, 0, 660, 0, 0, 1), (0, 670, 670, 0, 0, 0, 1),
    (0, 804, 0, 623, 0, 0, 0),
    # more for a sharp stone: a log split into boards, a cactus cut open, tule cut into straw
    (34, 690, 34, 610, 0, 0, 1), (34, 761, 34, 768, 0, 0, 1), (34, 123, 34, 227, 0, 0, 1),
]
EXTRA_RULES = [
    # kept apart: the knife cuts a bush down; a second rule for wild onions that the main table shadows
    (640, 30, 640, 700, 0, 0, 1),
    (0, 805, 808, 805, 0, 0, 1),
]


# ---------------------------------------------------------------- biomes and ground tiles

BIOMES = {0: ("grassland", "#5aa34a", "#4c9240"), 1: ("desert", "#e3c77a", "#d6b865"), 2: ("snow", "#eef3f7", "#dde6ee"),
          3: ("swamp", "#4f6b3a", "#5d7a44"), 100: ("deepwater", "#2f5f9f", "#2a568f"), 99999: ("unknown", "#8a8a8a", "#6e6e6e")}


ZH_NAMES = {'Gooseberry Bush': '醋栗丛', 'Picked Gooseberry Bush': '摘光的醋栗丛', 'Gooseberry': '醋栗', 'Big Hard Rock': '大硬石', 'Stone': '石头', 'Sharp Stone': '尖石', 'Seeding Wild Carrot': '结籽的野胡萝卜', 'Dug Wild Carrot': '挖出的野胡萝卜', 'Wild Carrot': '野胡萝卜', 'Wild Carrot Plant': '野胡萝卜苗', 'Tule Reeds': '香蒲', 'Tule Stumps': '香蒲残茬', 'Harvested Tule': '割下的香蒲', 'Reed Bundle': '芦苇捆', 'Deep Tilled Row': '深耕垄', 'Straw': '稻草', 'Clay Bowl': '陶碗', 'Bowl of Water': '一碗水', 'Basket': '篮子', 'Basket of Soil': '一篮土', 'Carrot Seed Head': '胡萝卜种穗', 'Dry Planted Carrots': '干的胡萝卜苗床', 'Wet Planted Carrots': '浇过水的胡萝卜苗床', 'Carrot Row': '胡萝卜垄', 'Carrot': '胡萝卜', 'Barrel Cactus': '桶形仙人掌', 'Fruiting Barrel Cactus': '结果的桶形仙人掌', 'Cactus Fruit': '仙人掌果', 'Burdock': '牛蒡', 'Wild Onion Plant': '野葱', 'Dug Burdock': '挖出的牛蒡', 'Burdock Root': '牛蒡根', 'Wild Onion': '野葱头', 'Fertile Soil Pile': '肥土堆', 'Tule Stumps with Basket': '香蒲残茬和篮子', 'Banana Tree': '香蕉树', 'Banana': '香蕉', 'Domestic Sheep': '家羊', 'Beagle Puppy': '比格幼犬', 'Poodle Puppy': '贵宾幼犬', 'Beagle': '比格犬', 'Poodle': '贵宾犬', 'Sealskin Coat': '海豹皮大衣', 'Backpack': '背包', 'Wool Hat': '羊毛帽', 'Leather Shoe': '皮鞋', 'Wool Skirt': '羊毛裙', 'Rope Belt': '绳腰带', 'Wooden Floor': '木地板', 'Stone Road': '石路', 'Stone Wall': '石墙', 'Long Table': '长桌', 'Fence': '栅栏', 'Tall Grass': '高草', 'Ditch': '水沟', 'Flint Knife': '燧石刀', 'Fishing Pole': '钓竿', 'Home Marker': '家园标记', 'Hand Cart': '手推车', 'Gate': '大门', 'Wild Flower': '野花', 'Berry Pie': '浆果派', 'Man': '男人', 'Woman': '女人', 'Fresh Grave': '新坟', 'Bone Pile': '白骨堆', 'Bell Monument': '钟纪念碑', 'Heavy Log': '沉重的原木', 'Snowball Splat': '雪球印'}


def write(path, data, text=False):
    path = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w', newline='\n') as f:
        if text:
            f.write(data)
        else:
            json.dump(data, f, indent=1, sort_keys=False)
            f.write("\n")


BLOCK_BEGIN = "# ---- object names (written by tools/data/gen_objects.py)\n"
BLOCK_END = "# ---- end of object names\n"


def write_terms():
    """The "objects/" terms of every kind's name, in a block of their own in each language's term table."""
    names = sorted({t["definition"]["description"].split("#")[0] for t, _ in TEMPLATES.values()})
    for lang in ("en", "zh"):
        path = os.path.join(ROOT, "Localization", lang + ".po")
        if not os.path.exists(path):
            continue
        with open(path, encoding="utf-8") as f:
            text = f.read()
        if BLOCK_BEGIN in text:
            head, rest = text.split(BLOCK_BEGIN, 1)
            tail = rest.split(BLOCK_END, 1)[1] if BLOCK_END in rest else ""
        else:
            head, tail = text if text.endswith("\n") else text + "\n", ""
        block = BLOCK_BEGIN
        for n in names:
            shown = n if lang == "en" else ZH_NAMES.get(n, n)
            block += '\nmsgid "objects/%s"\nmsgstr "%s"\n' % (n, shown)
        block += "\n" + BLOCK_END
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(head.rstrip("\n") + "\n\n" + block + tail)


def main():
    for name, desc in SPRITES.items():
        write("ObjectSprites/%s.sprite.json" % name, desc)
    for oid, (t, extra) in sorted(TEMPLATES.items()):
        write(("ObjectPrefabs/Extra/%d.json" if extra else "ObjectPrefabs/%d.json") % oid, t)
    write("Index/ObjectFactoryInfo.json", {"originalMaxId": ORIGINAL_MAX, "nextObjectId": NEXT_ID,
                                           "useableObjIds": [list(e) for e in USEABLE],
                                           "variableObjIds": [list(e) for e in VARIABLE], "naturalObjIds": NATURAL})
    write("Transitions.zsrc", "".join(" ".join(str(v) for v in r) + "\n" for r in RULES), text=True)
    write("Extra/Transitions.zsrc", "".join(" ".join(str(v) for v in r) + "\n" for r in EXTRA_RULES), text=True)
    for bid, (name, a, bcol) in BIOMES.items():
        tiles_a, tiles_b = [], []
        for y in range(2):
            for x in range(2):
                for setname, col, lst in (("A", a, tiles_a), ("B", bcol, tiles_b)):
                    spots = [circle(20 + 40 * ((x + y + i) % 3), 24 + 36 * i, 6 + 2 * ((x * 2 + y + i) % 3), bcol if setname == "A" else a) for i in range(3)]
                    if bid == 99999:
                        spots = [rect(0, 0, 64, 64, "#9a9a9a"), rect(64, 64, 64, 64, "#9a9a9a")]
                    path = "Biomes/%s/%s_%d_%d" % (name, setname, x, y)
                    write(path + ".sprite.json", {"width": 128, "height": 128, "shapes": [rect(0, 0, 128, 128, col)] + spots})
                    lst.append(path)
        write("Index/BiomeTextureInfo_%d.json" % bid, {"textureDir": "Biomes/" + name, "biomeId": bid, "numTilesX": 2, "numTilesY": 2,
                                                      "tileSprites_A": tiles_a, "tileSprites_B": tiles_b})
    write("GroundTilePrefab.json", {"name": "GroundTile", "renderer": "Tile", "sortingLayer": "Ground"})
    write("Others/cellBorder.sprite.json", {"width": 128, "height": 128, "shapes": [rect(3, 3, 122, 122, "#00000000", "#ffffffff", 5, 10)]})
    write_terms()
    print("objects: %d kinds, %d sprites, %d + %d rules" % (len(TEMPLATES), len(SPRITES), len(RULES), len(EXTRA_RULES)))


if __name__ == '__main__':
    main()
