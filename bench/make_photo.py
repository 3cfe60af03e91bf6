#!/usr/bin/env python3
"""A photo-like picture (diagonal gradients, edges, noise) as binary PPM.

Usage: make_photo.py WIDTH HEIGHT SEED OUTPUT.ppm
The benchmarks compress it with cjpeg as a camera would (quality 90, 2x2
chroma); SEED varies the picture.
"""
import random
import sys

w, h, seed = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
rnd = random.Random(seed)
base = bytearray()
for i in range(w + h):
    n = rnd.randrange(-6, 7)
    r = (i * 255 // (w + h) + n + 17 * seed) % 256
    g = ((i // 3) % 256 + (60 if (i // 97) % 3 == 0 else 0)) % 256
    b = (255 - r + 2 * n) % 256
    base += bytes((r, g, b))
base = bytes(base)
tables = [bytes((v + 11 * k + seed) % 256 for v in range(256)) for k in range(23)]
with open(sys.argv[4], "wb") as f:
    f.write(b"P6\n%d %d\n255\n" % (w, h))
    for y in range(h):
        f.write(base[3 * y:3 * (y + w)].translate(tables[(y // 41) % 23]))
