#!/usr/bin/python3
"""Draws every picture of the Brasswick editor and writes them as PNG files.

Each page is rendered once as a static panel; every control draws its moving part
(knob body, lever, marker, key cap, glow) only inside its own bounds minus a border
ring and minus the columns it shares with a neighbour, so every frame and state is the
page background with that one part replaced, pixel for pixel.

Usage: brasswick_art.py OUTPUT_FOLDER [PREVIEW_FOLDER]
"""

import math
import os
import struct
import sys
import zlib

import cairo
import numpy as np

W, H = 470, 517
SEED = 20260309

SANS = "Liberation Sans"
TITLE = "Liberation Serif"

# name: (x, y, w, h, frames or states, pages, ring, shared columns)
CONTROLS = {
    "logo": (3, 6, 31, 42),
    "previous": (42, 19, 15, 17),
    "next": (249, 19, 15, 17),
    "bypass": (434, 14, 30, 31),
    "key0": (273, 26, 23, 14),
    "key1": (312, 26, 23, 14),
    "key2": (360, 26, 23, 14),
    "key3": (399, 26, 23, 14),
    "vuLeft": (63, 74, 343, 21),
    "vuRight": (63, 95, 343, 21),
    "valve": (116, 125, 237, 110),
    "drive": (58, 263, 102, 104),
    "bias": (314, 263, 114, 104),
    "valveBypass": (155, 263, 71, 104),
    "valveMode": (242, 263, 73, 104),
    "bass": (48, 373, 122, 125),
    "harmonics": (183, 372, 115, 112),
    "treble": (298, 373, 129, 125),
    "input": (67, 372, 142, 128),
    "output": (263, 369, 139, 132),
}

# Columns where two controls overlap; neither may draw a moving part there.
SHARED_COLUMNS = {"drive": (155, 160), "valveBypass": (155, 160), "bias": (314, 315), "valveMode": (314, 315)}

PAGE_ONE = ("bass", "harmonics", "treble")
PAGE_TWO = ("input", "output")

# (value range label texts, per-knob geometry: centre x, centre y, radius, caption)
KNOBS = {
    "drive": dict(cx=49.0, cy=49.0, r=22.0, caption="DRIVE", scale="db", frames=64),
    "bias": dict(cx=57.0, cy=49.0, r=22.0, caption="BIAS", scale="ten", frames=64),
    "bass": dict(cx=61.0, cy=57.0, r=28.0, caption="BASS", scale="db", frames=64),
    "harmonics": dict(cx=57.5, cy=53.0, r=24.0, caption="HARMONICS", scale="ten", frames=64),
    "treble": dict(cx=64.5, cy=57.0, r=28.0, caption="TREBLE", scale="db", frames=64),
    "input": dict(cx=71.0, cy=59.0, r=31.0, caption="INPUT", scale="ten", frames=64),
    "output": dict(cx=69.5, cy=61.0, r=31.0, caption="OUTPUT", scale="ten", frames=65),
}

RING = 3
TOOLBAR_RING = 2
TOOLBAR_H = 54
CHEEK = 16
LOWER_TOP = 246

# VU: meter reading -> frame the meter shows for it.
VU_MARKS = [(-20, 0), (-10, 13), (-7, 19), (-5, 24), (-3, 28), (-2, 33), (-1, 37), (0, 40), (1, 44), (2, 51), (3, 64)]
VU_FRAMES = 65
VU_X0, VU_X1 = 7.0, 336.0

VALVE_FRAMES = 65


def rgb(hexcode, a=1.0):
    return ((hexcode >> 16) & 255) / 255.0, ((hexcode >> 8) & 255) / 255.0, (hexcode & 255) / 255.0, a


# ---------------------------------------------------------------- surfaces and PNG


def new_surface(w, h):
    return cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)


def surface_to_rgba(surface):
    """Premultiplied BGRA of cairo -> straight RGBA uint8."""
    surface.flush()
    w, h, stride = surface.get_width(), surface.get_height(), surface.get_stride()
    raw = np.frombuffer(surface.get_data(), dtype=np.uint8).reshape(h, stride)[:, : w * 4].reshape(h, w, 4)
    bgra = raw.astype(np.float64)
    alpha = bgra[..., 3:4]
    colour = np.where(alpha > 0, bgra[..., :3] * 255.0 / np.maximum(alpha, 1), 0)
    out = np.empty((h, w, 4), dtype=np.uint8)
    out[..., 0] = np.clip(np.round(colour[..., 2]), 0, 255)
    out[..., 1] = np.clip(np.round(colour[..., 1]), 0, 255)
    out[..., 2] = np.clip(np.round(colour[..., 0]), 0, 255)
    out[..., 3] = raw[..., 3]
    return out


def rgba_to_surface(rgba):
    """Straight RGBA uint8 (opaque) -> cairo surface."""
    h, w = rgba.shape[:2]
    surface = new_surface(w, h)
    stride = surface.get_stride()
    buf = np.frombuffer(surface.get_data(), dtype=np.uint8).reshape(h, stride)
    a = rgba[..., 3].astype(np.float64) / 255.0
    view = buf[:, : w * 4].reshape(h, w, 4)
    view[..., 0] = np.round(rgba[..., 2] * a)
    view[..., 1] = np.round(rgba[..., 1] * a)
    view[..., 2] = np.round(rgba[..., 0] * a)
    view[..., 3] = rgba[..., 3]
    surface.mark_dirty()
    return surface


def float_to_rgba(img):
    """Float RGB 0..255 -> opaque RGBA uint8."""
    h, w = img.shape[:2]
    out = np.empty((h, w, 4), dtype=np.uint8)
    out[..., :3] = np.clip(np.round(img), 0, 255)
    out[..., 3] = 255
    return out


def write_png(path, rgba):
    """8-bit RGBA, not interlaced; the per-row filter that compresses best is picked."""
    h, w = rgba.shape[:2]
    data = rgba.astype(np.int16)
    left = np.zeros_like(data)
    left[:, 1:] = data[:, :-1]
    up = np.zeros_like(data)
    up[1:] = data[:-1]
    upleft = np.zeros_like(data)
    upleft[1:, 1:] = data[:-1, :-1]
    p = left + up - upleft
    pa, pb, pc = np.abs(p - left), np.abs(p - up), np.abs(p - upleft)
    paeth = np.where((pa <= pb) & (pa <= pc), left, np.where(pb <= pc, up, upleft))
    candidates = [
        data,
        data - left,
        data - up,
        data - ((left + up) // 2),
        data - paeth,
    ]
    rows = []
    for y in range(h):
        best, best_cost = 0, None
        for kind, cand in enumerate(candidates):
            row = (cand[y] & 0xFF).astype(np.uint8)
            cost = np.abs(row.astype(np.int8).astype(np.int32)).sum()
            if best_cost is None or cost < best_cost:
                best, best_cost = kind, cost
        rows.append(bytes([best]) + (candidates[best][y] & 0xFF).astype(np.uint8).tobytes())
    raw = b"".join(rows)

    def chunk(tag, payload):
        return struct.pack(">I", len(payload)) + tag + payload + struct.pack(">I", zlib.crc32(tag + payload))

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


# ---------------------------------------------------------------- drawing helpers


def context(surface):
    ctx = cairo.Context(surface)
    ctx.set_antialias(cairo.ANTIALIAS_BEST)
    options = cairo.FontOptions()
    options.set_antialias(cairo.ANTIALIAS_GRAY)
    options.set_hint_style(cairo.HINT_STYLE_NONE)
    options.set_hint_metrics(cairo.HINT_METRICS_OFF)
    ctx.set_font_options(options)
    return ctx


def rounded_rect(ctx, x, y, w, h, r):
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 1.5 * math.pi)
    ctx.close_path()


def text_width(ctx, s, family, size, bold, spacing):
    ctx.select_font_face(family, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL)
    ctx.set_font_size(size)
    return sum(ctx.text_extents(ch).x_advance for ch in s) + spacing * (len(s) - 1)


def draw_text(ctx, s, cx, baseline, size, colour, family=SANS, bold=True, spacing=0.0, engrave=None, align="centre"):
    """Text centred on cx; engrave = (shadow colour, dy) adds an offset copy beneath it."""
    width = text_width(ctx, s, family, size, bold, spacing)
    x0 = cx - width / 2 if align == "centre" else cx
    layers = []
    if engrave is not None:
        layers.append((engrave[0], engrave[1]))
    layers.append((colour, 0.0))
    for col, dy in layers:
        ctx.set_source_rgba(*col)
        x = x0
        for ch in s:
            ctx.move_to(x, baseline + dy)
            ctx.show_text(ch)
            x += ctx.text_extents(ch).x_advance + spacing
    return width


def box_blur(a, rx, ry):
    """Separable box blur with edge padding."""
    out = a
    if rx > 0:
        p = np.pad(out, ((0, 0), (rx + 1, rx)) + ((0, 0),) * (out.ndim - 2), mode="edge")
        c = np.cumsum(p, axis=1)
        out = (c[:, 2 * rx + 1 :] - c[:, : -2 * rx - 1]) / (2 * rx + 1)
    if ry > 0:
        p = np.pad(out, ((ry + 1, ry), (0, 0)) + ((0, 0),) * (out.ndim - 2), mode="edge")
        c = np.cumsum(p, axis=0)
        out = (c[2 * ry + 1 :] - c[: -2 * ry - 1]) / (2 * ry + 1)
    return out


def paint_array(ctx, img, x=0, y=0):
    """Paints float RGB 0..255 (opaque) at x, y through the current clip."""
    surface = rgba_to_surface(float_to_rgba(img))
    ctx.save()
    ctx.set_source_surface(surface, x, y)
    ctx.paint()
    ctx.restore()


# ---------------------------------------------------------------- textures


def brushed_metal(rng, w, h):
    noise = rng.normal(size=(h, w + 240))
    streaks = box_blur(noise, 60, 0)[:, 120 : 120 + w]
    streaks *= 3.2 / streaks.std()
    fine = box_blur(rng.normal(size=(h, w + 20)), 6, 0)[:, 10 : 10 + w]
    fine *= 2.4 / fine.std()
    yy = np.linspace(0.0, 1.0, h)[:, None]
    xx = np.linspace(-1.0, 1.0, w)[None, :]
    base = 200.0 - 14.0 * yy - 10.0 * xx**2 + 5.0 * np.cos(xx * 2.2 + 0.4)
    grey = base + streaks + fine
    img = np.stack([grey * 0.985, grey * 0.995, grey * 1.02], axis=-1)
    return img


def wood(rng, w, h, phase):
    """A walnut cheek: grain running down its length, rounded towards both sides."""
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float64)
    walk = np.cumsum(rng.normal(size=(h, 1)), axis=0)
    wobble = box_blur(walk, 0, 40) * 0.08
    wobble -= wobble.mean()
    rings = xx / 4.3 + wobble + 0.6 * np.sin(yy / 83.0 + phase) + 0.35 * np.sin(yy / 29.0 + 2 * phase)
    grain = 0.5 + 0.5 * np.sin(2 * np.pi * rings)
    grain = grain**3
    fibre = box_blur(rng.normal(size=(h, w)), 0, 12)
    fibre *= 1.0 / fibre.std()
    dark = np.array([52.0, 28.0, 15.0])
    light = np.array([128.0, 76.0, 42.0])
    t = np.clip(0.55 - 0.45 * grain + 0.06 * fibre, 0.0, 1.0)
    img = dark + (light - dark) * t[..., None]
    u = (xx + 0.5) / w * 2.0 - 1.0
    img *= (0.72 + 0.36 * (1.0 - u**2) + 0.10 * np.exp(-(((u + 0.35) / 0.18) ** 2)))[..., None]
    return img


# ---------------------------------------------------------------- logo mark


def draw_mark(ctx, cx, cy, r, glow=1.0):
    """The Brasswick mark: a brass ring around a flame standing on a wick."""
    ring = cairo.LinearGradient(cx - r, cy - r, cx + r, cy + r)
    ring.add_color_stop_rgba(0.0, *rgb(0xF3D58A))
    ring.add_color_stop_rgba(0.5, *rgb(0xB5873A))
    ring.add_color_stop_rgba(1.0, *rgb(0x6E4C1C))
    ctx.set_source(ring)
    ctx.set_line_width(max(1.2, r * 0.14))
    ctx.arc(cx, cy, r * 0.9, 0, 2 * math.pi)
    ctx.stroke()
    # flame
    fh = r * 1.05
    ctx.move_to(cx, cy - fh * 0.62)
    ctx.curve_to(cx + r * 0.42, cy - fh * 0.1, cx + r * 0.40, cy + fh * 0.38, cx, cy + fh * 0.42)
    ctx.curve_to(cx - r * 0.40, cy + fh * 0.38, cx - r * 0.42, cy - fh * 0.1, cx, cy - fh * 0.62)
    ctx.close_path()
    flame = cairo.RadialGradient(cx, cy + fh * 0.18, 0, cx, cy + fh * 0.05, r * 0.7)
    flame.add_color_stop_rgba(0.0, *rgb(0xFFF4C8))
    flame.add_color_stop_rgba(0.45, *rgb(0xFFB23C))
    flame.add_color_stop_rgba(1.0, *rgb(0xC0501A))
    ctx.set_source(flame)
    ctx.fill()
    # wick
    ctx.set_source_rgba(*rgb(0x2A1A10))
    ctx.set_line_width(max(0.8, r * 0.08))
    ctx.move_to(cx, cy + fh * 0.18)
    ctx.line_to(cx, cy + fh * 0.62)
    ctx.stroke()


# ---------------------------------------------------------------- the static panel


def inner_rect(name):
    x, y, w, h = CONTROLS[name]
    ring = TOOLBAR_RING if y < TOOLBAR_H else RING
    x0, x1 = x + ring, x + w - ring
    if name in SHARED_COLUMNS:
        c0, c1 = SHARED_COLUMNS[name]
        if c0 <= x + ring:
            x0 = max(x0, c1)
        else:
            x1 = min(x1, c0)
    return x0, y + ring, x1 - x0, h - 2 * ring


def knob_angle(frame, frames):
    return math.radians(-135.0 + 270.0 * frame / (frames - 1))


def value_angle(value, frames):
    """Angle of the frame a value in 0..1 shows."""
    return knob_angle(int(value * (frames - 1)), frames)


def draw_toolbar(ctx):
    g = cairo.LinearGradient(0, 0, 0, TOOLBAR_H)
    g.add_color_stop_rgba(0.0, *rgb(0x2C2C2B))
    g.add_color_stop_rgba(0.5, *rgb(0x20201F))
    g.add_color_stop_rgba(1.0, *rgb(0x1A1A19))
    ctx.set_source(g)
    ctx.rectangle(0, 0, W, TOOLBAR_H)
    ctx.fill()
    ctx.set_source_rgba(*rgb(0x3C3C3A))
    ctx.rectangle(0, 0, W, 1)
    ctx.fill()
    ctx.set_source_rgba(*rgb(0x0A0A0A))
    ctx.rectangle(0, TOOLBAR_H - 1, W, 1)
    ctx.fill()

    # logo slot
    x, y, w, h = CONTROLS["logo"]
    draw_mark(ctx, x + w / 2, y + h / 2 - 1, 11.5)

    # preset field recess (the combo box draws no box)
    px, py, pw, ph = 61, 16, 183, 24
    rounded_rect(ctx, px + 0.5, py + 0.5, pw - 1, ph - 1, 3)
    ctx.set_source_rgba(*rgb(0x0E0E0E))
    ctx.fill_preserve()
    ctx.set_source_rgba(*rgb(0x050505))
    ctx.set_line_width(1)
    ctx.stroke()
    g = cairo.LinearGradient(0, py, 0, py + 6)
    g.add_color_stop_rgba(0, 0, 0, 0, 0.7)
    g.add_color_stop_rgba(1, 0, 0, 0, 0)
    ctx.set_source(g)
    rounded_rect(ctx, px + 1, py + 1, pw - 2, 6, 2)
    ctx.fill()
    ctx.set_source_rgba(1, 1, 1, 0.10)
    ctx.move_to(px + 3, py + ph + 0.5)
    ctx.line_to(px + pw - 3, py + ph + 0.5)
    ctx.stroke()

    # captions above the four keys
    for name, caption in zip(("key0", "key1", "key2", "key3"), ("SAVE", "DELETE", "RANDOM", "OPTIONS")):
        kx, ky, kw, kh = CONTROLS[name]
        draw_text(ctx, caption, kx + kw / 2, 22.5, 6.6, rgb(0x9EA3A9), family=SANS, spacing=0.5,
                  engrave=((0, 0, 0, 0.8), 0.8))
        # key well
        rounded_rect(ctx, kx + 0.5, ky + 0.5, kw - 1, kh - 1, 2)
        ctx.set_source_rgba(*rgb(0x0B0B0B))
        ctx.fill_preserve()
        ctx.set_source_rgba(1, 1, 1, 0.07)
        ctx.set_line_width(1)
        ctx.stroke()

    # power key well
    bx, by, bw, bh = CONTROLS["bypass"]
    cx, cy = bx + bw / 2, by + bh / 2
    g = cairo.LinearGradient(0, by, 0, by + bh)
    g.add_color_stop_rgba(0, *rgb(0x050505))
    g.add_color_stop_rgba(1, *rgb(0x3A3A38))
    ctx.set_source(g)
    ctx.arc(cx, cy, 14.5, 0, 2 * math.pi)
    ctx.fill()
    ctx.set_source_rgba(*rgb(0x0C0C0C))
    ctx.arc(cx, cy, 13.3, 0, 2 * math.pi)
    ctx.fill()


def draw_face(ctx, rng):
    x0, x1 = CHEEK, W - CHEEK
    ctx.save()
    ctx.rectangle(x0, TOOLBAR_H, x1 - x0, LOWER_TOP - TOOLBAR_H)
    ctx.clip()
    paint_array(ctx, brushed_metal(rng, x1 - x0, LOWER_TOP - TOOLBAR_H), x0, TOOLBAR_H)
    # shadow of the toolbar on the face
    g = cairo.LinearGradient(0, TOOLBAR_H, 0, TOOLBAR_H + 6)
    g.add_color_stop_rgba(0, 0, 0, 0, 0.45)
    g.add_color_stop_rgba(1, 0, 0, 0, 0)
    ctx.set_source(g)
    ctx.paint()
    ctx.restore()
    # lower edge of the face: a chamfer
    ctx.set_source_rgba(1, 1, 1, 0.55)
    ctx.rectangle(x0, LOWER_TOP - 2, x1 - x0, 1)
    ctx.fill()
    ctx.set_source_rgba(0, 0, 0, 0.35)
    ctx.rectangle(x0, LOWER_TOP - 1, x1 - x0, 1)
    ctx.fill()
    for sx, sy in ((27, 65), (W - 27, 65), (27, LOWER_TOP - 12), (W - 27, LOWER_TOP - 12)):
        draw_screw(ctx, sx, sy, 4.2, light=True)


def linear(x0, y0, x1, y1, stops):
    g = cairo.LinearGradient(x0, y0, x1, y1)
    for position, colour in stops:
        g.add_color_stop_rgba(position, *rgb(colour))
    return g


def draw_screw(ctx, cx, cy, r, light):
    ctx.set_source_rgba(0, 0, 0, 0.35 if light else 0.6)
    ctx.arc(cx + 0.6, cy + 0.9, r + 0.6, 0, 2 * math.pi)
    ctx.fill()
    ends = (0xF2F3F4, 0x7C8086) if light else (0x8A8C90, 0x2A2B2D)
    ctx.set_source(linear(cx - r, cy - r, cx + r, cy + r, ((0, ends[0]), (1, ends[1]))))
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.fill()
    ctx.set_source_rgba(0, 0, 0, 0.55)
    ctx.set_line_width(1.0)
    a = math.radians(28)
    ctx.move_to(cx - r * 0.75 * math.cos(a), cy - r * 0.75 * math.sin(a))
    ctx.line_to(cx + r * 0.75 * math.cos(a), cy + r * 0.75 * math.sin(a))
    ctx.move_to(cx + r * 0.75 * math.sin(a), cy - r * 0.75 * math.cos(a))
    ctx.line_to(cx - r * 0.75 * math.sin(a), cy + r * 0.75 * math.cos(a))
    ctx.stroke()


def recessed_window(ctx, x, y, w, h, margin, light, shade, top, bottom):
    """A window let into the face: a lit lower edge, a shaded upper edge, a vertical gradient inside."""
    rounded_rect(ctx, x - margin, y - margin, w + 2 * margin, h + 2 * margin, 6)
    ctx.set_source_rgba(1, 1, 1, light)
    ctx.fill()
    rounded_rect(ctx, x - margin, y - margin, w + 2 * margin, h + 2 * margin - 1, 6)
    ctx.set_source_rgba(0, 0, 0, shade)
    ctx.fill()
    rounded_rect(ctx, x, y, w, h, 5)
    g = cairo.LinearGradient(0, y, 0, y + h)
    g.add_color_stop_rgba(0, *rgb(top))
    g.add_color_stop_rgba(1, *rgb(bottom))
    ctx.set_source(g)
    ctx.fill()


def vu_marker_x(frame):
    return VU_X0 + (VU_X1 - VU_X0) * frame / (VU_FRAMES - 1)


def draw_vu_window(ctx):
    wx, wy, ww, wh = 40, 68, 390, 51
    recessed_window(ctx, wx, wy, ww, wh, 2, 0.6, 0.45, 0x0C0D0F, 0x16181B)

    sx, top = CONTROLS["vuLeft"][:2]
    mid = CONTROLS["vuRight"][1]
    ctx.set_line_cap(cairo.LINE_CAP_BUTT)
    x_zero = sx + vu_marker_x(40) + 0.5
    x_first, x_last = sx + vu_marker_x(0) + 0.5, sx + vu_marker_x(64) + 0.5
    blue, red = rgb(0x3D8FEA), rgb(0xE8452F)
    # scale bands: upper row above the numbers, lower row below
    for band_y in (mid - 6.5, mid + 6.5):
        ctx.set_line_width(1.6)
        ctx.set_source_rgba(*blue)
        ctx.move_to(x_first, band_y)
        ctx.line_to(x_zero, band_y)
        ctx.stroke()
        ctx.set_source_rgba(*red)
        ctx.move_to(x_zero, band_y)
        ctx.line_to(x_last, band_y)
        ctx.stroke()
    for reading, frame in VU_MARKS:
        x = sx + vu_marker_x(frame) + 0.5
        colour = blue if reading < 0 else (red if reading > 0 else rgb(0xE6E6E6))
        ctx.set_source_rgba(*colour)
        ctx.set_line_width(1.2 if reading != 0 else 1.6)
        ctx.move_to(x, mid - 6.5)
        ctx.line_to(x, mid - 12.5)
        ctx.move_to(x, mid + 6.5)
        ctx.line_to(x, mid + 12.5)
        ctx.stroke()
        # the digits stand on the mark, the sign hangs to their left
        sign = "+" if reading > 0 else ("\u2212" if reading < 0 else "")
        label = sign + str(abs(reading))
        shift = text_width(ctx, sign, SANS, 7.6, True, 0.0) / 2 if sign else 0.0
        text = rgb(0x6FB4FF) if reading < 0 else (rgb(0xFF7A5C) if reading > 0 else rgb(0xF0F0F0))
        draw_text(ctx, label, x - shift, mid + 3.2, 7.6, text, family=SANS)
    draw_text(ctx, "L", 51, top + 13.5, 8.0, rgb(0x9EA3A9), family=SANS)
    draw_text(ctx, "R", 51, mid + 14.0, 8.0, rgb(0x9EA3A9), family=SANS)
    draw_text(ctx, "dB", 418, mid + 3.0, 7.4, rgb(0x9EA3A9), family=SANS)
    # glass reflection over the whole window
    g = cairo.LinearGradient(0, wy, 0, wy + wh)
    g.add_color_stop_rgba(0, 1, 1, 1, 0.07)
    g.add_color_stop_rgba(0.45, 1, 1, 1, 0.02)
    g.add_color_stop_rgba(0.5, 1, 1, 1, 0.0)
    ctx.set_source(g)
    rounded_rect(ctx, wx, wy, ww, wh, 5)
    ctx.fill()


def draw_title_art(ctx):
    draw_mark(ctx, 64, 168, 24)
    draw_text(ctx, "MORVENDALE", 64, 212, 7.0, rgb(0x3A3C40), family=SANS, spacing=1.2,
              engrave=((1, 1, 1, 0.7), 0.9))
    draw_text(ctx, "BRASSWICK", 405.5, 176, 13.3, rgb(0x2A2C30), family=TITLE, spacing=0.3,
              engrave=((1, 1, 1, 0.75), 1.0))
    ctx.set_source_rgba(*rgb(0xA8792F))
    ctx.rectangle(364, 183, 83, 1.4)
    ctx.fill()
    draw_text(ctx, "VALVE STAGE", 405.5, 195, 6.8, rgb(0x3A3C40), family=SANS, spacing=1.6,
              engrave=((1, 1, 1, 0.7), 0.9))


# --- valve display

VALVE_SS = 3


def valve_hole_cover():
    """Coverage of the grille's holes (1 = open), antialiased by supersampling."""
    x, y, w, h = CONTROLS["valve"]
    s = VALVE_SS
    yy, xx = np.mgrid[0 : h * s, 0 : w * s].astype(np.float64)
    px, py = (xx + 0.5) / s, (yy + 0.5) / s
    pitch, radius = 6.6, 2.55
    row = np.floor((py - 10.0) / (pitch * 0.866) + 0.5)
    cy = 10.0 + row * pitch * 0.866
    offset = np.where(row % 2 == 0, 0.0, pitch / 2)
    cx = np.round((px - 10.0 - offset) / pitch) * pitch + 10.0 + offset
    d = np.hypot(px - cx, py - cy)
    holes = np.clip((radius - d) * 2.0 + 0.5, 0.0, 1.0)
    inside = (px > 9) & (px < w - 9) & (py > 9) & (py < h - 9)
    holes *= inside
    return holes.reshape(h, s, w, s).mean(axis=(1, 3))


GLASS = (24.0, 212.0, 26.0, 84.0)  # x0, x1, y0, y1 of the envelope inside the valve window


def glass_path(ctx, inset=0.0):
    gx0, gx1, gy0, gy1 = GLASS
    rounded_rect(ctx, gx0 + inset, gy0 + inset, gx1 - gx0 - 2 * inset, gy1 - gy0 - 2 * inset, (gy1 - gy0) / 2 - inset)


def valve_scene():
    """The unlit valve behind the grille, as float RGB, and the envelope's coverage."""
    x, y, w, h = CONTROLS["valve"]
    gx0, gx1, gy0, gy1 = GLASS
    surface = new_surface(w, h)
    ctx = context(surface)
    ctx.set_source_rgba(*rgb(0x060607))
    ctx.paint()
    # bakelite base and pins at the left end
    g = cairo.LinearGradient(0, 34, 0, 76)
    g.add_color_stop_rgba(0, *rgb(0x3A2A20))
    g.add_color_stop_rgba(0.4, *rgb(0x22170F))
    g.add_color_stop_rgba(1, *rgb(0x0C0806))
    ctx.set_source(g)
    rounded_rect(ctx, 10, 35, 20, 40, 4)
    ctx.fill()
    # glass envelope, dark with a smoky tint
    glass_path(ctx)
    g = cairo.LinearGradient(0, gy0, 0, gy1)
    g.add_color_stop_rgba(0, *rgb(0x2A2F36))
    g.add_color_stop_rgba(0.3, *rgb(0x14171B))
    g.add_color_stop_rgba(0.8, *rgb(0x0B0C0E))
    g.add_color_stop_rgba(1, *rgb(0x1A1D22))
    ctx.set_source(g)
    ctx.fill()
    # getter flash on the right dome
    g = cairo.LinearGradient(gx1 - 34, 0, gx1, 0)
    g.add_color_stop_rgba(0, 0.30, 0.30, 0.33, 0)
    g.add_color_stop_rgba(1, 0.46, 0.46, 0.50, 0.95)
    ctx.set_source(g)
    ctx.save()
    glass_path(ctx, 1.5)
    ctx.clip()
    ctx.rectangle(gx1 - 34, gy0, 34, gy1 - gy0)
    ctx.fill()
    ctx.restore()
    # micas and support rods
    for mx in (58.0, 182.0):
        ctx.set_source_rgba(*rgb(0x4A463E))
        ctx.rectangle(mx - 1.5, gy0 + 6, 3, gy1 - gy0 - 12)
        ctx.fill()
    ctx.set_source_rgba(*rgb(0x3A3C40))
    for ry in (37.0, 73.0):
        ctx.rectangle(52, ry - 0.6, 136, 1.2)
    ctx.fill()
    # plates, with the slot through which the cathode shows
    for top in (39.0, 59.0):
        g = cairo.LinearGradient(0, top, 0, top + 12)
        g.add_color_stop_rgba(0, *rgb(0x55585D))
        g.add_color_stop_rgba(0.45, *rgb(0x303236))
        g.add_color_stop_rgba(1, *rgb(0x1A1B1E))
        ctx.set_source(g)
        ctx.rectangle(64, top, 112, 12)
        ctx.fill()
    ctx.set_source_rgba(0, 0, 0, 0.45)
    for rx in range(70, 176, 9):
        ctx.rectangle(rx, 39, 1, 12)
        ctx.rectangle(rx, 59, 1, 12)
    ctx.fill()
    # reflections of the room on the glass
    ctx.save()
    glass_path(ctx)
    ctx.clip()
    g = cairo.LinearGradient(0, gy0 + 2, 0, gy0 + 13)
    g.add_color_stop_rgba(0, 1, 1, 1, 0.30)
    g.add_color_stop_rgba(1, 1, 1, 1, 0.0)
    ctx.set_source(g)
    rounded_rect(ctx, gx0 + 16, gy0 + 3, gx1 - gx0 - 32, 8, 4)
    ctx.fill()
    g = cairo.LinearGradient(0, gy1 - 8, 0, gy1)
    g.add_color_stop_rgba(0, 1, 1, 1, 0.0)
    g.add_color_stop_rgba(1, 0.7, 0.8, 1.0, 0.16)
    ctx.set_source(g)
    ctx.rectangle(gx0, gy1 - 8, gx1 - gx0, 8)
    ctx.fill()
    ctx.restore()
    glass_path(ctx, 0.5)
    ctx.set_source_rgba(0.75, 0.8, 0.9, 0.22)
    ctx.set_line_width(1.0)
    ctx.stroke()
    img = surface_to_rgba(surface)[..., :3].astype(np.float64)

    mask = new_surface(w, h)
    m = context(mask)
    glass_path(m, 1.0)
    m.set_source_rgba(1, 1, 1, 1)
    m.fill()
    glass = surface_to_rgba(mask)[..., 3].astype(np.float64) / 255.0
    return img, glass


def gaussian(xx, yy, cx, cy, sx, sy):
    return np.exp(-(((xx - cx) / sx) ** 2 + ((yy - cy) / sy) ** 2) / 2.0)


def valve_warmth(f):
    """Heater glow: reaches most of its strength over the warm-up frames, then creeps on."""
    return 0.72 * (f / 24.0) ** 1.1 if f <= 24 else 0.72 + 0.28 * (f - 24) / (VALVE_FRAMES - 1 - 24)


def valve_blue(f):
    """The blue glow on the glass, which follows the signal."""
    return 0.0 if f <= 10 else ((f - 10) / (VALVE_FRAMES - 1 - 10)) ** 1.3


class ValveArt:
    def __init__(self, plate):
        x, y, w, h = CONTROLS["valve"]
        self.cover = valve_hole_cover()
        self.scene, glass = valve_scene()
        self.plate = plate  # the grille plate as float RGB, from the static panel
        yy, xx = np.mgrid[0:h, 0:w].astype(np.float64)
        inside = np.clip(np.minimum.reduce([xx - 6, w - 7 - xx, yy - 6, h - 7 - yy]) / 6.0, 0.0, 1.0)
        self.inside = inside
        span = (xx > 64) & (xx < 176)
        slot = gaussian(xx, yy, 120, 55, 200, 1.6) * span
        ends = gaussian(xx, yy, 61, 55, 2.5, 7) + gaussian(xx, yy, 179, 55, 2.5, 7)
        self.cathode = slot + 0.8 * ends
        self.halo = gaussian(xx, yy, 120, 55, 46, 11) * glass
        edge = np.clip(1.0 - np.abs(yy - 55) / 29.0, 0.0, 1.0)
        rim = (1.0 - edge) ** 2
        self.blue = (gaussian(xx, yy, 120, 55, 62, 40) * (0.35 + 1.1 * rim) + 0.25 * gaussian(xx, yy, 120, 55, 90, 9)) * glass
        self.spill = gaussian(xx, yy, 120, 55, 80, 34) * inside

    def frame(self, f):
        warm = valve_warmth(f)
        blue = valve_blue(f)
        # every channel of every term rises with the frame, so the glow never dims
        cathode = np.array([255.0 * warm**0.6, 170.0 * warm**1.4, 70.0 * warm**2.2]) * 1.6
        halo = np.array([260.0 * warm, 115.0 * warm**1.3, 34.0 * warm**1.8])
        tint = np.array([60.0, 125.0, 255.0]) * blue
        light = self.cathode[..., None] * cathode + self.halo[..., None] * halo + self.blue[..., None] * tint
        scene = self.scene + 255.0 * (1.0 - np.exp(-light / 230.0))
        spill = self.spill[..., None] * (np.array([40.0, 22.0, 10.0]) * warm + np.array([12.0, 24.0, 50.0]) * blue)
        plate = self.plate + spill
        out = plate * (1.0 - self.cover[..., None]) + scene * self.cover[..., None]
        out = np.where(self.inside[..., None] > 0, out, self.plate)
        return np.clip(out, 0, 255)


def draw_valve_window(ctx):
    x, y, w, h = CONTROLS["valve"]
    # the grille plate: dark lacquered steel
    recessed_window(ctx, x, y, w, h, 3, 0.65, 0.5, 0x2E3034, 0x1B1C1F)
    rounded_rect(ctx, x + 6.5, y + 6.5, w - 13, h - 13, 3)
    ctx.set_source_rgba(0, 0, 0, 0.6)
    ctx.set_line_width(1)
    ctx.stroke()
    rounded_rect(ctx, x + 7.5, y + 7.5, w - 15, h - 15, 3)
    ctx.set_source_rgba(1, 1, 1, 0.06)
    ctx.stroke()
    for sx, sy in ((x + 3.5, y + 3.5), (x + w - 3.5, y + 3.5), (x + 3.5, y + h - 3.5), (x + w - 3.5, y + h - 3.5)):
        ctx.set_source_rgba(*rgb(0x55575C))
        ctx.arc(sx, sy, 1.6, 0, 2 * math.pi)
        ctx.fill()


# --- lower panel


def draw_lower_panel(ctx):
    x0, x1 = CHEEK, W - CHEEK
    g = cairo.LinearGradient(0, LOWER_TOP, 0, H)
    g.add_color_stop_rgba(0, *rgb(0x34363A))
    g.add_color_stop_rgba(0.08, *rgb(0x2C2D30))
    g.add_color_stop_rgba(1, *rgb(0x222325))
    ctx.set_source(g)
    ctx.rectangle(x0, LOWER_TOP, x1 - x0, H - LOWER_TOP)
    ctx.fill()
    # the panel falls off a little towards its sides and bottom
    g = cairo.RadialGradient(W / 2, LOWER_TOP + 90, 60, W / 2, LOWER_TOP + 90, 330)
    g.add_color_stop_rgba(0, 1, 1, 1, 0.035)
    g.add_color_stop_rgba(1, 0, 0, 0, 0.22)
    ctx.set_source(g)
    ctx.rectangle(x0, LOWER_TOP, x1 - x0, H - LOWER_TOP)
    ctx.fill()
    ctx.set_source_rgba(1, 1, 1, 0.08)
    ctx.rectangle(x0, LOWER_TOP, x1 - x0, 1)
    ctx.fill()
    # a fine rule between the switch row and the page's knobs
    ctx.set_source_rgba(0, 0, 0, 0.45)
    ctx.rectangle(40, 368, 390, 1)
    ctx.fill()
    ctx.set_source_rgba(1, 1, 1, 0.05)
    ctx.rectangle(40, 369, 390, 1)
    ctx.fill()
    for sx, sy in ((27, LOWER_TOP + 12), (W - 27, LOWER_TOP + 12), (27, H - 12), (W - 27, H - 12)):
        draw_screw(ctx, sx, sy, 4.2, light=False)


CAPTION = rgb(0xD8D6CE)
SCALE = rgb(0xC9C6BC)


def draw_knob_static(ctx, name):
    x, y, w, h = CONTROLS[name]
    k = KNOBS[name]
    cx, cy, r, frames = x + k["cx"], y + k["cy"], k["r"], k["frames"]
    # socket: a recessed well
    g = cairo.LinearGradient(0, cy - r - 5, 0, cy + r + 5)
    g.add_color_stop_rgba(0, *rgb(0x0E0E0F))
    g.add_color_stop_rgba(1, *rgb(0x3A3B3E))
    ctx.set_source(g)
    ctx.arc(cx, cy, r + 4.5, 0, 2 * math.pi)
    ctx.fill()
    ctx.set_source_rgba(*rgb(0x141416))
    ctx.arc(cx, cy, r + 3.0, 0, 2 * math.pi)
    ctx.fill()
    # scale
    if k["scale"] == "db":
        labels = [(v / 20.0, str(v)) for v in (0, 5, 10, 15, 20)]
        minors = [v / 20.0 for v in range(21)]
    else:
        labels = [(v / 10.0, str(v)) for v in range(0, 11, 2)]
        minors = [v / 10.0 for v in range(11)]
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    for v in minors:
        a = value_angle(v, frames)
        major = any(abs(v - lv) < 1e-9 for lv, _ in labels)
        r0, r1 = r + 6.5, r + (11.0 if major else 9.0)
        ctx.set_line_width(1.3 if major else 0.9)
        ctx.set_source_rgba(*SCALE)
        ctx.move_to(cx + r0 * math.sin(a), cy - r0 * math.cos(a))
        ctx.line_to(cx + r1 * math.sin(a), cy - r1 * math.cos(a))
        ctx.stroke()
    size = 7.4 if r < 26 else 8.2
    for v, label in labels:
        a = value_angle(v, frames)
        rl = r + 17.0
        draw_text(ctx, label, cx + rl * math.sin(a), cy - rl * math.cos(a) + size * 0.36, size, SCALE,
                  family=SANS, bold=False)
    if k["scale"] == "db":
        draw_text(ctx, "dB", cx, cy + r + 12.5, 6.2, rgb(0x8E8C86), family=SANS, bold=False)
    draw_text(ctx, k["caption"], cx, y + h - 7.0, 8.6 if r < 26 else 9.4, CAPTION, family=SANS,
              spacing=1.3, engrave=((0, 0, 0, 0.85), 1.0))


def spun_cap(cx, cy, rc, size):
    """A lathe-turned aluminium cap lit from the upper left; the light does not turn with the knob."""
    yy, xx = np.mgrid[0:size, 0:size].astype(np.float64) + 0.5
    t = np.arctan2(yy - cy, xx - cx)
    d = np.hypot(xx - cx, yy - cy)
    v = 0.60 + 0.17 * np.cos(2 * (t + math.radians(55))) + 0.04 * np.cos(6 * t + 1.0)
    v += 0.025 * np.sin(d * 2.1) - 0.10 * (d / rc) ** 3
    grey = np.clip(v, 0, 1) * 255.0
    return np.stack([grey * 0.99, grey, grey * 1.02], axis=-1)


def draw_knob(ctx, name, frame):
    x, y, w, h = CONTROLS[name]
    k = KNOBS[name]
    cx, cy, r, frames = x + k["cx"], y + k["cy"], k["r"], k["frames"]
    a = knob_angle(frame, frames)
    # shadow
    for i, alpha in enumerate((0.16, 0.16, 0.14, 0.12)):
        ctx.set_source_rgba(0, 0, 0, alpha)
        ctx.arc(cx + 0.8, cy + 1.6 + 0.4 * i, r + 0.6 + 0.5 * i, 0, 2 * math.pi)
        ctx.fill()
    # skirt with knurls turning with the knob
    g = cairo.RadialGradient(cx - r * 0.3, cy - r * 0.4, r * 0.1, cx, cy, r)
    g.add_color_stop_rgba(0, *rgb(0x3A3B3E))
    g.add_color_stop_rgba(1, *rgb(0x141416))
    ctx.set_source(g)
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.fill()
    ctx.set_line_width(1.0)
    teeth = 40
    for i in range(teeth):
        t = a + 2 * math.pi * i / teeth
        shade = 0.5 + 0.5 * math.cos(t + math.radians(45))
        ctx.set_source_rgba(1, 1, 1, 0.05 + 0.13 * shade)
        ctx.move_to(cx + (r - 3.2) * math.sin(t), cy - (r - 3.2) * math.cos(t))
        ctx.line_to(cx + (r - 0.6) * math.sin(t), cy - (r - 0.6) * math.cos(t))
        ctx.stroke()
    ctx.set_source_rgba(0, 0, 0, 0.7)
    ctx.set_line_width(0.8)
    ctx.arc(cx, cy, r - 0.4, 0, 2 * math.pi)
    ctx.stroke()
    # chamfer of the skirt catching the light from the upper left
    g = cairo.LinearGradient(cx - r, cy - r, cx + r, cy + r)
    g.add_color_stop_rgba(0, 1, 1, 1, 0.32)
    g.add_color_stop_rgba(0.5, 1, 1, 1, 0.04)
    g.add_color_stop_rgba(1, 1, 1, 1, 0.0)
    ctx.set_source(g)
    ctx.set_line_width(1.0)
    ctx.arc(cx, cy, r - 1.2, 0, 2 * math.pi)
    ctx.stroke()
    # spun aluminium cap
    rc = r * 0.72
    ctx.set_source_rgba(0, 0, 0, 0.5)
    ctx.arc(cx, cy + 0.8, rc + 0.8, 0, 2 * math.pi)
    ctx.fill()
    ctx.save()
    ctx.arc(cx, cy, rc, 0, 2 * math.pi)
    ctx.clip()
    ix, iy = int(math.floor(cx - rc - 1)), int(math.floor(cy - rc - 1))
    paint_array(ctx, spun_cap(cx - ix, cy - iy, rc, int(2 * rc + 4)), ix, iy)
    ctx.restore()
    g = cairo.RadialGradient(cx - rc * 0.3, cy - rc * 0.5, 0, cx, cy, rc)
    g.add_color_stop_rgba(0, 1, 1, 1, 0.25)
    g.add_color_stop_rgba(0.7, 1, 1, 1, 0.0)
    g.add_color_stop_rgba(1, 0, 0, 0, 0.25)
    ctx.set_source(g)
    ctx.arc(cx, cy, rc, 0, 2 * math.pi)
    ctx.fill()
    ctx.set_source_rgba(1, 1, 1, 0.35)
    ctx.set_line_width(0.8)
    ctx.arc(cx, cy, rc - 0.4, math.radians(180), math.radians(360))
    ctx.stroke()
    # pointer: an engraved line across the cap onto the skirt
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    sa, ca = math.sin(a), math.cos(a)
    ctx.set_source_rgba(0, 0, 0, 0.55)
    ctx.set_line_width(max(2.4, r * 0.11))
    ctx.move_to(cx + rc * 0.25 * sa, cy - rc * 0.25 * ca + 0.6)
    ctx.line_to(cx + (r - 2.0) * sa, cy - (r - 2.0) * ca + 0.6)
    ctx.stroke()
    ctx.set_source_rgba(*rgb(0xFFF6E6))
    ctx.set_line_width(max(1.6, r * 0.075))
    ctx.move_to(cx + rc * 0.25 * sa, cy - rc * 0.25 * ca)
    ctx.line_to(cx + (r - 2.0) * sa, cy - (r - 2.0) * ca)
    ctx.stroke()


# --- lever switches

SWITCHES = {
    "valveBypass": dict(cx=37.0, cy=55.0, title="VALVE", up="ON", down="OFF"),
    "valveMode": dict(cx=36.0, cy=55.0, title="MODE", up="TRIODE", down="PENTODE"),
}


def lit_disc(ctx, cx, cy, r, light, stops):
    """A round metal part lit from the upper left: light = (dx, dy, inner radius) of the highlight."""
    dx, dy, inner = light
    g = cairo.RadialGradient(cx - dx, cy - dy, inner, cx, cy, r)
    for position, colour in stops:
        g.add_color_stop_rgba(position, *rgb(colour))
    ctx.set_source(g)
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.fill()


def draw_switch_static(ctx, name):
    x, y, w, h = CONTROLS[name]
    s = SWITCHES[name]
    cx, cy = x + s["cx"], y + s["cy"]
    draw_text(ctx, s["title"], cx, y + 12.0, 8.6, CAPTION, family=SANS, spacing=1.3,
              engrave=((0, 0, 0, 0.85), 1.0))
    draw_text(ctx, s["up"], cx, y + 24.5, 7.2, SCALE, family=SANS, spacing=0.6)
    draw_text(ctx, s["down"], cx, y + 95.0, 7.2, SCALE, family=SANS, spacing=0.6)
    # mounting plate
    rounded_rect(ctx, cx - 13.5, cy - 26.5, 27, 53, 4)
    g = cairo.LinearGradient(cx - 13, cy - 26, cx + 13, cy + 26)
    g.add_color_stop_rgba(0, *rgb(0x6A6D72))
    g.add_color_stop_rgba(1, *rgb(0x2A2B2E))
    ctx.set_source(g)
    ctx.fill()
    rounded_rect(ctx, cx - 12.5, cy - 25.5, 25, 51, 3.5)
    g = cairo.LinearGradient(0, cy - 26, 0, cy + 26)
    g.add_color_stop_rgba(0, *rgb(0x3C3E42))
    g.add_color_stop_rgba(1, *rgb(0x26272A))
    ctx.set_source(g)
    ctx.fill()
    for sy in (cy - 21.0, cy + 21.0):
        draw_screw(ctx, cx, sy, 2.4, light=False)
    # hex nut and bushing
    ctx.set_source_rgba(0, 0, 0, 0.5)
    ctx.arc(cx + 0.8, cy + 1.2, 9.5, 0, 2 * math.pi)
    ctx.fill()
    ctx.new_path()
    for i in range(6):
        t = math.radians(30 + 60 * i)
        ctx.line_to(cx + 9.0 * math.cos(t), cy + 9.0 * math.sin(t))
    ctx.close_path()
    g = cairo.LinearGradient(cx - 9, cy - 9, cx + 9, cy + 9)
    g.add_color_stop_rgba(0, *rgb(0xE4E6E9))
    g.add_color_stop_rgba(0.5, *rgb(0x9A9DA2))
    g.add_color_stop_rgba(1, *rgb(0x4E5055))
    ctx.set_source(g)
    ctx.fill()
    lit_disc(ctx, cx, cy, 5.5, (1.5, 1.5, 0.0), ((0, 0xC8CACE), (1, 0x4A4C50)))


def draw_lever(ctx, name, up):
    x, y, w, h = CONTROLS[name]
    s = SWITCHES[name]
    cx, cy = x + s["cx"], y + s["cy"]
    sign = -1.0 if up else 1.0
    tip_y = cy + sign * 21.0
    # shadow of the bat on the plate
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_source_rgba(0, 0, 0, 0.45)
    ctx.set_line_width(6.0)
    ctx.move_to(cx + 2.5, cy + 2.5)
    ctx.line_to(cx + 4.0, tip_y + 3.5)
    ctx.stroke()
    ctx.arc(cx + 4.0, tip_y + 3.5, 5.0, 0, 2 * math.pi)
    ctx.fill()
    # the bat: a tapered chrome rod with a ball tip
    ctx.move_to(cx - 3.4, cy)
    ctx.line_to(cx - 2.2, tip_y)
    ctx.line_to(cx + 2.2, tip_y)
    ctx.line_to(cx + 3.4, cy)
    ctx.close_path()
    g = cairo.LinearGradient(cx - 3.4, 0, cx + 3.4, 0)
    g.add_color_stop_rgba(0, *rgb(0x5C5F64))
    g.add_color_stop_rgba(0.35, *rgb(0xF4F6F8))
    g.add_color_stop_rgba(0.6, *rgb(0xA8ABB0))
    g.add_color_stop_rgba(1, *rgb(0x3E4044))
    ctx.set_source(g)
    ctx.fill()
    lit_disc(ctx, cx, tip_y, 4.6, (1.6, 1.8, 0.3), ((0, 0xFFFFFF), (0.5, 0xB4B7BC), (1, 0x46484C)))
    # bushing cap drawn over the bat's root
    lit_disc(ctx, cx, cy, 4.0, (1.2, 1.2, 0.0), ((0, 0xDADCE0), (1, 0x5A5C60)))


# --- toolbar moving parts


def draw_arrow(ctx, name, bright):
    x, y, w, h = CONTROLS[name]
    cx, cy = x + w / 2, y + h / 2
    d = -1.0 if name == "previous" else 1.0
    ctx.move_to(cx + d * 4.0, cy)
    ctx.line_to(cx - d * 3.0, cy - 5.5)
    ctx.line_to(cx - d * 3.0, cy + 5.5)
    ctx.close_path()
    ctx.set_source_rgba(*rgb(0xEEF2F6 if bright else 0x7E8288))
    ctx.fill()


def draw_key(ctx, name, down):
    x, y, w, h = CONTROLS[name]
    kx, ky, kw, kh = x + 2, y + 2, w - 4, h - 4
    rounded_rect(ctx, kx, ky, kw, kh, 1.5)
    ends = (0xD4D7DB, 0xA9ADB2) if down else (0x4A4B4E, 0x2E2F31)
    ctx.set_source(linear(0, ky, 0, ky + kh, ((0, ends[0]), (1, ends[1]))))
    ctx.fill()
    ctx.set_source_rgba(1, 1, 1, 0.5 if down else 0.16)
    ctx.rectangle(kx + 1.5, ky + 0.5, kw - 3, 1)
    ctx.fill()


def draw_power(ctx, on):
    x, y, w, h = CONTROLS["bypass"]
    cx, cy = x + w / 2, y + h / 2
    g = cairo.LinearGradient(0, cy - 12, 0, cy + 12)
    g.add_color_stop_rgba(0, *rgb(0x4A4B4E))
    g.add_color_stop_rgba(1, *rgb(0x262729))
    ctx.set_source(g)
    ctx.arc(cx, cy, 12.0, 0, 2 * math.pi)
    ctx.fill()
    ctx.set_source_rgba(1, 1, 1, 0.18)
    ctx.set_line_width(1)
    ctx.arc(cx, cy, 11.5, math.radians(200), math.radians(340))
    ctx.stroke()
    colour = rgb(0xFF8A1E) if on else rgb(0x8A8E94)
    if on:
        glow = cairo.RadialGradient(cx, cy, 0, cx, cy, 11.5)
        glow.add_color_stop_rgba(0, 1.0, 0.55, 0.1, 0.35)
        glow.add_color_stop_rgba(1, 1.0, 0.55, 0.1, 0.0)
        ctx.set_source(glow)
        ctx.arc(cx, cy, 11.5, 0, 2 * math.pi)
        ctx.fill()
    ctx.set_source_rgba(*colour)
    ctx.set_line_width(1.8)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.arc(cx, cy + 0.5, 6.0, math.radians(-50), math.radians(230))
    ctx.stroke()
    ctx.move_to(cx, cy - 7.0)
    ctx.line_to(cx, cy - 0.5)
    ctx.stroke()


def draw_vu_marker(ctx, name, frame):
    x, y, w, h = CONTROLS[name]
    mx = x + vu_marker_x(frame) + 0.5
    upper = name == "vuLeft"
    y0, y1 = (y + 3.5, y + 15.5) if upper else (y + 5.5, y + 17.5)
    g = cairo.LinearGradient(mx - 3.5, 0, mx + 3.5, 0)
    g.add_color_stop_rgba(0, 1, 1, 1, 0)
    g.add_color_stop_rgba(0.5, 1, 1, 1, 0.28)
    g.add_color_stop_rgba(1, 1, 1, 1, 0)
    ctx.set_source(g)
    ctx.rectangle(mx - 3.5, y0 - 0.5, 7, y1 - y0 + 1)
    ctx.fill()
    ctx.set_source_rgba(1, 1, 1, 1)
    ctx.rectangle(mx - 1.0, y0, 2.0, y1 - y0)
    ctx.fill()


# ---------------------------------------------------------------- composition


class Panel:
    def __init__(self):
        rng = np.random.default_rng(SEED)
        self.static = {}
        self.plate = None
        surface = new_surface(W, H)
        ctx = context(surface)
        ctx.set_source_rgba(0, 0, 0, 1)
        ctx.paint()
        draw_face(ctx, rng)
        draw_lower_panel(ctx)
        for cx0, phase in ((0, 0.0), (W - CHEEK, 2.1)):
            ctx.save()
            ctx.rectangle(cx0, TOOLBAR_H, CHEEK, H - TOOLBAR_H)
            ctx.clip()
            paint_array(ctx, wood(rng, CHEEK, H - TOOLBAR_H, phase), cx0, TOOLBAR_H)
            ctx.restore()
            ctx.set_source_rgba(0, 0, 0, 0.55)
            ctx.rectangle(CHEEK if cx0 == 0 else W - CHEEK - 1, TOOLBAR_H, 1, H - TOOLBAR_H)
            ctx.fill()
        draw_toolbar(ctx)
        draw_vu_window(ctx)
        draw_valve_window(ctx)
        draw_title_art(ctx)
        for name in ("drive", "bias"):
            draw_knob_static(ctx, name)
        for name in SWITCHES:
            draw_switch_static(ctx, name)
        common = surface_to_rgba(surface)
        for page, knobs in ((1, PAGE_ONE), (2, PAGE_TWO)):
            s = rgba_to_surface(common)
            c = context(s)
            for name in knobs:
                draw_knob_static(c, name)
            self.static[page] = surface_to_rgba(s)
        x, y, w, h = CONTROLS["valve"]
        self.plate = common[y : y + h, x : x + w, :3].astype(np.float64)
        self.valve = ValveArt(self.plate)
        self.background = {p: self.compose(p, {}) for p in (1, 2)}

    def page_controls(self, page):
        names = ["logo", "previous", "next", "bypass", "key0", "key1", "key2", "key3", "vuLeft", "vuRight", "valve",
                 "drive", "bias", "valveBypass", "valveMode"]
        return names + list(PAGE_ONE if page == 1 else PAGE_TWO)

    def render_state(self, page, name, state):
        """The control's bounds from the static panel with its moving part drawn in a state, clipped to its inner rect."""
        x, y, w, h = CONTROLS[name]
        crop = np.ascontiguousarray(self.static[page][y : y + h, x : x + w])
        if name == "logo":
            return crop
        if name == "valve":
            return float_to_rgba(self.valve.frame(state))
        ix, iy, iw, ih = inner_rect(name)
        surface = rgba_to_surface(crop)
        ctx = context(surface)
        ctx.translate(-x, -y)
        ctx.rectangle(ix, iy, iw, ih)
        ctx.clip()
        if name in KNOBS:
            draw_knob(ctx, name, state)
        elif name in SWITCHES:
            draw_lever(ctx, name, state == 1)
        elif name in ("previous", "next"):
            draw_arrow(ctx, name, state == 1)
        elif name.startswith("key"):
            draw_key(ctx, name, state == 1)
        elif name == "bypass":
            draw_power(ctx, state == 1)
        elif name.startswith("vu"):
            draw_vu_marker(ctx, name, state)
        return surface_to_rgba(surface)

    def place(self, img, page, name, state):
        """Writes one control's inner rect in a state into a full-panel image."""
        x, y = CONTROLS[name][:2]
        ix, iy, iw, ih = inner_rect(name)
        part = self.render_state(page, name, state)
        img[iy : iy + ih, ix : ix + iw] = part[iy - y : iy - y + ih, ix - x : ix - x + iw]

    def compose(self, page, states):
        img = self.static[page].copy()
        for name in self.page_controls(page):
            self.place(img, page, name, states.get(name, 0))
        return img

    def crop_states(self, name, states):
        """Each state of one control: the page background with only this control's inner rect redrawn."""
        page = 2 if name in PAGE_TWO else 1
        x, y, w, h = CONTROLS[name]
        frames = []
        for state in states:
            out = self.background[page].copy()
            self.place(out, page, name, state)
            frames.append(out[y : y + h, x : x + w].copy())
        return frames


def strip(frames):
    return np.concatenate(frames, axis=0)


# ---------------------------------------------------------------- free-standing pictures


def transparent_picture(w, h, draw, ss=4):
    surface = new_surface(w * ss, h * ss)
    ctx = context(surface)
    ctx.scale(ss, ss)
    draw(ctx)
    big = surface_to_rgba(surface).astype(np.float64)
    # downsample in premultiplied form so edges keep their colour
    a = big[..., 3:4] / 255.0
    pre = np.concatenate([big[..., :3] * a, a], axis=-1).reshape(h, ss, w, ss, 4).mean(axis=(1, 3))
    alpha = pre[..., 3:4]
    colour = np.where(alpha > 0, pre[..., :3] / np.maximum(alpha, 1e-9), 0)
    out = np.empty((h, w, 4), dtype=np.uint8)
    out[..., :3] = np.clip(np.round(colour), 0, 255)
    out[..., 3] = np.clip(np.round(alpha[..., 0] * 255), 0, 255)
    out[out[..., 3] == 0] = 0
    return out


def padlock(ctx, locked):
    grey = rgb(0xB4B8BE)
    ctx.set_source_rgba(*grey)
    rounded_rect(ctx, 2.0, 5.5, 8.0, 6.0, 1.2)
    ctx.fill()
    ctx.set_source_rgba(0, 0, 0, 1)
    ctx.set_operator(cairo.OPERATOR_CLEAR)
    ctx.rectangle(5.4, 7.4, 1.2, 2.4)
    ctx.fill()
    ctx.set_operator(cairo.OPERATOR_OVER)
    ctx.set_source_rgba(*grey)
    ctx.set_line_width(1.5)
    if locked:
        ctx.move_to(3.6, 5.8)
        ctx.line_to(3.6, 3.9)
        ctx.arc(6.0, 3.9, 2.4, math.pi, 2 * math.pi)
        ctx.line_to(8.4, 5.8)
    else:
        ctx.move_to(3.6, 5.8)
        ctx.line_to(3.6, 2.9)
        ctx.arc(6.0, 2.9, 2.4, math.pi, 2 * math.pi)
        ctx.line_to(8.4, 3.6)
    ctx.stroke()


def about_logo(ctx):
    cx, cy = 143.0, 34.0
    for side in (-1, 1):
        g = cairo.LinearGradient(cx + side * 34, 0, cx + side * 128, 0)
        g.add_color_stop_rgba(0, 0.78, 0.58, 0.25, 0.9)
        g.add_color_stop_rgba(1, 0.78, 0.58, 0.25, 0.0)
        ctx.set_source(g)
        x0, x1 = sorted((cx + side * 34, cx + side * 128))
        ctx.rectangle(x0, cy - 0.75, x1 - x0, 1.5)
        ctx.fill()
    draw_mark(ctx, cx, cy, 29)


def close_button(ctx):
    c = 9.0
    ctx.set_source_rgba(*rgb(0xD8DBE0))
    ctx.arc(c, c, 8.6, 0, 2 * math.pi)
    ctx.fill()
    ctx.set_source_rgba(*rgb(0x1A1A19))
    ctx.arc(c, c, 7.3, 0, 2 * math.pi)
    ctx.fill()
    ctx.set_source_rgba(1, 1, 1, 1)
    ctx.set_line_width(1.8)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    d = 3.2
    ctx.move_to(c - d, c - d)
    ctx.line_to(c + d, c + d)
    ctx.move_to(c + d, c - d)
    ctx.line_to(c - d, c + d)
    ctx.stroke()


# ---------------------------------------------------------------- main


def main():
    out_dir = sys.argv[1]
    preview_dir = sys.argv[2] if len(sys.argv) > 2 else None
    panel = Panel()
    images = {}
    images["backgroundMainImage"] = panel.background[1]
    images["backgroundInputOutputImage"] = panel.background[2]
    images["logoButtonImage"] = panel.crop_states("logo", [0])[0]
    images["previousImage"], images["previousDownImage"] = panel.crop_states("previous", [0, 1])
    images["nextImage"], images["nextDownImage"] = panel.crop_states("next", [0, 1])
    images["bypassImage"], images["bypassDownImage"] = panel.crop_states("bypass", [0, 1])
    images["toolbarButtonImage"], images["toolbarButtonDownImage"] = panel.crop_states("key0", [0, 1])
    images["vuStripLeftImage"] = strip(panel.crop_states("vuLeft", range(VU_FRAMES)))
    images["vuStripRightImage"] = strip(panel.crop_states("vuRight", range(VU_FRAMES)))
    for name, member in (("drive", "driveStripImage"), ("bias", "biasStripImage"), ("bass", "bassStripImage"),
                         ("treble", "trebleStripImage"), ("harmonics", "harmonicsStripImage"),
                         ("input", "inputGainStripImage"), ("output", "outputGainStripImage")):
        images[member] = strip(panel.crop_states(name, range(KNOBS[name]["frames"])))
    images["valveModeImage"], images["valveModeDownImage"] = panel.crop_states("valveMode", [0, 1])
    images["valveBypassImage"], images["valveBypassDownImage"] = panel.crop_states("valveBypass", [0, 1])
    images["valveStrip"] = strip(panel.crop_states("valve", range(VALVE_FRAMES)))
    images["unlockedIcon"] = transparent_picture(12, 12, lambda c: padlock(c, False))
    images["lockedIcon"] = transparent_picture(12, 12, lambda c: padlock(c, True))
    images["aboutLogo"] = transparent_picture(286, 68, about_logo, ss=2)
    images["aboutCloseButton"] = transparent_picture(18, 18, close_button)

    # The key image stands at four places: they must all look the same.
    kx, ky, kw, kh = CONTROLS["key0"]
    for page in (1, 2):
        for name in ("key1", "key2", "key3"):
            x, y, w, h = CONTROLS[name]
            assert np.array_equal(panel.background[page][y : y + h, x : x + w],
                                  panel.background[page][ky : ky + kh, kx : kx + kw]), name
    means = [images["valveStrip"][f * 110 : (f + 1) * 110, :, :3].astype(np.float64).mean() for f in range(VALVE_FRAMES)]
    assert all(b > a for a, b in zip(means, means[1:])), "valve glow must rise frame by frame"

    os.makedirs(out_dir, exist_ok=True)
    for name, rgba in sorted(images.items()):
        write_png(os.path.join(out_dir, name + ".png"), np.ascontiguousarray(rgba))
    if preview_dir:
        os.makedirs(preview_dir, exist_ok=True)
        previews = {"page1.png": panel.background[1], "page2.png": panel.background[2]}
        demo = {"vuLeft": 40, "vuRight": 33, "valve": 36, "drive": 40, "bias": 20, "bass": 16, "harmonics": 48,
                "treble": 47, "input": 63, "output": 32, "valveBypass": 1, "valveMode": 1, "bypass": 1, "key1": 1,
                "next": 1}
        previews["page1_demo.png"] = panel.compose(1, demo)
        previews["page2_demo.png"] = panel.compose(2, demo)
        for name, rgba in previews.items():
            write_png(os.path.join(preview_dir, name), rgba)


if __name__ == "__main__":
    main()
