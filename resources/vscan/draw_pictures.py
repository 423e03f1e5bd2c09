#!/usr/bin/env python3
"""Draws the scan window's pictures: row icons, toolbar buttons, radar frames and the
about-panel picture. Plain Python (zlib only), so any build machine can redraw them:

    python3 resources/vscan/draw_pictures.py

Each picture is a stack of shapes painted in order; every pixel is sampled 4 x 4 times
so that edges are smooth.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLES = 4


def write_png(path, width, height, pixels):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixels[y * width + x])
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def render(size, shapes):
    """shapes: list of (inside(x, y) -> bool, (r, g, b, a)) painted in order."""
    out = []
    step = 1.0 / SAMPLES
    for py in range(size):
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px + (sx + 0.5) * step
                    y = py + (sy + 0.5) * step
                    colour = (0, 0, 0, 0)
                    for inside, c in shapes:
                        if inside(x, y):
                            colour = over(c, colour)
                    a = colour[3] / 255.0
                    acc[0] += colour[0] * a
                    acc[1] += colour[1] * a
                    acc[2] += colour[2] * a
                    acc[3] += a
            n = SAMPLES * SAMPLES
            alpha = acc[3] / n
            if alpha > 0:
                rgb = [int(round(acc[i] / acc[3])) for i in range(3)]
            else:
                rgb = [0, 0, 0]
            out.append(bytes(rgb + [int(round(alpha * 255))]))
    return out


def over(top, bottom):
    ta = top[3] / 255.0
    ba = bottom[3] / 255.0
    a = ta + ba * (1 - ta)
    if a == 0:
        return (0, 0, 0, 0)
    mix = [int(round((top[i] * ta + bottom[i] * ba * (1 - ta)) / a)) for i in range(3)]
    return (mix[0], mix[1], mix[2], int(round(a * 255)))


# Shapes -------------------------------------------------------------------------------

def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r_out, r_in):
    return lambda x, y: r_in * r_in <= (x - cx) ** 2 + (y - cy) ** 2 <= r_out * r_out


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def polygon(points):
    def inside(x, y):
        hit = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    return inside


def thick_line(x0, y0, x1, y1, w):
    dx, dy = x1 - x0, y1 - y0
    length = math.hypot(dx, dy)
    def inside(x, y):
        t = ((x - x0) * dx + (y - y0) * dy) / (length * length)
        t = max(0.0, min(1.0, t))
        return math.hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= w / 2
    return inside


def arc(cx, cy, r, w, start_deg, end_deg):
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if abs(d - r) > w / 2:
            return False
        a = math.degrees(math.atan2(cy - y, x - cx)) % 360
        s, e = start_deg % 360, end_deg % 360
        return s <= a <= e if s <= e else (a >= s or a <= e)
    return inside


def sector(cx, cy, r, start_deg, end_deg):
    def inside(x, y):
        if (x - cx) ** 2 + (y - cy) ** 2 > r * r:
            return False
        a = math.degrees(math.atan2(cy - y, x - cx)) % 360
        s, e = start_deg % 360, end_deg % 360
        return s <= a <= e if s <= e else (a >= s or a <= e)
    return inside


def ball(size, base, light):
    c = size / 2
    r = size / 2 - 1
    return [(circle(c, c, r), darker(base, 0.65)),
             (circle(c, c, r - 1), base),
             (circle(c - r * 0.3, c - r * 0.3, r * 0.45), light + (150,))]


def darker(colour, f):
    return tuple(int(v * f) for v in colour[:3]) + (colour[3],)


GREEN = (46, 160, 67, 255)
RED = (205, 38, 38, 255)
YELLOW = (236, 190, 20, 255)
BLUE = (40, 96, 178, 255)
GREY = (90, 96, 104, 255)
WHITE = (255, 255, 255, 255)
RADAR_GREEN = (30, 190, 70, 255)
RADAR_DARK = (8, 48, 22, 255)


def row_icons():
    s = 16
    check = [(thick_line(3, 8.5, 6.5, 12, 2.6), GREEN), (thick_line(6.5, 12, 13, 4, 2.6), GREEN)]
    minus = [(circle(8, 8, 7), RED), (rect(3.5, 7, 12.5, 9), WHITE)]
    radar = [(circle(8, 8, 7.2), RADAR_DARK), (ring(8, 8, 5, 4.2), (60, 120, 80, 255)),
             (sector(8, 8, 6.8, 30, 75), RADAR_GREEN),
             (thick_line(8, 8, 8 + 6.5 * math.cos(math.radians(75)),
                         8 - 6.5 * math.sin(math.radians(75)), 1.2), (180, 255, 190, 255))]
    # The arrow: three quarters of a ring with a head at its open end.
    waiting = [(lambda x, y: ring(8, 8.5, 6.5, 4.3)(x, y) and not (x < 8 and y < 8.5), BLUE),
               (polygon([(8, 0.8), (8, 7.2), (3.2, 4)]), BLUE)]
    warning = [(polygon([(8, 1), (15.2, 14.5), (0.8, 14.5)]), (150, 100, 0, 255)),
               (polygon([(8, 2.8), (13.6, 13.5), (2.4, 13.5)]), YELLOW),
               (rect(7.2, 5.5, 8.8, 10), (40, 30, 0, 255)), (rect(7.2, 11.2, 8.8, 12.6), (40, 30, 0, 255))]
    icons = {
        "row_engine_clean": check,
        "row_engine_detects": minus,
        "row_in_progress": radar,
        "row_clean": ball(s, GREEN, (200, 255, 200)),
        "row_some_detect": ball(s, YELLOW, (255, 250, 200)),
        "row_infected": ball(s, RED, (255, 200, 200)),
        "row_waiting": waiting,
        "row_warning": warning,
    }
    for name, shapes in icons.items():
        write_png(os.path.join(HERE, name + ".png"), s, s, render(s, shapes))


def toolbar_icons():
    s = 24
    clear = [(polygon([(5, 4), (17, 4), (17, 20), (5, 20)]), (240, 240, 240, 255)),
             (lambda x, y: rect(5, 4, 17, 20)(x, y) and not rect(6.2, 5.2, 15.8, 18.8)(x, y), GREY),
             (rect(8, 8, 14, 9), GREY), (rect(8, 11, 14, 12), GREY), (rect(8, 14, 12, 15), GREY),
             (thick_line(13, 13, 21, 21, 3), RED), (thick_line(21, 13, 13, 21, 3), RED)]
    rescan = [(arc(12, 12, 7.5, 2.8, 20, 160), BLUE), (arc(12, 12, 7.5, 2.8, 200, 340), BLUE),
              (polygon([(1.5, 9), (8.5, 9), (5, 14)]), BLUE),
              (polygon([(15.5, 15), (22.5, 15), (19, 10)]), BLUE)]
    globe = [(circle(12, 12, 9.5), BLUE), (circle(12, 12, 8.3), (220, 236, 255, 255)),
             (ring(12, 12, 8.3, 7.3), BLUE),
             (lambda x, y: abs(((x - 12) / 4.2) ** 2 + ((y - 12) / 8.3) ** 2 - 1) < 0.22, BLUE),
             (rect(11.4, 3.5, 12.6, 20.5), BLUE), (rect(3.5, 11.4, 20.5, 12.6), BLUE),
             (lambda x, y: abs(y - 7.5) < 0.6 and circle(12, 12, 8)(x, y), BLUE),
             (lambda x, y: abs(y - 16.5) < 0.6 and circle(12, 12, 8)(x, y), BLUE)]
    octagon = [(12 + 9.5 * math.cos(math.radians(22.5 + 45 * i)),
                12 + 9.5 * math.sin(math.radians(22.5 + 45 * i))) for i in range(8)]
    inner = [(12 + 8 * math.cos(math.radians(22.5 + 45 * i)),
              12 + 8 * math.sin(math.radians(22.5 + 45 * i))) for i in range(8)]
    stop = [(polygon(octagon), darker(RED, 0.7)), (polygon(inner), RED), (rect(7, 11, 17, 13), WHITE)]
    leave = [(rect(4, 3, 14, 21), (150, 110, 70, 255)), (rect(5.5, 4.5, 12.5, 19.5), (205, 160, 110, 255)),
             (circle(11, 12.5, 0.9), (60, 40, 20, 255)),
             (thick_line(13, 12, 20, 12, 2.4), GREEN), (polygon([(18, 7.5), (23, 12), (18, 16.5)]), GREEN)]
    for name, shapes in {"tool_clear": clear, "tool_rescan": rescan, "tool_site": globe,
                         "tool_stop": stop, "tool_exit": leave}.items():
        write_png(os.path.join(HERE, name + ".png"), s, s, render(s, shapes))


def radar_frames():
    s = 42
    c = s / 2
    for frame in range(1, 8):
        angle = 90 - (frame - 1) * 360 / 7  # the sweep turns clockwise
        shapes = [(circle(c, c, 20), (20, 60, 30, 255)), (circle(c, c, 19), RADAR_DARK),
                  (sector(c, c, 18.5, angle, angle + 40), (20, 110, 45, 255)),
                  (sector(c, c, 18.5, angle, angle + 18), (30, 150, 60, 255)),
                  (ring(c, c, 13, 12.2), (50, 130, 70, 255)), (ring(c, c, 6.8, 6.1), (50, 130, 70, 255)),
                  (rect(c - 0.35, 2, c + 0.35, s - 2), (50, 130, 70, 255)),
                  (rect(2, c - 0.35, s - 2, c + 0.35), (50, 130, 70, 255)),
                  (thick_line(c, c, c + 18.5 * math.cos(math.radians(angle)),
                              c - 18.5 * math.sin(math.radians(angle)), 1.6), (170, 255, 180, 255))]
        # A blip the sweep lights up on its way.
        blip_angle = math.radians(200)
        bx, by = c + 10 * math.cos(blip_angle), c - 10 * math.sin(blip_angle)
        lit = (frame - 1) in (3, 4)
        shapes.append((circle(bx, by, 1.8), (200, 255, 200, 255) if lit else (40, 120, 60, 255)))
        write_png(os.path.join(HERE, "radar_%d.png" % frame), s, s, render(s, shapes))


def about_picture():
    s = 32
    shield = [(16, 2), (28, 6), (27, 17), (16, 30), (5, 17), (4, 6)]
    inner = [(16, 4.2), (26, 7.5), (25.2, 16.4), (16, 27.2), (6.8, 16.4), (6, 7.5)]
    shapes = [(polygon(shield), darker(BLUE, 0.7)), (polygon(inner), BLUE),
              (thick_line(10, 16, 14.5, 21, 3), WHITE), (thick_line(14.5, 21, 22.5, 10.5, 3), WHITE)]
    write_png(os.path.join(HERE, "about_shield.png"), s, s, render(s, shapes))


if __name__ == "__main__":
    row_icons()
    toolbar_icons()
    radar_frames()
    about_picture()
