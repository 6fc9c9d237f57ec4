#!/usr/bin/python3
"""page-font.py FONT PAGE OUT: writes PAGE to OUT with the game's typeface put in its style.

The loading screen and the hint to turn the phone are drawn by the page before the game's own
data arrives, so the font they are written in comes inside the page itself: FONT cut down to
the characters the page writes, as a WOFF font in a data address, where PAGE has the marker
/*ORBIVALE-PAGE-FONT*/. Run with Debian's python3-fonttools.
"""
import base64
import io
import logging
import re
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

MARKER = "/*ORBIVALE-PAGE-FONT*/"


def page_text(page):
    """The characters of the page's own words (its markup, not its script) and of the status
    lines its script writes; anything else it may write (a reason the game could not start)
    falls back to the browser's own font."""
    body = page[page.index("<body>"):]
    body = re.sub(r"<script.*?</script>", " ", body, flags=re.S)
    words = re.sub(r"<[^>]*>", " ", body)
    return words + "Loading… Starting… The game could not start: 0123456789%"


def main():
    font_path, page_path, out_path = sys.argv[1:4]
    logging.getLogger("fontTools").setLevel(logging.ERROR)
    page = open(page_path, encoding="utf-8").read()
    if MARKER not in page:
        sys.exit(f"{page_path}: no {MARKER} to put the font at")
    font = TTFont(font_path)
    options = subset.Options()
    options.flavor = "woff"
    options.layout_features = ["kern"]
    options.name_IDs = []
    options.notdef_outline = False
    sub = subset.Subsetter(options)
    sub.populate(text=page_text(page))
    sub.subset(font)
    data = io.BytesIO()
    font.flavor = "woff"
    font.save(data)
    encoded = base64.b64encode(data.getvalue()).decode("ascii")
    face = ("@font-face { font-family: 'Orbivale Page'; font-weight: bold; font-display: block; "
            f"src: url(data:font/woff;base64,{encoded}) format('woff'); }}")
    open(out_path, "w", encoding="utf-8").write(page.replace(MARKER, face))


if __name__ == "__main__":
    main()
