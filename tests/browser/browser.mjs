// Debian's chromium, headless, on a fresh profile, with the built page set served from loopback.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

import { serveFolder } from "./static_server.mjs";

const require = createRequire(
  new URL("../../web/package.json", import.meta.url),
);
const { chromium } = require("playwright-core");

export const dist = fileURLToPath(new URL("../../dist", import.meta.url));

const flags = [
  "--headless",
  "--no-sandbox",
  "--disable-gpu",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

// Stores an outcome of the onboarding tour before the page's scripts, unless one is stored: the tour
// starts by itself on a fresh profile and would lie over the main page.
// Stored again once the document is parsed, after a test's own init script that empties the storage
// (the tour looks 650 ms after the page has mounted).
const TOUR_DONE = () => {
  const store = () => {
    try {
      if (!localStorage.getItem("salvek.onboarding.v1"))
        localStorage.setItem(
          "salvek.onboarding.v1",
          JSON.stringify({ status: "skipped", at: 0 }),
        );
    } catch {
      // a page without storage shows no tour either
    }
  };
  store();
  document.addEventListener("DOMContentLoaded", store);
};

// The default place's real adhans leave the main page alone (previews still run), so that a run at the
// hour of a prayer never finds the prayer screen over the page of a test about something else.
const ADHAN_HELD = () => {
  window.__SALVEK_TEST_HOLD_ADHAN__ = true;
};

// Moves the page's clock to `globalThis.__SALVEK_CLOCK_SHIFT__` ms past the machine's: Date (now, and new
// Date() without arguments) and dates formatted without one. Timers, frames and performance.now() keep
// the machine's pace, so a countdown runs as it would at that instant. Run again it only takes the new
// shift (a page's own instant after the browser's).
const SHIFT_CLOCK = (shift) => {
  globalThis.__SALVEK_CLOCK_SHIFT__ = shift;
  if (globalThis.__SALVEK_MACHINE_DATE__) return;
  const MachineDate = Date;
  globalThis.__SALVEK_MACHINE_DATE__ = MachineDate;
  const now = () => MachineDate.now() + globalThis.__SALVEK_CLOCK_SHIFT__;
  function ShiftedDate(...args) {
    if (!new.target) return new MachineDate(now()).toString();
    return Reflect.construct(
      MachineDate,
      args.length === 0 ? [now()] : args,
      new.target,
    );
  }
  ShiftedDate.prototype = MachineDate.prototype;
  ShiftedDate.now = now;
  ShiftedDate.parse = MachineDate.parse;
  ShiftedDate.UTC = MachineDate.UTC;
  Object.defineProperty(MachineDate.prototype, "constructor", {
    value: ShiftedDate,
    writable: true,
    configurable: true,
  });
  globalThis.Date = ShiftedDate;
  const formats = Intl.DateTimeFormat.prototype;
  const format = Object.getOwnPropertyDescriptor(formats, "format").get;
  Object.defineProperty(formats, "format", {
    configurable: true,
    get() {
      const bound = format.call(this);
      return (date) => bound(date === undefined ? now() : date);
    },
  });
  const toParts = formats.formatToParts;
  formats.formatToParts = function (date) {
    return toParts.call(this, date === undefined ? now() : date);
  };
};

// The shift from the machine's clock to `instant` (an ISO text or ms since the epoch), 0 without one.
const shiftTo = (instant) => {
  if (instant === undefined || instant === "") return 0;
  const at = typeof instant === "number" ? instant : Date.parse(instant);
  if (!Number.isFinite(at)) throw new Error(`not an instant: ${instant}`);
  return at - Date.now();
};

// Sets the clock of `page` (before its scripts run on its next load) to `instant`, running on from there;
// resolves with a function giving the page's present instant in ms, for times the test hands the page.
export async function pageAt(page, instant) {
  const shift = shiftTo(instant);
  await page.addInitScript(SHIFT_CLOCK, shift);
  return () => Date.now() + shift;
}

// Resolves with { url, context, page, now, close }: the server's address, the browser context, its first
// page and the pages' present instant in ms (what the test hands a page as "now" comes from it).
// The pages' clock starts at `now` (an ISO instant or ms), by default SALVEK_PAGE_NOW from the
// environment, else the machine's clock.
// `tour: true` lets the onboarding tour start on the fresh profile; `adhan: true` lets real adhans through.
// In a page: the names of the shown icons drawn wider than one and a half of their font size (a glyph
// is about one em wide; its name drawn as text is several).
export const wideIconNames = () =>
  [...document.querySelectorAll(".material-symbols-outlined")]
    .filter((el) => el.getClientRects().length > 0)
    .filter(
      (el) =>
        el.getBoundingClientRect().width >
        1.5 * parseFloat(getComputedStyle(el).fontSize),
    )
    .map((el) => el.textContent);

export async function openBrowser({
  tour = false,
  adhan = false,
  now = process.env.SALVEK_PAGE_NOW,
  ...options
} = {}) {
  const server = await serveFolder(dist);
  const profile = mkdtempSync(join(tmpdir(), "salvek-browser-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: flags,
    ...options,
  });
  const shift = shiftTo(now);
  if (shift !== 0) await context.addInitScript(SHIFT_CLOCK, shift);
  if (!tour) await context.addInitScript(TOUR_DONE);
  if (!adhan) await context.addInitScript(ADHAN_HELD);
  const page = context.pages()[0] ?? (await context.newPage());
  return {
    url: server.url,
    context,
    page,
    now: () => Date.now() + shift,
    close: async () => {
      await context.close();
      await server.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// A stand-in for the host bridge, for page.addInitScript: it records every call as [ms, name, args] in
// window.__calls and answers null (the window's scale 1 and its viewport as its inner size);
// window.__sendEvent(name, payload) delivers a host event to the page.
export function fakeBridge() {
  window.__calls = [];
  const handlers = new Set();
  window.__sendEvent = (name, payload) =>
    handlers.forEach((h) => h(name, JSON.stringify(payload ?? null)));
  window.__SALVEK_BRIDGE__ = Object.freeze({
    label: "test",
    invoke: async (name, args) => {
      window.__calls.push([Date.now(), name, JSON.parse(args)]);
      if (name === "plugin:window|scale_factor") return "1";
      if (name === "plugin:window|inner_size")
        return JSON.stringify({ width: innerWidth, height: innerHeight });
      return "null";
    },
    onEvent: (handler) => {
      handlers.add(handler);
      return () => handlers.delete(handler);
    },
  });
}

// In a page: a count in Arabic-Indic digits after the last " · " of the element's text, as laid out: the
// text, whether the digits are an element of their own (its text, its background), and the room in px
// between the dot and the digits (the digits stand left of the dot, right to left).
export const countAfterDot = (selector) => {
  const el = document.querySelector(selector);
  const nodes = [];
  const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
  for (let n = walker.nextNode(); n; n = walker.nextNode()) nodes.push(n);
  const text = nodes.map((n) => n.data).join("");
  const match = /·( *)([٠-٩]+)/.exec(text.slice(text.lastIndexOf("·")));
  if (!match) return { text };
  const at = (index) => {
    for (const node of nodes) {
      if (index < node.data.length) return [node, index];
      index -= node.data.length;
    }
    throw new Error("past the text");
  };
  const rangeOf = (from, to) => {
    const range = document.createRange();
    range.setStart(...at(from));
    const [endNode, endIndex] = at(to - 1);
    range.setEnd(endNode, endIndex + 1);
    return range;
  };
  const dotAt = text.lastIndexOf("·");
  const digitsAt = dotAt + 1 + match[1].length;
  const dot = rangeOf(dotAt, dotAt + 1).getBoundingClientRect();
  const digits = rangeOf(digitsAt, digitsAt + match[2].length);
  const owner = digits.commonAncestorContainer.parentElement;
  return {
    text,
    own:
      owner !== el && owner.textContent === match[2]
        ? [owner.textContent, getComputedStyle(owner).backgroundColor]
        : null,
    room: dot.left - digits.getBoundingClientRect().right,
    em: parseFloat(getComputedStyle(el).fontSize),
  };
};

// What countAfterDot found holds the text, and its count stands in a pill of its own at least 0.75 em
// from the dot.
export function assertCountApart(found, text, count) {
  assert.equal(found.text, text);
  assert.ok(found.own, `the count of "${text}" is an element of its own`);
  assert.equal(found.own[0], count);
  assert.notEqual(found.own[1], "rgba(0, 0, 0, 0)", "drawn as a pill");
  assert.ok(
    found.room >= 0.75 * found.em,
    `${found.room} px between the dot and the count at ${found.em} px`,
  );
}

/**
 * Decodes two PNG screenshots (base64) in `page` and compares them: the largest difference of a colour
 * channel, and how many pixels differ by more than `level`.
 */
export const compareShotsIn = (page, a, b, level) =>
  page.evaluate(
    async ({ a, b, level }) => {
      const pixels = async (base64) => {
        const image = new Image();
        image.src = `data:image/png;base64,${base64}`;
        await image.decode();
        const canvas = document.createElement("canvas");
        canvas.width = image.naturalWidth;
        canvas.height = image.naturalHeight;
        const context = canvas.getContext("2d");
        context.drawImage(image, 0, 0);
        return context.getImageData(0, 0, canvas.width, canvas.height).data;
      };
      const [pa, pb] = await Promise.all([pixels(a), pixels(b)]);
      let most = 0;
      let over = 0;
      for (let i = 0; i < pa.length; i += 4) {
        let d = 0;
        for (let c = 0; c < 3; c += 1)
          d = Math.max(d, Math.abs(pa[i + c] - pb[i + c]));
        most = Math.max(most, d);
        if (d > level) over += 1;
      }
      return { most, over, same: pa.length === pb.length };
    },
    { a, b, level },
  );

// Each time of day with its day half («5:09 صباحًا») in the elements of `selector`, as it is laid out:
// read from the right, the figures come before the word (on one line the figures stand right of it; a
// line break between them puts the figures on the upper line).
export const timesInReadingOrder = (page, selector) =>
  page.evaluate((s) => {
    const found = [];
    for (const root of document.querySelectorAll(s)) {
      const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        for (const m of node.data.matchAll(
          /([0-9\u0660-\u0669]{1,2}:[0-9\u0660-\u0669]{2})\s*(صباحًا|مساءً)/g,
        )) {
          const box = (from, length) => {
            const range = document.createRange();
            range.setStart(node, from);
            range.setEnd(node, from + length);
            return range.getBoundingClientRect();
          };
          const figures = box(m.index, m[1].length);
          const word = box(m.index + m[0].length - m[2].length, m[2].length);
          if (!figures.width || !word.width) continue;
          const oneLine = Math.abs(figures.top - word.top) < figures.height / 2;
          found.push({
            text: m[0],
            inOrder: oneLine
              ? figures.left >= word.right - 1
              : figures.top < word.top,
          });
        }
      }
    }
    return found;
  }, selector);
