#!/usr/bin/python3
"""subset-font.py FONT SCENES OUT: writes to OUT the glyphs of FONT that the game can show.

The browser downloads the label font whole, so it carries only what the labels can hold: every
character of every text in the scene files (their labels, and the share texts they give), the
digits and minus sign of the scores and counts the game writes, and printable ASCII for the
few words the program makes itself. A scene that gains a new character gains its glyph at the
next build. A font of cubic (CFF) outlines is written with quadratic TrueType outlines, the
only kind the browser build's small FreeType reads. Run with Debian's python3-fonttools.
"""
import logging
import pathlib
import sys
import tomllib

from fontTools import subset
from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import newTable


def strings(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, dict):
        for v in value.values():
            yield from strings(v)
    elif isinstance(value, list):
        for v in value:
            yield from strings(v)


def to_truetype(font):
    """Redraws cubic outlines as quadratic ones, within a hundredth of a pixel at 100 px."""
    order = font.getGlyphOrder()
    drawn = font.getGlyphSet()
    glyf = newTable("glyf")
    glyf.glyphOrder = order
    glyf.glyphs = {}
    for name in order:
        pen = TTGlyphPen(drawn)
        drawn[name].draw(Cu2QuPen(pen, max_err=font["head"].unitsPerEm / 10000, reverse_direction=True))
        glyf.glyphs[name] = pen.glyph()
    for glyph in glyf.glyphs.values():
        glyph.recalcBounds(glyf)
    font["glyf"] = glyf
    font["loca"] = newTable("loca")
    maxp = font["maxp"]
    maxp.tableVersion = 0x00010000
    for field in ("maxZones", "maxTwilightPoints", "maxStorage", "maxFunctionDefs",
                  "maxInstructionDefs", "maxStackElements", "maxSizeOfInstructions",
                  "maxComponentElements", "maxComponentDepth", "maxPoints", "maxContours",
                  "maxCompositePoints", "maxCompositeContours"):
        setattr(maxp, field, 1 if field == "maxZones" else 0)
    maxp.recalc(font)  # the points and contours FreeType makes room for
    post = font["post"]
    post.formatType = 2.0
    post.extraNames = []
    post.mapping = {}
    post.glyphOrder = order
    del font["CFF "]
    font["head"].glyphDataFormat = 0
    font.sfntVersion = "\000\001\000\000"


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
    if "CFF " in loaded:
        to_truetype(loaded)
    subset.save_font(loaded, out, options)


if __name__ == "__main__":
    main()
