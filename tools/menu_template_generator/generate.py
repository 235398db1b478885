#!/usr/bin/env python3
"""Draws the menu-template library (Resources/menu_template.plugin): buttons, picture frames
with their masks, backgrounds and template menus. Standard library only; shapes are
anti-aliased from their signed distances. Run it again after changing a design:

    python3 tools/menu_template_generator/generate.py [output folder]
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from picture_drawing import clamp, coverage, mix, over, sd_circle, sd_round_rect, sd_triangle, write_png  # noqa: E402


def hexrgb(text, alpha=1.0):
    text = text.lstrip('#')
    return tuple(int(text[i:i + 2], 16) / 255 for i in (0, 2, 4)) + (alpha,)


# ---------------------------------------------------------------- distance functions

def sd_ellipse(x, y, cx, cy, rx, ry):
    # Good enough near the edge for anti-aliasing.
    nx, ny = (x - cx) / rx, (y - cy) / ry
    k = math.hypot(nx, ny)
    if k == 0:
        return -min(rx, ry)
    grad = math.hypot(nx / rx, ny / ry)
    return (k - 1) * k / grad if grad else 0


# ---------------------------------------------------------------- buttons

BUTTON_W, BUTTON_H = 96, 64


def glyph_distance(kind, x, y, cx, cy, size):
    """The play/previous/next glyph centred at (cx, cy)."""
    s = size
    if kind == 'play':
        return sd_triangle(x, y, [(cx - s * 0.42, cy - s * 0.5), (cx + s * 0.5, cy), (cx - s * 0.42, cy + s * 0.5)])
    mirror = -1 if kind == 'pre' else 1
    lx = cx + (x - cx) * mirror
    t1 = sd_triangle(lx, y, [(cx - s * 0.55, cy - s * 0.42), (cx + s * 0.05, cy), (cx - s * 0.55, cy + s * 0.42)])
    t2 = sd_triangle(lx, y, [(cx - s * 0.05, cy - s * 0.42), (cx + s * 0.55, cy), (cx - s * 0.05, cy + s * 0.42)])
    return min(t1, t2)


def draw_button(style, kind):
    w, h = BUTTON_W, BUTTON_H
    cx, cy = w / 2, h / 2
    rows = []
    for j in range(h):
        row = []
        y = j + 0.5
        for i in range(w):
            x = i + 0.5
            c = (0.0, 0.0, 0.0, 0.0)
            if style == 'Round':
                d = sd_circle(x, y, cx, cy, 28)
                shadow = sd_circle(x, y + 2, cx, cy + 2, 28)
                c = over(c, (0, 0, 0, 0.35 * coverage(shadow / 2.5)))
                shade = clamp((y - (cy - 28)) / 56)
                body = mix(hexrgb('#3b7fd9'), hexrgb('#163d7a'), shade)
                c = over(c, body[:3] + (coverage(d),))
                ring = abs(d + 1.2) - 1.2
                c = over(c, (1, 1, 1, 0.85 * coverage(ring)))
                gloss = sd_ellipse(x, y, cx, cy - 12, 20, 11)
                c = over(c, (1, 1, 1, 0.28 * coverage(gloss) * (1 - shade)))
                g = glyph_distance(kind, x, y, cx + (2 if kind == 'play' else 0), cy, 24)
                c = over(c, (1, 1, 1, coverage(g)))
            elif style == 'Pill':
                d = sd_round_rect(x, y, cx, cy, 44, 22, 22)
                shade = clamp((y - 10) / 44)
                body = mix(hexrgb('#f6d365'), hexrgb('#e59b2f'), shade)
                c = over(c, (0, 0, 0, 0.3 * coverage(sd_round_rect(x, y, cx, cy + 2, 44, 22, 22) / 2)))
                c = over(c, body[:3] + (coverage(d),))
                c = over(c, hexrgb('#8a5512', 0.9 * coverage(abs(d + 1) - 1)))
                g = glyph_distance(kind, x, y, cx, cy, 22)
                c = over(c, hexrgb('#4a2c05', coverage(g)))
            elif style == 'Arrow':
                g = glyph_distance(kind, x, y, cx, cy, 40)
                c = over(c, (0, 0, 0, 0.55 * coverage((g - 2.5) / 1.5)))
                c = over(c, (1, 1, 1, coverage(g)))
            else:  # Square
                d = sd_round_rect(x, y, cx, cy, 27, 27, 7)
                c = over(c, (0, 0, 0, 0.3 * coverage(sd_round_rect(x, y, cx + 1.5, cy + 2, 27, 27, 7) / 2)))
                c = over(c, hexrgb('#222831', 0.88 * coverage(d)))
                c = over(c, hexrgb('#4ecca3', coverage(abs(d + 1.5) - 1.5)))
                g = glyph_distance(kind, x, y, cx, cy, 26)
                c = over(c, hexrgb('#4ecca3', coverage(g)))
            row.append(c)
        rows.append(row)
    return rows

# ---------------------------------------------------------------- frames and masks

FRAME_W, FRAME_H = 320, 240


def frame_design(name):
    """Answers (frame colour at (x, y) or None, inside distance function) for a design."""
    w, h = FRAME_W, FRAME_H
    cx, cy = w / 2, h / 2
    if name == '01':  # clean white mat
        inner = lambda x, y: sd_round_rect(x, y, cx, cy, w / 2 - 14, h / 2 - 14, 6)
        def paint(x, y, d):
            return (1, 1, 1, 1) if d > 0 else None
        return paint, inner
    if name == '02':  # gold with a bevel
        inner = lambda x, y: sd_round_rect(x, y, cx, cy, w / 2 - 20, h / 2 - 20, 3)
        def paint(x, y, d):
            if d <= 0:
                return None
            t = clamp(d / 20)
            light = 0.5 + 0.5 * math.sin(t * math.pi * 2 + (x + y) / 90)
            return mix(hexrgb('#8c6a1f'), hexrgb('#f3d98b'), light)
        return paint, inner
    if name == '03':  # silver oval
        inner = lambda x, y: sd_ellipse(x, y, cx, cy, w / 2 - 22, h / 2 - 18)
        outer = lambda x, y: sd_ellipse(x, y, cx, cy, w / 2 - 2, h / 2 - 2)
        def paint(x, y, d):
            o = outer(x, y)
            if d <= 0 or o > 0.5:
                return None
            t = clamp((y) / h)
            c = mix(hexrgb('#f4f6f8'), hexrgb('#8d97a3'), t)
            return c[:3] + (coverage(o),)
        return paint, inner
    if name == '04':  # film strip
        inner = lambda x, y: sd_round_rect(x, y, cx, cy, w / 2 - 10, h / 2 - 30, 2)
        def paint(x, y, d):
            if d <= 0:
                return None
            hole = 1.0
            if y < 30 or y > h - 30:
                hy = 15 if y < 30 else h - 15
                k = (x - 10) % 26
                # Opaque film, clear sprocket holes.
                hole = coverage(-sd_round_rect(k, y, 13, hy, 6, 6, 2))
            c = hexrgb('#111111')
            return c[:3] + (hole,)
        return paint, inner
    if name == '05':  # instant print, wide bottom edge
        inner = lambda x, y: sd_round_rect(x, y, cx, cy - 12, w / 2 - 14, h / 2 - 26, 1)
        def paint(x, y, d):
            return hexrgb('#fbfaf5') if d > 0 else None
        return paint, inner
    if name == '06':  # two thin lines on a dark mat
        inner = lambda x, y: sd_round_rect(x, y, cx, cy, w / 2 - 16, h / 2 - 16, 10)
        def paint(x, y, d):
            if d <= 0:
                return None
            base = hexrgb('#1d2b3a')
            line = max(coverage(abs(d - 4) - 0.8), coverage(abs(d - 10) - 0.8))
            return mix(base, hexrgb('#d9e4ee'), line)
        return paint, inner
    if name == '07':  # soft rounded glow
        inner = lambda x, y: sd_round_rect(x, y, cx, cy, w / 2 - 18, h / 2 - 18, 26)
        def paint(x, y, d):
            if d <= 0:
                return None
            return (1, 1, 1, clamp(0.35 + d / 30))
        return paint, inner
    # 08: warm wood
    inner = lambda x, y: sd_round_rect(x, y, cx, cy, w / 2 - 22, h / 2 - 22, 4)
    def paint(x, y, d):
        if d <= 0:
            return None
        grain = 0.5 + 0.5 * math.sin((x * 0.08 + math.sin(y * 0.05) * 3))
        c = mix(hexrgb('#5b3a1e'), hexrgb('#9a6a3c'), 0.3 + 0.5 * grain)
        edge = coverage(abs(d - 1) - 1) * 0.6
        return mix(c, hexrgb('#2e1a0b'), edge)
    return paint, inner


def draw_frame(name):
    paint, inner = frame_design(name)
    frame_rows, mask_rows = [], []
    for j in range(FRAME_H):
        frame_row, mask_row = [], []
        y = j + 0.5
        for i in range(FRAME_W):
            x = i + 0.5
            d = inner(x, y)
            c = paint(x, y, d + 0.5) if d > -0.5 else None
            if c is None:
                frame_row.append((0.0, 0.0, 0.0, 0.0))
            else:
                a = c[3] * clamp(d + 0.5)
                frame_row.append(c[:3] + (a,))
            # The mask is opaque where the picture is cut away: outside the window.
            mask_row.append((0.0, 0.0, 0.0, clamp(d + 0.5)))
        frame_rows.append(frame_row)
        mask_rows.append(mask_row)
    return frame_rows, mask_rows

# ---------------------------------------------------------------- backgrounds

SOLIDS = ['#1f3b73', '#0f4c5c', '#2d6a4f', '#6a040f', '#3c096c', '#212529', '#5f0f40', '#7f5539', '#264653', '#e9c46a']
BG_W, BG_H = 320, 240


def designed_background(name):
    w, h = BG_W, BG_H
    rows = []
    for j in range(h):
        row = []
        y = j + 0.5
        for i in range(w):
            x = i + 0.5
            u, v = x / w, y / h
            if name == 'Gradient_Ocean':
                c = mix(hexrgb('#0b132b'), hexrgb('#3a86c8'), clamp(1 - v) ** 1.3)
            elif name == 'Gradient_Sunset':
                c = mix(hexrgb('#ff9e5e'), hexrgb('#5b2a86'), clamp(v * 1.1))
                sun = coverage((math.hypot(x - w * 0.7, y - h * 0.72) - 34) / 6)
                c = mix(c, hexrgb('#ffd27f'), sun * 0.8)
            elif name == 'Rays':
                a = math.atan2(y - h * 1.1, x - w * 0.5)
                ray = 0.5 + 0.5 * math.cos(a * 18)
                c = mix(hexrgb('#ffb703'), hexrgb('#fb8500'), clamp(ray * 1.5 - 0.25))
            elif name == 'Stripes':
                s = ((x + y) / 24) % 2
                edge = min(s % 1, 1 - s % 1) * 24
                stripe = 1.0 if s < 1 else 0.0
                t = stripe if edge > 0.7 else 0.5
                c = mix(hexrgb('#e8eef2'), hexrgb('#c9d6df'), t)
            elif name == 'Bokeh':
                c = mix(hexrgb('#10002b'), hexrgb('#3c096c'), v)
                for (bx, by, br, col) in ((60, 60, 28, '#ffafcc'), (230, 80, 40, '#cdb4db'), (150, 170, 22, '#bde0fe'),
                                          (280, 200, 30, '#a2d2ff'), (40, 190, 18, '#ffc8dd'), (190, 30, 16, '#ffafcc')):
                    glow = clamp(1 - math.hypot(x - bx, y - by) / br)
                    c = mix(c, hexrgb(col), 0.45 * glow ** 0.6)
            elif name == 'Waves':
                c = hexrgb('#caf0f8')
                for k, col in enumerate(('#90e0ef', '#48cae4', '#0096c7', '#023e8a')):
                    level = h * (0.45 + 0.13 * k) + 10 * math.sin(x / 28 + k * 1.7)
                    c = mix(c, hexrgb(col), coverage(level - y))
            elif name == 'Vignette_Grey':
                r = math.hypot(u - 0.5, (v - 0.5) * 0.8)
                c = mix(hexrgb('#6c757d'), hexrgb('#1b1e21'), clamp(r * 1.6) ** 1.5)
            else:  # Paper
                grain = 0.5 + 0.5 * math.sin(x * 1.7 + math.sin(y * 0.9) * 2) * math.sin(y * 1.3)
                c = mix(hexrgb('#f5ebe0'), hexrgb('#e3d5ca'), 0.35 * grain + 0.4 * abs(v - 0.5))
            row.append(c[:3] + (1.0,))
        rows.append(row)
    return rows

DESIGNED = ['Bokeh', 'Gradient_Ocean', 'Gradient_Sunset', 'Paper', 'Rays', 'Stripes', 'Vignette_Grey', 'Waves']

# ---------------------------------------------------------------- template menus

PLIST_HEAD = '''<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
'''


def rect(x, y, w, h):
    return '{{%g, %g}, {%g, %g}}' % (x, y, w, h)


def menu_plist(width, background, slots, frame_name, button_style, tilt):
    items = []
    for k, (x, y, w, h) in enumerate(slots):
        rotation = tilt * (1 if k % 2 else -1)
        items.append({'frame': rect(x, y, w, h), 'rotation': rotation, 'level': 0, 'frameName': frame_name})
    bw, bh = 80, 54
    items.append({'frame': rect(24, 20, bw, bh), 'rotation': 0, 'level': 1, 'buttonName': button_style + '-pre'})
    items.append({'frame': rect(width / 2 - bw / 2, 20, bw, bh), 'rotation': 0, 'level': 1, 'buttonName': button_style + '-play'})
    items.append({'frame': rect(width - 24 - bw, 20, bw, bh), 'rotation': 0, 'level': 1, 'buttonName': button_style + '-next'})
    out = [PLIST_HEAD, '<dict>\n']
    out.append('  <key>menuSize</key><string>{%d, 480}</string>\n' % width)
    out.append('  <key>backgroundImageRect</key><string>{{0, 0}, {0, 0}}</string>\n')
    out.append('  <key>bgName</key><string>%s</string>\n' % background)
    out.append('  <key>items</key>\n  <array>\n')
    for item in items:
        out.append('    <dict>\n')
        for key in ('frame', 'rotation', 'level', 'frameName', 'buttonName'):
            if key not in item:
                continue
            value = item[key]
            if key == 'rotation':
                out.append('      <key>rotation</key><real>%g</real>\n' % value)
            elif key == 'level':
                out.append('      <key>level</key><integer>%d</integer>\n' % value)
            else:
                out.append('      <key>%s</key><string>%s</string>\n' % (key, value))
        out.append('    </dict>\n')
    out.append('  </array>\n</dict>\n</plist>\n')
    return ''.join(out)


def grid_slots(width, columns, rows, slot_w, slot_h, top=440, bottom=100):
    slots = []
    gap_x = (width - columns * slot_w) / (columns + 1)
    gap_y = (top - bottom - rows * slot_h) / (rows + 1)
    for r in range(rows):
        for c in range(columns):
            x = gap_x + c * (slot_w + gap_x)
            y = top - (r + 1) * (slot_h + gap_y)
            slots.append((round(x), round(y), slot_w, slot_h))
    return slots


MENUS = [
    # name, background, frame, buttons, columns, rows, slot size, tilt
    ('Classic', 'AColor_01', '01', 'Round', 3, 2, (160, 120), 0),
    ('Album', 'Paper', '05', 'Square', 2, 2, (190, 143), 3),
    ('Cinema', 'Vignette_Grey', '04', 'Arrow', 3, 1, (176, 132), 0),
]

# ---------------------------------------------------------------- main


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..', '..', 'Resources', 'menu_template.plugin')
    out = os.path.abspath(out)
    for sub in ('buttons', 'frames', 'backgrounds', 'menus'):
        os.makedirs(os.path.join(out, sub), exist_ok=True)

    # The Up filter throughout: smooth pictures compress much better.
    for style in ('Arrow', 'Pill', 'Round', 'Square'):
        for kind in ('play', 'pre', 'next'):
            write_png(os.path.join(out, 'buttons', '%s-%s.png' % (style, kind)), BUTTON_W, BUTTON_H,
                      draw_button(style, kind), up_filter=True)

    for n in range(1, 9):
        name = '%02d' % n
        frame, mask = draw_frame(name)
        write_png(os.path.join(out, 'frames', name + '-frame.png'), FRAME_W, FRAME_H, frame, up_filter=True)
        write_png(os.path.join(out, 'frames', name + '-mask.png'), FRAME_W, FRAME_H, mask, up_filter=True)

    for k, colour in enumerate(SOLIDS, start=1):
        # Solid colours are drawn stretched: a small picture is enough.
        c = hexrgb(colour)
        write_png(os.path.join(out, 'backgrounds', 'AColor_%02d.png' % k), 16, 12, [[c] * 16 for _ in range(12)],
                  up_filter=True)
    for name in DESIGNED:
        write_png(os.path.join(out, 'backgrounds', name + '.png'), BG_W, BG_H, designed_background(name), up_filter=True)

    for name, background, frame, buttons, columns, rows, (sw, sh), tilt in MENUS:
        for aspect, width in ((0, 640), (1, 854)):
            cols = columns + (1 if aspect == 1 and columns < 3 else 0)
            slots = grid_slots(width, cols, rows, sw, sh)
            with open(os.path.join(out, 'menus', '%s-%d.plist' % (name, aspect)), 'w') as f:
                f.write(menu_plist(width, background, slots, frame, buttons, tilt))


if __name__ == '__main__':
    main()
