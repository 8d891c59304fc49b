"""Spinlogo's frames worked out from what the program and its commands do:
the cube's corners turned and projected as the program's algorithm says,
the triangles sorted by depth, and each one filled by the triangle
rasteriser's rules (corners ordered by y, the edges walked in 16.16 fixed
point, spans from (left x + 0.5) to (right x + 0.5) both included, texels
of the mask colour left undrawn), onto a screen cleared to colour 0."""
import math
import struct

CORNERS = [(-50, -50, 50), (50, -50, 50), (50, 50, 50), (-50, 50, 50),
           (-50, -50, -50), (50, -50, -50), (50, 50, -50), (-50, 50, -50)]
TRIANGLES = [(0, 1, 2, 0), (0, 3, 2, 1), (5, 6, 2, 0), (5, 1, 2, 1),
             (4, 0, 3, 0), (4, 7, 3, 1), (4, 7, 6, 0), (4, 5, 6, 1)]
WIDTH, HEIGHT = 320, 200
ONE, HALF = 65536, 32768


def f32(v):
    """A value rounded to single precision."""
    return struct.unpack("<f", struct.pack("<f", v))[0]


def trunc32(v):
    """A float cut toward zero to 32 bits (out of range: -2147483648)."""
    return int(v) if -2147483648.0 <= v < 2147483648.0 else -2147483648


SCALE = 1000000


def fixed_op(a, b, op):
    """The interpreter's reals (value times 10^6 in 32 bits): both operands
    as single-precision values, combined, scaled back and truncated."""
    s = f32(SCALE)
    x, y = f32(f32(a) / s), f32(f32(b) / s)
    r = {"+": x + y, "-": x - y, "*": x * y}[op]
    return trunc32(f32(f32(r) * s))


def fixed_fn(fn, a):
    """A real function of the interpreter on a fixed-point argument."""
    x = f32(f32(a) / f32(SCALE))
    return trunc32(f32(fn(x) * SCALE))


def int_of_fixed(a):
    """A fixed-point value read as a whole number (cut toward zero)."""
    return int(a / SCALE) if a >= 0 else -((-a) // SCALE)


def angles_fixed(frame):
    """The two angles after frame k as the interpreter keeps them."""
    a1 = a2 = 0
    for _ in range(frame):
        a1 = fixed_op(a1, 10000, "+")
        a2 = fixed_op(a2, 20000, "+")
        if a1 >= 6280000:
            a1 = 0
        if a2 >= 6280000:
            a2 = 0
    return a1, a2


def angles_float(frame):
    """The two angles after frame k as the translated program keeps them
    (single-precision variables, the constants added in double)."""
    a1 = a2 = 0.0
    for _ in range(frame):
        a1 = f32(a1 + 0.01)
        a2 = f32(a2 + 0.02)
        if a1 >= 6.28:
            a1 = 0.0
        if a2 >= 6.28:
            a2 = 0.0
    return a1, a2


def turned_corners_fixed(frame):
    """The turned corners of frame k in the interpreter's reals."""
    a1, a2 = angles_fixed(frame)
    c1, s1 = fixed_fn(math.cos, a1), fixed_fn(math.sin, a1)
    c2, s2 = fixed_fn(math.cos, a2), fixed_fn(math.sin, a2)

    def lin(p, cp, q, cq, op):
        """(p * cp) op (q * cq), cut to a whole number."""
        return int_of_fixed(fixed_op(fixed_op(p * SCALE, cp, "*"), fixed_op(q * SCALE, cq, "*"), op))
    out = []
    for x, y, z in CORNERS:
        y1 = lin(y, c1, z, s1, "-")
        z1 = lin(z, c1, y, s1, "+")
        x1 = lin(x, c2, y1, s2, "-")
        y2 = lin(y1, c2, x, s2, "+")
        z2 = lin(z1, c1, x1, s1, "-")
        x2 = lin(x1, c1, z1, s1, "+")
        out.append((x2, y2, z2))
    return out


def turned_corners_float(frame):
    """The turned corners of frame k in single precision."""
    a1, a2 = angles_float(frame)
    c1, s1 = f32(math.cos(a1)), f32(math.sin(a1))
    c2, s2 = f32(math.cos(a2)), f32(math.sin(a2))

    def lin(p, cp, q, cq, op):
        """(p * cp) op (q * cq), cut to a whole number."""
        a, b = f32(p * cp), f32(q * cq)
        return trunc32(f32(a - b if op == "-" else a + b))
    out = []
    for x, y, z in CORNERS:
        y1 = lin(y, c1, z, s1, "-")
        z1 = lin(z, c1, y, s1, "+")
        x1 = lin(x, c2, y1, s2, "-")
        y2 = lin(y1, c2, x, s2, "+")
        z2 = lin(z1, c1, x1, s1, "-")
        x2 = lin(x1, c1, z1, s1, "+")
        out.append((x2, y2, z2))
    return out


def turned_corners(frame, numbers="float"):
    """The corners of frame k (from 1) turned about x by the first angle,
    z by the second and y by the first, every step cut to a whole number,
    in the reals of the interpreter ("fixed") or of translated programs
    ("float")."""
    return turned_corners_fixed(frame) if numbers == "fixed" else turned_corners_float(frame)


def projected(turned):
    """Screen corners: d = 256 - z, 160 + 256x/d and 100 + 256y/d, cut."""
    return [(int(160.0 + 256.0 * x / (256 - z)), int(100.0 + 256.0 * y / (256 - z))) for x, y, z in turned]


def drawing_order(turned):
    """Triangle numbers in drawing order: depth (sum of z) / 3 truncated,
    bubble-sorted ascending, equal depths never swapped."""
    depth = []
    for a, b, c, _ in TRIANGLES:
        s = turned[a][2] + turned[b][2] + turned[c][2]
        depth.append(int(s / 3))
    order = list(range(8))
    swapped = True
    while swapped:
        swapped = False
        for i in range(7):
            if depth[i + 1] < depth[i]:
                depth[i], depth[i + 1] = depth[i + 1], depth[i]
                order[i], order[i + 1] = order[i + 1], order[i]
                swapped = True
    return order


def _edge(a, b, y):
    """An edge from a to b (a above b) at row y: [x, u, v, dx, du, dv]."""
    rows = b[1] - a[1]
    step = [int((b[i] - a[i]) * ONE / rows) for i in (0, 2, 3)]
    skipped = y - a[1]
    return [a[0] * ONE + step[0] * skipped, a[2] * ONE + step[1] * skipped,
            a[3] * ONE + step[2] * skipped] + step


def draw_triangle(screen, verts, texture, mask, clip=(0, 0, WIDTH - 1, HEIGHT - 1)):
    """Fills a triangle of (x, y, u, v) corners with the 64x64 texture."""
    cx1, cy1, cx2, cy2 = clip
    xs = [p[0] for p in verts]
    ys = [p[1] for p in verts]
    if all(y < cy1 for y in ys) or all(y > cy2 for y in ys) or all(x < cx1 for x in xs) or all(x > cx2 for x in xs):
        return
    if len(set(xs)) == 1 or len(set(ys)) == 1:
        return
    t, m, b = verts
    if m[1] < t[1]:
        t, m = m, t
    if b[1] < t[1]:
        t, b = b, t
    if b[1] < m[1]:
        m, b = b, m
    first, last = max(t[1], cy1), min(b[1], cy2)
    clip_cols = min(xs) < cx1 or max(xs) > cx2
    short_left = None
    if t[1] == m[1]:
        lt, rt = (t, m) if t[0] <= m[0] else (m, t)
        left, right = _edge(lt, b, first), _edge(rt, b, first)
    elif m[1] == b[1]:
        lb, rb = (m, b) if m[0] <= b[0] else (b, m)
        left, right = _edge(t, lb, first), _edge(t, rb, first)
    else:
        long_slope = int((b[0] - t[0]) * ONE / (b[1] - t[1]))
        short_slope = int((m[0] - t[0]) * ONE / (m[1] - t[1]))
        short_left = short_slope < long_slope
        long_edge = _edge(t, b, first)
        short = _edge(m, b, first) if first >= m[1] else _edge(t, m, first)
        left, right = (short, long_edge) if short_left else (long_edge, short)
    for y in range(first, last + 1):
        if short_left is not None and y == m[1]:
            if short_left:
                left = _edge(m, b, y)
            else:
                right = _edge(m, b, y)
        lx, rx = (left[0] + HALF) >> 16, (right[0] + HALF) >> 16
        if rx >= lx:
            du = dv = 0
            if rx > lx:
                du = int((right[1] - left[1]) / (rx - lx))
                dv = int((right[2] - left[2]) / (rx - lx))
            u, v = left[1] + HALF, left[2] + HALF
            if clip_cols and lx < cx1:
                u += du * (cx1 - lx)
                v += dv * (cx1 - lx)
                lx = cx1
            if clip_cols:
                rx = min(rx, cx2)
            row = y * WIDTH
            for x in range(lx, rx + 1):
                c = texture[((u >> 16) & 63) * 64 + ((v >> 16) & 63)]
                if c != mask:
                    screen[row + x] = c
                u += du
                v += dv
        for e in (left, right):
            e[0] += e[3]
            e[1] += e[4]
            e[2] += e[5]


def frame_pixels(frame, texture, mask=0, numbers="float"):
    """The palette indexes of Spinlogo's frame k (from 1)."""
    turned = turned_corners(frame, numbers)
    screen_pts = projected(turned)
    screen = bytearray(WIDTH * HEIGHT)
    for f in drawing_order(turned):
        a, b, c, flag = TRIANGLES[f]
        tex = [(0, 0), (0, 63), (63, 63)] if flag == 0 else [(0, 0), (63, 0), (63, 63)]
        verts = [(screen_pts[k][0], screen_pts[k][1], tex[i][0], tex[i][1]) for i, k in enumerate((a, b, c))]
        draw_triangle(screen, verts, texture, mask)
    return screen


def widen(c6):
    """A 6-bit DAC component as the scan-out's 8 bits."""
    return (c6 << 2) | (c6 >> 4)


def rgb(pixels, palette):
    """RGB rows of palette-indexed pixels."""
    table = [bytes(widen(c) for c in palette[i]) for i in range(256)]
    return b"".join(table[p] for p in pixels)


def fnv1a(data):
    """The 64-bit FNV-1a hash the frame log gives of a picture."""
    h = 0xCBF29CE484222325
    for b in data:
        h = ((h ^ b) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return f"{h:016x}"
