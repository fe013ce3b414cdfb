// The onboarding tour and the About dialog on the built page set in chromium, without the host: the tour
// starts by itself on a fresh profile and lies over the page, framing its target; About's look
// on a wide and a narrow window.
// @any-instant: the tour's start and framing and the About box do not follow the clock.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";

import { openBrowser } from "./browser.mjs";

let browser;
let page;

before(async () => {
  browser = await openBrowser({ tour: true });
  page = browser.page;
});

after(async () => {
  await browser?.close();
});

const styleOf = (selector, props) =>
  page.evaluate(
    ([sel, names]) => {
      const cs = getComputedStyle(document.querySelector(sel));
      return Object.fromEntries(names.map((n) => [n, cs.getPropertyValue(n)]));
    },
    [selector, props],
  );

test("the tour starts on a fresh profile, covers the page and frames the place card", async () => {
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.goto(`${browser.url}/index.html`, { waitUntil: "load" });
  await page.waitForSelector(".salvek-tour .tour-intro", { timeout: 5000 });
  assert.deepEqual(
    await styleOf(".salvek-tour", ["position", "z-index", "direction"]),
    { position: "fixed", "z-index": "9500", direction: "rtl" },
  );
  assert.deepEqual(
    await styleOf(".tour-card", [
      "background-color",
      "border-radius",
      "font-size",
    ]),
    {
      "background-color": "rgb(250, 248, 245)",
      "border-radius": "18px",
      "font-size": "12px",
    },
  );
  assert.equal(
    await page.evaluate(
      () => document.querySelector('[data-view="AppRoot"]').inert,
    ),
    true,
  );
  // The page cannot be clicked through the shade.
  assert.equal(
    await page.evaluate(
      () => document.elementFromPoint(5, 400).closest(".tour-shade") !== null,
    ),
    true,
  );

  await page.click(".tour-card .tour-primary");
  await page.waitForSelector(".tour-frame");
  const placed = await page.evaluate(() => {
    const target = document
      .querySelector(".settings-location")
      .getBoundingClientRect();
    const frame = document.querySelector(".tour-frame").getBBox();
    const card = document.querySelector(".tour-card").getBoundingClientRect();
    return {
      frameAround:
        frame.x <= target.left &&
        frame.y <= Math.max(6, target.top) &&
        frame.x + frame.width >= target.right,
      cardInside:
        card.left >= 12 && card.right <= innerWidth - 12 && card.top >= 12,
      width: card.width,
      count: document.querySelector(".tour-count").textContent,
    };
  });
  assert.deepEqual(placed, {
    frameAround: true,
    cardInside: true,
    width: 350,
    count: "خطوة 1 من 6",
  });
  await page.keyboard.press("Escape");
  await page.waitForSelector(".tour-skip-confirm");
  await page.click(".tour-skip-confirm .tour-skip");
  assert.equal(
    await page.evaluate(
      () => JSON.parse(localStorage.getItem("salvek.onboarding.v1")).status,
    ),
    "skipped",
  );
});

// The request to start again, sent until the page's tour listens (its outcome is stored by now).
const startAgain = () =>
  page.waitForFunction(
    () => {
      window.dispatchEvent(new Event("salvek-start-tour"));
      return document.querySelector(".salvek-tour .tour-intro") !== null;
    },
    null,
    { timeout: 5000, polling: 200 },
  );

// A laptop's 1366 x 768 screen (the window's page a little shorter) and a smaller one: on every card the
// main button shows without scrolling; a card leaves its target clear wherever the window has room for
// both; the finished tour leaves the settings page's save button in view, below the app bar.
for (const [width, height] of [
  [1366, 768],
  [1366, 690],
  [1024, 600],
]) {
  test(`${width} x ${height}: every card's button in view, beside its target where there is room`, async () => {
    await page.setViewportSize({ width, height });
    await page.goto(`${browser.url}/index.html`, { waitUntil: "load" });
    await startAgain();
    const seen = [];
    for (let card = 0; card < 8; card += 1) {
      // the step's page, its target's search and the card's measuring settle
      await page.waitForTimeout(450);
      const r = await page.evaluate(() => {
        const box = document.querySelector(".tour-card");
        const c = box.getBoundingClientRect();
        const b = box.querySelector(".tour-primary").getBoundingClientRect();
        const frame = document.querySelector(".tour-frame")?.getBBox() ?? null;
        return {
          title: box.querySelector("h2").textContent,
          scrolled: box.scrollTop,
          button: [b.top, b.bottom, b.left, b.right],
          card: [c.top, c.bottom, c.left, c.right],
          frame: frame && [
            frame.y,
            frame.y + frame.height,
            frame.x,
            frame.x + frame.width,
          ],
          bar: document.querySelector("header").getBoundingClientRect().bottom,
        };
      });
      seen.push(r.title);
      const [top, bottom, left, right] = r.button;
      assert.equal(r.scrolled, 0, r.title);
      assert.ok(
        top >= r.card[0] && bottom <= r.card[1] && top >= 0 && bottom <= height,
        `${r.title}: ${r.button} in ${r.card}`,
      );
      assert.ok(left >= 0 && right <= width, r.title);
      if (r.frame) {
        const [ft, fb, fl, fr] = r.frame;
        const over =
          r.card[0] < fb && r.card[1] > ft && r.card[2] < fr && r.card[3] > fl;
        // room for both below the page's sticky bar
        const room = fb - ft + (r.card[1] - r.card[0]) + 48 <= height - r.bar;
        assert.ok(
          !(room && over),
          `${r.title}: the card over its target ${r.frame} with room beside it`,
        );
      }
      await page.click(".tour-card .tour-primary");
    }
    assert.equal(seen.length, 8);
    assert.equal(new Set(seen).size, 8, seen.join(" | "));
    await page.waitForTimeout(300);
    const end = await page.evaluate(() => {
      const save = document.querySelector("#btn-save").getBoundingClientRect();
      return {
        bar: document.querySelector("header").getBoundingClientRect().bottom,
        save: [save.top, save.bottom],
      };
    });
    assert.ok(
      end.save[0] >= end.bar && end.save[1] <= height,
      JSON.stringify(end),
    );
  });
}

// Steps 2 and 6 point at cards too tall to leave clear with the card beside them at 1366 x 768: the card
// still leaves clear the route preview, and the start-up card's desktop notices and battery row (the
// notices as the host adds them on a desktop without a tray).
test("1366 x 768: steps 2 and 6 leave the route preview and the start-up card's rows clear", async () => {
  await page.setViewportSize({ width: 1366, height: 768 });
  await page.goto(`${browser.url}/index.html`, { waitUntil: "load" });
  await page.evaluate(() => {
    new MutationObserver(() => {
      const card = document.querySelector("#settingsStartup");
      if (!card || card.querySelector("#desktopNotices")) return;
      const box = document.createElement("div");
      box.id = "desktopNotices";
      for (let i = 0; i < 2; i += 1) {
        const p = document.createElement("p");
        p.className = "settings-hint settings-desktop-notice";
        p.textContent = "لا تظهر على سطح المكتب هذا أيقونة بجوار الساعة.";
        box.append(p);
      }
      card.querySelector(".settings-hint").after(box);
    }).observe(document.body, { childList: true, subtree: true });
  });
  await startAgain();
  const kept = {
    "خطوة 2 من 6": ["#settingsCompactRoute"],
    "خطوة 6 من 6": [
      "#settingsStartup #desktopNotices",
      "#settingsStartup .coming-feature",
    ],
  };
  const covered = [];
  for (let card = 0; card < 7; card += 1) {
    await page.waitForTimeout(450);
    const count = await page.evaluate(
      () => document.querySelector(".tour-count")?.textContent ?? "",
    );
    if (kept[count]) {
      // the card and the page at rest after the step's scroll
      await page.waitForTimeout(300);
      const over = await page.evaluate((parts) => {
        const c = document.querySelector(".tour-card").getBoundingClientRect();
        return parts.flatMap((s) => {
          const r = document.querySelector(s).getBoundingClientRect();
          const hit =
            c.left < r.right &&
            c.right > r.left &&
            c.top < r.bottom &&
            c.bottom > r.top;
          return hit
            ? [`${s} at ${[r.top, r.bottom]}, card ${[c.top, c.bottom]}`]
            : [];
        });
      }, kept[count]);
      covered.push(...over.map((o) => `${count}: ${o}`));
    }
    await page.click(".tour-card .tour-primary");
  }
  assert.deepEqual(covered, []);
});

test("About: a centred 560 px box over the page; narrower windows shrink it", async () => {
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.goto(`${browser.url}/index.html`, { waitUntil: "load" });
  await page.waitForSelector('#root [data-view="AppRoot"]');
  await page.evaluate(() =>
    window.dispatchEvent(new Event("salvek-open-about")),
  );
  await page.waitForSelector(".salvek-about");
  assert.deepEqual(
    await styleOf(".salvek-about-backdrop", ["position", "z-index"]),
    { position: "fixed", "z-index": "9000" },
  );
  assert.deepEqual(
    await styleOf(".salvek-about", [
      "width",
      "background-color",
      "border-radius",
      "font-size",
      "text-align",
    ]),
    {
      width: "560px",
      "background-color": "rgb(250, 248, 245)",
      "border-radius": "22px",
      "font-size": "13px",
      "text-align": "right",
    },
  );
  assert.deepEqual(
    await styleOf(".salvek-about-verse blockquote", [
      "font-family",
      "font-size",
    ]),
    { "font-family": "Amiri, serif", "font-size": "25px" },
  );
  const close = await page.evaluate(() => {
    const box = document.querySelector(".salvek-about").getBoundingClientRect();
    const button = document
      .querySelector(".salvek-about-close")
      .getBoundingClientRect();
    return { left: button.left - box.left, top: button.top - box.top };
  });
  // 14 px from the top and the left, inside the 1 px border.
  assert.deepEqual(close, { left: 15, top: 15 });

  await page.setViewportSize({ width: 480, height: 700 });
  assert.deepEqual(
    await styleOf(".salvek-about", ["border-radius", "font-size", "width"]),
    { "border-radius": "18px", "font-size": "12px", width: "456px" },
  );
  assert.equal(
    (await styleOf(".salvek-about-verse blockquote", ["font-size"]))[
      "font-size"
    ],
    "23px",
  );
  await page.keyboard.press("Escape");
  assert.equal(await page.$(".salvek-about"), null);
});

test("the page behind About stands still as it opens and closes", async () => {
  // Scroll bars drawn as the desktop program draws them: headless chromium hides them by default.
  const own = await openBrowser({
    viewport: { width: 1366, height: 768 },
    ignoreDefaultArgs: ["--hide-scrollbars"],
  });
  try {
    const p = own.page;
    await p.goto(`${own.url}/index.html`, { waitUntil: "load" });
    await p.waitForSelector('#root [data-view="AppRoot"]');
    const where = () =>
      p.evaluate(() => {
        const r = document.querySelector("header").getBoundingClientRect();
        return [r.left, r.right];
      });
    // a page taller than the window, with a scroll bar to lose
    assert.ok(
      await p.evaluate(() => document.documentElement.clientWidth < innerWidth),
    );
    const before = await where();
    await p.evaluate(() =>
      window.dispatchEvent(new Event("salvek-open-about")),
    );
    await p.waitForSelector(".salvek-about");
    assert.deepEqual(await where(), before);
    await p.keyboard.press("Escape");
    await p.waitForSelector(".salvek-about", { state: "detached" });
    assert.deepEqual(await where(), before);
  } finally {
    await own.close();
  }
});
