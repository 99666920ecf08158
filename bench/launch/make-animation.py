#!/usr/bin/env python3
"""Writes a version 003 animation for the open/quit timing: FRAMES frames of SIDE x SIDE
pixels, each a different drawing (a disc going round and a bar going down).

Usage: bench/launch/make-animation.py OUT.tvm [FRAMES] [SIDE]
"""
import math
import struct
import sys


def frame_rows(index, frames, side):
    stride = (side + 15) // 16 * 2
    bits = bytearray(b"\xff" * (stride * side))
    angle = 2 * math.pi * index / frames
    cx = side / 2 + side / 3 * math.cos(angle)
    cy = side / 2 + side / 3 * math.sin(angle)
    radius = side / 8
    for y in range(max(0, int(cy - radius)), min(side, int(cy + radius) + 1)):
        half = math.sqrt(max(0.0, radius * radius - (y - cy) ** 2))
        left = max(0, int(cx - half) // 8)
        right = min(stride, int(cx + half) // 8 + 1)
        if right > left:
            bits[y * stride + left:y * stride + right] = bytes(right - left)
    bar = index * side // frames
    bits[bar * stride:(bar + 1) * stride] = bytes(stride)
    return bits


def main():
    out = sys.argv[1]
    frames = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    side = int(sys.argv[3]) if len(sys.argv) > 3 else 1024
    magic = b"TAVIMORO003"
    # Only 16-bit rows keep the record as long as the bitmap.
    assert side % 16 == 0, "a side that is a multiple of 16"
    with open(out, "wb") as f:
        f.write(bytes([len(magic)]) + magic)
        f.write(struct.pack("<5H", frames, side, side, 10, 0))
        for i in range(frames):
            bits = frame_rows(i, frames, side)
            f.write(struct.pack("<HI", 0, len(bits)))
            f.write(bits)


if __name__ == "__main__":
    main()
