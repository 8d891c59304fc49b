#!/usr/bin/env python3
"""Writers of the file formats the sample programs load: sprite files
(.qsp: kind byte 'f', the image count, each image's width, height and
pixels, then a 768-byte palette of 6-bit components and a 0 byte), map
files (a map bank: '!', width and height in tiles, tile size, tile bytes)
and 8-bit mono PCM WAV files. The sample generators and the samples'
tests build their files through these."""
import struct


def qsp_bytes(images, palette):
    """A sprite file: images are (width, height, pixel bytes) in order;
    palette is 256 (red, green, blue) triples of 0 to 63."""
    out = bytearray(b"f") + struct.pack("<H", len(images))
    for w, h, pixels in images:
        assert len(pixels) == w * h
        out += struct.pack("<HH", w, h) + bytes(pixels)
    assert len(palette) == 256
    for r, g, b in palette:
        out += bytes((r, g, b))
    out += b"\0"
    return bytes(out)


def write_qsp(path, images, palette):
    """Writes a sprite file (see qsp_bytes)."""
    with open(path, "wb") as f:
        f.write(qsp_bytes(images, palette))


def map_bytes(width, height, tile_size, tiles):
    """A map bank as a file: kind byte 33, the width and height in tiles
    (u16 little-endian), the tile size and the tile bytes row by row."""
    assert len(tiles) == width * height
    return b"!" + struct.pack("<HHB", width, height, tile_size) + bytes(tiles)


def wav_bytes(samples, rate):
    """An 8-bit unsigned mono PCM WAV file of the given sample bytes."""
    data = bytes(samples)
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate, 1, 8)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt
    body += b"data" + struct.pack("<I", len(data)) + data
    if len(data) % 2:
        body += b"\0"
    return b"RIFF" + struct.pack("<I", len(body)) + body


def write_file(path, data):
    """Writes bytes to a file."""
    with open(path, "wb") as f:
        f.write(data)
