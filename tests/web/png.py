# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads and writes the PNG files the page tests deal with (Chromium's
screenshots, Qt's grabs, the page's icons) without any library beyond
Python's own: 8 bits per channel, not interlaced, which is what those
programs write."""

import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
# Colour type: channels per pixel.
CHANNELS = {0: 1, 2: 3, 4: 2, 6: 4}


class Image:
    """RGB pixels, row by row, as one bytearray, and the alpha of each pixel
    (None for a picture without alpha)."""

    def __init__(self, width, height, pixels=None):
        self.width = width
        self.height = height
        self.pixels = pixels if pixels is not None else bytearray(width * height * 3)
        self.alpha = None

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i:i + 3])

    def crop(self, x, y, width, height):
        out = Image(width, height)
        for row in range(height):
            start = ((y + row) * self.width + x) * 3
            out.pixels[row * width * 3:(row + 1) * width * 3] = \
                self.pixels[start:start + width * 3]
        return out


def header(data):
    """Width, height, bit depth and colour type, from the file's header."""
    if data[:8] != SIGNATURE or data[12:16] != b"IHDR":
        raise ValueError("not a PNG file")
    width, height, depth, colour = struct.unpack(">IIBB", data[16:26])
    return width, height, depth, colour


def _chunks(data):
    at = 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        yield kind, data[at + 8:at + 8 + length]
        at += 12 + length


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read(data):
    """An Image from a PNG file's bytes (alpha is laid over black, which the
    opaque pictures compared here never need)."""
    width, height, depth, colour = header(data)
    _, _, _, _, _, _, interlace = struct.unpack(">IIBBBBB", data[16:29])
    if depth != 8 or colour not in CHANNELS or interlace:
        raise ValueError(f"unsupported PNG: depth {depth}, colour type {colour}, "
                         f"interlace {interlace}")
    channels = CHANNELS[colour]
    raw = zlib.decompress(b"".join(body for kind, body in _chunks(data) if kind == b"IDAT"))
    stride = width * channels
    previous = bytearray(stride)
    image = Image(width, height)
    out = image.pixels
    if colour in (4, 6):
        image.alpha = bytearray(width * height)
    at = 0
    for y in range(height):
        kind = raw[at]
        line = bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        if kind == 1:
            for i in range(channels, stride):
                line[i] = (line[i] + line[i - channels]) & 0xFF
        elif kind == 2:
            for i in range(stride):
                line[i] = (line[i] + previous[i]) & 0xFF
        elif kind == 3:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                line[i] = (line[i] + ((left + previous[i]) >> 1)) & 0xFF
        elif kind == 4:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                up_left = previous[i - channels] if i >= channels else 0
                line[i] = (line[i] + _paeth(left, previous[i], up_left)) & 0xFF
        elif kind != 0:
            raise ValueError(f"unknown PNG filter {kind}")
        previous = line
        row = y * width * 3
        if channels == 3:
            out[row:row + width * 3] = line
        elif channels == 4:
            image.alpha[y * width:(y + 1) * width] = line[3::4]
            for x in range(width):
                a = line[x * 4 + 3]
                for c in range(3):
                    out[row + x * 3 + c] = line[x * 4 + c] * a // 255
        else:
            for x in range(width):
                grey = line[x * channels]
                if channels == 2:
                    image.alpha[y * width + x] = line[x * 2 + 1]
                    grey = grey * line[x * 2 + 1] // 255
                out[row + x * 3:row + x * 3 + 3] = bytes((grey, grey, grey))
    return image


def encode(image):
    """The PNG file of an image (RGB, without its alpha)."""
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    rows = b"".join(b"\x00" + bytes(image.pixels[y * image.width * 3:(y + 1) * image.width * 3])
                    for y in range(image.height))
    return (SIGNATURE
            + chunk(b"IHDR", struct.pack(">IIBBBBB", image.width, image.height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b""))


def write(image, path):
    with open(path, "wb") as out:
        out.write(encode(image))
