// The prayer-screen background card in chromium, on the built page set's origin and style sheet: a large
// PNG goes through the file chooser and is stored as WebP data at the scaled size; choice, pool and motion
// save at once; delete and undo restore the list and its order; the prayer-screen card wears a picked
// picture. The card's modules are bundled for the test and put into the page.
// @any-instant: the card and its stored pictures read no clock.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

import { openBrowser } from "./browser.mjs";

const web = fileURLToPath(new URL("../../web/", import.meta.url));
const require = createRequire(join(web, "package.json"));
const shots = process.env.SALVEK_E2E_SHOTS; // a folder for screenshots to look at, when set

let browser;
let page;
let bundle;

before(async () => {
  const { build } = require("vite");
  const out = mkdtempSync(join(tmpdir(), "salvek-card-"));
  const entry = join(out, "entry.ts");
  writeFileSync(
    entry,
    `export { buildFinalBackgroundCard } from ${JSON.stringify(join(web, "settings/backgrounds/FinalBackgroundCard.ts"))};
     export * from ${JSON.stringify(join(web, "backgrounds/finalBackground.ts"))};`,
  );
  await build({
    root: web,
    configFile: false,
    logLevel: "warn",
    publicDir: false,
    build: {
      outDir: join(out, "dist"),
      target: "chrome102",
      lib: {
        entry,
        name: "salvekBackgrounds",
        formats: ["iife"],
        fileName: () => "card.js",
      },
    },
  });
  bundle = readFileSync(join(out, "dist", "card.js"), "utf8");
  rmSync(out, { recursive: true, force: true });
  browser = await openBrowser();
  page = browser.page;
});

after(async () => {
  await browser?.close();
});

async function openCard() {
  await page.goto(`${browser.url}/index.html`, { waitUntil: "load" });
  await page.evaluate(() => localStorage.clear());
  await page.reload({ waitUntil: "load" });
  await page.addScriptTag({ content: bundle });
  await page.evaluate(() => {
    document.getElementById("root").hidden = true;
    const host = document.createElement("div");
    host.className = "stitch";
    host.style.cssText = "padding:24px;max-width:900px";
    document.body.append(host);
    window.salvekBackgrounds.buildFinalBackgroundCard(host, () => ({}));
  });
}

const status = () =>
  page.textContent('#finalBackgroundLibrary [role="status"]');
const stored = (key) =>
  page.evaluate((k) => JSON.parse(localStorage.getItem(k) ?? "null"), key);

test("a 4000 x 3000 PNG is stored as 1600 x 1200 WebP data and shows as a new tile; delete and undo keep the order", async () => {
  await openCard();
  // Two pictures drawn in the page: a large PNG and a small one.
  const png = async (w, h, colour) =>
    Buffer.from(
      (
        await page.evaluate(
          ([w, h, colour]) => {
            const c = document.createElement("canvas");
            c.width = w;
            c.height = h;
            const g = c.getContext("2d");
            g.fillStyle = colour;
            g.fillRect(0, 0, w, h);
            g.fillStyle = "#fff";
            g.fillRect(w / 4, h / 4, w / 2, h / 2);
            return c.toDataURL("image/png");
          },
          [w, h, colour],
        )
      ).split(",")[1],
      "base64",
    );
  const input = '#finalBackgroundLibrary input[type="file"]';
  await page.setInputFiles(input, [
    {
      name: "big.picture.png",
      mimeType: "image/png",
      buffer: await png(4000, 3000, "#7a4"),
    },
    {
      name: "small.png",
      mimeType: "image/png",
      buffer: await png(300, 200, "#a47"),
    },
  ]);
  await page.waitForFunction(() =>
    document
      .querySelector('#finalBackgroundLibrary [role="status"]')
      .textContent.startsWith("أضيفت الصور"),
  );
  const list = await stored("salvek.uploadedBackgrounds");
  assert.deepEqual(
    list.map((r) => r.name),
    ["big.picture", "small"],
  );
  assert.ok(list[0].image.startsWith("data:image/webp;base64,"));
  const size = await page.evaluate(
    (src) =>
      new Promise((resolve) => {
        const img = new Image();
        img.onload = () => resolve([img.naturalWidth, img.naturalHeight]);
        img.src = src;
      }),
    list[0].image,
  );
  assert.deepEqual(size, [1600, 1200]);
  const tile = `[data-final-background="${list[0].id}"]`;
  assert.equal(
    await page.getAttribute(tile, "aria-label"),
    "اختيار خلفية: big.picture",
  );
  assert.equal(await page.getAttribute(input, "disabled"), null);

  // choice, pool and motion save at once
  await page.click(tile);
  assert.equal(await status(), "تم حفظ خلفية شاشة الصلاة.");
  await page.selectOption("#finalBackgroundChoice", "rotate");
  await page.click("#finalBackgroundMotion");
  await page.click(
    `.background-library-tile:has(${tile}) .background-pool-choice input`,
  );
  assert.deepEqual(await stored("salvek.finalBackgroundLibrary"), {
    choice: "rotate",
    pool: [
      "sage",
      "cream",
      "sunrise",
      "aurora18",
      "soft8",
      "arch16",
      "horizon17",
      "steps19",
      list[0].id,
    ],
    motion: false,
    forceMotion: true,
  });
  if (shots)
    await page.screenshot({ path: join(shots, "card.png"), fullPage: true });

  // delete the first upload, then undo: it comes back at the end
  await page.click(
    `.background-library-tile:has(${tile}) .background-library-delete`,
  );
  assert.equal(await status(), "حُذفت الخلفية؛ يمكنك التراجع.");
  assert.deepEqual(
    (await stored("salvek.uploadedBackgrounds")).map((r) => r.name),
    ["small"],
  );
  await page.click("#undoFinalBackground");
  assert.equal(await status(), "استُعيدت الخلفية.");
  assert.deepEqual(
    (await stored("salvek.uploadedBackgrounds")).map((r) => r.name),
    ["small", "big.picture"],
  );
  assert.deepEqual(
    (await stored("salvek.finalBackgroundLibrary")).pool.at(-1),
    list[0].id,
  );
  assert.equal(await page.isHidden("#undoFinalBackground"), true);
});

test("an upload that is not a picture is refused with its text and stores nothing", async () => {
  await openCard();
  await page.setInputFiles('#finalBackgroundLibrary input[type="file"]', {
    name: "notes.png",
    mimeType: "image/png",
    buffer: Buffer.from("not a picture at all"),
  });
  await page.waitForFunction(
    () =>
      document.querySelector('#finalBackgroundLibrary [role="status"]')
        .textContent !== "",
  );
  assert.equal(await status(), "الصورة غير صالحة أو تعذّر فتحها.");
  assert.equal(await stored("salvek.uploadedBackgrounds"), null);
});

test("the card's tiles: five columns, the pressed one outlined in gold", async () => {
  await openCard();
  const look = await page.evaluate(() => {
    const grid = getComputedStyle(
      document.querySelector(".notification-background-library"),
    );
    const pressed = getComputedStyle(
      document.querySelector('.background-library-item[aria-pressed="true"]'),
    );
    const swatch = getComputedStyle(
      document.querySelector(".background-library-swatch.soft8"),
    );
    return {
      columns: grid.gridTemplateColumns.split(" ").length,
      border: pressed.borderTopColor,
      background: pressed.backgroundColor,
      swatch: swatch.height,
      picture: swatch.backgroundImage.startsWith('url("data:image/webp'),
    };
  });
  assert.deepEqual(look, {
    columns: 5,
    border: "rgb(184, 121, 25)",
    background: "rgb(246, 240, 230)",
    swatch: "70px",
    picture: true,
  });
});

test("the drift stops under reduced motion unless the card carries the override", async () => {
  await openCard();
  await page.emulateMedia({ reducedMotion: "reduce" });
  try {
    const names = await page.evaluate(() => {
      const modal = document.createElement("div");
      modal.id = "prepModal";
      modal.innerHTML =
        '<div id="prepModalCard" class="notification-background-motion"></div>';
      document.body.append(modal);
      const card = modal.firstElementChild;
      const name = () => getComputedStyle(card).animationName;
      const still = name();
      card.classList.add("notification-motion-override");
      return [still, name()];
    });
    assert.deepEqual(names, ["none", "notification-gradient-drift"]);
  } finally {
    await page.emulateMedia({ reducedMotion: null });
  }
});
