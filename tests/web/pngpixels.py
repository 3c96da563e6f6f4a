"""PNG decoding for the web tests, with nothing but the standard library: every
non-interlaced 8-bit colour type and palettes of 1, 2, 4 or 8 bits (the exporter may write
any of them), decoded to RGBA rows."""

import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"

# Samples per pixel of each colour type: grey, RGB, palette, grey + alpha, RGBA.
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


class Picture:
    """width, height and rows: height byte strings of width RGBA pixels."""

    def __init__(self, width, height, rows):
        self.width = width
        self.height = height
        self.rows = rows

    def crop(self, x, y, width, height):
        return Picture(width, height,
                       [row[4 * x:4 * (x + width)] for row in self.rows[y:y + height]])

    def pixel(self, x, y):
        return tuple(self.rows[y][4 * x:4 * x + 4])

    def first_difference(self, other):
        """None when both are the same size with the same pixels, else a description."""
        if (self.width, self.height) != (other.width, other.height):
            return "size %dx%d against %dx%d" % (self.width, self.height, other.width,
                                                 other.height)
        for y in range(self.height):
            if self.rows[y] != other.rows[y]:
                x = next(x for x in range(self.width) if self.pixel(x, y) != other.pixel(x, y))
                return "first difference at %d,%d: %s against %s" % (
                    x, y, self.pixel(x, y), other.pixel(x, y))
        return None


def _unfilter(raw, height, stride, bpp):
    lines = []
    previous = bytearray(stride)
    pos = 0
    for _ in range(height):
        kind = raw[pos]
        line = bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        if kind == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 0xFF
        elif kind == 2:
            for i in range(stride):
                line[i] = (line[i] + previous[i]) & 0xFF
        elif kind == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + previous[i]) >> 1)) & 0xFF
        elif kind == 4:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                up = previous[i]
                up_left = previous[i - bpp] if i >= bpp else 0
                p = left + up - up_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - up_left)
                pred = left if pa <= pb and pa <= pc else (up if pb <= pc else up_left)
                line[i] = (line[i] + pred) & 0xFF
        elif kind != 0:
            raise ValueError("unknown PNG filter %d" % kind)
        lines.append(line)
        previous = line
    return lines


def decode(data):
    """The Picture a PNG file's bytes hold."""
    if data[:8] != SIGNATURE:
        raise ValueError("not a PNG")
    pos = 8
    idat = []
    palette = []
    transparency = b""
    width = height = depth = colour_type = 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if interlace != 0 or colour_type not in CHANNELS:
                raise ValueError("unsupported PNG (colour type %d, interlace %d)"
                                 % (colour_type, interlace))
            if depth != 8 and not (colour_type == 3 and depth in (1, 2, 4)):
                raise ValueError("unsupported PNG bit depth %d" % depth)
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"tRNS":
            transparency = body
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    channels = CHANNELS[colour_type]
    stride = (width * channels * depth + 7) // 8
    lines = _unfilter(zlib.decompress(b"".join(idat)), height, stride,
                      max(1, channels * depth // 8))
    if colour_type == 3:
        per_byte = 8 // depth
        mask = (1 << depth) - 1
        alphas = bytes(transparency) + b"\xff" * (256 - len(transparency))
        colours = [bytes(c) + alphas[i:i + 1] for i, c in enumerate(palette)]
    rows = []
    for line in lines:
        if colour_type == 6:
            rows.append(bytes(line))
            continue
        if colour_type == 3:
            row = [colours[(line[x // per_byte] >> (8 - depth * (x % per_byte + 1))) & mask]
                   for x in range(width)]
        elif colour_type == 2:
            key = bytes(transparency[1::2]) if len(transparency) == 6 else None
            row = [line[i:i + 3] + (b"\x00" if line[i:i + 3] == key else b"\xff")
                   for i in range(0, width * 3, 3)]
        elif colour_type == 4:
            row = [bytes((line[i], line[i], line[i], line[i + 1])) for i in range(0, width * 2, 2)]
        else:
            key = transparency[1] if len(transparency) == 2 else None
            row = [bytes((g, g, g, 0 if g == key else 255)) for g in line]
        rows.append(b"".join(row))
    return Picture(width, height, rows)


def from_rgba(width, height, data):
    """A Picture of raw RGBA bytes, row after row (what a WebGL read-back gives)."""
    stride = width * 4
    return Picture(width, height, [bytes(data[y * stride:(y + 1) * stride]) for y in range(height)])
