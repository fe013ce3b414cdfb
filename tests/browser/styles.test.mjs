// The style sheet's foundations on the built page set in chromium: the element defaults and the order of
// the sheet's groups (the reset after the classic base), the window surfaces, the fonts and the icons.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";

import { openBrowser } from "./browser.mjs";

let browser;
let page;

before(async () => {
  browser = await openBrowser();
  page = browser.page;
});

after(async () => {
  await browser?.close();
});

// Opens a window's address and puts `markup` into a fixture element at the end of the body.
async function open(query = "", markup = "") {
  await page.goto(`${browser.url}/index.html${query}`, { waitUntil: "load" });
  await page.waitForSelector("#root [data-view]", { state: "attached" });
  await page.evaluate((html) => {
    const host = document.createElement("div");
    host.id = "fixture";
    host.innerHTML = html;
    document.body.append(host);
  }, markup);
}

// The computed values of `props` for the element `selector` (optionally of its pseudo-element).
const styleOf = (selector, props, pseudo) =>
  page.evaluate(
    ([sel, names, pse]) => {
      const cs = getComputedStyle(document.querySelector(sel), pse);
      return Object.fromEntries(names.map((n) => [n, cs.getPropertyValue(n)]));
    },
    [selector, props, pseudo ?? null],
  );

async function expectStyles(rows) {
  for (const [selector, expected, pseudo] of rows)
    assert.deepEqual(
      await styleOf(selector, Object.keys(expected), pseudo),
      expected,
      selector,
    );
}

test("element defaults: the reset stands after the classic base", async () => {
  await open(
    "",
    `<div style="font-size:19px;font-weight:300"><h2 id="h">heading</h2></div>
     <p id="p">text</p><button id="b">button</button><button id="d" disabled>off</button>
     <input id="i" placeholder="x"><input id="n" type="number"><input id="c" type="checkbox">
     <ul id="u"><li>item</li></ul><progress id="g" value="1" max="2"></progress>
     <div class="stitch"><input id="si"><progress id="sg" value="1" max="2"></progress>
       <div id="sh" class="flex" hidden style="display:grid">x</div></div>`,
  );
  await expectStyles([
    // root: text colour and the classic stack; the body's paper (#faf8f5 from the page host layer)
    [
      ":root",
      {
        color: "rgb(27, 28, 26)",
        "font-family": "Alexandria, Tahoma, sans-serif",
      },
    ],
    ["body", { "margin-top": "0px", "background-color": "rgb(250, 248, 245)" }],
    // a heading inherits its parent's size and weight and has no margin
    ["#h", { "font-size": "19px", "font-weight": "300", "margin-top": "0px" }],
    ["#p", { "line-height": "30.4px", "margin-top": "0px" }],
    ["#u", { "list-style-type": "none", "padding-right": "0px" }],
    [
      "#b",
      {
        cursor: "pointer",
        "border-top-width": "1px",
        "border-top-color": "rgb(236, 229, 216)",
        "border-top-left-radius": "12px",
        display: "inline-flex",
        gap: "8px",
        "padding-top": "0px",
        "background-color": "rgba(0, 0, 0, 0)",
        "font-size": "16px",
      },
    ],
    ["#d", { opacity: "0.45", cursor: "not-allowed" }],
    [
      "#i",
      {
        "background-color": "rgb(249, 248, 245)",
        "border-top-color": "rgb(222, 223, 214)",
        "border-top-left-radius": "9px",
        "max-width": "230px",
        "padding-top": "0px",
      },
    ],
    ["#i", { color: "rgb(156, 163, 175)" }, "::placeholder"],
    ["#n", { width: "95px" }],
    ["#c", { "accent-color": "rgb(16, 46, 38)" }],
    ["#g", { height: "5px", "accent-color": "rgb(138, 79, 13)" }],
    // inside the page host
    ["#si", { "max-width": "none" }],
    ["#sg", { "accent-color": "rgb(184, 111, 24)", "margin-bottom": "8px" }],
    ["#sh", { display: "none" }],
  ]);
  // A plain button takes the soft green fill while pointed at.
  await page.hover("#b");
  assert.equal(
    (await styleOf("#b", ["background-color"]))["background-color"],
    "rgb(238, 245, 241)",
  );
  // Keyboard focus draws the amber ring.
  await page.focus("#b");
  await page.keyboard.press("Shift+Tab");
  await page.keyboard.press("Tab");
  assert.deepEqual(
    await styleOf("#b", [
      "outline-style",
      "outline-width",
      "outline-color",
      "outline-offset",
    ]),
    {
      "outline-style": "solid",
      "outline-width": "3px",
      "outline-color": "rgb(184, 111, 24)",
      "outline-offset": "3px",
    },
  );
});

const transparent = "rgba(0, 0, 0, 0)";
const paper = "rgb(250, 248, 245)";
// window address, page root background, body background, whether the body can scroll
const surfaces = [
  ["", transparent, paper, "visible"],
  ["?strictWidget=true", transparent, transparent, "hidden"],
  ["?ringWidget=true", transparent, transparent, "hidden"],
  ["?checkpoint=true", transparent, paper, "visible"],
  ["?goHint=true", transparent, transparent, "hidden"],
  ["?pauseWidget=true", transparent, transparent, "hidden"],
  ["?coaching=true", transparent, transparent, "hidden"],
];

test("window surfaces: the five widget windows paint nothing, the others their paper", async () => {
  for (const [query, root, body, overflow] of surfaces) {
    await open(query);
    const got = await page.evaluate(() => ({
      root: getComputedStyle(document.documentElement).backgroundColor,
      body: getComputedStyle(document.body).backgroundColor,
      overflow: getComputedStyle(document.body).overflowY,
    }));
    assert.deepEqual(got, { root, body, overflow }, query || "main");
  }
  // The coaching bubble sits at the bottom edge, or at the top when the host places it below its widget.
  await open("?coaching=true");
  const side = () =>
    page.evaluate(
      () => getComputedStyle(document.getElementById("root")).justifyContent,
    );
  assert.equal(await side(), "flex-end");
  await page.evaluate(() =>
    document.documentElement.setAttribute("data-bubble-side", "below"),
  );
  assert.equal(await side(), "flex-start");
});

test("while the prayer screen blocks, the main page cannot scroll however tall it is", async () => {
  await open("", '<div style="height:5000px"></div>');
  const scrolls = () =>
    page.evaluate(() =>
      [document.documentElement, document.body].map((el) => {
        const cs = getComputedStyle(el);
        return `${cs.overflowY} ${cs.overscrollBehaviorY}`;
      }),
    );
  assert.deepEqual(await scrolls(), ["visible auto", "visible auto"]);
  await page.evaluate(() =>
    document.documentElement.classList.add("strict-final-active"),
  );
  assert.deepEqual(await scrolls(), ["hidden none", "hidden none"]);
  await page.mouse.move(200, 200);
  await page.mouse.wheel(0, 600);
  await page.evaluate(
    () =>
      new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))),
  );
  assert.equal(await page.evaluate(() => window.scrollY), 0);
});

test("fonts: text, verse and icon faces are loaded once the page draws them", async () => {
  await open(
    "",
    `<p>سلام abc</p><p style="font-weight:800">عريض</p><p class="font-quran">بسم</p>
     <span class="material-symbols-outlined">home</span>`,
  );
  const faces = await page.evaluate(async () => {
    await document.fonts.ready;
    const loaded = new Set();
    document.fonts.forEach(
      (f) => f.status === "loaded" && loaded.add(f.family.replace(/"/g, "")),
    );
    return [...loaded].sort();
  });
  assert.deepEqual(faces, ["Alexandria", "Amiri", "Material Symbols Outlined"]);
  // Each weight is a face of its own, never a synthesised bold.
  assert.ok(
    await page.evaluate(() =>
      document.fonts.check("800 16px Alexandria", "عريض"),
    ),
  );
  assert.deepEqual(await styleOf("#fixture .font-quran", ["font-family"]), {
    "font-family": "Amiri, serif",
  });
});

// The icon names the views may use, as listed in the icon module.
const iconSource = readFileSync(
  new URL("../../web/backgrounds/Icon.tsx", import.meta.url),
  "utf8",
);
const iconNames = [
  ...iconSource
    .slice(
      iconSource.indexOf("iconNames = ["),
      iconSource.indexOf("] as const"),
    )
    .matchAll(/'([a-z0-9_]+)'/g),
].map((m) => m[1]);

test("every icon name used turns into one glyph; a name the font lacks stays text", async () => {
  assert.ok(iconNames.length > 0);
  const probe = "no_such_icon_name";
  await open(
    "",
    [...iconNames, probe]
      .map(
        (n) =>
          `<span class="material-symbols-outlined" data-icon="${n}">${n}</span>`,
      )
      .join(""),
  );
  const widths = await page.evaluate(async () => {
    await document.fonts.ready;
    return Object.fromEntries(
      [...document.querySelectorAll("[data-icon]")].map((el) => [
        el.dataset.icon,
        el.getBoundingClientRect().width,
      ]),
    );
  });
  // A glyph is one 24 px square; its name as text would be several times as wide.
  const notGlyphs = iconNames.filter((n) => Math.abs(widths[n] - 24) > 0.5);
  assert.deepEqual(notGlyphs, []);
  assert.ok(widths[probe] > 48, `unknown name drawn ${widths[probe]} px wide`);
  assert.deepEqual(
    await styleOf('[data-icon="home"]', [
      "direction",
      "white-space",
      "font-size",
      "line-height",
    ]),
    {
      direction: "ltr",
      "white-space": "nowrap",
      "font-size": "24px",
      "line-height": "24px",
    },
  );
});
