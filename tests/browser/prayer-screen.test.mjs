// The prayer screen in chromium on the built page set: a preview started on the main page shows the
// adapted template (ids and classes kept, no handler attributes, the template's own buttons gone) and the
// look the screen relies on; the pause strip shows during an unlock outside the desktop host.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";

import { openBrowser } from "./browser.mjs";

let browser;
let page;

// A complete configuration: the defaults of a new installation with a digits challenge of 3 minutes.
const config = {
  version: 1,
  notificationStyle: "strict",
  strictMode: true,
  strictAttention: "gentle",
  strictForceMotion: true,
  strictStyle: "ring",
  strictFinalExperimental: true,
  strictFinalDailyLimit: 4,
  strictFinalMethod: "digits",
  strictFinalMinutes: 3,
  timeFormat: "12h",
  reflectionKind: "mixed",
  varyMessages: true,
  varyBackgrounds: true,
  city: "الإسماعيلية",
  latitude: 30.5938,
  longitude: 32.2699,
  timeZone: "Africa/Cairo",
  method: "egyptian",
  hanafi: false,
  lead: 15,
  windDown: 5,
  early: 0,
  snooze: 2,
  maxSnoozes: 2,
  launchAtLogin: false,
  mosques: [
    {
      id: "main",
      name: "المسجد الافتراضي",
      travel: 3,
      prepare: 2,
      returnMinutes: 3,
      congregation: 15,
      iqamah: { fajr: 15, dhuhr: 15, asr: 15, maghrib: 5, isha: 15 },
    },
  ],
  mosqueByPrayer: {
    fajr: "main",
    dhuhr: "main",
    asr: "main",
    maghrib: "main",
    isha: "main",
  },
  offsets: { fajr: 0, dhuhr: 0, asr: 0, maghrib: 0, isha: 0 },
};

before(async () => {
  browser = await openBrowser({ viewport: { width: 1280, height: 900 } });
  page = browser.page;
  await page.goto(`${browser.url}/index.html`, { waitUntil: "load" });
  await page.waitForSelector('#root [data-view="AppRoot"]', {
    state: "attached",
  });
  await page.evaluate((detail) => {
    window.dispatchEvent(new CustomEvent("salvek-preview-final", { detail }));
  }, config);
  await page.waitForSelector(
    "#strictFinalCard .strict-final-actions .strict-final-count",
  );
});

after(async () => {
  await browser?.close();
});

test("the template is adapted: ids, classes and labels kept, its own buttons and handler attributes gone", async () => {
  const shape = await page.evaluate(() => {
    const root = document.querySelector(".stitch.strict-final-root");
    const dialog = root.querySelector("#strictFinalModal");
    const card = dialog.querySelector("#strictFinalCard");
    const handlers = [...root.querySelectorAll("*")].flatMap((el) =>
      [...el.attributes]
        .filter((a) => a.name.startsWith("on"))
        .map((a) => a.name),
    );
    return {
      rtl: root.getAttribute("dir"),
      dialog: [
        dialog.getAttribute("role"),
        dialog.getAttribute("aria-modal"),
        dialog.getAttribute("aria-labelledby"),
      ],
      fullscreen: dialog.classList.contains("notification-fullscreen"),
      blur: dialog.classList.contains("backdrop-blur-sm"),
      firstChild: card.firstElementChild.className,
      lastChild: card.lastElementChild.className,
      tabindex: card.getAttribute("tabindex"),
      title: card.querySelector("h2").id,
      templateButtons: card.querySelectorAll(
        '[data-onclick="closePrepModal()"], [data-onclick*="handleModalAction"]',
      ).length,
      handlers,
      focused: document.activeElement === card,
      route: card.querySelector(".strict-final-route-meta").textContent,
    };
  });
  assert.deepEqual(shape.dialog, ["dialog", "true", "strict-final-title"]);
  assert.equal(shape.rtl, "rtl");
  assert.equal(shape.fullscreen, true);
  assert.equal(shape.blur, false);
  assert.equal(shape.firstChild, "final-background-clip");
  assert.equal(shape.lastChild, "strict-final-actions");
  assert.equal(shape.tabindex, "-1");
  assert.equal(shape.title, "strict-final-title");
  assert.equal(shape.templateButtons, 0);
  assert.deepEqual(shape.handlers, []);
  assert.equal(shape.focused, true);
  assert.match(
    shape.route,
    /^المسجد الافتراضي • نهاية المسار [٠-٩]+:[٠-٩]{2} [صم]$/,
  );
});

test("the screen covers the window above the page and the page behind it does not scroll", async () => {
  const look = await page.evaluate(() => {
    const cs = (sel) => getComputedStyle(document.querySelector(sel));
    const root = cs(".strict-final-root");
    const count = cs('[data-testid="final-route-count"]');
    return {
      root: [root.position, root.zIndex, root.top, root.left],
      modal: cs("#strictFinalModal").backgroundColor,
      card: [
        cs("#strictFinalCard").borderRadius,
        cs("#strictFinalCard").height,
      ],
      actions: cs(".strict-final-actions").maxWidth,
      count: [count.fontSize, count.fontVariantNumeric, count.direction],
      code: cs("html").overflow,
      active: document.documentElement.classList.contains(
        "strict-final-active",
      ),
    };
  });
  assert.deepEqual(look.root, ["fixed", "100", "0px", "0px"]);
  assert.equal(look.modal, "rgb(16, 46, 38)");
  assert.deepEqual(look.card, ["0px", "900px"]);
  assert.equal(look.actions, "480px");
  assert.deepEqual(look.count, ["60px", "tabular-nums", "ltr"]);
  assert.equal(look.active, true);
  assert.equal(look.code, "hidden");
});

test("the challenge form takes a sixth digit nowhere and the strip shows during an unlock", async () => {
  await page.click(".strict-final-open");
  const input = ".strict-final-challenge input";
  await page.waitForSelector(input);
  assert.equal(
    await page.evaluate(() =>
      document.activeElement?.matches(".strict-final-challenge input"),
    ),
    true,
  );
  const digits = (await page.textContent(".strict-final-code")).trim();
  assert.match(digits, /^[0-9]{5}$/);
  assert.equal(
    await page.evaluate(
      () =>
        getComputedStyle(document.querySelector(".strict-final-code"))
          .userSelect,
    ),
    "none",
  );
  await page.keyboard.type(`${digits}9`);
  assert.equal(await page.inputValue(input), digits);
  await page.click('.strict-final-challenge button[type="submit"]');
  await page.waitForSelector(".strict-final-pause .pause-strip");
  const strip = await page.evaluate(() => {
    const cs = (sel) => getComputedStyle(document.querySelector(sel));
    return {
      place: [
        cs(".strict-final-pause").position,
        cs(".strict-final-pause").zIndex,
        cs(".strict-final-pause").width,
      ],
      strip: cs(".pause-strip").backgroundColor,
      back: cs(".pause-strip-controls button:first-child").backgroundColor,
      time: document.querySelector(".pause-strip strong").textContent,
    };
  });
  assert.deepEqual(strip.place, ["fixed", "110", "282px"]);
  assert.equal(strip.strip, "rgb(32, 44, 39)");
  assert.equal(strip.back, "rgb(181, 213, 193)");
  assert.match(strip.time, /^[23]:[0-5][0-9]$/);
  await page.click(".pause-strip-controls button:first-child");
  await page.waitForSelector("#strictFinalCard");
  assert.match(
    await page.textContent(".strict-final-remaining"),
    /متبقي اليوم: ٣/,
  );
});
