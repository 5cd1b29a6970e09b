#!/usr/bin/env python3
"""Draws the game's card strip, logo, window icon, desktop icons and hand cursor into
resources/, with the Windows program's icon and cursor files made from the same pictures."""

# Everything is drawn from signed distance functions and anti-aliased by
# supersampling, with the standard library only, so that the art can be
# regenerated anywhere; nothing is random, so every run writes the same bytes.
# The game's art also comes for screens of two and three times the density
# (name@2x.bmp): the same drawings on a finer pixel grid, not enlargements.

import colorsys
import math
import os
import struct
import sys
import zlib

SS = 4  # samples per pixel side near an edge
NAVY = (0, 0, 128)
TILE_W, TILE_H, TILES = 80, 70, 17


# ---------------------------------------------------------------- colours

def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def mix(a, b, t):
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t)


def lighten(c, t):
    return mix(c, (255, 255, 255), t)


def darken(c, t):
    return mix(c, (0, 0, 0), t)


def smooth(e0, e1, x):
    t = clamp((x - e0) / (e1 - e0))
    return t * t * (3 - 2 * t)


# ---------------------------------------------------------------- canvas

class Canvas:
    """Straight-alpha RGBA floats; opaque canvases simply stay at alpha 1.
    Drawings place things in logical pixels; a canvas of scale s has s x s
    pixels for each of them (w and h are its own pixels)."""

    def __init__(self, w, h, bg, alpha=1.0, scale=1):
        self.scale = scale
        self.w, self.h = w * scale, h * scale
        self.px = [[float(bg[0]), float(bg[1]), float(bg[2]), alpha] for _ in range(self.w * self.h)]

    def blend(self, i, r, g, b, a):
        if a <= 0.0:
            return
        p = self.px[i]
        da = p[3] * (1.0 - a)
        oa = a + da
        p[0] = (r * a + p[0] * da) / oa
        p[1] = (g * a + p[1] * da) / oa
        p[2] = (b * a + p[2] * da) / oa
        p[3] = oa

    def rgb_rows(self):
        rows = []
        for y in range(self.h):
            row = []
            for x in range(self.w):
                p = self.px[y * self.w + x]
                row.append(tuple(int(clamp(round(c), 0, 255)) for c in p[:3]))
            rows.append(row)
        return rows

    def copy_from(self, src, dx, dy):
        """Copies a canvas of the same scale to a logical point."""
        dx, dy = dx * self.scale, dy * self.scale
        for y in range(src.h):
            for x in range(src.w):
                self.px[(y + dy) * self.w + x + dx] = list(src.px[y * src.w + x])

    def logical(self, px, py):
        """The logical point at the centre of a pixel."""
        return (px + 0.5) / self.scale, (py + 0.5) / self.scale


class Xform:
    """Maps canvas pixels to a drawing's own units: a translation, a turn and a scale."""

    def __init__(self, ox, oy, angle=0.0, scale=1.0):
        self.ox, self.oy, self.k = ox, oy, scale
        self.c, self.s = math.cos(math.radians(angle)), math.sin(math.radians(angle))

    def local(self, x, y):
        dx, dy = x - self.ox, y - self.oy
        return ((dx * self.c + dy * self.s) / self.k, (-dx * self.s + dy * self.c) / self.k)


_OFFS = [(i + 0.5) / SS - 0.5 for i in range(SS)]


def draw(cv, xf, sdf, shade, edges=(0.0,), bbox=None):
    """Composites one layer. sdf gives the distance to the layer's outline in
    local units; shade(u, v, d) gives (r, g, b, a) or None, with d in logical
    pixels. Pixels whose distance stays clear of every edge in `edges` are
    uniform enough for one sample (distance functions change by at most one
    pixel per pixel); the others are supersampled. bbox is in logical pixels."""
    s = cv.scale
    x0, y0, x1, y1 = (v * s for v in bbox) if bbox else (0, 0, cv.w, cv.h)
    k = xf.k
    n = SS * SS
    for py in range(max(0, y0), min(cv.h, y1)):
        for px in range(max(0, x0), min(cv.w, x1)):
            u, v = xf.local(*cv.logical(px, py))
            d = sdf(u, v) * k
            i = py * cv.w + px
            if all(abs(d - e) * s > 0.75 for e in edges):
                c = shade(u, v, d)
                if c is not None:
                    cv.blend(i, *c)
                continue
            ar = ag = ab = aa = 0.0
            for oy in _OFFS:
                for ox in _OFFS:
                    su, sv = xf.local((px + 0.5 + ox) / s, (py + 0.5 + oy) / s)
                    c = shade(su, sv, sdf(su, sv) * k)
                    if c is not None:
                        r, g, b, a = c
                        ar += r * a
                        ag += g * a
                        ab += b * a
                        aa += a
            if aa > 0.0:
                cv.blend(i, ar / aa, ag / aa, ab / aa, aa / n)


# ---------------------------------------------------------------- distance functions

def sd_circle(x, y, r):
    return math.hypot(x, y) - r


def sd_box(x, y, hw, hh, r=0.0):
    qx, qy = abs(x) - hw + r, abs(y) - hh + r
    return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r


def sd_segment(x, y, ax, ay, bx, by):
    pax, pay, bax, bay = x - ax, y - ay, bx - ax, by - ay
    ll = bax * bax + bay * bay
    h = clamp((pax * bax + pay * bay) / ll) if ll > 0 else 0.0
    return math.hypot(pax - bax * h, pay - bay * h)


def polygon(pts):
    """Signed distance to a simple polygon, negative inside."""
    pts = [(float(a), float(b)) for a, b in pts]

    def f(x, y):
        d = (x - pts[0][0]) ** 2 + (y - pts[0][1]) ** 2
        s = 1.0
        j = len(pts) - 1
        for i in range(len(pts)):
            vix, viy = pts[i]
            vjx, vjy = pts[j]
            ex, ey = vjx - vix, vjy - viy
            wx, wy = x - vix, y - viy
            h = clamp((wx * ex + wy * ey) / (ex * ex + ey * ey))
            bx, by = wx - ex * h, wy - ey * h
            dd = bx * bx + by * by
            if dd < d:
                d = dd
            c1, c2, c3 = y >= viy, y < vjy, ex * wy > ey * wx
            if (c1 and c2 and c3) or not (c1 or c2 or c3):
                s = -s
            j = i
        return s * math.sqrt(d)
    return f


def rounded_polygon(pts, r):
    """A polygon with corners rounded by r, keeping its outer size: shrink it
    towards its centre by r along every edge, then grow the distance by r.
    Exact for polygons with an inscribed circle centred on their centroid."""
    cx = math.fsum(p[0] for p in pts) / len(pts)
    cy = math.fsum(p[1] for p in pts) / len(pts)
    inner = -polygon(pts)(cx, cy)
    k = (inner - r) / inner
    f = polygon([(cx + (x - cx) * k, cy + (y - cy) * k) for x, y in pts])
    return lambda x, y: f(x, y) - r


def regular(n, radius, start_deg, cx=0.0, cy=0.0):
    return [(cx + radius * math.cos(math.radians(start_deg + 360.0 * i / n)),
             cy + radius * math.sin(math.radians(start_deg + 360.0 * i / n))) for i in range(n)]


def star_points(n, r_out, r_in, cx=0.0, cy=0.0):
    pts = []
    for i in range(2 * n):
        rr = r_out if i % 2 == 0 else r_in
        a = math.radians(-90 + 180.0 * i / n)
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return pts


def union(*fs):
    return lambda x, y: min(f(x, y) for f in fs)


def tangent_point(px, py, cx, cy, r, side):
    """Where a line from (px, py) touches the circle (cx, cy, r); side picks which."""
    dx, dy = cx - px, cy - py
    dist = math.hypot(dx, dy)
    a = math.atan2(dy, dx) + side * math.asin(r / dist)
    t = math.sqrt(dist * dist - r * r)
    return (px + t * math.cos(a), py + t * math.sin(a))


# ---------------------------------------------------------------- the sixteen faces
# Each shape is centred on (0, 0) in tile pixels and about 44 pixels tall,
# two thirds of the card's height.

def shape_circle():
    return lambda x, y: sd_circle(x, y, 21.5)


def shape_square():
    return lambda x, y: sd_box(x, y, 19.5, 19.5, 4.0)


def shape_triangle():
    return rounded_polygon([(0, -23), (24, 18), (-24, 18)], 2.5)


def shape_diamond():
    # A tall rhombus, so that it is not just the square turned.
    return rounded_polygon([(0, -24), (16, 0), (0, 24), (-16, 0)], 1.5)


def shape_star():
    f = polygon(star_points(5, 24.5, 10.5, 0, 2))
    return lambda x, y: f(x, y) - 0.8


def shape_heart():
    r, cx, cy, tip = 12.0, 10.5, -8.5, 21.5
    right = tangent_point(0, tip, cx, cy, r, 1)
    left = tangent_point(0, tip, -cx, cy, r, -1)
    body = polygon([(0, tip), right, (cx, cy), (0, -13.0), (-cx, cy), left])
    return union(body, lambda x, y: sd_circle(x - cx, y - cy, r),
                 lambda x, y: sd_circle(x + cx, y - cy, r))


def shape_plus():
    return lambda x, y: min(sd_box(x, y, 21.5, 7.5, 2.5), sd_box(x, y, 7.5, 21.5, 2.5))


def shape_crescent():
    return lambda x, y: max(sd_circle(x + 2, y, 22), -sd_circle(x - 8.5, y + 5.5, 18))


def shape_hexagon():
    return rounded_polygon(regular(6, 24, -90), 2.0)


def shape_ring():
    return lambda x, y: abs(math.hypot(x, y) - 15.5) - 6.5


def shape_arrow():
    return polygon([(0, -24), (21, -2), (8, -2), (8, 23), (-8, 23), (-8, -2), (-21, -2)])


def shape_bolt():
    f = polygon([(-3, -24), (14, -24), (5, -6), (15, -6), (-7, 24), (-2, 3), (-13, 3)])
    return lambda x, y: f(x, y) - 0.6


def shape_drop():
    r, cy, tip = 15.5, 8.0, -24.0
    right = tangent_point(0, tip, 0, cy, r, -1)
    left = tangent_point(0, tip, 0, cy, r, 1)
    return union(polygon([(0, tip), right, (0, cy), left]),
                 lambda x, y: sd_circle(x, y - cy, r))


_LEAF_ANGLE = math.radians(-45)


def _leaf_axes(x, y):
    # Along the leaf's axis (from stem to tip, pointing up and right) and across it.
    ox, oy = x - 2.5, y + 2.5
    c, s = math.cos(_LEAF_ANGLE), math.sin(_LEAF_ANGLE)
    return ox * c + oy * s, -ox * s + oy * c


def shape_leaf():
    big, off = 26.5, 14.5  # two circles whose overlap is a lens 46 long, 24 wide

    def blade(x, y):
        a, b = _leaf_axes(x, y)
        return max(sd_circle(a, b - off, big), sd_circle(a, b + off, big))

    def stem(x, y):
        a, b = _leaf_axes(x, y)
        return sd_segment(a, b, -18, 0, -30, 0) - 2.2
    return union(blade, stem)


def leaf_vein(x, y):
    a, b = _leaf_axes(x, y)
    # The midrib bends a little, as a real one does.
    return sd_segment(a, b - 0.004 * (a + 18) * (14 - a), -18, 0, 14, 0) - 0.7


def shape_club():
    lobes = [(0, -11.5), (-11.5, 3.5), (11.5, 3.5)]
    stem = polygon([(-2.5, 4), (2.5, 4), (7.5, 22), (-7.5, 22)])

    def f(x, y):
        d = min(sd_circle(x - cx, y - cy, 10.5) for cx, cy in lobes)
        return min(d, sd_circle(x, y + 1, 7.5), stem(x, y))
    return f


def shape_sun():
    rays = []
    for i in range(8):
        a = math.radians(i * 45 - 90)
        ca, sa = math.cos(a), math.sin(a)
        pa = (-sa, ca)
        base, tipr, half = 14.5, 25.5, 6.2
        rays.append(rounded_polygon([
            (ca * base + pa[0] * half, sa * base + pa[1] * half),
            (ca * tipr, sa * tipr),
            (ca * base - pa[0] * half, sa * base - pa[1] * half)], 1.0))

    def f(x, y):
        d = sd_circle(x, y, 11.5)
        r = math.hypot(x, y)
        if r > 12.5:  # rays lie outside the disc; the disc alone bounds the rest
            for ray in rays:
                d = min(d, ray(x, y))
        return d
    return f


# (name, shape, base colour): sixteen silhouettes and sixteen hue families.
FACES = [
    ("circle", shape_circle, (222, 38, 44)),       # red
    ("square", shape_square, (38, 88, 214)),       # blue
    ("triangle", shape_triangle, (62, 64, 78)),    # charcoal
    ("diamond", shape_diamond, (218, 46, 190)),    # magenta
    ("star", shape_star, (124, 58, 190)),          # purple
    ("heart", shape_heart, (250, 128, 172)),       # pink
    ("plus", shape_plus, (14, 152, 146)),          # teal
    ("crescent", shape_crescent, (150, 158, 176)), # silver
    ("hexagon", shape_hexagon, (140, 86, 44)),     # brown
    ("ring", shape_ring, (28, 42, 120)),           # navy
    ("arrow", shape_arrow, (150, 206, 40)),        # lime
    ("bolt", shape_bolt, (250, 212, 36)),          # yellow
    ("drop", shape_drop, (58, 176, 238)),          # sky
    ("leaf", shape_leaf, (146, 26, 56)),           # maroon
    ("club", shape_club, (34, 140, 64)),           # green
    ("sun", shape_sun, (250, 142, 24)),            # orange
]


def draw_face_shape(cv, xf, sdf, base, bbox=None, outline=2.0, shadow=True, extent=24.0, weight=1.0):
    """A bold shape: soft drop shadow, darker outline, top-lit gradient fill.
    weight scales the shadow and the rim of light, in pixels, for large icons."""
    if shadow:
        k = xf.k
        sx, sy = 1.4 * weight / k, 1.9 * weight / k
        draw(cv, xf, lambda x, y: sdf(x - sx, y - sy),
             lambda u, v, d: (10, 10, 40, 0.32 * (1.0 - smooth(-1.5 * weight, 2.0 * weight, d))),
             edges=(), bbox=bbox)
    line = darken(base, 0.55)
    rim = -outline - 1.6 * weight
    top, bottom = lighten(base, 0.32), darken(base, 0.14)
    gloss = lighten(base, 0.55)

    def shade(u, v, d):
        if d > 0.0:
            return None
        if d > -outline:
            return line + (1.0,)
        c = mix(top, bottom, clamp((v + extent) / (2 * extent)))
        # A faint rim of light just inside the upper part of the outline.
        if d > rim and v < 0:
            c = mix(c, gloss, 0.35 * clamp(-v / extent))
        return c + (1.0,)
    draw(cv, xf, sdf, shade, edges=(0.0, -outline, rim), bbox=bbox)


# ---------------------------------------------------------------- cards

CARD_LINE = (42, 40, 66)
CARD_TOP, CARD_BOTTOM = (255, 253, 246), (236, 231, 216)
CARD_TRIM = (214, 190, 128)


def card_sdf(hw, hh, r):
    return lambda x, y: sd_box(x, y, hw, hh, r)


def draw_card_blank(cv, xf, hw, hh, r, bbox=None, trim=True, shadow=True, weight=1.0):
    """The light card: its shadow, a dark outline, a cream body and a gold trim line.
    weight scales the lines and the shadow, in pixels: 1 at the game's size."""
    body = card_sdf(hw, hh, r)
    if shadow:
        k = xf.k
        draw(cv, xf, lambda x, y: body(x - 1.0 * weight / k, y - 1.4 * weight / k),
             lambda u, v, d: (0, 0, 30, 0.55 * (1.0 - smooth(-1.0 * weight, 1.8 * weight, d))),
             edges=(), bbox=bbox)
    outline = 1.4 * weight

    def shade(u, v, d):
        if d > 0.0:
            return None
        if d > -outline:
            return CARD_LINE + (1.0,)
        return mix(CARD_TOP, CARD_BOTTOM, clamp((v + hh) / (2 * hh))) + (1.0,)
    draw(cv, xf, body, shade, edges=(0.0, -outline), bbox=bbox)
    if trim:
        inset = 4.0
        line = card_sdf(hw - inset, hh - inset, max(r - inset + 1.5, 1.0))
        draw(cv, xf, lambda x, y: abs(line(x, y)) - 0.5 * weight / xf.k,
             lambda u, v, d: CARD_TRIM + (1.0,) if d <= 0 else None, bbox=bbox)


BACK_RED, BACK_RED2 = (168, 22, 40), (132, 14, 32)
BACK_LINE = (92, 6, 22)
GOLD, GOLD_DARK = (238, 196, 92), (150, 104, 30)
BACK_BLUE = (26, 44, 130)


def draw_card_back(cv, xf, hw, hh, r, bbox=None, detail=True, shadow=True, weight=1.0, inset=None, frame=None):
    """The back: a red panel in a gold frame with a diamond lattice and a blue
    medallion holding a gold rosette. Without detail (icon size) the panel
    only carries one gold lozenge, which stays readable in a few pixels.
    weight scales the lines in pixels; inset (units) and frame (pixels) set
    the panel's margin and gold frame where a small icon needs whole pixels."""
    draw_card_blank(cv, xf, hw, hh, r, bbox, trim=False, shadow=shadow, weight=weight)
    k = xf.k
    if inset is None:
        inset = 4.5 if detail else 2.6
    if frame is None:
        frame = (1.2 if detail else 0.9) * weight
    pw, ph = hw - inset, hh - inset
    panel = card_sdf(pw, ph, max(r - inset + 1.0, 0.8))

    # Diamond lattice: two families of diagonal lines, the cells in two reds.
    cell_x, cell_y = 8.0, 7.0
    norm = 1.0 / math.hypot(1.0 / cell_x, 1.0 / cell_y)

    def panel_shade(u, v, d):
        if d > 0.0:
            return None
        if d > -frame:
            return GOLD + (1.0,)
        c = BACK_RED
        if detail:
            f1, f2 = u / cell_x + v / cell_y, u / cell_x - v / cell_y
            if (math.floor(f1) + math.floor(f2)) % 2:
                c = BACK_RED2
        c = mix(c, darken(c, 0.25), clamp((v + ph) / (2 * ph)))
        return c + (1.0,)
    draw(cv, xf, panel, panel_shade, edges=(0.0, -frame), bbox=bbox)

    if not detail:
        lozenge = rounded_polygon([(0, -ph * 0.55), (pw * 0.55, 0), (0, ph * 0.55), (-pw * 0.55, 0)], 0.3)
        draw(cv, xf, lozenge, lambda u, v, d: None if d > 0 else GOLD + (1.0,), bbox=bbox)
        return

    def lattice(x, y):
        f1, f2 = x / cell_x + y / cell_y, x / cell_x - y / cell_y
        dl = min(abs(f1 - round(f1)), abs(f2 - round(f2))) * norm
        return max(dl - 0.5 * weight / k, panel(x, y) + (frame + 0.3 * weight) / k)
    draw(cv, xf, lattice, lambda u, v, d: BACK_LINE + (0.85,) if d <= 0 else None, bbox=bbox)

    # Gold studs where the lines cross.
    def studs(x, y):
        f1, f2 = x / cell_x + y / cell_y, x / cell_x - y / cell_y
        a, b = round(f1), round(f2)
        cx, cy = (a + b) * cell_x / 2, (a - b) * cell_y / 2
        return max(math.hypot(x - cx, y - cy) - 0.9, panel(x, y) + frame / k + 1.0)
    draw(cv, xf, studs, lambda u, v, d: GOLD + (0.9,) if d <= 0 else None, bbox=bbox)

    # The medallion, its rim in two golds.
    mr = min(pw, ph) * 0.62
    rim, band = 1.6 * weight, 1.2 * weight

    def medal_shade(u, v, d):
        if d > 0.0:
            return None
        if d > -rim:
            return GOLD_DARK + (1.0,)
        if d > -rim - band:
            return GOLD + (1.0,)
        return mix(lighten(BACK_BLUE, 0.18), darken(BACK_BLUE, 0.2), clamp((v + mr) / (2 * mr))) + (1.0,)
    draw(cv, xf, lambda x, y: sd_circle(x, y, mr), medal_shade, edges=(0.0, -rim, -rim - band), bbox=bbox)

    # Rosette: eight pointed petals (lenses) round a red heart.
    petal_len, petal_w = mr * 0.72, mr * 0.2
    big = (petal_len * petal_len / 4 + petal_w * petal_w) / (2 * petal_w)
    off = big - petal_w
    petals = [(math.cos(math.radians(i * 45)), math.sin(math.radians(i * 45))) for i in range(8)]

    def rosette(x, y):
        d = 1e9
        for ca, sa in petals:
            t = x * ca + y * sa - petal_len / 2
            across = -x * sa + y * ca
            d = min(d, max(sd_circle(t, across - off, big), sd_circle(t, across + off, big)))
        return d
    edge = 0.9 * weight
    draw(cv, xf, rosette,
         lambda u, v, d: None if d > 0 else (GOLD_DARK if d > -edge else GOLD) + (1.0,),
         edges=(0.0, -edge), bbox=bbox)
    draw(cv, xf, lambda x, y: sd_circle(x, y, mr * 0.22),
         lambda u, v, d: None if d > 0 else ((GOLD_DARK if d > -edge else lighten(BACK_RED, 0.1)) + (1.0,)),
         edges=(0.0, -edge), bbox=bbox)


# The card as it sits in a tile: 76 x 66 with a 2 pixel navy margin.
CARD_HW, CARD_HH, CARD_R = 38.0, 33.0, 6.5


def make_strip(scale=1):
    blank = Canvas(TILE_W, TILE_H, NAVY, scale=scale)
    draw_card_blank(blank, Xform(TILE_W / 2, TILE_H / 2), CARD_HW, CARD_HH, CARD_R)
    strip = Canvas(TILE_W * TILES, TILE_H, NAVY, scale=scale)
    back = Canvas(TILE_W, TILE_H, NAVY, scale=scale)
    draw_card_back(back, Xform(TILE_W / 2, TILE_H / 2), CARD_HW, CARD_HH, CARD_R)
    strip.copy_from(back, 0, 0)
    for t, (_name, shape, colour) in enumerate(FACES, start=1):
        strip.copy_from(blank, t * TILE_W, 0)
        x0 = t * TILE_W
        xf = Xform(x0 + TILE_W / 2, TILE_H / 2)
        bbox = (x0 + 6, 4, x0 + TILE_W - 6, TILE_H - 4)
        draw_face_shape(strip, xf, shape(), colour, bbox=bbox)
        if shape is shape_leaf:
            draw(strip, xf, leaf_vein, lambda u, v, d: None if d > 0 else darken(colour, 0.55) + (0.9,),
                 bbox=bbox)
    return strip


# ---------------------------------------------------------------- lettering
# A stroke font: each glyph is a few polylines on a grid where the baseline is
# y = 0, the x-height 7 and the ascenders 10.5 (y up). Strokes are drawn as
# round-capped lines, which keeps the letters legible at any scale.

def arc(cx, cy, r, a0, a1, steps=None):
    steps = steps or max(4, int(abs(a1 - a0) / 15))
    return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
             cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]


GLYPHS = {
    "M": (9.0, [[(0, 0), (0.5, 10), (4.5, 2.6), (8.5, 10), (9, 0)]]),
    "i": (0.0, [[(0, 0), (0, 7)], [(0, 9.7), (0, 9.7)]]),
    "r": (5.2, [[(0, 0), (0, 7)], arc(3.2, 3.6, 3.2, 180, 40)]),
    "a": (6.6, [arc(3.2, 3.5, 3.4, 0, 360, 32), [(6.6, 0), (6.6, 7)]]),
    "n": (6.4, [[(0, 0), (0, 7)], arc(3.2, 3.8, 3.2, 180, 0) + [(6.4, 0)]]),
    "d": (6.6, [arc(3.2, 3.5, 3.4, 0, 360, 32), [(6.6, 0), (6.6, 10.5)]]),
    "e": (6.8, [[(0.1, 3.6), (6.8, 3.6)] + arc(3.4, 3.5, 3.4, 0, 318, 28)]),
    "l": (0.0, [[(0, 0), (0, 10.5)]]),
}


def layout_text(text, gap):
    """Segments of the text in font units, and its width."""
    segs = []
    x = 0.0
    for ch in text:
        w, strokes = GLYPHS[ch]
        for line in strokes:
            pts = [(x + px, py) for px, py in line]
            if len(pts) == 1:
                pts = pts * 2
            for a, b in zip(pts, pts[1:]):
                segs.append((a[0], a[1], b[0], b[1]))
        x += w + gap
    return segs, x - gap


def text_sdf(segs, half_stroke):
    # Group segments per glyph-sized box so that far ones are skipped cheaply.
    boxes = []
    chunk = 8
    for i in range(0, len(segs), chunk):
        part = segs[i:i + chunk]
        xs = [s[0] for s in part] + [s[2] for s in part]
        ys = [s[1] for s in part] + [s[3] for s in part]
        boxes.append((min(xs), min(ys), max(xs), max(ys), part))

    def f(x, y):
        best = 1e9
        for bx0, by0, bx1, by1, part in boxes:
            ddx = max(bx0 - x, 0.0, x - bx1)
            ddy = max(by0 - y, 0.0, y - by1)
            if ddx * ddx + ddy * ddy >= best * best:
                continue
            for ax, ay, cx, cy in part:
                d = sd_segment(x, y, ax, ay, cx, cy)
                if d < best:
                    best = d
        return best - half_stroke
    return f


# ---------------------------------------------------------------- logo

LOGO_W, LOGO_H = 185, 119


def make_logo(scale=1):
    cv = Canvas(LOGO_W, LOGO_H, (0, 0, 0), scale=scale)
    top, bottom = (22, 34, 104), (70, 24, 98)
    glow = (104, 92, 190)
    for py in range(cv.h):
        for px in range(cv.w):
            # The gradients are laid out on the logical pixels' centres.
            x, y = (v - 0.5 for v in cv.logical(px, py))
            c = mix(top, bottom, y / (LOGO_H - 1))
            g = clamp(1.0 - math.hypot((x - 92) / 80.0, (y - 44) / 52.0))
            c = mix(c, glow, 0.55 * g * g)
            cv.px[py * cv.w + px] = [c[0], c[1], c[2], 1.0]

    # Sparkles scattered on the background.
    for sx, sy, size in [(18, 16, 5.5), (166, 20, 6.5), (30, 60, 3.5), (156, 62, 4.0),
                         (52, 10, 2.8), (136, 8, 3.0), (12, 40, 2.6), (176, 44, 2.8)]:
        draw(cv, Xform(sx, sy), polygon(star_points(4, size, size * 0.28)),
             lambda u, v, d: (255, 240, 190, 1.0) if d <= 0 else (255, 230, 160, 0.35 * (1 - smooth(0, 3, d))),
             edges=(0.0,), bbox=(int(sx - size - 4), int(sy - size - 4), int(sx + size + 5), int(sy + size + 5)))

    # Two cards, the back behind and a face in front.
    hw, hh, r = 20.0, 27.0, 4.0
    reach = int(math.hypot(hw, hh)) + 4

    def around(x, y):
        return (x - reach, y - reach, x + reach, y + reach)
    draw_card_back(cv, Xform(78, 42, -13), hw, hh, r, bbox=around(78, 42))
    draw_card_blank(cv, Xform(107, 44, 11), hw, hh, r, bbox=around(107, 44))
    draw_face_shape(cv, Xform(107, 44, 11, 0.64), shape_heart(), (222, 38, 44),
                    bbox=around(107, 44), outline=1.6)

    # The name.
    segs, width = layout_text("Mirandelle", 3.5)
    stroke = 2.0
    scale = (LOGO_W - 16) / (width + stroke)
    baseline = 108.0
    ox = (LOGO_W - width * scale) / 2
    # The font's y axis points up, the image's down.
    name = text_sdf([(a, -b, c, -d) for a, b, c, d in segs], stroke / 2)
    text_xf = Xform(ox, baseline, 0, scale)
    bbox = (0, int(baseline - 12.5 * scale), LOGO_W, LOGO_H)
    draw(cv, Xform(ox + 2.0, baseline + 2.2, 0, scale), name,
         lambda u, v, d: (8, 4, 24, 0.6 * (1.0 - smooth(0.0, 3.0, d))), edges=(), bbox=bbox)
    outline = 1.6
    g_top, g_bottom = (255, 246, 196), (236, 160, 36)

    def text_shade(u, v, d):
        if d > outline:
            return None
        if d > 0.0:
            return (70, 28, 8, 1.0)
        return mix(g_top, g_bottom, clamp((v + 9.0) / 10.0)) + (1.0,)
    draw(cv, text_xf, name, text_shade, edges=(0.0, outline), bbox=bbox)

    # A thin gold frame to finish the edge, dark in the rounded corners.
    def frame(x, y):
        return -sd_box(x, y, LOGO_W / 2 - 1.0, LOGO_H / 2 - 1.0, 5.0)
    draw(cv, Xform(LOGO_W / 2, LOGO_H / 2), frame,
         lambda u, v, d: None if d > 0.0 else ((200, 160, 70, 1.0) if d > -1.2 else (10, 10, 40, 1.0)),
         edges=(0.0, -1.2))
    return cv


# ---------------------------------------------------------------- icon
# Two cards: a back tilted left behind a face with a red heart. Each size is
# drawn on its own pixel grid, not scaled from another: below 32 pixels the
# cards stand straight so that their outlines fall on whole pixels; 32 is the
# window's icon; larger sizes leave a margin for the shadows, draw bolder
# lines, and from 128 show the game's own card back and the face's trim.

ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
HEART_RED = (222, 38, 44)

# Straight icons: the two cards as pixel rectangles (left, top, right, bottom),
# their corner radius, the heart's centre and scale, and its outline in pixels
# (none at 16, where it would leave no red).
STRAIGHT_ICONS = {
    16: dict(back=(1, 1, 10, 13), face=(6, 3, 15, 15), r=1.5, heart=(10.5, 9.3, 0.145), outline=0.0),
    22: dict(back=(1, 1, 13, 17), face=(9, 5, 21, 21), r=2.0, heart=(15.0, 13.2, 0.19), outline=1.0),
    24: dict(back=(1, 1, 14, 18), face=(10, 6, 23, 23), r=2.0, heart=(16.5, 14.7, 0.21), outline=1.0),
}

# Tilted icons, laid out on the 32-pixel design: unit is pixels per design
# pixel, margin the offset in pixels, weight the line weight; detail draws the
# card back's lattice and medallion (in units three times finer, which the
# back's drawing was made for) and the face's trim.
TILTED_ICONS = {
    32: dict(unit=1.0, margin=0.0, weight=1.0, shadow=False, detail=False, outline=1.0),
    48: dict(unit=1.4, margin=1.2, weight=1.0, shadow=True, detail=False, outline=1.4),
    64: dict(unit=1.9, margin=1.4, weight=1.3, shadow=True, detail=False, outline=1.8),
    128: dict(unit=3.75, margin=3.0, weight=2.0, shadow=True, detail=True, outline=3.0),
    256: dict(unit=7.5, margin=6.0, weight=3.5, shadow=True, detail=True, outline=5.5),
}
# The page's icons for a phone's home screen: the 256 layout, in proportion.
for _size in (192, 512):
    TILTED_ICONS[_size] = {k: v * _size / 256 if k in ("unit", "margin", "weight", "outline") else v
                           for k, v in TILTED_ICONS[256].items()}


def icon_straight(cv, back, face, r, heart, outline):
    thin = 1.0 / 1.4  # one-pixel outlines

    def card_xf(box):
        x0, y0, x1, y1 = box
        return Xform((x0 + x1) / 2, (y0 + y1) / 2), (x1 - x0) / 2, (y1 - y0) / 2
    xf, hw, hh = card_xf(back)
    draw_card_back(cv, xf, hw, hh, r, detail=False, shadow=False, weight=thin, inset=2.0, frame=1.0)
    xf, hw, hh = card_xf(face)
    draw_card_blank(cv, xf, hw, hh, r, trim=False, shadow=False, weight=thin)
    hx, hy, k = heart
    draw_face_shape(cv, Xform(hx, hy, 0, k), shape_heart(), HEART_RED, outline=outline, shadow=False, weight=thin)


def icon_tilted(cv, unit, margin, weight, shadow, detail, outline):
    fine = 3.0 if detail else 1.0
    hw, hh, r = 9.0 * fine, 12.0 * fine, 2.0 * fine

    def at(x, y, angle, scale=1.0):
        return Xform(x * unit + margin, y * unit + margin, angle, scale * unit / fine)
    draw_card_back(cv, at(11.0, 13.5, -14), hw, hh, r, detail=detail, shadow=shadow, weight=weight)
    draw_card_blank(cv, at(20.0, 18.0, 10), hw, hh, r, trim=detail, shadow=shadow, weight=weight)
    draw_face_shape(cv, at(20.0, 18.3, 10, 0.31 * fine), shape_heart(), HEART_RED,
                    outline=outline, shadow=shadow and detail, weight=weight)


def make_icon(size=32, scale=1):
    cv = Canvas(size, size, (0, 0, 0), alpha=0.0, scale=scale)
    if size in STRAIGHT_ICONS:
        icon_straight(cv, **STRAIGHT_ICONS[size])
    else:
        icon_tilted(cv, **TILTED_ICONS[size])
    return cv


def make_maskable_icon(size=512):
    """The home screen's icon that the phone cuts to its own shape: navy to
    the edges, the cards inside the middle circle (four fifths of the width
    across) that every shape keeps."""
    cv = Canvas(size, size, NAVY)
    k = size * 0.56 / 32
    icon_tilted(cv, **dict(TILTED_ICONS[256], unit=k, margin=(size - 32 * k) / 2, weight=3.5 * k / 7.5,
                           outline=5.5 * k / 7.5))
    return cv


# ---------------------------------------------------------------- cursor

HAND_HOTSPOT = (5, 0)
HAND = [
    "     XX",
    "    X..X",
    "    X..X",
    "    X..X",
    "    X..X",
    "    X..XXX",
    "    X..X..XXX",
    "    X..X..X..XXX",
    "    X..X..X..X..X",
    " XX X..X..X..X..X",
    "X..XX...........X",
    "X...X...........X",
    " X..X...........X",
    " X..............X",
    "  X.............X",
    "  X............X",
    "   X...........X",
    "   X...........X",
    "    X.........X",
    "    X.........X",
    "    X.........X",
    "    XXXXXXXXXXX",
]


def epx(rows, k):
    """Pixel art k times larger (k = 2 or 3) by the EPX rules (Scale2x,
    Scale3x): a block's corner takes the colour of the two neighbours that
    meet there, so diagonals stay diagonal lines instead of staircases."""
    h, w = len(rows), len(rows[0])

    def at(x, y):
        return rows[y][x] if 0 <= x < w and 0 <= y < h else " "
    out = [[" "] * (w * k) for _ in range(h * k)]
    for y in range(h):
        for x in range(w):
            a, b, c = at(x - 1, y - 1), at(x, y - 1), at(x + 1, y - 1)
            d, e, f = at(x - 1, y), at(x, y), at(x + 1, y)
            g, hh, i = at(x - 1, y + 1), at(x, y + 1), at(x + 1, y + 1)
            db, bf, dh, hf = d == b, b == f, d == hh, hh == f
            if k == 2:
                block = [d if db and b != f and d != hh else e, f if bf and b != d and f != hh else e,
                         d if dh and d != b and hh != f else e, f if hf and d != hh and b != f else e]
            else:
                tl = db and d != hh and b != f
                tr = bf and b != d and f != hh
                bl = dh and d != b and hh != f
                br = hf and d != hh and b != f
                block = [d if tl else e, b if (tl and e != c) or (tr and e != a) else e, f if tr else e,
                         d if (tl and e != g) or (bl and e != a) else e, e,
                         f if (tr and e != i) or (br and e != c) else e,
                         d if bl else e, hh if (bl and e != i) or (br and e != g) else e, f if br else e]
            for j, p in enumerate(block):
                out[y * k + j // k][x * k + j % k] = p
    return ["".join(r) for r in out]


def hand(scale=1):
    """The hand's rows and hot spot, 32 x 32 logical pixels; larger scales
    enlarge the pixel art by EPX, with the hot spot in the middle of its
    pixel's block (EPX may round off the block's corner)."""
    rows = [row.ljust(32) for row in HAND + [""] * (32 - len(HAND))]
    if scale > 1:
        rows = epx(rows, scale)
    return rows, tuple(v * scale + scale // 2 for v in HAND_HOTSPOT)


def cursor_text(scale=1):
    """The hand as text: "hotspot X Y", then its rows."""
    rows, hot = hand(scale)
    return "\n".join(["hotspot %d %d" % hot] + rows) + "\n"


# ---------------------------------------------------------------- quantising

def median_cut(counts, n):
    """A palette of at most n colours for a {colour: pixel count} histogram."""
    colours = sorted(counts)
    if len(colours) <= n:
        return colours
    boxes = [colours]
    while len(boxes) < n:
        best, best_score, best_ch = None, 0.0, 0
        for i, box in enumerate(boxes):
            if len(box) < 2:
                continue
            for ch in range(3):
                vals = [c[ch] for c in box]
                rng = max(vals) - min(vals)
                score = rng * math.sqrt(sum(counts[c] for c in box))
                if score > best_score:
                    best, best_score, best_ch = i, score, ch
        if best is None:
            break
        box = sorted(boxes[best], key=lambda c: (c[best_ch], c))
        total = sum(counts[c] for c in box)
        acc, cut = 0, 1
        for j, c in enumerate(box):
            acc += counts[c]
            if acc * 2 >= total:
                cut = j + 1
                break
        cut = min(max(cut, 1), len(box) - 1)
        boxes[best:best + 1] = [box[:cut], box[cut:]]
    palette = []
    for box in boxes:
        w = sum(counts[c] for c in box)
        palette.append(tuple(int(round(sum(c[ch] * counts[c] for c in box) / w)) for ch in range(3)))
    return palette


def nearest_indices(rows, palette, base=0):
    cache = {}
    out = []
    for row in rows:
        line = []
        for c in row:
            if c not in cache:
                cache[c] = base + min(range(len(palette)), key=lambda i: (
                    (palette[i][0] - c[0]) ** 2 + (palette[i][1] - c[1]) ** 2 + (palette[i][2] - c[2]) ** 2, i))
            line.append(cache[c])
        out.append(line)
    return out


# ---------------------------------------------------------------- BMP files

def bmp_header(w, h, bpp, palette_len, data_len, gap=0):
    """A negative h stores the rows top-down; gap bytes come before the pixels."""
    offset = 14 + 40 + 4 * palette_len + gap
    file_header = struct.pack("<2sIHHI", b"BM", offset + data_len, 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, bpp, 0, data_len, 2835, 2835, palette_len, palette_len)
    return file_header + info


def bmp24(rows):
    h, w = len(rows), len(rows[0])
    stride = (w * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(rows):  # bottom-up
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        line += bytes(stride - len(line))
        data += line
    return bmp_header(w, h, 24, 0, len(data)) + bytes(data)


def bmp32_in_place(rows):
    """32 bits a pixel, top-down, the pixels starting 64 bytes in: each row is the
    program's own pixels (0x00RRGGBB, little-endian), so the program draws from
    the file's bytes where they lie instead of decoding them into a copy."""
    h, w = len(rows), len(rows[0])
    data = bytearray()
    for row in rows:
        for r, g, b in row:
            data += bytes((b, g, r, 0))
    gap = 64 - 14 - 40
    return bmp_header(w, -h, 32, 0, len(data), gap) + bytes(gap) + bytes(data)


def bmp8(index_rows, palette):
    h, w = len(index_rows), len(index_rows[0])
    palette = list(palette) + [(0, 0, 0)] * (256 - len(palette))
    stride = (w + 3) & ~3
    data = bytearray()
    for row in reversed(index_rows):
        data += bytes(row) + bytes(stride - w)
    pal = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    return bmp_header(w, h, 8, 256, len(data)) + pal + bytes(data)


def histogram(rows):
    counts = {}
    for row in rows:
        for c in row:
            counts[c] = counts.get(c, 0) + 1
    return counts


def logo_bmp(cv):
    rows = cv.rgb_rows()
    palette = median_cut(histogram(rows), 256)
    return bmp8(nearest_indices(rows, palette), palette)


def icon_bmp(cv):
    # Binary transparency: the platform keys out palette index 0.
    rows, opaque = [], []
    for y in range(cv.h):
        row, mask = [], []
        for x in range(cv.w):
            p = cv.px[y * cv.w + x]
            mask.append(p[3] >= 0.5)
            row.append(tuple(int(clamp(round(c), 0, 255)) for c in p[:3]))
        rows.append(row)
        opaque.append(mask)
    counts = {}
    for row, mask in zip(rows, opaque):
        for c, m in zip(row, mask):
            if m:
                counts[c] = counts.get(c, 0) + 1
    palette = [c if c != (255, 0, 255) else (254, 0, 254) for c in median_cut(counts, 255)]
    idx = nearest_indices(rows, palette, base=1)
    for y in range(cv.h):
        for x in range(cv.w):
            if not opaque[y][x]:
                idx[y][x] = 0
    return bmp8(idx, [(255, 0, 255)] + palette)


# ---------------------------------------------------------------- PNG files

def png_rgba(cv):
    """An 8-bit RGBA PNG with straight alpha; fully transparent pixels are black."""
    raw = bytearray()
    for y in range(cv.h):
        raw.append(0)  # no filter
        for x in range(cv.w):
            p = cv.px[y * cv.w + x]
            a = int(clamp(round(p[3] * 255), 0, 255))
            rgb = [int(clamp(round(c), 0, 255)) for c in p[:3]] if a else [0, 0, 0]
            raw += bytes(rgb + [a])

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))
    header = struct.pack(">IIBBBBB", cv.w, cv.h, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


# ---------------------------------------------------------------- Windows icon and cursor

# The 16 colours that every display shows: a 16-colour icon is drawn in these.
VGA16 = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
         (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
         (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def saturate(c, k):
    h, lum, sat = colorsys.rgb_to_hls(*(v / 255 for v in c))
    return tuple(int(round(v * 255)) for v in colorsys.hls_to_rgb(h, lum, min(1.0, sat * k)))


def dib_image(index_rows, palette, bpp, and_rows):
    """One image of an icon or cursor file: the header (twice the height, for
    the two masks), the palette, the colour rows, then the 1-bit AND mask (1:
    transparent), both bottom-up."""
    h, w = len(index_rows), len(index_rows[0])
    colour = bytearray()
    for row in reversed(index_rows):
        bits = 0
        line = bytearray()
        for x, i in enumerate(row):
            bits = (bits << bpp) | i
            if (x + 1) * bpp % 8 == 0:
                line.append(bits)
                bits = 0
        colour += line + bytes(-len(line) % 4)
    mask = bytearray()
    for row in reversed(and_rows):
        line = bytes(sum(1 << (7 - b) for b in range(8) if row[x + b]) for x in range(0, w, 8))
        mask += line + bytes(-len(line) % 4)
    info = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, bpp, 0, len(colour) + len(mask), 0, 0, len(palette), 0)
    pal = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    return info + pal + bytes(colour) + bytes(mask)


def dib32_image(cv):
    """One 32-bit image of an icon file: straight alpha in each pixel's fourth
    byte (blue first, rows bottom-up), and the AND mask for systems that read
    only that (1 where the pixel is clear)."""
    colour = bytearray()
    clear = []
    for y in reversed(range(cv.h)):
        row = []
        for x in range(cv.w):
            p = cv.px[y * cv.w + x]
            a = int(clamp(round(p[3] * 255), 0, 255))
            r, g, b = [int(clamp(round(c), 0, 255)) for c in p[:3]] if a else (0, 0, 0)
            colour += bytes((b, g, r, a))
            row.append(a == 0)
        clear.append(row)
    mask = bytearray()
    for row in clear:
        line = bytes(sum(1 << (7 - b) for b in range(8) if x + b < cv.w and row[x + b]) for x in range(0, cv.w, 8))
        mask += line + bytes(-len(line) % 4)
    info = struct.pack("<IiiHHIIiiII", 40, cv.w, 2 * cv.h, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    return info + bytes(colour) + bytes(mask)


def icon_directory(kind, entries):
    """An .ico (kind 1) or .cur (kind 2) file: (width, height, colours, field1, field2, image) entries,
    where the two fields are planes and bits per pixel for an icon, the hot spot for a cursor."""
    out = struct.pack("<HHH", 0, kind, len(entries))
    offset = 6 + 16 * len(entries)
    for w, h, colours, f1, f2, image in entries:
        out += struct.pack("<BBBBHHII", w % 256, h % 256, colours % 256, 0, f1, f2, len(image), offset)
        offset += len(image)
    return out + b"".join(e[5] for e in entries)


def windows_icon():
    """MAINICON: the window icon at 32 x 32 in 16 and in 256 colours, and in
    256 colours at 64 x 64 and 96 x 96 for screens of two and three times the
    density; then the drawings of 16, 24, 48 and 256 pixels in 32-bit colour
    with alpha (the last as PNG, as Windows stores that size), so that Windows
    finds the size of each place it shows the icon (caption, taskbar, Explorer
    at 125 to 200 %) and never scales one."""
    entries = []
    for scale in (1, 2, 3):
        cv = make_icon(32, scale)
        rows = [[tuple(int(clamp(round(c), 0, 255)) for c in cv.px[y * cv.w + x][:3]) for x in range(cv.w)]
                for y in range(cv.h)]
        clear = [[cv.px[y * cv.w + x][3] < 0.5 for x in range(cv.w)] for y in range(cv.h)]
        counts = histogram([[c for c, t in zip(row, mask) if not t] for row, mask in zip(rows, clear)])
        images = [(rows, median_cut(counts, 256), 8, 0)]
        if scale == 1:
            # Shaded colours would mostly fall on grey: saturated first, they keep
            # their hue, as in a hand-drawn 16-colour icon.
            images.insert(0, ([[saturate(c, 1.8) for c in row] for row in rows], VGA16, 4, 16))
        for src, pal, bpp, colours in images:
            idx = [[0 if t else i for i, t in zip(row, mask)] for row, mask in zip(nearest_indices(src, pal), clear)]
            padded = pal + [(0, 0, 0)] * ((1 << bpp) - len(pal))
            entries.append((cv.w, cv.h, colours, 1, bpp, dib_image(idx, padded, bpp, clear)))
    for size in (16, 24, 48):
        entries.append((size, size, 0, 1, 32, dib32_image(make_icon(size))))
    entries.append((256, 256, 0, 1, 32, png_rgba(make_icon(256))))
    return icon_directory(1, entries)


def windows_cursor():
    """HAND: the link's cursor, the same pictures as hand.cursor and its
    larger drawings, black and white, each with its own hot spot."""
    entries = []
    for scale in (1, 2, 3):
        rows, (hx, hy) = hand(scale)
        idx = [[1 if c == "." else 0 for c in row] for row in rows]
        clear = [[c == " " for c in row] for row in rows]
        size = len(rows)
        entries.append((size, size, 2, hx, hy, dib_image(idx, [(0, 0, 0), (255, 255, 255)], 1, clear)))
    return icon_directory(2, entries)


# ---------------------------------------------------------------- main

def write(path, data):
    mode = "w" if isinstance(data, str) else "wb"
    kw = {"newline": "\n"} if mode == "w" else {}
    with open(path, mode, **kw) as f:
        f.write(data)
    print("wrote", path)


def artwork():
    """Every file the script makes: its path under resources/ and what makes its
    bytes. A new format or size of the same drawings is one more line here."""
    yield "cards.bmp", lambda: bmp24(make_strip().rgb_rows())
    yield "logo.bmp", lambda: logo_bmp(make_logo())
    yield "icon.bmp", lambda: icon_bmp(make_icon(32))
    yield "hand.cursor", cursor_text
    # The same for screens of two and three times the density.
    for s in (2, 3):
        # The largest pictures, drawn from where they lie in the program.
        yield "cards@%dx.bmp" % s, lambda s=s: bmp32_in_place(make_strip(s).rgb_rows())
        yield "logo@%dx.bmp" % s, lambda s=s: logo_bmp(make_logo(s))
        yield "icon@%dx.bmp" % s, lambda s=s: icon_bmp(make_icon(32, s))
        yield "hand@%dx.cursor" % s, lambda s=s: cursor_text(s)
    # The desktop's icon theme, one drawing per size.
    for size in ICON_SIZES:
        yield "icons/mirandelle-%d.png" % size, lambda size=size: png_rgba(make_icon(size))
    # The page's icons, for a phone's home screen.
    for size in (192, 512):
        yield "web/mirandelle-%d.png" % size, lambda size=size: png_rgba(make_icon(size))
    yield "web/mirandelle-maskable-512.png", lambda: png_rgba(make_maskable_icon(512))
    # The Windows program's icon and cursor files.
    yield "mirandelle.ico", windows_icon
    yield "hand.cur", windows_cursor


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
    out = os.path.normpath(sys.argv[1] if len(sys.argv) > 1 else root)
    for name, make in artwork():
        path = os.path.join(out, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        write(path, make())


if __name__ == "__main__":
    main()
