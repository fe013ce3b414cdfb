#!/usr/bin/python3
"""The icon font cut down to the icons the pages use.

    subset_icons.py <font.woff2> <out.woff2> <name> [<name> ...]

Each icon is a ligature of its name's letters. The subset keeps the letters, the ligature glyph of every
named icon and the rules that form them, with the variation axes as they are; every other icon is dropped.
A name the font has no ligature for is an error."""
import sys

from fontTools import subset
from fontTools.ttLib import TTFont


def ligature_tables(font):
    for lookup in font["GSUB"].table.LookupList.Lookup:
        for table in lookup.SubTable:
            if lookup.LookupType == 7:
                table = table.ExtSubTable
            if table.LookupType == 4:
                yield table.ligatures


def icon_glyphs(font, names):
    cmap = font.getBestCmap()
    by_letters = {}
    for ligatures in ligature_tables(font):
        for first, entries in ligatures.items():
            for lig in entries:
                by_letters[(first, *lig.Component)] = lig.LigGlyph
    found, missing = [], []
    for name in names:
        letters = tuple(cmap.get(ord(c)) for c in name)
        glyph = by_letters.get(letters) if None not in letters else None
        (found if glyph else missing).append(glyph or name)
    if missing:
        raise SystemExit("no icon in the font for: " + ", ".join(missing))
    return found


def main(argv):
    if len(argv) < 4:
        raise SystemExit(__doc__)
    source, out, names = argv[1], argv[2], sorted(set(argv[3:]))
    font = TTFont(source)
    glyphs = icon_glyphs(font, names)
    letters = sorted({c for name in names for c in name})
    options = subset.Options()
    options.flavor = "woff2"
    options.layout_features = ["rlig", "liga", "rclt"]
    # Only the rules among the kept glyphs: the letters alone would otherwise pull in every icon.
    options.layout_closure = False
    options.name_IDs = ["*"]
    options.notdef_outline = True
    sub = subset.Subsetter(options)
    sub.populate(glyphs=glyphs, unicodes=[ord(c) for c in letters])
    sub.subset(font)
    font.flavor = "woff2"
    font.save(out)


if __name__ == "__main__":
    main(sys.argv)
