"""An RGBA picture resized by Pillow's LANCZOS, raw bytes in and out.
Usage: resize_with_pillow.py IN.rgba WIDTH HEIGHT TO_WIDTH TO_HEIGHT OUT.rgba"""
import sys

from PIL import Image

source, width, height, to_width, to_height, out = sys.argv[1:]
with open(source, "rb") as f:
    image = Image.frombytes("RGBA", (int(width), int(height)), f.read())
resized = image.resize((int(to_width), int(to_height)), Image.LANCZOS)
with open(out, "wb") as f:
    f.write(resized.tobytes())
