// Debian's chromium, headless, on a fresh profile, with the built page set served from loopback.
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

// Resolves with { url, context, page, close }: the server's address, the browser context and its first page.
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
  if (!tour) await context.addInitScript(TOUR_DONE);
  if (!adhan) await context.addInitScript(ADHAN_HELD);
  const page = context.pages()[0] ?? (await context.newPage());
  return {
    url: server.url,
    context,
    page,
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
