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

// The main window's shared field row, the record dialogs (the tracking-start dialog wears the same) and the
// app bar, at the widths the page is laid out for. Rows: [selector, expected computed values, widths or all].
const dark = "rgb(16, 46, 38)";
const rule = "rgb(236, 229, 216)";
const mainPageRows = [
  [
    "#fx-field",
    {
      display: "flex",
      "justify-content": "space-between",
      "align-items": "center",
      "column-gap": "12px",
      "padding-top": "8px",
      "padding-bottom": "8px",
      "padding-left": "0px",
      "font-size": "12px",
    },
  ],
  [
    "#fx-field > input",
    {
      width: "150px",
      "padding-top": "9px",
      "border-top-width": "1px",
      "border-top-color": rule,
      "border-top-left-radius": "9px",
      "background-color": "rgb(245, 243, 240)",
    },
  ],
  ["#fx-check > input", { width: "18px", height: "18px" }],
  ["#fx-bad > input", { "border-top-color": "rgb(184, 111, 24)" }],
  [
    ".prayer-entry-backdrop",
    {
      position: "fixed",
      "z-index": "150",
      "padding-top": "20px",
      "background-color": "rgba(16, 46, 38, 0.25)",
      "justify-content": "center",
      "align-items": "center",
    },
  ],
  [
    ".prayer-entry-dialog",
    {
      "border-top-left-radius": "24px",
      "border-top-color": rule,
      "background-color": paper,
      "max-width": "480px",
      "overflow-y": "auto",
      "box-shadow": "rgba(16, 46, 38, 0.25) 0px 25px 65px -15px",
    },
  ],
  [".prayer-entry-dialog", { "padding-top": "28px" }, [1280]],
  [".prayer-entry-dialog", { "padding-top": "22px" }, [767, 540]],
  [
    ".prayer-entry-dialog h2",
    {
      color: dark,
      "font-size": "22px",
      "font-weight": "800",
      "margin-top": "18px",
      "margin-bottom": "10px",
    },
  ],
  [
    ".prayer-entry-dialog > p",
    {
      color: "rgb(120, 113, 108)",
      "font-size": "12px",
      "line-height": "22.8px",
      "margin-bottom": "16px",
    },
  ],
  [
    "#fx-dialog-label",
    {
      "flex-direction": "column",
      "row-gap": "10px",
      "margin-bottom": "16px",
      "font-size": "12px",
    },
  ],
  [
    "#fx-dialog-label select",
    {
      "padding-top": "12px",
      "border-top-left-radius": "12px",
      "border-top-color": rule,
      "background-color": "rgb(255, 255, 255)",
    },
  ],
  [
    ".prayer-entry-dialog small",
    {
      color: "rgb(138, 79, 13)",
      "font-size": "11px",
      "margin-top": "14px",
    },
  ],
  [
    ".prayer-extra-details",
    {
      display: "grid",
      "column-gap": "12px",
      "margin-top": "16px",
      "margin-bottom": "7px",
      "padding-top": "12px",
      "border-top-color": "rgb(226, 232, 222)",
      "border-top-left-radius": "12px",
    },
  ],
  [".prayer-extra-details legend", { color: "rgb(101, 113, 102)" }],
  [
    ".prayer-extra-details label",
    { "flex-direction": "row", "column-gap": "7px" },
  ],
  [
    ".prayer-extra-details input",
    { width: "17px", "accent-color": "rgb(23, 54, 44)" },
  ],
  [
    "#fx-actions",
    { display: "flex", "flex-wrap": "wrap", "column-gap": "10px" },
  ],
  [
    "#fx-actions button:not(.prayer-entry-primary)",
    {
      "padding-top": "10px",
      "padding-left": "14px",
      "border-top-color": rule,
      "border-top-left-radius": "12px",
      "background-color": "rgb(255, 255, 255)",
      color: dark,
      "font-size": "11px",
    },
  ],
  [
    "#fx-actions .prayer-entry-primary",
    { "background-color": dark, color: "rgb(255, 255, 255)" },
  ],
  ["#fx-actions [disabled]", { opacity: "0.45" }],
  [".prayer-review-actions", { "flex-direction": "column" }],
  // the app bar: its page links on every width, the first row wrapping on narrow windows
  ["header nav", { display: "flex" }],
  ["header > .max-w-7xl", { "flex-wrap": "nowrap" }, [1280]],
  ["header > .max-w-7xl", { "flex-wrap": "wrap" }, [767, 540]],
];

const mainPageFixture = `<div class="stitch" style="min-height:0">
  <label id="fx-field" class="stitch-field"><span>caption</span><input></label>
  <label id="fx-check" class="stitch-field"><span>caption</span><input type="checkbox"></label>
  <label id="fx-bad" class="stitch-field"><span>a caption</span><input aria-invalid="true">
    <span class="settings-field-error">the value is out of range</span></label>
</div>
<div class="prayer-entry-backdrop"><div class="prayer-entry-dialog" role="dialog" dir="rtl">
  <span class="history-badge">badge</span><h2>title</h2><p>date</p>
  <label id="fx-dialog-label">place<select><option>mosque</option></select></label>
  <fieldset class="prayer-extra-details"><legend>details</legend>
    <label><input type="checkbox">first row</label><label><input type="checkbox">takbir</label></fieldset>
  <small>note</small>
  <div id="fx-actions" class="prayer-entry-actions"><button class="prayer-entry-primary">save</button>
    <button>cancel</button><button disabled>remove</button></div>
  <div class="prayer-entry-actions prayer-review-actions"><button>later</button></div>
</div></div>`;

test("main window pages: field rows, record dialogs and the app bar at 1280, 767 and 540 px", async () => {
  try {
    for (const width of [1280, 767, 540]) {
      await page.setViewportSize({ width, height: 800 });
      await open("", mainPageFixture);
      for (const [selector, expected, only] of mainPageRows)
        if (!only || only.includes(width))
          assert.deepEqual(
            await styleOf(selector, Object.keys(expected)),
            expected,
            `${selector} at ${width} px`,
          );
      const boxes = await page.evaluate(() => {
        const box = (s) => document.querySelector(s).getBoundingClientRect();
        const host = box("#fixture .stitch");
        const links = [...document.querySelectorAll("header nav a")].map((a) =>
          a.getBoundingClientRect(),
        );
        return {
          fieldWidth: box("#fx-field").width,
          hostWidth: host.width,
          inputBottom: box("#fx-bad > input").bottom,
          errorTop: box("#fx-bad .settings-field-error").top,
          links: links.map(
            (r) => r.width > 0 && r.left >= 0 && r.right <= innerWidth,
          ),
        };
      });
      // A row spans its container; the error line of an invalid control takes a row of its own.
      assert.equal(
        boxes.fieldWidth,
        boxes.hostWidth,
        `field width at ${width}`,
      );
      assert.ok(
        boxes.errorTop >= boxes.inputBottom,
        `error line beside its control at ${width}`,
      );
      // Both page links can be reached inside the window.
      assert.deepEqual(boxes.links, [true, true], `page links at ${width}`);
    }
  } finally {
    await page.setViewportSize({ width: 1280, height: 720 });
  }
});
