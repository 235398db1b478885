#!/usr/bin/env python3
"""Draws the sample photos the style chooser's live previews are made from into
Resources/Images: "Preview0.png" ... "Preview8.png", one small landscape of its own colours
each (160 x 120). Standard library only. Run it again after changing a design:

    python3 tools/style_preview_samples/generate.py [output folder]
"""
import colorsys
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from picture_drawing import mix, write_rgb_png  # noqa: E402

COUNT = 9  # the largest "BestCount" of the style library
WIDTH, HEIGHT = 160, 120


def hsv(h, s, v):
    r, g, b = colorsys.hsv_to_rgb((h % 360) / 360.0, s, v)
    return r, g, b


def smooth(edge, x):
    return max(0.0, min(1.0, 0.5 + (x - edge)))


def scene(number):
    hue = (number * 67 + 200) % 360
    top, bottom = hsv(hue, 0.65, 1.0), hsv(hue + 40, 0.35, 1.0)
    sun_x, sun_y = 40 + (number * 37) % 80, 34
    hills = [(78, hsv(hue + 150, 0.8, 0.67), 0.0), (92, hsv(hue + 180, 0.8, 0.47), 1.7)]
    rows = []
    for y in range(HEIGHT):
        row = []
        for x in range(WIDTH):
            colour = mix(top, bottom, y / (HEIGHT - 1))
            d = math.hypot(x - sun_x, y - sun_y)
            if d < 22:
                glow = 1.0 if d < 12 else 1.0 - (d - 12) / 10
                colour = mix(colour, (1.0, 0.9, 0.55), glow)
            for base, tint, phase in hills:
                ridge = base - 10 * math.sin(x / 160 * math.pi * 1.5 + phase + number * 0.4)
                colour = mix(colour, tint, smooth(ridge, y))
            row.append(tuple(int(round(max(0.0, min(1.0, c)) * 255)) for c in colour))
        rows.append(row)
    return rows


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..', '..', 'Resources', 'Images')
    os.makedirs(out, exist_ok=True)
    for number in range(COUNT):
        write_rgb_png(os.path.join(out, 'Preview%d.png' % number), WIDTH, HEIGHT, scene(number))


if __name__ == '__main__':
    main()
