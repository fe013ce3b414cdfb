// The prayer-screen background card in the real program, inside the settings page's prayer screen card: a
// large PNG drawn here goes through the card's file chooser (set over DevTools, no dialog) and is stored as
// WebP data at the scaled size; bad files are refused with their texts; choice, pool and motion are stored
// at once, outside the page's draft; delete and undo keep the list and its order; the prayer screen wears
// the chosen background, in a preview and at a real adhan. One program start for all of them.
import assert from "node:assert/strict";
import path from "node:path";
import { after, before, describe, test } from "node:test";

import { loadAdhanHelper } from "./lib/bundle.mjs";
import { start, waitFor } from "./lib/harness.mjs";
import { openSettings } from "./lib/settings.mjs";
import { pngFile } from "./lib/png.mjs";

const shots = process.env.SALVEK_E2E_SHOTS; // a folder for screenshots to look at, when set
const UPLOADS = "salvek.uploadedBackgrounds";
const SETTING = "salvek.finalBackgroundLibrary";
const SAVED = "تم حفظ خلفية شاشة الصلاة.";
const FILE_INPUT = '#finalBackgroundLibrary input[type="file"]';
const BUILT_INS = [
  "sage",
  "cream",
  "sunrise",
  "aurora18",
  "soft8",
  "arch16",
  "horizon17",
  "steps19",
];

// A dark night-and-dawn picture with a pale disc, 4000 x 3000 pixels.
function bigPicture() {
  const w = 4000;
  const h = 3000;
  return pngFile(w, h, (x, y) => {
    const v = y / h;
    if (Math.hypot(x - w * 0.68, y - h * 0.36) < h * 0.16)
      return [246, 226, 186];
    const band = Math.floor((x + y) / 250) % 2 ? 8 : 0;
    return [
      Math.round(14 + 150 * v * v) + band,
      Math.round(48 + 60 * v) + band,
      Math.round(60 - 20 * v) + band,
    ];
  });
}

describe("background library", () => {
  let app;
  let uploaded = [];
  const inMain = (fn, arg) => app.evaluate("main", fn, arg);
  const stored = (key) =>
    inMain((k) => JSON.parse(localStorage.getItem(k) ?? "null"), key);
  const status = () =>
    inMain(
      () =>
        document.querySelector('#finalBackgroundLibrary [role="status"]')
          .textContent,
    );
  const press = (spec) => inMain((s) => window.__pick(s).click(), spec);
  // A change is announced once the keeper has it: the word is waited for.
  const announced = (text) =>
    waitFor(`the word ${text}`, async () => (await status()) === text, 15_000);
  // A control: a selector, or { tile, sel } for a control of the tile of that background id (found from
  // its choice button; this engine has no :has()). Defined in the page by before().
  function definePick() {
    window.__pick = (spec) =>
      typeof spec === "string"
        ? document.querySelector(spec)
        : document
            .querySelector(`[data-final-background="${spec.tile}"]`)
            .closest(".background-library-tile")
            .querySelector(spec.sel);
  }
  const inTile = (tile, sel) => ({ tile, sel });
  const tileIds = () =>
    inMain(() =>
      [...document.querySelectorAll("[data-final-background]")].map(
        (b) => b.dataset.finalBackground,
      ),
    );
  // A control changed as the user would, with the event the card listens to.
  const change = (selector, value) =>
    inMain(
      ([s, v]) => {
        const control = window.__pick(s);
        if (control.type === "checkbox") control.checked = v;
        else control.value = v;
        control.dispatchEvent(new Event("change", { bubbles: true }));
      },
      [selector, value],
    );
  const choose = (files) =>
    app.page("main").setInputFiles(FILE_INPUT, files, { timeout: 20_000 });
  const statusAfter = async (files) => {
    await inMain(() => {
      document.querySelector(
        '#finalBackgroundLibrary [role="status"]',
      ).textContent = "";
    });
    await choose(files);
    return waitFor("the upload's status", status, 30_000);
  };
  // A screenshot of the main window, the card's foot at the bottom of the view when it is shown; by
  // hand: SALVEK_E2E_SHOTS=/tmp/shots bash tests/e2e/run.sh tests/e2e/backgrounds.e2e.mjs
  const shot = async (name) => {
    if (!shots) return;
    await inMain(() =>
      document
        .querySelector("#finalBackgroundLibrary")
        ?.scrollIntoView({ block: "end" }),
    );
    await app
      .page("main")
      .screenshot({ path: path.join(shots, `${name}.png`) });
  };
  const narrowShot = async (name) => {
    if (!shots) return;
    const [win] = await app.windowIds("ولسك");
    await app.x("xdotool", "windowsize", String(win), "600", "900");
    await waitFor("the narrow window", () =>
      inMain(() => window.innerWidth === 600),
    );
    await shot(name);
    await app.x("xdotool", "windowsize", String(win), "1280", "900");
    await waitFor("the wide window", () =>
      inMain(() => window.innerWidth === 1280),
    );
  };
  const screen = () =>
    inMain(() => {
      const card = document.querySelector("#strictFinalCard");
      if (!card) return null;
      const art = card.querySelector(".final-background-art");
      return {
        id: card.dataset.finalBackground,
        classes: [
          "custom-notification-background",
          "final-photo-background",
          "final-photo-light",
          "notification-background-motion",
        ].filter((c) => card.classList.contains(c)),
        // The picture drawn once into a canvas of the device pixels of its box (124 % of the window).
        art: art
          ? {
              tag: art.tagName,
              size: [art.width, art.height],
              box: [
                Math.round(window.innerWidth * 1.24 * devicePixelRatio),
                Math.round(window.innerHeight * 1.24 * devicePixelRatio),
              ],
              // Not the blank canvas: some pixel of a few across it is not black.
              drawn:
                art.tagName === "CANVAS" &&
                art.width > 0 &&
                [0.25, 0.5, 0.75].some((q) =>
                  art
                    .getContext("2d")
                    .getImageData(art.width * q, art.height * q, 1, 1)
                    .data.slice(0, 3)
                    .some((v) => v > 0),
                ),
              sampling: getComputedStyle(art).imageRendering,
              text: card.outerHTML.includes("data:image"),
            }
          : null,
      };
    });

  before(async () => {
    // Dhuhr a couple of minutes ago: once the harness lets real adhans go, its prayer screen is due.
    const { configWithDhuhrAt } = await loadAdhanHelper();
    const { config } = configWithDhuhrAt(Date.now() - 120_000);
    app = await start();
    await inMain(
      (c) => localStorage.setItem("salvek.config", JSON.stringify(c)),
      config,
    );
    await app.page("main").reload();
    await app.refreshPages();
    await app.polyfill("main");
    await inMain(definePick);
    await openSettings(app);
    await press("#settings-tab-2");
  });

  after(async () => {
    if (app) assert.equal(await app.stop(), 0);
  });

  test("the card stands once in the prayer screen card with its controls and stores nothing when built", async () => {
    const card = await inMain(() => {
      const section = document.querySelectorAll("#finalBackgroundLibrary");
      const one = section[0];
      return {
        count: section.length,
        panel: one.closest("[id^=settings-panel-]")?.id,
        heading: one.querySelector("h3").textContent,
        choice: one.querySelector("#finalBackgroundChoice").value,
        add: one.querySelector("#addFinalBackground").textContent,
        undoHidden: one.querySelector("#undoFinalBackground").hidden,
        motion: one.querySelector("#finalBackgroundMotion").checked,
        accept: one.querySelector('input[type="file"]').accept,
        // Like the tab's other check box rows: the box first (on the right), on its caption's line.
        motionRow: (() => {
          const box = one
            .querySelector("#finalBackgroundMotion")
            .getBoundingClientRect();
          const caption = one
            .querySelector("#finalBackgroundMotion")
            .previousElementSibling.getBoundingClientRect();
          return (
            box.left >= caption.right &&
            Math.abs(
              box.top + box.height / 2 - (caption.top + caption.height / 2),
            ) < 4
          );
        })(),
      };
    });
    assert.deepEqual(card, {
      count: 1,
      panel: "settings-panel-2",
      heading: "خلفيات شاشة الصلاة",
      choice: "aurora18",
      add: "إضافة خلفيات",
      undoHidden: true,
      motion: true,
      accept: "image/png,image/jpeg,image/webp",
      motionRow: true,
    });
    assert.deepEqual(await tileIds(), BUILT_INS);
    assert.equal(await stored(SETTING), null);
    await shot("card-built-in");
  });

  test("a 4000 x 3000 PNG through the file chooser is stored as 1600 x 1200 WebP data and shows as a new tile", async () => {
    const small = pngFile(300, 200, (x) => [200, 120 + (x % 60), 60]);
    assert.equal(
      await statusAfter([
        { name: "night.dawn.png", mimeType: "image/png", buffer: bigPicture() },
        { name: "small.png", mimeType: "image/png", buffer: small },
      ]),
      "أضيفت الصور؛ اختارها أو ضمّها للتنويع.",
    );
    uploaded = await stored(UPLOADS);
    assert.deepEqual(
      uploaded.map((r) => [Object.keys(r), r.name]),
      [
        [["id", "name", "image"], "night.dawn"],
        [["id", "name", "image"], "small"],
      ],
    );
    for (const r of uploaded) {
      assert.match(r.id, /^upload-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-/);
      assert.ok(r.image.startsWith("data:image/webp;base64,"), r.name);
    }
    // The stored data is a WebP file of the lossy kind that decodes to the scaled size.
    const bytes = Buffer.from(uploaded[0].image.split(",")[1], "base64");
    assert.equal(bytes.toString("latin1", 0, 4), "RIFF");
    assert.equal(bytes.toString("latin1", 8, 12), "WEBP");
    const sizes = await inMain(
      (sources) =>
        Promise.all(
          sources.map(
            (src) =>
              new Promise((resolve, reject) => {
                const image = new Image();
                image.onload = () =>
                  resolve([image.naturalWidth, image.naturalHeight]);
                image.onerror = () => reject(new Error("undecodable"));
                image.src = src;
              }),
          ),
        ),
      uploaded.map((r) => r.image),
    );
    assert.deepEqual(sizes, [
      [1600, 1200],
      [300, 200],
    ]);
    assert.deepEqual((await tileIds()).slice(-2), [
      uploaded[0].id,
      uploaded[1].id,
    ]);
    // The upload's swatch shows a small copy of it (480 px wide), made once the tile is there.
    const swatchSize = await waitFor("the upload's swatch", () =>
      inMain((s) => {
        const art = document.querySelector(`${s} .background-library-swatch`)
          ?.style.backgroundImage;
        const uri = /^url\("(data:image\/webp;base64,[^"]+)"\)$/.exec(
          art ?? "",
        )?.[1];
        if (!uri) return false;
        return new Promise((resolve) => {
          const image = new Image();
          image.onload = () =>
            resolve([image.naturalWidth, image.naturalHeight]);
          image.onerror = () => resolve("undecodable");
          image.src = uri;
        });
      }, `[data-final-background="${uploaded[0].id}"]`),
    );
    assert.deepEqual(swatchSize, [480, 360]);
    const tile = await inMain((s) => {
      const button = document.querySelector(s);
      const tileEl = button.closest(".background-library-tile");
      return {
        label: button.getAttribute("aria-label"),
        swatch: getComputedStyle(
          button.querySelector(".background-library-swatch"),
        ).backgroundImage.startsWith('url("data:image/webp;base64,'),
        remove: tileEl
          .querySelector(".background-library-delete")
          ?.getAttribute("aria-label"),
        disabled: document.querySelector(
          '#finalBackgroundLibrary input[type="file"]',
        ).disabled,
      };
    }, `[data-final-background="${uploaded[0].id}"]`);
    assert.deepEqual(tile, {
      label: "اختيار خلفية: night.dawn",
      swatch: true,
      remove: "حذف خلفية: night.dawn",
      disabled: false,
    });
    // Adding picks nothing and joins no pool.
    assert.equal(await stored(SETTING), null);
  });

  test("a file that does not decode, an empty one, a GIF and a huge one are refused with their texts and store nothing", async () => {
    const before = await inMain((k) => localStorage.getItem(k), UPLOADS);
    const cases = [
      [
        {
          name: "notes.png",
          mimeType: "image/png",
          buffer: Buffer.from("not a picture"),
        },
        "الصورة غير صالحة أو تعذّر فتحها.",
      ],
      [
        { name: "empty.png", mimeType: "image/png", buffer: Buffer.alloc(0) },
        "اختر صورة PNG أو JPG أو WebP غير فارغة وأقل من ١٠ ميجابايت.",
      ],
      [
        {
          name: "moving.gif",
          mimeType: "image/gif",
          buffer: Buffer.from("GIF89a"),
        },
        "اختر صورة حتى ١٠ ميجابايت بصيغة PNG أو JPG أو WebP.",
      ],
      [
        {
          name: "huge.png",
          mimeType: "image/png",
          buffer: Buffer.alloc(10_000_001, 1),
        },
        "اختر صورة حتى ١٠ ميجابايت بصيغة PNG أو JPG أو WebP.",
      ],
    ];
    for (const [file, text] of cases) {
      assert.equal(await statusAfter([file]), text, file.name);
      assert.equal(
        await inMain((k) => localStorage.getItem(k), UPLOADS),
        before,
        `${file.name} stores nothing`,
      );
    }
    assert.equal((await tileIds()).length, 10);
  });

  test("choice, pool and motion are stored at once with their texts, outside the page's draft", async () => {
    const [big] = uploaded;
    await press(`[data-final-background="${big.id}"]`);
    await announced(SAVED);
    assert.equal((await stored(SETTING)).choice, big.id);

    await change("#finalBackgroundChoice", "rotate");
    await announced(SAVED);
    await change(inTile(big.id, ".background-pool-choice input"), true);
    await announced(SAVED);
    await change(inTile("sage", ".background-pool-choice input"), false);
    await change("#finalBackgroundMotion", false);
    await announced(SAVED);
    assert.deepEqual(await stored(SETTING), {
      choice: "rotate",
      pool: [...BUILT_INS.filter((id) => id !== "sage"), big.id],
      motion: false,
      forceMotion: true,
    });
    const shown = await inMain(
      (id) => ({
        pressed: [
          ...document.querySelectorAll(
            '.background-library-item[aria-pressed="true"]',
          ),
        ].map((b) => b.dataset.finalBackground),
        select: document.querySelector("#finalBackgroundChoice").value,
        save: document.querySelector("#btn-save").disabled,
        page: document.querySelector("#settingsSaveStatus").textContent,
        ticked: window.__pick({
          tile: id,
          sel: ".background-pool-choice input",
        }).checked,
      }),
      big.id,
    );
    assert.deepEqual(shown, {
      pressed: [],
      select: "rotate",
      save: true,
      page: "إعدادات الصلاة والصارم محفوظة",
      ticked: true,
    });
    await change("#finalBackgroundMotion", true);
    await press(`[data-final-background="${big.id}"]`);
    assert.equal((await stored(SETTING)).choice, big.id);
  });

  test("deleting an upload and undoing it restore the list, its order and the setting", async () => {
    const [big, small] = uploaded;
    const setting = await stored(SETTING);
    await press(inTile(big.id, ".background-library-delete"));
    await announced("حُذفت الخلفية؛ يمكنك التراجع.");
    assert.deepEqual(
      (await stored(UPLOADS)).map((r) => r.id),
      [small.id],
    );
    assert.deepEqual(await stored(SETTING), {
      ...setting,
      choice: "sage",
      pool: setting.pool.filter((id) => id !== big.id),
    });
    assert.ok(!(await tileIds()).includes(big.id));
    assert.equal(
      await inMain(() => document.querySelector("#undoFinalBackground").hidden),
      false,
    );
    await shot("card-deleted");

    await press("#undoFinalBackground");
    await announced("استُعيدت الخلفية.");
    const list = await stored(UPLOADS);
    assert.deepEqual(list, [small, big]);
    assert.deepEqual(await stored(SETTING), setting);
    assert.deepEqual((await tileIds()).slice(-2), [small.id, big.id]);
    assert.equal(
      await inMain(
        () => document.querySelector("#finalBackgroundChoice").value,
      ),
      big.id,
    );
    assert.equal(
      await inMain(() => document.querySelector("#undoFinalBackground").hidden),
      true,
    );
    await shot("card-uploads");
    await narrowShot("card-uploads-600");
  });

  test("the prayer screen wears the chosen picture in a preview and the chosen built-in at a real adhan", async () => {
    const [big] = uploaded;
    await press("#previewStrictFinal");
    const preview = await waitFor("the preview", async () => {
      const shown = await screen();
      // Drawn for the window as it is now (full screen after it shows).
      return shown?.art?.drawn &&
        String(shown.art.size) === String(shown.art.box)
        ? shown
        : null;
    });
    assert.deepEqual(preview, {
      id: big.id,
      classes: [
        "custom-notification-background",
        "final-photo-background",
        "notification-background-motion",
      ],
      art: preview.art,
    });
    assert.deepEqual(
      preview.art.size,
      preview.art.box,
      "the stored picture decoded at the size the screen shows it",
    );
    assert.equal(
      preview.art.sampling,
      "pixelated",
      "a device pixel a source pixel needs no smoothing",
    );
    assert.equal(preview.art.text, false, "the card keeps no stored text");
    await shot("screen-upload");
    await press('.strict-final-preview button[aria-label="إنهاء المعاينة"]');
    await waitFor("the preview's end", async () => (await screen()) === null);

    await press(`[data-final-background="soft8"]`);
    assert.equal((await stored(SETTING)).choice, "soft8");
    await app.holdAdhan(false);
    const real = await waitFor("the prayer screen at dhuhr", screen, 30_000);
    assert.equal(real.id, "soft8");
    assert.deepEqual(real.classes, [
      "custom-notification-background",
      "final-photo-light",
      "notification-background-motion",
    ]);
    // On a screen of 1920 by 1080 (the picture's own size) the built-in picture is its image.
    assert.equal(real.art.tag, "IMG");
    assert.equal(real.art.sampling, "pixelated", "a drawn picture needs none");
    const ink = await inMain(
      () =>
        getComputedStyle(document.querySelector("#strictFinalCard h2")).color,
    );
    assert.equal(ink, "rgb(23, 61, 46)", "dark text over a light picture");
    await shot("screen-soft8");
  });
});
