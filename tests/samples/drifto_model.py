"""Drifto's cars worked out frame by frame from the game's rules: the
movement tables, steering, drifting, the speed steps, the course of the
computer cars, the track's edges, walls and grass and the view that
follows car 1. Collisions between cars are not modelled: the scenarios
the tests run keep the cars apart (the tests check that they do)."""

GRASS, WALLS = 1, (2, 3, 4)


def tables():
    """The movement tables: ring k (offset 40k) moves 3k pixels a frame."""
    mx, my = [0.0] * 201, [0.0] * 201
    for k in range(5):
        for j in range(11):
            b = 40 * k
            mx[b + j], my[b + j] = j * k * 3 / 10, (10 - j) * k * 3 / 10
            mx[b + j + 10], my[b + j + 10] = (10 - j) * k * 3 / 10, -(j * k * 3) / 10
            mx[b + j + 20], my[b + j + 20] = -(j * k * 3) / 10, (j - 10) * k * 3 / 10
            mx[b + j + 30], my[b + j + 30] = (j - 10) * k * 3 / 10, j * k * 3 / 10
    return mx, my


class Car:
    """One car's state."""

    def __init__(self, x, y):
        """A car at rest at (x, y), facing down."""
        self.x, self.y = float(x), float(y)
        self.prev = (int(x), int(y))
        self.facing = self.travel = self.speed = self.slide = 0
        self.drift = self.drift_turn = self.marks = self.course = 0
        self.accel = 10
        self.on_grass = False
        self.screeched = False


class Game:
    """The four cars on a map (20 x 25 tile numbers, row by row)."""

    def __init__(self, tiles, bank=None, ink=40):
        """The cars at their start on the map; marks go into bank."""
        self.tiles = tiles
        self.bank, self.ink = bank, ink
        self.mx, self.my = tables()
        self.cars = [None, Car(100, 150), Car(130, 150), Car(100, 190), Car(130, 190)]
        self.frame_counter = 0
        self.offset = (0, 0)
        self.frames = 0

    def tile(self, x, y):
        """The tile under a position."""
        col = min(max(int(int(x) / 32), 0), 19)
        row = min(max(int(int(y) / 32), 0), 24)
        return self.tiles[col + 20 * row]

    def move(self, c, steer, throttle):
        """_p_MOVE_CAR for car c."""
        car = self.cars[c]
        car.screeched = False
        turned = False
        if steer == 1 or car.drift_turn == 2:
            car.facing = (car.facing + 1) % 40
            car.slide += 1
            if car.drift_turn == 1:
                car.slide = 1
            if steer != 1:
                car.slide -= 2
            car.drift_turn = 0
            if car.slide > 8:
                car.drift, car.drift_turn = 1, 2
            if car.drift == 0 or self.frame_counter == 1:
                car.travel = (car.travel + 1) % 40
            turned = True
        elif steer == 2 or car.drift_turn == 1:
            car.facing = (car.facing - 1) % 40
            car.slide += 1
            if car.drift_turn == 2:
                car.slide = 1
            if steer != 2:
                car.slide -= 2
            car.drift_turn = 0
            if car.slide > 8:
                car.drift, car.drift_turn = 1, 1
            if car.drift == 0 or self.frame_counter == 1:
                car.travel = (car.travel - 1) % 40
            turned = True
        if car.speed < 40 or not turned:
            car.slide = car.drift = car.drift_turn = 0
        if throttle == 1 and car.speed < 160 and car.drift == 0:
            car.accel += 1
            if car.accel > 10:
                car.speed, car.accel = car.speed + 40, 0
        if throttle == 0 and car.speed > 0:
            car.accel -= 1
            if car.accel < 0:
                car.speed, car.accel = car.speed - 40, 10
        if throttle == 2 and car.speed > 0:
            car.accel -= 2
            car.drift = 1
            if car.accel < 0:
                car.speed, car.accel = car.speed - 40, 10
        if car.drift == 0:
            car.travel = car.facing
        elif self.frame_counter > 0:
            car.accel -= 1
            if car.accel < 0:
                car.speed, car.accel = car.speed - 40, 10
        car.prev = (int(car.x), int(car.y))
        i = car.speed + car.travel
        car.x = min(max(car.x + self.mx[i], 0.0), 615.0)
        car.y = min(max(car.y + self.my[i], 0.0), 775.0)
        t = self.tile(car.x, car.y)
        car.on_grass = t == GRASS
        if t in WALLS:
            car.x, car.y = car.prev[0] - self.mx[i], car.prev[1] - self.my[i]
        if t == GRASS and car.speed > 40:
            car.speed -= 40
        if c == 1:
            ox = min(int(car.x) - 180, 320) if int(car.x) > 180 else 0
            oy = min(int(car.y) - 200, 400) if int(car.y) > 200 else 0
            self.offset = (ox, oy)
        if car.drift == 0:
            car.marks = 0
        if car.drift or car.on_grass:
            x, y = int(car.x), int(car.y)
            for d in (13, 23):
                self.line(car.prev[0] + d, car.prev[1] + d, x + d, y + d)
        if car.drift:
            car.marks += 1
            car.screeched = car.marks == 6
        car.drift = 0

    def line(self, x1, y1, x2, y2):
        """A tyre mark on the track bank: the Bresenham line, both ends."""
        if self.bank is None:
            return
        pts = []
        dx, dy = x2 - x1, y2 - y1
        if abs(dx) < abs(dy):
            if y1 > y2:
                x1, y1, x2, y2 = x2, y2, x1, y1
            ax, ay = abs(x2 - x1), abs(y2 - y1)
            e, x = 2 * ax - ay, x1
            pts.append((x1, y1))
            for y in range(y1 + 1, y2 + 1):
                if e >= 0:
                    x += 1 if x1 < x2 else -1
                    e += 2 * (ax - ay)
                else:
                    e += 2 * ax
                pts.append((x, y))
        else:
            if x1 > x2:
                x1, y1, x2, y2 = x2, y2, x1, y1
            ax, ay = abs(x2 - x1), abs(y2 - y1)
            e, y = 2 * ay - ax, y1
            pts.append((x1, y1))
            for x in range(x1 + 1, x2 + 1):
                if e >= 0:
                    y += 1 if y1 < y2 else -1
                    e += 2 * (ay - ax)
                else:
                    e += 2 * ay
                pts.append((x, y))
        for x, y in pts:
            if 0 <= x < BANK_W and 0 <= y < BANK_H:
                self.bank[y * BANK_W + x] = self.ink

    def step(self, steer, throttle):
        """One frame: car 1 from the keys, cars 2 to 4 along the course."""
        self.frames += 1
        self.frame_counter = (self.frame_counter + 1) % 3
        self.move(1, steer, throttle)
        for c in (2, 3, 4):
            car = self.cars[c]
            s = 0
            legs = [(10, lambda: car.x > 490), (25, lambda: car.y < 400), (15, lambda: car.y < 150),
                    (30, lambda: car.x < 200)]
            if car.course == 0:
                s = 2 if 1 <= car.facing <= 19 else (1 if car.facing >= 20 else 0)
                if car.y > 650:
                    car.course = 1
            for state in (1, 2, 3, 4):
                if car.course == state:
                    target, done = legs[state - 1]
                    s = 1 if car.facing < target else (2 if car.facing > target else 0)
                    if done():
                        car.course = (state + 1) % 5
            self.move(c, s, 1)

    def screen_position(self, c):
        """Where car c's sprite shows on the screen."""
        car = self.cars[c]
        return int(car.x) - self.offset[0], int(car.y) - self.offset[1]


# ---- Pictures ---------------------------------------------------------------

W, H = 320, 400
BANK_W, BANK_H = 640, 800
CAR_IMAGES = {1: 1, 2: 2, 3: 3, 4: 5}


def _sprites_picture():
    """The display tests' model of the sprite pastes (its trig tables)."""
    import os
    import sys
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "display"))
    import sprites_picture
    return sprites_picture


def turned_images(image):
    """The 41 images the game makes of a car image (w, h, pixels): for the
    angles 0 to 360 by 9, the screen cleared to colour 4, the image pasted
    at (10, 10) turned by the angle with colour 255 left out, and the
    rectangle (0, 10) to (40, 40) grabbed (40 x 30 pixels)."""
    sp = _sprites_picture()
    w, h, px = image
    out = []
    for angle in range(0, 361, 9):
        a = angle % 360
        screen = [[4] * 40 for _ in range(40)]
        cx, cy = float(w // 2), float(h // 2)
        for r in range(max(w, h)):
            for j in range(360):
                sc = int(sp.f32(cx + sp.f32(r * sp.COS[j])))
                sr = int(sp.f32(cy + sp.f32(r * sp.SIN[j])))
                if not (0 <= sc < w and 0 <= sr < h):
                    continue
                p = px[sr * w + sc]
                if p == 255:
                    continue
                x = 10 + int(sp.f32(cx + sp.f32(r * sp.COS[j + a])))
                y = 10 + int(sp.f32(cy + sp.f32(r * sp.SIN[j + a])))
                if 0 <= x < 40 and 0 <= y < 40:
                    screen[y][x] = p
        out.append(bytes(screen[y][x] for y in range(10, 40) for x in range(40)))
    return out


def track_bank(tile_images, tiles):
    """The 640 x 800 track: each map tile's image pasted whole."""
    bank = bytearray(BANK_W * BANK_H)
    for row in range(25):
        for col in range(20):
            w, h, px = tile_images[tiles[col + 20 * row] - 1]
            for y in range(h):
                o = (32 * row + y) * BANK_W + 32 * col
                bank[o:o + w] = px[y * w:(y + 1) * w]
    return bank


def frame(game, turned, bank):
    """The picture shown after a frame: the track at the view's offset
    (colour 0 past the bank), then cars 1 to 4 with colour 4 left out."""
    ox, oy = game.offset
    out = bytearray(W * H)
    for y in range(H):
        by = y + oy
        if 0 <= by < BANK_H:
            x0, x1 = max(0, -ox), min(W, BANK_W - ox)
            if x1 > x0:
                out[y * W + x0:y * W + x1] = bank[by * BANK_W + x0 + ox:by * BANK_W + x1 + ox]
    for c in (1, 2, 3, 4):
        sx, sy = game.screen_position(c)
        img = turned[c][40 - game.cars[c].facing]
        for i in range(30):
            y = sy + i
            if not 0 <= y < H:
                continue
            for j in range(40):
                x = sx + j
                p = img[i * 40 + j]
                if p != 4 and 0 <= x < W:
                    out[y * W + x] = p
    return out
