// The settings page on its own in a plain browser (Debian's chromium), under the built style sheet: the
// same page and stand-in root as the unit tests (web/settings/test-support), bundled for the browser.
import assert from "node:assert/strict";
import {
  mkdirSync,
  mkdtempSync,
  readFileSync,
  rmSync,
  symlinkSync,
  writeFileSync,
} from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

import { serveFolder } from "./static_server.mjs";

const web = fileURLToPath(new URL("../../web", import.meta.url));
const dist = fileURLToPath(new URL("../../dist", import.meta.url));
const require = createRequire(join(web, "package.json"));
const { chromium } = require("playwright-core");

export const shots = process.env.SALVEK_E2E_SHOTS;
export const widths = [1280, 767, 540];

async function bundleFixture() {
  const { build } = await import(require.resolve("vite"));
  const out = await build({
    configFile: false,
    logLevel: "silent",
    root: web,
    // The content manager is a React view: the library build leaves React's mode to the page otherwise.
    define: { "process.env.NODE_ENV": '"production"' },
    build: {
      write: false,
      target: "chrome102",
      minify: false,
      lib: {
        entry: join(web, "settings", "test-support", "browser-entry.ts"),
        formats: ["iife"],
        name: "SalvekSettingsFixture",
        fileName: "settings-fixture",
      },
    },
  });
  return (Array.isArray(out) ? out[0] : out).output[0].code;
}

/**
 * Starts the server and the browser. Resolves with { page, errors(), open(width, tab, overrides),
 * style(selector, ...properties), close() }; `open` mounts the page afresh at that width and tab.
 */
export async function startSettingsBrowser() {
  const sheet = readFileSync(join(dist, "index.html"), "utf8").match(
    /href="(\/assets\/[^"]+\.css)"/,
  )?.[1];
  assert.ok(sheet, "the built page links its style sheet");
  const folder = mkdtempSync(join(tmpdir(), "salvek-settings-"));
  for (const name of ["assets", "fonts", "brand"]) {
    try {
      symlinkSync(join(dist, name), join(folder, name));
    } catch {
      mkdirSync(join(folder, name), { recursive: true });
    }
  }
  writeFileSync(join(folder, "fixture.js"), await bundleFixture());
  writeFileSync(
    join(folder, "index.html"),
    `<!doctype html><html lang="ar" dir="rtl"><head><meta charset="utf-8">` +
      `<meta name="viewport" content="width=device-width, initial-scale=1">` +
      `<link rel="stylesheet" href="${sheet}"><script src="/fixture.js"></script></head><body></body></html>`,
  );
  const server = await serveFolder(folder);
  const browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--no-first-run"],
  });
  const context = await browser.newContext({
    viewport: { width: 1280, height: 900 },
  });
  // The online search never leaves the machine in these tests.
  await context.route("https://geocoding-api.open-meteo.com/**", (route) =>
    route.abort("connectionrefused"),
  );
  const page = await context.newPage();
  let errors = [];
  page.on("pageerror", (e) => errors.push(e.message));

  return {
    page,
    errors: () => errors,
    async open(width, tab = "0", setup = "") {
      errors = [];
      await page.setViewportSize({ width, height: 900 });
      await page.goto(`${server.url}/index.html`);
      await page.evaluate(
        async ([t, script]) => {
          sessionStorage.setItem("salvek.settingsTab", t);
          // A script of the test may prepare storage or globals before the page is built.
          if (script) new Function(script)();
          window.settingsHarness = window.mountSettingsPage(
            window.settingsOverrides ?? {},
          );
          await document.fonts.ready;
        },
        [tab, setup],
      );
    },
    style(selector, ...properties) {
      return page.evaluate(
        ([s, props]) => {
          const el = document.querySelector(s);
          if (!el) return null;
          const cs = getComputedStyle(el);
          return Object.fromEntries(
            props.map((p) => [p, cs.getPropertyValue(p)]),
          );
        },
        [selector, properties],
      );
    },
    async close() {
      await browser.close();
      await server.close();
      rmSync(folder, { recursive: true, force: true });
    },
  };
}
