"""Pillow as the pass-through fuzzer's third reader, kept running: each
request is a PNG's length (4 bytes, big-endian) and its bytes on standard
input; each answer the length of its pixels as RGBA and the pixels, or a
length of 0 when Pillow refuses it, on standard output."""
import io
import struct
import sys
import warnings

from PIL import Image

warnings.simplefilter("ignore")
read, write = sys.stdin.buffer, sys.stdout.buffer
while True:
    head = read.read(4)
    if len(head) < 4:
        break
    png = read.read(struct.unpack(">I", head)[0])
    try:
        with Image.open(io.BytesIO(png)) as image:
            # To IEND: load() reads the chunks after the image too.
            image.load()
            rgba = image.convert("RGBA").tobytes()
    except BaseException:  # whatever Pillow raises is a refusal
        rgba = b""
    write.write(struct.pack(">I", len(rgba)) + rgba)
    write.flush()
