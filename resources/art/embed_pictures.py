#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the pictures into the layouts that show them, as binary data of their TImage.

The layouts hold their pictures themselves; run this after drawart has redrawn logo.bmp or
mainicon.ico:  python3 resources/art/embed_pictures.py
"""
import pathlib
import re
import struct

here = pathlib.Path(__file__).resolve().parent.parent


def first_icon_image(ico: bytes) -> bytes:
    """The icon file's first image (the 32 x 32, 16-colour one) as an icon file of its own."""
    reserved, kind, count = struct.unpack_from("<HHH", ico, 0)
    assert reserved == 0 and kind == 1 and count >= 1
    entry = bytearray(ico[6:22])
    size, offset = struct.unpack_from("<II", entry, 8)
    struct.pack_into("<I", entry, 12, 6 + 16)
    return struct.pack("<HHH", 0, 1, 1) + bytes(entry) + ico[offset:offset + size]


def as_binary(data: bytes, indent: str) -> str:
    hexed = data.hex().upper()
    rows = [hexed[i:i + 64] for i in range(0, len(hexed), 64)]
    return "{\n" + "\n".join(indent + "  " + r for r in rows) + "}"


def embed(layout: str, pictures: dict) -> None:
    path = here / "layouts" / layout
    text = path.read_text(encoding="utf-8")
    for name, data in pictures.items():
        pattern = re.compile(r"(^(\s*)object " + name + r": TImage\n(?:\2  .*\n)*?\2  Picture\.Data = )(\{[^}]*\}|@\w+@)", re.M)
        match = pattern.search(text)
        assert match, f"{layout}: no Picture.Data of {name}"
        indent = match.group(2) + "  "
        text = text[:match.start(3)] + as_binary(data, indent) + text[match.end(3):]
    path.write_text(text, encoding="utf-8")


logo = (here / "logo.bmp").read_bytes()
icon = first_icon_image((here / "mainicon.ico").read_bytes())
embed("TFORM1", {"Image1": logo})
embed("TABOUTBOX", {"Image1": icon, "ProgramIcon": logo})
