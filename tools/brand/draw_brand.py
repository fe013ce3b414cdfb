#!/usr/bin/python3
"""Draws the brand images into web/backgrounds/media/brand/: the mark, the Arabic and the Latin wordmark
as outlines, and the lockups. Run by hand when the artwork changes; its output is committed.

The wordmarks are the product's names set in Alexandria Bold (the page set's own text face, SIL Open Font
License 1.1, which allows outlines made from it) and shaped by HarfBuzz; their glyph outlines become plain
path data. Needs Debian's python3-fonttools, python3-brotli and libharfbuzz-bin (hb-view).

    /usr/bin/python3 tools/brand/draw_brand.py
"""
import os
import re
import subprocess
import tempfile

from fontTools.ttLib import TTFont

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FONTS = os.path.join(ROOT, "web", "node_modules", "@fontsource", "alexandria", "files")
OUT = os.path.join(ROOT, "web", "backgrounds", "media", "brand")

ARABIC_NAME = "ولسك"
LATIN_NAME = "Salvek"
SQUARE = 551.158


def num(v):
    return f"{v:.3f}".rstrip("0").rstrip(".")


def outline(text, subset):
    """The shaped text's outlines as absolute path commands [(op, [(x, y), ...])] in font units."""
    with tempfile.TemporaryDirectory() as tmp:
        font = TTFont(os.path.join(FONTS, f"alexandria-{subset}-700-normal.woff2"))
        font.flavor = None
        ttf = os.path.join(tmp, "face.ttf")
        font.save(ttf)
        svg = subprocess.run(
            ["hb-view", "--output-format=svg", "--font-size=1000", "--margin=0", ttf, text],
            check=True, capture_output=True, text=True).stdout
    symbols = dict(re.findall(r'<symbol[^>]*id="([^"]+)">\s*<path[^>]*d="([^"]*)"', svg))
    commands = []
    for ref, x, y in re.findall(r'<use xlink:href="#([^"]+)" x="([-\d.]+)" y="([-\d.]+)"', svg):
        dx, dy = float(x), float(y)
        for op, args in re.findall(r"([MLCZ])([^MLCZ]*)", symbols[ref]):
            values = [float(v) for v in args.split()]
            points = [(values[i] + dx, values[i + 1] + dy) for i in range(0, len(values), 2)]
            commands.append((op, points))
    return commands


def fitted(commands, box_x, box_y, box_w, box_h):
    """Path data of the outlines scaled to fill the height of the box, centred in it."""
    xs = [p[0] for _, pts in commands for p in pts]
    ys = [p[1] for _, pts in commands for p in pts]
    w, h = max(xs) - min(xs), max(ys) - min(ys)
    s = min(box_w / w, box_h / h)
    ox = box_x + (box_w - w * s) / 2 - min(xs) * s
    oy = box_y + (box_h - h * s) / 2 - min(ys) * s
    parts = []
    for op, pts in commands:
        parts.append(op + " ".join(f"{num(x * s + ox)} {num(y * s + oy)}" for x, y in pts))
    return "".join(parts)


def mark(x=0.0, y=0.0):
    """The mark on its rounded square at (x, y): a crescent, a pointed arch and a sweeping band."""
    c = SQUARE / 2
    t = lambda px, py: f"{num(px + x)} {num(py + y)}"
    # Crescent: the part of a circle outside the same circle moved up, its horns pointing up.
    r, low, high = 56, 96, 66
    half = ((r * r - ((low - high) / 2) ** 2) ** 0.5)
    mid = (low + high) / 2
    crescent = (f"M{t(c - half, mid)}A{r} {r} 0 1 0 {t(c + half, mid)}"
                f"A{r} {r} 0 0 1 {t(c - half, mid)}Z")
    arch = []
    for side in (-1, 1):
        f = lambda px, py: t(c + side * px, py)
        arch.append(f"M{f(140, 372)}C{f(140, 282)} {f(70, 222)} {f(0, 184)}"
                    f"L{f(0, 218)}C{f(60, 250)} {f(112, 298)} {f(112, 372)}Z")
    band = (f"M{t(456, 384)}C{t(410, 470)} {t(250, 506)} {t(94, 440)}"
            f"C{t(244, 466)} {t(376, 448)} {t(456, 384)}Z")
    return (f'<rect class="mark-ground" x="{num(x)}" y="{num(y)}" width="{SQUARE}" height="{SQUARE}" rx="102.266"/>'
            f'<path class="mark-figure" fill-rule="evenodd" d="{crescent}"/>'
            f'<path class="mark-figure" d="{"".join(arch)}"/>'
            f'<path class="mark-figure" d="{band}"/>')


MARK_STYLE = (
    '<radialGradient id="mark-ground" cx="137.789" cy="99.208" r="523.6" gradientUnits="userSpaceOnUse"'
    ' gradientTransform="translate({x} {y})">'
    '<stop offset="0" stop-color="#1d5843"/><stop offset="0.58" stop-color="#103e30"/>'
    '<stop offset="1" stop-color="#082a22"/></radialGradient>'
    '<linearGradient id="mark-figure" x1="429.403" y1="85.273" x2="20.306" y2="495.874"'
    ' gradientUnits="userSpaceOnUse" gradientTransform="translate({x} {y})">'
    '<stop offset="0" stop-color="#c8ffd9"/><stop offset="1" stop-color="#fbf9f1"/></linearGradient>'
)
CLASSES = (".mark-ground{fill:url(#mark-ground);}.mark-figure{fill:url(#mark-figure);}"
           ".wordmark{fill:#000000;}")


def document(number, width, height, body, mark_at=None):
    defs = f"<style>{CLASSES}</style>"
    if mark_at is not None:
        defs += MARK_STYLE.format(x=num(mark_at[0]), y=num(mark_at[1]))
    return (f'<?xml version="1.0" encoding="UTF-8"?>\n'
            f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 {width} {height}">'
            f"<defs>{defs}</defs><title>Asset {number}</title>{body}</svg>\n")


def main():
    os.makedirs(OUT, exist_ok=True)
    arabic = outline(ARABIC_NAME, "arabic")
    latin = outline(LATIN_NAME, "latin")
    word = lambda cmds, *box: f'<path class="wordmark" d="{fitted(cmds, *box)}"/>'
    files = {
        "Asset-2.svg": document(2, SQUARE, SQUARE, mark(), (0, 0)),
        "Asset-6.svg": document(6, 536.426, 226.758, word(arabic, 0, 0, 536.426, 226.758)),
        "Asset-1.svg": document(1, 1222.887, SQUARE,
                                word(arabic, 0, 140, 620, 271) + mark(1222.887 - SQUARE, 0),
                                (1222.887 - SQUARE, 0)),
        "Asset-3.svg": document(3, SQUARE, 869.755, mark() + word(arabic, 60, 620, 431, 249.755), (0, 0)),
        "Asset-7.svg": document(7, 804.989, 177.637, word(latin, 0, 0, 804.989, 177.637)),
        "Asset-4.svg": document(4, 804.989, 836.239,
                                mark((804.989 - SQUARE) / 2, 0) + word(latin, 0, 658.602, 804.989, 177.637),
                                ((804.989 - SQUARE) / 2, 0)),
        "Asset-5.svg": document(5, 1458.98, SQUARE,
                                mark() + word(latin, 640, 186.76, 818.98, 177.637), (0, 0)),
    }
    files["salvek-mark.svg"] = files["Asset-2.svg"]
    files["salvek-arabic.svg"] = files["Asset-1.svg"]
    for name, text in files.items():
        with open(os.path.join(OUT, name), "w", encoding="utf-8") as f:
            f.write(text)


if __name__ == "__main__":
    main()
