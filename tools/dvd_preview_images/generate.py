#!/usr/bin/env python3
"""Draws the disc preview window's pictures into Resources/Images: the play and pause keys
("dvd-play", "dvd-pause"), the scrub bar's track and knob ("TimelineBack", "PlayBtn2") and two
chapter marks ("ChapterImage", "ChapterImage2"). Standard library only; shapes are
anti-aliased from their signed distances. Run it again after changing a design:

    python3 tools/dvd_preview_images/generate.py [output folder]
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from picture_drawing import clamp, coverage, over, sd_circle, sd_round_rect, sd_triangle, write_png  # noqa: E402


def picture(width, height, layers):
    """layers: list of (distance(x, y), colour(x, y)) painted in order."""
    rows = []
    for j in range(height):
        row = []
        for i in range(width):
            x, y = i + 0.5, j + 0.5
            px = (0.0, 0.0, 0.0, 0.0)
            for distance, colour in layers:
                c = coverage(distance(x, y))
                if c > 0:
                    r, g, b, a = colour(x, y)
                    px = over(px, (r, g, b, a * c))
            row.append(px)
        rows.append(row)
    return rows


def flat(r, g, b, a=1.0):
    return lambda x, y: (r, g, b, a)


def vertical(top, bottom, height):
    return lambda x, y: tuple(t + (b - t) * clamp(y / height) for t, b in zip(top, bottom))


def keys():
    """The play and pause keys: 32 x 32, a light glyph on a faint round plate."""
    size = 32
    plate = (lambda x, y: sd_circle(x, y, 16, 16, 15), flat(1, 1, 1, 0.08))
    ring = (lambda x, y: abs(sd_circle(x, y, 16, 16, 14.5)) - 0.6, flat(0.85, 0.85, 0.85, 0.5))
    glyph = vertical((0.95, 0.95, 0.95, 1), (0.75, 0.75, 0.75, 1), size)
    play = picture(size, size, [plate, ring,
                                (lambda x, y: sd_triangle(x, y, [(12.5, 9), (12.5, 23), (23.5, 16)]) + 0.3, glyph)])
    pause = picture(size, size, [plate, ring,
                                 (lambda x, y: sd_round_rect(x, y, 12.5, 16, 2.2, 7, 0.8), glyph),
                                 (lambda x, y: sd_round_rect(x, y, 19.5, 16, 2.2, 7, 0.8), glyph)])
    return {'dvd-play': (size, size, play), 'dvd-pause': (size, size, pause)}


def timeline():
    """The scrub track: 64 x 24, stretched along; a groove 6 high centred 12 from the bottom."""
    w, h = 64, 24
    groove = (lambda x, y: sd_round_rect(x, y, w / 2, 12, w / 2 - 0.5, 3, 3),
              vertical((0.06, 0.06, 0.06, 1), (0.30, 0.30, 0.30, 1), h))
    edge = (lambda x, y: abs(sd_round_rect(x, y, w / 2, 12, w / 2 - 0.5, 3, 3)) - 0.35, flat(0.55, 0.55, 0.55, 0.9))
    return {'TimelineBack': (w, h, picture(w, h, [groove, edge]))}


def knob():
    """The scrub knob: 12 x 12, a light bead."""
    s = 12
    bead = (lambda x, y: sd_circle(x, y, 6, 6, 5.5), vertical((1, 1, 1, 1), (0.62, 0.62, 0.62, 1), s))
    rim = (lambda x, y: abs(sd_circle(x, y, 6, 6, 5.3)) - 0.4, flat(0.2, 0.2, 0.2, 0.7))
    return {'PlayBtn2': (s, s, picture(s, s, [bead, rim]))}


def chapters():
    """Chapter marks, 10 x 14: a pin pointing down, pale and accented."""
    w, h = 10, 14
    stem = lambda x, y: sd_round_rect(x, y, 5, 8, 0.8, 5, 0.4)
    head = lambda x, y: sd_triangle(x, y, [(1, 1), (9, 1), (5, 6)])
    pale = picture(w, h, [(stem, flat(0.8, 0.8, 0.8, 1)), (head, flat(0.9, 0.9, 0.9, 1))])
    accent = picture(w, h, [(stem, flat(0.8, 0.8, 0.8, 1)), (head, flat(0.98, 0.66, 0.2, 1))])
    return {'ChapterImage': (w, h, pale), 'ChapterImage2': (w, h, accent)}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..', '..', 'Resources', 'Images')
    os.makedirs(out, exist_ok=True)
    for group in (keys(), timeline(), knob(), chapters()):
        for name, (w, h, pixels) in group.items():
            write_png(os.path.join(out, name + '.png'), w, h, pixels)


if __name__ == '__main__':
    main()
