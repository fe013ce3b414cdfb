// The timing card, the mosque editor, the calculation rows and the strict cards of the settings page in a
// plain browser, under the built style sheet, at the three widths the layout changes at.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";

import { timesInReadingOrder } from "./browser.mjs";
import { shots, startSettingsBrowser, widths } from "./settings_page.mjs";

let browser;
let page;

before(async () => {
  browser = await startSettingsBrowser();
  page = browser.page;
});

after(async () => {
  await browser?.close();
});

const style = (selector, ...properties) =>
  browser.style(selector, ...properties);

// Custom mode with a second mosque that takes fajr and dhuhr; the advanced section open.
async function openCustom(width) {
  await browser.open(width, "2");
  await page.evaluate(() => {
    const harness = window.settingsHarness;
    const draft = structuredClone(harness.props.draft);
    draft.useCustomMosques = true;
    draft.mosques.push({ ...draft.mosques[0], id: "near", name: "مسجد الحي" });
    draft.mosqueByPrayer.fajr = "near";
    draft.mosqueByPrayer.dhuhr = "near";
    harness.props.setDraft(draft);
    document.querySelector("#settingsAdvancedRoute").open = true;
    document.querySelector(".settings-early-arrival").open = true;
  });
}

const columns = (selector) =>
  page.evaluate(
    (s) =>
      getComputedStyle(document.querySelector(s))
        .gridTemplateColumns.split(" ")
        .map((w) => Math.round(parseFloat(w))),
    selector,
  );

test("the route preview's times read figures first, then the day half", async () => {
  await browser.open(1280, "2");
  await page.evaluate(() => {
    const harness = window.settingsHarness;
    harness.props.setDraft({ ...harness.props.draft, timeFormat: "12h" });
  });
  const times = await timesInReadingOrder(page, "#settingsCompactRoute");
  // The five steps and the return note's time.
  assert.ok(times.length >= 5, JSON.stringify(times));
  assert.deepEqual(
    times.filter((t) => !t.inOrder),
    [],
  );
});

describe("tab 2 at each width", () => {
  for (const width of widths) {
    test(`${width} px: timing card, route strip, mosque editor and strict cards`, async () => {
      await openCustom(width);
      const layout = await page.evaluate(() => ({
        page: document.documentElement.scrollWidth,
        order: [...document.querySelector("#settings-panel-2").children].map(
          (c) => c.id || c.className,
        ),
        boxWidth: document
          .querySelector('input[data-mosque="near"][data-property="travel"]')
          .getBoundingClientRect().width,
        slider: document
          .querySelector('.editable-mosque input[type="range"]')
          .getBoundingClientRect().width,
        strip: (() => {
          const el = document.querySelector(".settings-compact-route");
          return { scrolls: el.scrollWidth > el.clientWidth + 1 };
        })(),
        steps: [...document.querySelectorAll(".settings-compact-route li")]
          .map((li) => li.getBoundingClientRect().right)
          .every((right, i, all) => i === 0 || right < all[i - 1]),
      }));
      assert.ok(layout.page <= width, `page ${layout.page} px wide`);
      assert.deepEqual(layout.order, [
        "settingsSimpleTiming",
        "settingsAdvancedRoute",
        "settingsStrictMode",
        "settingsStrictFinal",
        "coachingSettings",
        "settings-native-card settings-upcoming",
        "settingsLegacy",
      ]);
      assert.equal(Math.round(layout.boxWidth), 72);
      assert.equal(Math.round(layout.slider), width <= 767 ? 120 : 150);
      assert.equal(layout.steps, true, "the route runs from right to left");
      assert.equal(layout.strip.scrolls, width <= 640);

      const route = await columns(".settings-compact-route");
      assert.equal(route.length, 5);
      if (width <= 640) assert.ok(route.every((w) => w >= 100));
      assert.equal(
        (await columns(".settings-simple-journey")).length,
        width <= 640 ? 1 : 2,
      );
      assert.equal(
        (await columns("#settingsMosqueEditor .editable-mosques")).length,
        width <= 767 ? 1 : 2,
      );
      assert.equal(
        (await columns(".mosque-assignments")).length,
        width <= 767 ? 1 : 2,
      );
      assert.equal((await columns(".mosque-iqamah")).length, 5);

      assert.deepEqual(
        await style(
          ".settings-timing-summary",
          "background-color",
          "border-radius",
          "font-size",
        ),
        {
          "background-color": "rgb(246, 242, 234)",
          "border-radius": "14px",
          "font-size": "11px",
        },
      );
      assert.deepEqual(
        await style(
          ".settings-presets button[aria-pressed=true]",
          "color",
          "background-color",
        ),
        { color: "rgb(16, 46, 38)", "background-color": "rgb(238, 245, 241)" },
      );
      assert.deepEqual(
        await style(".editable-mosque", "background-color", "padding-top"),
        {
          "background-color": "rgb(250, 248, 245)",
          "padding-top": width <= 767 ? "16px" : "20px",
        },
      );
      assert.equal(
        (await style("#simplePrepareMinutes", "opacity")).opacity,
        "0.55",
        "the simple boxes are disabled in custom mode",
      );
      if (shots)
        await page.screenshot({
          path: `${shots}/settings-timing-${width}.png`,
          fullPage: true,
        });
      assert.deepEqual(browser.errors(), []);
    });
  }

  test("the replacement chooser opens as a full row under the mosque's actions", async () => {
    await openCustom(1280);
    await page.click('.editable-mosque:nth-child(2) [data-action="delete"]');
    const box = await style(
      ".editable-mosque:nth-child(2) .mosque-replacement",
      "display",
      "border-top-color",
      "font-size",
    );
    assert.deepEqual(box, {
      display: "block",
      "border-top-color": "rgb(221, 210, 191)",
      "font-size": "11px",
    });
    if (shots)
      await page.screenshot({
        path: `${shots}/settings-mosque-chooser-1280.png`,
        fullPage: true,
      });
  });

  test("the mute icon follows its flag and the messages marker turns when open", async () => {
    await browser.open(1280, "2");
    const shownIcon = () =>
      page.evaluate(() =>
        [...document.querySelectorAll("#settingsMute svg")]
          .filter((svg) => getComputedStyle(svg).display !== "none")
          .map((svg) => svg.getAttribute("class")),
      );
    assert.deepEqual(await shownIcon(), ["sound-on"]);
    await page.evaluate(() => {
      const harness = window.settingsHarness;
      harness.props = { ...harness.props, muted: true };
      harness.refresh();
    });
    assert.deepEqual(await shownIcon(), ["sound-off"]);
    await page.hover("#settingsSoundSample");
    assert.equal(
      (await style("#settingsSoundSampleHint", "visibility")).visibility,
      "visible",
    );
    await page.evaluate(() => {
      document.querySelector("#timerMessages").open = true;
    });
    const marker = await page.evaluate(
      () =>
        getComputedStyle(
          document.querySelector("#timerMessages > summary"),
          "::before",
        ).transform,
    );
    // rotate(-90deg)
    assert.equal(marker, "matrix(0, -1, 1, 0, 0, 0)");
  });
});

describe("the calculation rows of tab 0", () => {
  for (const width of widths) {
    test(`${width} px: method list, madhab choices and offset steppers`, async () => {
      await browser.open(width, "0");
      await page.evaluate(() => {
        const advanced = document.querySelector(".location-advanced");
        advanced.open = true;
      });
      await page.click('#val-fajr + [data-step="1"]');
      const state = await page.evaluate(() => ({
        page: document.documentElement.scrollWidth,
        fajr: document.querySelector("#val-fajr").textContent,
        select: document
          .querySelector(".location-calculation-select")
          .getBoundingClientRect().height,
        option: document
          .querySelector(".location-madhab-option")
          .getBoundingClientRect().height,
      }));
      assert.ok(state.page <= width, `page ${state.page} px wide`);
      assert.equal(state.fajr, "1");
      assert.ok(state.select >= 46, `${state.select} px`);
      assert.ok(state.option >= 64, `${state.option} px`);
      assert.equal((await columns(".location-offset-grid")).length, 5);
      assert.equal(
        (await style(".location-offset-grid", "column-gap"))["column-gap"],
        width <= 540 ? "6px" : "12px",
      );
      if (shots) {
        await page.evaluate(() =>
          document.querySelector(".location-advanced").scrollIntoView(),
        );
        await page.screenshot({
          path: `${shots}/settings-calculation-${width}.png`,
          fullPage: true,
        });
      }
      assert.deepEqual(browser.errors(), []);
    });
  }
});
