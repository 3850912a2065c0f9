# Four 1024 x 1024 masters of the kinds icons come in, and a ten-slot
# iconset of each made by Pillow's LANCZOS: a photo-like gradient with soft
# alpha, flat art with hard edges, a sparse icon, a noisy one; and an
# 8192 x 8192 master for the memory a large one takes.
# Usage: draw_masters.py DIR
import math, os, random, sys

from PIL import Image, ImageDraw, ImageFilter

def photo():
    size = 1024
    image = Image.new("RGBA", (size, size))
    pixels = image.load()
    for y in range(size):
        for x in range(size):
            dx, dy = (x - 512) / 512, (y - 512) / 512
            r = math.hypot(dx, dy)
            alpha = max(0, min(255, int(255 * (1.1 - r) * 2.5)))
            pixels[x, y] = (int(128 + 127 * math.sin(x / 97 + y / 151)), int(128 + 100 * math.cos(y / 73)),
                            int(255 * (x + y) / 2048), alpha)
    return image.filter(ImageFilter.GaussianBlur(1.5))

def flat():
    image = Image.new("RGBA", (1024, 1024), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle((64, 64, 960, 960), 180, fill=(30, 120, 220, 255))
    draw.ellipse((260, 260, 764, 764), fill=(255, 255, 255, 255))
    draw.polygon([(512, 320), (700, 660), (324, 660)], fill=(240, 80, 40, 255))
    draw.rectangle((120, 820, 904, 880), fill=(20, 20, 20, 255))
    return image

def sparse():
    image = Image.new("RGBA", (1024, 1024), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.line((200, 200, 824, 824), fill=(0, 0, 0, 255), width=40)
    draw.line((824, 200, 200, 824), fill=(0, 0, 0, 255), width=40)
    draw.ellipse((440, 440, 584, 584), outline=(200, 0, 0, 255), width=16)
    return image

def noisy():
    rng = random.Random(7)
    image = Image.frombytes("RGBA", (1024, 1024), bytes(rng.getrandbits(8) for _ in range(1024 * 1024 * 4)))
    mask = Image.new("L", (1024, 1024), 0)
    ImageDraw.Draw(mask).ellipse((32, 32, 992, 992), fill=255)
    image.putalpha(mask)
    return image

out = sys.argv[1]
for name, draw in (("photo", photo), ("flat", flat), ("sparse", sparse), ("noisy", noisy)):
    master = draw()
    master.save(os.path.join(out, name + ".png"))
    folder = os.path.join(out, name + ".iconset")
    os.makedirs(folder, exist_ok=True)
    for points in (16, 32, 128, 256, 512):
        for scale in (1, 2):
            pixels = points * scale
            picture = master if pixels == 1024 else master.resize((pixels, pixels), Image.LANCZOS)
            picture.save(os.path.join(folder, f"icon_{points}x{points}" + ("@2x" if scale == 2 else "") + ".png"))
    if name == "photo":
        master.resize((8192, 8192), Image.BILINEAR).save(os.path.join(out, "photo-8192.png"), compress_level=1)
