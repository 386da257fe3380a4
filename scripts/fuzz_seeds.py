#!/usr/bin/env python3
"""Makes the fuzzers' seed corpora from the project's own resources and pictures.

    fuzz_seeds.py OUTDIR

Writes OUTDIR/<target>/<name> for each target: the programs' form resources, the picture data
in them (and the PNG or BMP inside it), the shared art, image-list streams of the art, small
BMP files of every depth the reader takes, and the programs' tours.
"""
import glob
import os
import re
import struct
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def write(out, target, name, data):
    folder = os.path.join(out, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def binary_blocks(text):
    """(property name, bytes) for each '{hex}' value of a form resource."""
    for m in re.finditer(r"([A-Za-z_.]+)\s*=\s*\{([0-9A-Fa-f\s]*)\}", text):
        yield m.group(1), bytes.fromhex("".join(m.group(2).split()))


def bmp(width, height, bpp, top_down=False, bitfields=None):
    """A small BMP file with a pattern in it."""
    row_bytes = (width * bpp + 31) // 32 * 4
    palette = b""
    if bpp <= 8:
        palette = b"".join(bytes((i * 37 % 256, i * 71 % 256, i * 13 % 256, 0))
                           for i in range(1 << bpp))
    masks = b"".join(struct.pack("<I", m) for m in bitfields) if bitfields else b""
    pixels = bytes((x * 29 + y * 7) % 256 for y in range(height) for x in range(row_bytes))
    off = 14 + 40 + len(masks) + len(palette)
    header = struct.pack("<2sIHHI", b"BM", off + len(pixels), 0, 0, off)
    info = struct.pack("<IiiHHIIiiII", 40, width, -height if top_down else height, 1, bpp,
                       3 if bitfields else 0, len(pixels), 3780, 3780, 0, 0)
    return header + info + masks + palette + pixels


def main():
    out = sys.argv[1]
    forms = sorted(glob.glob(os.path.join(ROOT, "demos", "*", "Main.kfm")))
    for path in forms:
        program = os.path.basename(os.path.dirname(path))
        text = open(path, encoding="utf-8").read()
        write(out, "form_resource", program + ".kfm", text.encode())
        for i, (name, data) in enumerate(binary_blocks(text)):
            if not data:
                continue
            if name.endswith("Data"):
                write(out, "picture_data", "%s-%02d" % (program, i), data)
                graphic = data[1:1 + data[0]]
                body = data[1 + data[0]:]
                if graphic == b"TPngImage":
                    write(out, "png", "%s-%02d.png" % (program, i), body)
                elif graphic == b"TBitmap" and len(body) > 4:
                    write(out, "bitmap", "%s-%02d.bmp" % (program, i), body[4:])
            elif name.endswith("Bitmap"):
                write(out, "image_list", "%s-%02d" % (program, i), b"\x00" + data)
    for path in sorted(glob.glob(os.path.join(ROOT, "demos", "*", "tour.txt"))):
        program = os.path.basename(os.path.dirname(path))
        write(out, "script", program + "-tour.txt", open(path, "rb").read())

    art = sorted(glob.glob(os.path.join(ROOT, "demos", "art", "*.png")))
    by_size = {}
    for path in art:
        data = open(path, "rb").read()
        name = os.path.basename(path)
        write(out, "png", name, data)
        write(out, "picture_data", "art-" + name, b"\x09TPngImage" + data)
        by_size.setdefault(struct.unpack(">II", data[16:24]), []).append(data)
    # An image list of the 16 x 16 art: the first byte picks 16 x 16 and 32 bits.
    for side, depth_byte in ((16, 0), (16, 1)):
        images = by_size.get((side, side), [])
        if images:
            stream = struct.pack("<I", len(images))
            for data in images:
                stream += struct.pack("<I", len(data)) + data
            write(out, "image_list", "art-%d-%d" % (side, depth_byte), bytes((depth_byte,)) + stream)

    kinds = [(1, {}), (4, {}), (8, {}), (24, {}), (32, {}), (16, {}), (8, {"top_down": True}),
             (16, {"bitfields": (0xF800, 0x7E0, 0x1F)}), (32, {"bitfields": (0xFF0000, 0xFF00, 0xFF)})]
    for bpp, extra in kinds:
        data = bmp(5, 3, bpp, **extra)
        name = "%dbit%s%s.bmp" % (bpp, "-topdown" if extra.get("top_down") else "",
                                   "-bitfields" if extra.get("bitfields") else "")
        write(out, "bitmap", name, data)
        write(out, "picture_data", "bmp-" + name, b"\x07TBitmap" + struct.pack("<I", len(data)) + data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
