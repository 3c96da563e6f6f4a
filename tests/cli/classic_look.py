#!/usr/bin/env python3
"""Pictures of designs that use none of the extended fields, through every output kind,
as hashes: written once by the renderer from before the extended fields existed
(scripts/make-classic-look-hashes builds that commit's exporter and runs "write"), and
recomputed by the present exporter ("check"), which must give every hash again.

    classic_look.py write EXPORTER HASHFILE     the hashes EXPORTER gives, into HASHFILE
    classic_look.py check EXPORTER HASHFILE     exit 1 naming each hash EXPORTER changed

The designs are drawn from a fixed seed by the generator below (splitmix64, so the same
designs on every machine and Python): sizes, colours and depths across what the sliders
and files allow (channels and lights beyond 0-255 and 0-99, negative and oversized
depths), captions in several faces, sizes, styles and places. Each one is exported as
JPEG, bitmap and PNG with its pressed picture, as PNG at 2x, as a sprite sheet with CSS
and atlas, and as a 9-slice set with nine-patches and atlas; and all of them packed onto
one atlas. Captions are drawn from the test font alone (a private fontconfig
configuration), so installed fonts do not matter.

Bitmaps and PNGs are compared by their decoded pixels, so a writer that stores the same
pixels differently (another PNG colour type, say) still passes; JPEG files, style sheets
and atlases by their bytes, so their rows also assume the JPEG writer and the set writers
of the generating commit. After an update of FreeType or libjpeg-turbo the file is
written again; an intended change of those writers changes their rows for a reason of
its own, and those rows then have to be written by that commit's renderer with the
changed writer.
"""

import hashlib
import os
import shutil
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web"))
import pngpixels  # noqa: E402

SEED = 20
DESIGNS = 24
TEST_FONT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")


class Random:
    """splitmix64: the same numbers wherever it runs."""

    def __init__(self, seed):
        self.state = seed

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & 0xFFFFFFFFFFFFFFFF
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & 0xFFFFFFFFFFFFFFFF
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & 0xFFFFFFFFFFFFFFFF
        return z ^ (z >> 31)

    def pick(self, low, high):
        return low + self.next() % (high - low + 1)

    def chance(self, percent):
        return self.pick(1, 100) <= percent


def design_lines(rng):
    """The twenty lines of one random classic design."""
    width = rng.pick(1, 6) if rng.chance(10) else rng.pick(10, 200)
    height = rng.pick(1, 6) if rng.chance(10) else rng.pick(10, 150)
    channel = (lambda: rng.pick(-20, 300)) if rng.chance(15) else (lambda: rng.pick(0, 255))
    red, green, blue = channel(), channel(), channel()
    if rng.chance(10):
        depth = rng.pick(-3, 0)
    elif rng.chance(10):
        depth = rng.pick(min(width, height) // 2, min(width, height) + 3)
    else:
        depth = rng.pick(1, max(1, min(width, height) // 2))
    light = rng.pick(100, 180) if rng.chance(10) else rng.pick(0, 99)
    caption = rng.chance(75)
    text = "".join(rng_choice(rng, "AbcdeXyz 0129!?\xe4\xdf\xe9") for _ in range(rng.pick(0, 12)))
    face = rng_choice(rng, ["Arial", "Liberation Sans", "No Such Face"])
    values = [width, height, red, green, blue, depth, light, 1 if caption else 0, text, face,
              rng.pick(0, 14), rng.pick(6, 30), rng.pick(0, 255), rng.pick(0, 255),
              rng.pick(0, 255), rng.pick(-99, 99), rng.pick(-99, 99), rng.pick(0, 1),
              rng.pick(0, 1), rng.pick(0, 1)]
    return [str(v) for v in values]


def rng_choice(rng, items):
    return items[rng.pick(0, len(items) - 1)]


def bmp_pixels(data):
    """Width, height and the rows (top to bottom) of the exporter's 32-bit bitmap."""
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    if bits != 32:
        raise ValueError("a %d-bit bitmap" % bits)
    stride = width * 4
    rows = [data[offset + y * stride:offset + (y + 1) * stride] for y in range(abs(height))]
    if height > 0:
        rows.reverse()
    return abs(height), width, rows


def digest(path):
    """The hash of a file: of its pixels for bitmaps and PNGs, of its bytes otherwise."""
    with open(path, "rb") as f:
        data = f.read()
    h = hashlib.sha256()
    if path.endswith(".png"):
        picture = pngpixels.decode(data)
        h.update(b"png %d %d\n" % (picture.width, picture.height))
        for row in picture.rows:
            h.update(bytes(row))
    elif path.endswith(".bmp"):
        height, width, rows = bmp_pixels(data)
        h.update(b"bmp %d %d\n" % (width, height))
        for row in rows:
            h.update(bytes(row))
    else:
        h.update(data)
    return h.hexdigest()


def export_all(exporter, work):
    """Every output of every design into work/out; the lines of the hash file."""
    rng = Random(SEED)
    designs = []
    for i in range(DESIGNS):
        name = os.path.join(work, "d%02d.tl2" % i)
        with open(name, "wb") as f:
            f.write(b"".join(line.encode("cp1252") + b"\r\n" for line in design_lines(rng)))
        designs.append(name)
    out = os.path.join(work, "out")
    os.mkdir(out)
    conf = os.path.join(work, "fonts.conf")
    with open(conf, "w") as f:
        f.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n'
                "<fontconfig><dir>%s</dir><cachedir>%s</cachedir></fontconfig>\n"
                % (os.path.abspath(TEST_FONT), os.path.join(work, "fc-cache")))
    env = dict(os.environ, FONTCONFIG_FILE=conf, XDG_CACHE_HOME=os.path.join(work, "cache"),
               HOME=work)
    lines = []

    def run(label, args):
        result = subprocess.run([exporter, "-q"] + args, env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE)
        lines.append("exit %d %s" % (result.returncode, label))

    for kind, extra in [("jpg", ["--pressed"]), ("bmp", ["--pressed"]),
                        ("png", ["--pressed"]), ("png2x", ["--scale", "2"])]:
        folder = os.path.join(out, kind)
        os.mkdir(folder)
        fmt = "png" if kind == "png2x" else kind
        run(kind, ["--format", fmt] + extra + ["-o", folder] + designs)
    for name in designs:
        base = os.path.splitext(os.path.basename(name))[0]
        run("sheet " + base, ["--sheet", "--css", "--atlas", name,
                              os.path.join(out, base + "-sheet.png")])
        run("nine-slice " + base, ["--nine-slice", "--nine-patch", "--atlas", name,
                                   os.path.join(out, base + "-nine.png")])
    run("pack", ["--pack", "--css", "--atlas", "--padding", "1", "--extrude", "1"] + designs +
        [os.path.join(out, "pack.png")])
    for folder, _, files in sorted(os.walk(out)):
        for file in sorted(files):
            path = os.path.join(folder, file)
            lines.append("%s %s" % (digest(path), os.path.relpath(path, out)))
    return lines


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("write", "check"):
        sys.stderr.write(__doc__)
        return 2
    mode, exporter, hashfile = sys.argv[1:]
    work = tempfile.mkdtemp(prefix="tessaly-classic-")
    try:
        lines = export_all(os.path.abspath(exporter), work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if mode == "write":
        with open(hashfile, "w") as f:
            f.write("".join(line + "\n" for line in lines))
        print("classic_look: %d lines into %s" % (len(lines), hashfile))
        return 0
    with open(hashfile) as f:
        stored = f.read().splitlines()
    missing = sorted(set(stored) - set(lines))
    added = sorted(set(lines) - set(stored))
    for line in missing:
        print("classic_look: no longer given: " + line)
    for line in added:
        print("classic_look: new: " + line)
    if missing or added:
        print("classic_look: %d of %d lines differ" % (len(missing), len(stored)))
        return 1
    print("classic_look: all %d lines as stored" % len(stored))
    return 0


if __name__ == "__main__":
    sys.exit(main())
