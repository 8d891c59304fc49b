#!/usr/bin/env python3
"""Writes the seed corpora of the WAV and VOC fuzzers (tests/fuzz/corpus/
fuzz_wav and fuzz_voc): whole files of our own making in the shapes the
readers know (format chunks of several sizes, fact chunks, every VOC block
type) and a few damaged ones."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
SOUND = bytes([0x80, 0xFF, 0x00, 0x90, 0x70, 0x81, 0x7F, 0x01])


def wav(data, fmt_size=16, channels=1, bits=8, before=b"", data_len=None):
    fmt = struct.pack("<HHIIHH", 1, channels, 11025, 11025 * channels * bits // 8, channels * bits // 8, bits)
    fmt = (fmt + bytes(240))[:min(fmt_size, 240)]
    body = b"WAVEfmt " + struct.pack("<I", fmt_size) + fmt + before + b"data" + \
        struct.pack("<I", len(data) if data_len is None else data_len) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def voc(blocks, version=0x010A, check=None):
    head = b"Creative Voice File\x1a" + struct.pack("<HHH", 26, version, (0x1233 - version) & 0xFFFF if check is None else check)
    return head + b"".join(blocks)


def block(kind, body):
    return bytes([kind]) + struct.pack("<I", len(body))[:3] + body


def sound(data, pack=0):
    return block(1, bytes([166, pack]) + data)


FACT = b"fact" + struct.pack("<II", 4, len(SOUND))
SEEDS = {
    "fuzz_wav": {
        "mono8.wav": wav(SOUND),
        "stereo16.wav": wav(SOUND, channels=2, bits=16),
        "fact.wav": wav(SOUND, before=FACT),
        "list.wav": wav(SOUND, before=b"LIST" + struct.pack("<I", 4) + b"INFO"),
        "fmt18.wav": wav(SOUND, fmt_size=18),
        "fmt300.wav": wav(SOUND, fmt_size=300),
        "fmt4.wav": wav(SOUND, fmt_size=4),
        "long-data.wav": wav(SOUND, data_len=0x7FFFFFFF),
        "cut.wav": wav(SOUND)[:30],
    },
    "fuzz_voc": {
        "sound.voc": voc([sound(SOUND), block(0, b"")]),
        "continued.voc": voc([sound(SOUND[:3]), block(2, SOUND[3:]), block(0, b"")]),
        "replaced.voc": voc([sound(b"\x10"), block(5, b"text\x00"), sound(SOUND)]),
        "silence-and-marker.voc": voc([block(3, b"\x10\x00\xa6"), block(4, b"\x01\x00"), sound(SOUND)]),
        "packed.voc": voc([sound(SOUND, pack=1)]),
        "version.voc": voc([sound(SOUND)], version=0x0114),
        "check.voc": voc([sound(SOUND)], check=0x1234),
        "short-block.voc": voc([block(1, b"\xa6")]),
        "long-block.voc": voc([bytes([2, 0xFF, 0xFF, 0xFF]) + SOUND]),
    },
}

for target, files in SEEDS.items():
    d = os.path.join(HERE, "corpus", target)
    os.makedirs(d, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(d, name), "wb") as f:
            f.write(data)
