#!/usr/bin/python3
"""subset-font.py FONT SCENES OUT: writes to OUT the glyphs of FONT that the game can show.

The browser downloads the label font whole, so it carries only what the labels can hold: every
character of every text in the scene files (their labels, and the share texts they give), the
digits and minus sign of the scores and counts the game writes, and printable ASCII for the
few words the program makes itself. A scene that gains a new character gains its glyph at the
next build. Run with Debian's python3-fonttools.
"""
import logging
import pathlib
import sys
import tomllib

from fontTools import subset


def strings(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, dict):
        for v in value.values():
            yield from strings(v)
    elif isinstance(value, list):
        for v in value:
            yield from strings(v)


def main():
    font, scenes, out = sys.argv[1:4]
    chars = set(chr(c) for c in range(0x20, 0x7F))
    for path in sorted(pathlib.Path(scenes).rglob("*.toml")):
        try:
            data = tomllib.loads(path.read_text(encoding="utf-8"))
        except (tomllib.TOMLDecodeError, UnicodeDecodeError) as e:
            sys.exit(f"subset-font: {path}: {e}")
        for s in strings(data):
            chars.update(c for c in s if c.isprintable())
    logging.getLogger("fontTools").setLevel(logging.ERROR)  # tables it drops, told as warnings
    options = subset.Options()
    options.layout_features = ["*"]  # kerning and the rest, as the full font has them
    options.legacy_kern = True  # the table the label renderer reads its kerning from
    options.name_IDs = ["*"]
    options.notdef_outline = True  # a character the set missed still shows as a box
    loaded = subset.load_font(font, options)
    sub = subset.Subsetter(options)
    sub.populate(text="".join(sorted(chars)))
    sub.subset(loaded)
    subset.save_font(loaded, out, options)


if __name__ == "__main__":
    main()
