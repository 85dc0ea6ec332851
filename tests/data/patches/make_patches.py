#!/usr/bin/env python3
"""Writes the small patch files the patch tests read, each spelled out field by
field from the formats' descriptions, beside the image each one expects
(source.bin) and the image each one makes (NAME.expected). The expected images
are built here by hand, not by applying the patches.

    python3 make_patches.py    # in this folder
"""
import zlib

SOURCE = b"0123456789ABCDEFGHIJKLMNOPQRSTUV"  # 32 bytes


def number(value):
    """A UPS/BPS number: seven bits a byte, lowest first, the last byte's top
    bit set, each further byte standing for one more than it could."""
    out = bytearray()
    while True:
        low = value & 0x7F
        value >>= 7
        if value == 0:
            out.append(0x80 | low)
            return bytes(out)
        out.append(low)
        value -= 1


def u32(value):
    return value.to_bytes(4, "little")


def be(value, length):
    return value.to_bytes(length, "big")


def with_crcs(body, source, target):
    body += u32(zlib.crc32(source)) + u32(zlib.crc32(target))
    return body + u32(zlib.crc32(body))


def write(name, patch, expected):
    with open(name, "wb") as f:
        f.write(patch)
    with open(name.rsplit(".", 1)[0] + ".expected", "wb") as f:
        f.write(expected)


def ips():
    # A data record, an RLE record and a record that grows the image by a byte.
    patch = b"PATCH"
    patch += be(2, 3) + be(2, 2) + b"xy"
    patch += be(10, 3) + be(0, 2) + be(4, 2) + b"*"
    patch += be(32, 3) + be(1, 2) + b"!"
    patch += b"EOF"
    expected = SOURCE[:2] + b"xy" + SOURCE[4:10] + b"****" + SOURCE[14:] + b"!"
    write("records.ips", patch, expected)
    # One record, then the truncation size: the image is cut to 16 bytes.
    patch = b"PATCH" + be(0, 3) + be(1, 2) + b"Z" + b"EOF" + be(16, 3)
    write("truncated.ips", patch, b"Z" + SOURCE[1:16])


def ups():
    target = bytearray(SOURCE + b"!?")
    target[5] = ord("x")
    target[10:13] = b"yyy"
    target = bytes(target)
    xor = lambda at: bytes([target[i] ^ (SOURCE[i] if i < len(SOURCE) else 0) for i in at])
    patch = b"UPS1" + number(32) + number(34)
    patch += number(5) + xor([5]) + b"\0"  # byte 5; the zero passes over byte 6
    patch += number(3) + xor([10, 11, 12]) + b"\0"  # bytes 7 to 9 passed over
    patch += number(18) + xor([32, 33]) + b"\0"  # the two new bytes, XORed with zero
    write("hunks.ups", with_crcs(patch, SOURCE, target), target)


def bps():
    def action(kind, length):
        return number(((length - 1) << 2) | kind)

    def move(distance):
        return number((abs(distance) << 1) | (1 if distance < 0 else 0))

    metadata = b"<m>t</m>"
    target = b"0123" + b"abc" + b"GHIJK" + b"0123ab" + b"ABCD" + b"CDCDCD" + SOURCE[28:32] + b"EXTENDED"
    patch = b"BPS1" + number(32) + number(len(target)) + number(len(metadata)) + metadata
    patch += action(0, 4)  # SourceRead "0123"
    patch += action(1, 3) + b"abc"  # TargetRead
    patch += action(2, 5) + move(16)  # SourceCopy from 16: "GHIJK"; the source offset is then 21
    patch += action(3, 6) + move(0)  # TargetCopy from 0: "0123ab"; the target offset is then 6
    patch += action(2, 4) + move(10 - 21)  # SourceCopy from 10: "ABCD"
    patch += action(3, 6) + move(20 - 6)  # TargetCopy from 20, over what it writes: "CDCDCD"
    patch += action(0, 4)  # SourceRead of the source's last 4 bytes
    patch += action(1, 8) + b"EXTENDED"
    write("actions.bps", with_crcs(patch, SOURCE, target), target)


with open("source.bin", "wb") as f:
    f.write(SOURCE)
ips()
ups()
bps()
