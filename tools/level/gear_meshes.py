"""The gear pieces' pickup meshes, one per slot: a helmet, a breastplate, a glove and a boot.

A gear pickup's set shows in its colour; its slot has to show in its outline, at the size of a
thumbnail on a phone and while it turns. So each piece is a solid that reads as its kind from
any side: the helmet is a dome with a rim and a crest; the breastplate, glove and boot are their
outlines pushed out to a depth, the way an icon would draw them, with the flat side facing the
runner when the spin starts.

Meshes are flat-shaded (each face its own vertices and normal), which suits the game's low-poly
look and keeps the edges crisp when the piece is small. Sizes are in metres in the pickup model's
own space; the gear templates place them without further scaling. The right glove and boot are the
left ones mirrored by the template.
"""

import math


class Mesh:
    def __init__(self):
        self.vertices, self.normals, self.triangles = [], [], []

    def face(self, points, normal=None):
        """A flat convex polygon; its normal from the points unless given. Wound so that the
        cross product of (b - a) and (c - a) points along the normal, as the engine's own
        primitives are."""
        if normal is None:
            normal = unit(cross(sub(points[1], points[0]), sub(points[2], points[0])))
        base = len(self.vertices)
        for p in points:
            self.vertices.append(p)
            self.normals.append(normal)
        for i in range(1, len(points) - 1):
            self.triangle(base, base + i, base + i + 1, normal)

    def triangle(self, a, b, c, normal):
        v = self.vertices
        if dot(cross(sub(v[b], v[a]), sub(v[c], v[a])), normal) >= 0:
            self.triangles += [a, b, c]
        else:
            self.triangles += [a, c, b]

    def add(self, other):
        base = len(self.vertices)
        self.vertices += other.vertices
        self.normals += other.normals
        self.triangles += [t + base for t in other.triangles]
        return self

    def data(self, rnd):
        return {"vertices": [[rnd(c) for c in p] for p in self.vertices],
                "normals": [[rnd(c) for c in n] for n in self.normals],
                "triangles": list(self.triangles)}


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def unit(a):
    n = math.sqrt(dot(a, a))
    return (a[0] / n, a[1] / n, a[2] / n)


def triangulate(outline):
    """Ear clipping of a simple polygon in the plane (counter-clockwise points): index triples."""
    idx = list(range(len(outline)))
    area = sum(outline[i][0] * outline[(i + 1) % len(outline)][1] - outline[(i + 1) % len(outline)][0] * outline[i][1]
               for i in range(len(outline)))
    if area < 0:
        idx.reverse()

    def convex(a, b, c):
        return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]) > 1e-12

    def inside(p, a, b, c):
        d1 = (b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0])
        d2 = (c[0] - b[0]) * (p[1] - b[1]) - (c[1] - b[1]) * (p[0] - b[0])
        d3 = (a[0] - c[0]) * (p[1] - c[1]) - (a[1] - c[1]) * (p[0] - c[0])
        return d1 >= 0 and d2 >= 0 and d3 >= 0

    out = []
    while len(idx) > 3:
        for k in range(len(idx)):
            i, j, l = idx[k - 1], idx[k], idx[(k + 1) % len(idx)]
            a, b, c = outline[i], outline[j], outline[l]
            if not convex(a, b, c):
                continue
            if any(inside(outline[m], a, b, c) for m in idx if m not in (i, j, l)):
                continue
            out.append((i, j, l))
            del idx[k]
            break
        else:
            raise ValueError("the outline is not a simple polygon")
    out.append(tuple(idx))
    return out


def extrude(outline, depth, axis):
    """A prism from a 2D outline: on the x-y plane pushed along z (axis "z"), or on the z-y plane
    pushed along x (axis "x"); centred on the plane."""
    def at(p, s):
        return (p[0], p[1], s) if axis == "z" else (s, p[1], p[0])

    m = Mesh()
    h = depth / 2
    front = (0.0, 0.0, -1.0) if axis == "z" else (-1.0, 0.0, 0.0)
    back = (0.0, 0.0, 1.0) if axis == "z" else (1.0, 0.0, 0.0)
    for side, normal in ((-h, front), (h, back)):
        base = len(m.vertices)
        for p in outline:
            m.vertices.append(at(p, side))
            m.normals.append(normal)
        for a, b, c in triangulate(outline):
            m.triangle(base + a, base + b, base + c, normal)
    n = len(outline)
    area = sum(outline[i][0] * outline[(i + 1) % n][1] - outline[(i + 1) % n][0] * outline[i][1] for i in range(n))
    for i in range(n):
        p, q = outline[i], outline[(i + 1) % n]
        ex, ey = q[0] - p[0], q[1] - p[1]
        # The outward side of an edge of a counter-clockwise outline is to its right.
        nx, ny = (ey, -ex) if area > 0 else (-ey, ex)
        length = math.hypot(nx, ny)
        nx, ny = nx / length, ny / length
        normal = (nx, ny, 0.0) if axis == "z" else (0.0, ny, nx)
        m.face([at(p, -h), at(q, -h), at(q, h), at(p, h)], normal)
    return m


def arc(cx, cy, rx, ry, a0, a1, steps):
    """Points along an ellipse's arc, degrees counter-clockwise from +x, both ends included."""
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]


def lathe(profile, segments):
    """A surface of revolution about y from (radius, height) points, bottom to top; flat bands."""
    m = Mesh()
    for k in range(segments):
        a0, a1 = 2 * math.pi * k / segments, 2 * math.pi * (k + 1) / segments
        for (r0, y0), (r1, y1) in zip(profile, profile[1:]):
            quad = [(r0 * math.cos(a0), y0, r0 * math.sin(a0)), (r1 * math.cos(a0), y1, r1 * math.sin(a0)),
                    (r1 * math.cos(a1), y1, r1 * math.sin(a1)), (r0 * math.cos(a1), y0, r0 * math.sin(a1))]
            # A band that closes on the axis is a triangle (the radius there may be a hair off 0).
            pts = [p for i, p in enumerate(quad) if sum((p[j] - quad[i - 1][j]) ** 2 for j in range(3)) > 1e-12]
            if len(pts) < 3:
                continue
            mid = (a0 + a1) / 2
            # The band's outward normal: perpendicular to its slope in the profile.
            dr, dy = r1 - r0, y1 - y0
            nr, ny = dy, -dr
            length = math.hypot(nr, ny)
            normal = (nr / length * math.cos(mid), ny / length, nr / length * math.sin(mid))
            m.face(pts, normal)
    return m


def box(center, size):
    x, y, z = center
    a, b, c = size[0] / 2, size[1] / 2, size[2] / 2
    m = Mesh()
    for axis in range(3):
        for sign in (-1, 1):
            n = [0.0, 0.0, 0.0]
            n[axis] = float(sign)
            u = [(1, 0, 0), (0, 1, 0), (0, 0, 1)][(axis + 1) % 3]
            w = [(1, 0, 0), (0, 1, 0), (0, 0, 1)][(axis + 2) % 3]
            pts = []
            for su, sw in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
                p = [x, y, z]
                half = (a, b, c)
                p[axis] += sign * half[axis]
                for d, s in ((u, su), (w, sw)):
                    for i in range(3):
                        p[i] += d[i] * s * half[i]
                pts.append(tuple(p))
            m.face(pts, tuple(n))
    return m


def helmet():
    """A dome over a rim, a crest from brow to nape: round from every side, unlike the others."""
    dome = [(0.46, -0.16), (0.46, -0.08)] + [(0.42 * math.cos(math.radians(a)), 0.38 * math.sin(math.radians(a)) - 0.08)
                                            for a in (15, 35, 55, 75, 90)]
    m = lathe([(0.0, -0.16)] + dome, 12)
    return m.add(box((0, 0.24, -0.02), (0.09, 0.28, 0.6)))


def breastplate():
    """A chest piece's front: broad shoulders with pads, a V at the neck, narrowing to the belt."""
    outline = [(-0.3, -0.42), (0.3, -0.42), (0.34, 0.1), (0.52, 0.18), (0.5, 0.42), (0.22, 0.46),
               (0.0, 0.26), (-0.22, 0.46), (-0.5, 0.42), (-0.52, 0.18), (-0.34, 0.1)]
    return extrude(outline, 0.34, "z")


def glove():
    """A mitten seen from the back of the hand: cuff, palm, the thumb out to the side."""
    outline = [(-0.15, -0.3), (0.15, -0.3), (0.15, -0.16), (0.17, -0.12)]
    outline += arc(0.17, 0.02, 0.06, 0.14, -90, 0, 2)[1:]  # the hand's outer side
    outline += arc(0.0, 0.06, 0.23, 0.24, 0, 180, 6)[1:]  # the fingers' round top
    outline += [(-0.23, -0.02), (-0.33, 0.08), (-0.4, 0.04), (-0.28, -0.14), (-0.17, -0.16), (-0.15, -0.16)]
    return extrude(outline, 0.2, "z")


def boot():
    """A boot from the side: the shaft up the shin, the foot forward (+z), a thick sole and heel."""
    outline = [(-0.2, -0.25), (0.26, -0.25), (0.33, -0.18), (0.32, -0.07), (0.16, 0.0), (0.06, 0.04),
               (0.06, 0.36), (0.09, 0.42), (-0.2, 0.42), (-0.19, 0.36), (-0.21, -0.06), (-0.24, -0.16)]
    m = extrude(outline, 0.3, "x")
    return m.add(box((0, -0.225, 0.05), (0.32, 0.05, 0.56)))


GEAR_MESHES = {"Head": helmet, "Chest": breastplate, "Gloves": glove, "Foot": boot}
