"""What the picture generators share: PNG writing, colour mixing and the signed distances their
shapes are anti-aliased from. Standard library only. A generator finds it through the folder
above its own:

    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
"""
import math
import struct
import zlib


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def clamp8(v):
    return max(0, min(255, int(round(v * 255))))


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def over(dst, src):
    """Source-over of two straight-alpha colours."""
    sa = src[3]
    da = dst[3] * (1 - sa)
    out_a = sa + da
    if out_a <= 0:
        return (0.0, 0.0, 0.0, 0.0)
    return tuple((src[i] * sa + dst[i] * da) / out_a for i in range(3)) + (out_a,)


def coverage(distance):
    """Pixel coverage of a shape from the signed distance of the pixel centre (inside < 0)."""
    return clamp(0.5 - distance)


def sd_round_rect(x, y, cx, cy, hw, hh, r):
    qx = abs(x - cx) - (hw - r)
    qy = abs(y - cy) - (hh - r)
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r


def sd_circle(x, y, cx, cy, r):
    return math.hypot(x - cx, y - cy) - r


def sd_triangle(x, y, pts):
    """Signed distance to a convex polygon (a triangle, mostly) given counter-clockwise or clockwise."""
    d = float('inf')
    inside = True
    n = len(pts)
    sign = None
    for i in range(n):
        ax, ay = pts[i]
        bx, by = pts[(i + 1) % n]
        ex, ey = bx - ax, by - ay
        wx, wy = x - ax, y - ay
        t = clamp((wx * ex + wy * ey) / (ex * ex + ey * ey))
        d = min(d, math.hypot(wx - ex * t, wy - ey * t))
        cross = ex * wy - ey * wx
        s = cross >= 0
        if sign is None:
            sign = s
        elif s != sign:
            inside = False
    return -d if inside else d


def _write_png(path, width, height, colour_type, lines, up_filter):
    raw = bytearray()
    prev = bytes(len(lines[0])) if lines else b''
    for line in lines:
        if up_filter:
            # Up filter: smooth pictures compress much better.
            raw.append(2)
            raw += bytes((line[i] - prev[i]) & 0xFF for i in range(len(line)))
            prev = line
        else:
            raw.append(0)
            raw += line

    def chunk(kind, data):
        c = struct.pack('>I', len(data)) + kind + data
        return c + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b'\x89PNG\r\n\x1a\n'
    png += chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, colour_type, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(bytes(raw), 9))
    png += chunk(b'IEND', b'')
    with open(path, 'wb') as f:
        f.write(png)


def write_png(path, width, height, pixels, up_filter=False):
    """pixels: rows top to bottom of (r, g, b, a) floats 0..1, not premultiplied."""
    lines = [bytes(clamp8(v) for px in row for v in px) for row in pixels]
    _write_png(path, width, height, 6, lines, up_filter)


def write_rgb_png(path, width, height, rows):
    """rows: top to bottom of (r, g, b) bytes 0..255, no alpha."""
    lines = [bytes(v for px in row for v in px) for row in rows]
    _write_png(path, width, height, 2, lines, False)
