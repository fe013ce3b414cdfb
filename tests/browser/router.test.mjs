// The page router on the built page set in a plain browser (Debian's chromium, no host bridge): each
// window's query flag mounts its view and marks the page root with its surface classes.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { openBrowser } from "./browser.mjs";

let browser;
let server;
let context;
let page;
let errors = [];

before(async () => {
  browser = await openBrowser();
  ({ context, page } = browser);
  server = { url: browser.url };
  page.on("pageerror", (e) => errors.push(e.message));
});

after(async () => {
  await browser?.close();
});

// What one address mounts: the views under #root in order, and the classes of the page root.
async function route(query) {
  errors = [];
  await page.goto(`${server.url}/index.html${query}`, {
    waitUntil: "domcontentloaded",
  });
  await page.waitForSelector("#root [data-view]", { state: "attached" });
  const result = await page.evaluate(() => ({
    views: [...document.querySelectorAll("#root > [data-view]")].map(
      (el) =>
        el.dataset.view + (el.dataset.variant ? `:${el.dataset.variant}` : ""),
    ),
    classes: [...document.documentElement.classList].sort(),
    body: [...document.body.classList].sort(),
    dir: document.documentElement.dir,
    lang: document.documentElement.lang,
  }));
  assert.deepEqual(errors, []);
  return result;
}

const W = "strict-widget-body";
const C = "ring-checkpoint-body";
const B = "coaching-body";
// address query, views mounted, page root classes, body classes (the About host beside the main root
// draws nothing while About is closed)
const table = [
  // the seven windows' addresses
  ["", ["AppRoot"], [], []],
  ["?strictWidget=true", ["CountdownWidget:classic"], [], [W]],
  ["?ringWidget=true", ["CountdownWidget:ring"], [], [W]],
  ["?checkpoint=true", ["RingCheckpointWindow"], [], [C]],
  ["?coaching=true", ["CoachingBubbleWindow"], ["coaching-surface"], [B]],
  ["?goHint=true", ["GoHintWindow"], ["go-hint-surface"], []],
  ["?pauseWidget=true", ["PauseWindow"], ["pause-widget-surface"], []],
  // precedence and several surfaces at once
  [
    "?goHint=true&pauseWidget=true",
    ["GoHintWindow"],
    ["go-hint-surface", "pause-widget-surface"],
    [],
  ],
  [
    "?coaching=true&checkpoint=true",
    ["CoachingBubbleWindow"],
    ["coaching-surface"],
    [B],
  ],
  ["?strictWidget=true&ringWidget=true", ["CountdownWidget:ring"], [], [W]],
  // only the exact value counts, and only its first occurrence
  ["?ringWidget=TRUE", ["AppRoot"], [], []],
  ["?ringWidget=1", ["AppRoot"], [], []],
  ["?RingWidget=true", ["AppRoot"], [], []],
  ["?goHint=false&goHint=true", ["AppRoot"], [], []],
  ["?unknown=true", ["AppRoot"], [], []],
];

for (const [query, views, classes, body] of table) {
  test(`index.html${query || " (no query)"}`, async () => {
    const r = await route(query);
    assert.deepEqual(r.views, views);
    assert.deepEqual(r.classes, classes);
    assert.deepEqual(r.body, body);
    assert.equal(r.dir, "rtl");
    assert.equal(r.lang, "ar");
  });
}

test("the style sheet and its fonts load", async () => {
  await page.goto(`${server.url}/index.html`);
  const loaded = await page.evaluate(async () => {
    // load() resolves with the faces it fetched for the text: none when the family has no rule.
    const faces = async (font, text) =>
      (await document.fonts.load(font, text)).map(
        (f) => `${f.family.replace(/"/g, "")}:${f.status}`,
      );
    return {
      alexandria: await faces("700 16px Alexandria", "سلام abc"),
      amiri: await faces("400 16px Amiri", "سلام"),
      symbols: await faces('400 24px "Material Symbols Outlined"', "home"),
      sheets: document.styleSheets.length,
    };
  });
  assert.deepEqual(loaded, {
    alexandria: ["Alexandria:loaded", "Alexandria:loaded"], // the Arabic and the Latin subset
    amiri: ["Amiri:loaded"],
    symbols: ["Material Symbols Outlined:loaded"],
    sheets: 1,
  });
});

test("without the host bridge the main page renders and asks the host nothing", async () => {
  // A plain browser has no bridge object. Any host call the page made would fail there: record every
  // rejection nobody handled and every console error, as the trace of such a call.
  const fresh = await context.newPage();
  const failures = [];
  fresh.on("pageerror", (e) => failures.push(`error: ${e.message}`));
  fresh.on(
    "console",
    (m) => m.type() === "error" && failures.push(`console: ${m.text()}`),
  );
  await fresh.addInitScript(() => {
    window.addEventListener("unhandledrejection", (e) =>
      console.error(`unhandled: ${e.reason}`),
    );
  });
  try {
    await fresh.goto(`${server.url}/index.html`, { waitUntil: "load" });
    await fresh.waitForSelector('#root [data-view="AppRoot"]', {
      state: "attached",
    });
    await fresh.waitForTimeout(500);
    assert.equal(
      await fresh.evaluate(() => typeof window.__SALVEK_BRIDGE__),
      "undefined",
    );
    assert.deepEqual(failures, []);
  } finally {
    await fresh.close();
  }
});

test("each main-window page opens at its top, wherever the page before it was left", async () => {
  await page.setViewportSize({ width: 1280, height: 700 });
  await page.goto(`${server.url}/index.html`, { waitUntil: "load" });
  await page.waitForSelector("#timelineTrack [data-plan]", {
    state: "attached",
  });
  const bottom = () =>
    page.evaluate(() =>
      window.scrollTo(0, document.documentElement.scrollHeight),
    );
  const at = () => page.evaluate(() => window.scrollY);
  const open = async (selector, ready) => {
    await page.evaluate((s) => document.querySelector(s).click(), selector);
    await page.waitForSelector(ready, { state: "attached" });
  };

  await bottom();
  assert.ok((await at()) > 0, "the day page scrolls");
  await open(".header-context > button", "#settings-panel-0");
  assert.equal(await at(), 0, "settings from the bottom of the day page");

  await bottom();
  await open("header nav a:nth-child(2)", "[data-purpose], #root [data-view]");
  assert.equal(
    await at(),
    0,
    "statistics from the bottom of the settings page",
  );
  await bottom();
  await open("header nav a", "#timelineTrack [data-plan]");
  assert.equal(
    await at(),
    0,
    "the day page from the bottom of the statistics page",
  );
});
