"""Each size Pillow offers in an icns file, loaded: one line per size,
"WIDTH HEIGHT SCALE FNV1A" with the 64-bit FNV-1a of its RGBA bytes.
Usage: read_with_pillow.py FILE.icns"""
import sys

from PIL import Image


def fnv1a(data):
    h = 0xCBF29CE484222325
    for b in data:
        h = ((h ^ b) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return "%016x" % h


for size in sorted(Image.open(sys.argv[1]).info["sizes"]):
    # Opened anew for each: a loaded image answers any size of the same
    # pixels with what it holds.
    image = Image.open(sys.argv[1])
    image.size = size
    image.load()
    print(size[0], size[1], size[2], fnv1a(image.convert("RGBA").tobytes()))
