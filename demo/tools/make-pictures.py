#!/usr/bin/env python3
"""Draws the demo's pictures with the standard library alone and writes them as PNG files.

The PNGs are committed; run this again only to change them:
    demo/tools/make-pictures.py
It writes the loading screen's background and logo and the lobby's banner for content version 1
(demo/content) and, for version 2 (demo/update), the new background, the keno game's ball and
its draw's five numbered balls, the slot game's symbols and win glow, the Plinko board's pegs and
ball and the lobby's lucky wheel with its pointer.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
DEMO = os.path.dirname(HERE)


def png(width, height, pixel):
    """PNG bytes of an RGBA picture; pixel(x, y) gives (r, g, b, a), y = 0 at the top."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # no filter
        for x in range(width):
            rows.extend(bytes(max(0, min(255, int(c))) for c in pixel(x, y)))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def vertical_gradient(top, bottom):
    def pixel(x, y, h):
        t = y / max(1, h - 1)
        return tuple(a + (b - a) * t for a, b in zip(top, bottom)) + (255,)
    return pixel


def background(top, bottom, width=90, height=160):
    shade = vertical_gradient(top, bottom)
    return png(width, height, lambda x, y: shade(x, y, height))


def logo(size=64):
    # A gold disc with a darker ring: the casino chip of the brand.
    c = (size - 1) / 2

    def pixel(x, y):
        d = math.hypot(x - c, y - c) / c
        if d > 1.0:
            return (0, 0, 0, 0)
        if d > 0.8:
            return (150, 100, 20, 255)
        return (240, 190, 50, 255) if (x + y) % 8 else (255, 220, 110, 255)
    return png(size, size, pixel)


def banner(width=120, height=40):
    # Stripes in the lobby's colours.
    colours = [(200, 30, 60), (250, 200, 40), (40, 160, 90)]
    return png(width, height, lambda x, y: colours[(x // 10 + y // 10) % 3] + (255,))


def ball(size=32):
    c = (size - 1) / 2

    def pixel(x, y):
        d = math.hypot(x - c, y - c) / c
        if d > 1.0:
            return (0, 0, 0, 0)
        light = 1.0 - 0.5 * math.hypot(x - c * 0.6, y - c * 0.6) / c
        return (60 + 180 * light, 90 + 120 * light, 230, 255)
    return png(size, size, pixel)


# The slot game's symbols: one flat shape each on a dark tile, 48 pixels square.
SYMBOLS = {
    "cherry": (220, 30, 50),
    "bell": (240, 190, 40),
    "bar": (170, 170, 180),
    "seven": (230, 60, 30),
    "wild": (150, 60, 210),
}


def symbol(name, size=48):
    colour = SYMBOLS[name]
    c = (size - 1) / 2

    def inside(x, y):
        dx, dy = (x - c) / c, (y - c) / c
        if name == "cherry":
            return math.hypot(dx + 0.3, dy - 0.3) < 0.35 or math.hypot(dx - 0.3, dy - 0.3) < 0.35
        if name == "bell":
            return abs(dx) < 0.3 + 0.4 * (dy + 1) / 2 and -0.7 < dy < 0.6
        if name == "bar":
            return abs(dx) < 0.75 and abs(dy) < 0.3
        if name == "seven":
            return (dy < -0.5 and abs(dx) < 0.6) or (dy >= -0.5 and abs(dx + dy * 0.4) < 0.18 and dy < 0.8)
        return abs(dx) + abs(dy) < 0.8  # wild: a diamond

    return png(size, size, lambda x, y: colour + (255,) if inside(x, y) else (25, 20, 40, 255))


def glow(size=32):
    c = (size - 1) / 2

    def pixel(x, y):
        d = math.hypot(x - c, y - c) / c
        return (255, 230, 120, int(255 * max(0.0, 1.0 - abs(d - 0.7) * 4)))
    return png(size, size, pixel)


# The keno draw's balls, "keno_ball06" ... "keno_ball010": one colour each, lit from the top left.
KENO_BALLS = {6: (220, 40, 40), 7: (40, 170, 60), 8: (40, 90, 220), 9: (230, 180, 30), 10: (160, 60, 200)}


def shaded_ball(colour, size):
    c = (size - 1) / 2

    def pixel(x, y):
        d = math.hypot(x - c, y - c) / c
        if d > 1.0:
            return (0, 0, 0, 0)
        light = 1.0 - 0.6 * math.hypot(x - c * 0.6, y - c * 0.6) / (2 * c)
        # A pale disc in the middle carries the number.
        if d < 0.55:
            return (245, 245, 240, 255)
        return tuple(v * light for v in colour) + (255,)
    return png(size, size, pixel)


def disc(colour, size, ring=None):
    c = (size - 1) / 2

    def pixel(x, y):
        d = math.hypot(x - c, y - c) / c
        if d > 1.0:
            return (0, 0, 0, 0)
        if ring and d > 0.7:
            return ring + (255,)
        return colour + (255,)
    return png(size, size, pixel)


# The lucky wheel: eight segments, segment i centred i * 45 degrees anticlockwise from the top
# (a wheel turned clockwise by i * 45 degrees shows segment i under the pointer).
WHEEL_COLOURS = [(230, 60, 50), (250, 200, 40), (50, 160, 90), (60, 110, 220),
                 (230, 120, 30), (170, 70, 200), (40, 180, 190), (240, 240, 240)]


def wheel(size=160):
    c = (size - 1) / 2

    def pixel(x, y):
        dx, dy = x - c, c - y  # y up
        d = math.hypot(dx, dy) / c
        if d > 1.0:
            return (0, 0, 0, 0)
        if d > 0.93 or d < 0.12:
            return (120, 80, 20, 255)
        # Anticlockwise angle from the top, in degrees.
        a = (math.degrees(math.atan2(-dx, dy)) + 360 + 22.5) % 360
        colour = WHEEL_COLOURS[int(a // 45) % 8]
        edge = min(a % 45, 45 - a % 45)
        return (40, 30, 20, 255) if edge * d * c * math.pi / 180 < 0.8 else colour + (255,)
    return png(size, size, pixel)


def pointer(width=24, height=32):
    # A triangle pointing down at the wheel's rim.
    def pixel(x, y):
        half = (width / 2) * (1 - y / height)
        return (250, 250, 250, 255) if abs(x - (width - 1) / 2) <= half else (0, 0, 0, 0)
    return png(width, height, pixel)


def write(relative, data):
    path = os.path.join(DEMO, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)
    print(f"{relative}: {len(data)} bytes")


def main():
    write("content/files/bg.png", background((20, 40, 90), (5, 10, 30)))
    write("content/files/logo.png", logo())
    write("content/bundles/lobby/main/banner.png", banner())
    write("update/files/bg.png", background((90, 20, 60), (20, 5, 25)))
    write("update/bundles/game_keno/main/ball.png", ball())
    for n, colour in KENO_BALLS.items():
        write(f"update/bundles/game_keno/atalas/keno_ball0{n}.png", shaded_ball(colour, 48))
    for name in SYMBOLS:
        write(f"update/bundles/game_slot/{name}.png", symbol(name))
    write("update/bundles/game_slot/glow.png", glow())
    write("update/bundles/game_plinko/peg.png", disc((200, 210, 230), 12))
    write("update/bundles/game_plinko/bonus.png", disc((255, 210, 60), 16, ring=(200, 120, 20)))
    write("update/bundles/game_plinko/ball.png", shaded_ball((230, 50, 80), 14))
    write("update/bundles/game_plinko/flash.png", glow(24))
    write("update/bundles/lobby/wheel/wheel.png", wheel())
    write("update/bundles/lobby/wheel/pointer.png", pointer())


if __name__ == "__main__":
    main()
