// Records in the main window: after an adhan the day page asks whether the prayer was prayed (the return
// prompt); "صليت" opens the record dialog; a prompt put off stays off across a reload and the prayer waits
// in the review strip, whose button records it; the fifth record of a day at the mosque shows the gold
// celebration for 5.2 s, a record moved home the silver one, and a removed record none. "تجربة المسار"
// maps the ring preview with an empty schedule at the host, and its adhan starts the prayer-screen preview.
// A demo flag left by a page that died goes when the main page loads again.
// Screenshots go to $SALVEK_E2E_SHOTS when it is set.
import assert from "node:assert/strict";
import path from "node:path";
import { after, before, describe, test } from "node:test";

import { loadAdhanHelper } from "./lib/bundle.mjs";
import { start } from "./lib/harness.mjs";

const RING_TITLE = "ولسك — الشريط الدائري";
const shots = process.env.SALVEK_E2E_SHOTS;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
async function until(check, timeoutMs = 10_000) {
  const deadline = Date.now() + timeoutMs;
  let value = await check();
  while (!value && Date.now() < deadline) {
    await sleep(100);
    value = await check();
  }
  return value;
}

describe("records in the main window", () => {
  let app;
  let plan;
  const q = (fn, arg) => app.evaluate("main", fn, arg);
  const has = (selector) =>
    q((s) => {
      const el = document.querySelector(s);
      return el !== null && !el.closest("[hidden]");
    }, selector);
  const appears = (selector, ms) => until(() => has(selector), ms);
  const goes = (selector, ms) => until(async () => !(await has(selector)), ms);
  // Clicks the element of the selector whose text is `text` (or holds it), or the first one.
  const click = (selector, text) =>
    q(
      ([s, t]) => {
        const all = [...document.querySelectorAll(s)];
        const el =
          t === null
            ? all[0]
            : (all.find((e) => e.textContent.trim() === t) ??
              all.find((e) => e.textContent.includes(t)));
        if (!el) throw new Error(`nothing to click: ${s} ${t}`);
        el.click();
      },
      [selector, text ?? null],
    );
  const stored = (key) =>
    q((k) => JSON.parse(localStorage.getItem(k) ?? "null"), key);
  const shot = async (name) => {
    if (shots)
      await app
        .page("main")
        .screenshot({ path: path.join(shots, `${name}.png`) });
  };
  const reload = async () => {
    await app.page("main").reload();
    await app.refreshPages();
  };
  // Saves the open record dialog with a place.
  const saveDialog = async (place) => {
    assert.ok(await appears(".prayer-entry-dialog"), "the record dialog");
    await q((p) => {
      const select = document.querySelector(".prayer-entry-dialog select");
      const set = Object.getOwnPropertyDescriptor(
        HTMLSelectElement.prototype,
        "value",
      ).set;
      set.call(select, p);
      select.dispatchEvent(new Event("change", { bubbles: true }));
    }, place);
    await click(".prayer-entry-dialog .prayer-entry-primary");
    assert.ok(await goes(".prayer-entry-dialog"), "the dialog closes");
  };

  before(async () => {
    const { configWithDhuhrAt } = await loadAdhanHelper();
    // dhuhr's adhan a few seconds ahead; the harness keeps the prayer screen away from it
    const found = configWithDhuhrAt(Date.now() + 60_000);
    plan = found.plan;
    app = await start();
    await q(
      ([config, date]) => {
        localStorage.setItem("salvek.config", JSON.stringify(config));
        localStorage.setItem("salvek.trackingStart", JSON.stringify(date));
      },
      [found.config, plan.dateKey],
    );
    await reload();
    await app.page("main").setViewportSize({ width: 1280, height: 900 });
  });

  after(async () => {
    if (app) assert.equal(await app.stop(), 0);
  });

  test("after the adhan the prompt asks; صليت opens the record dialog; a put-off prompt stays off across a reload", async () => {
    const promptKey = () =>
      q(() => {
        const prompt = document.querySelector("#prayerReturnPrompt");
        return prompt && !prompt.hidden ? prompt.dataset.prayerKey : null;
      });
    // before the adhan the prompt, if any, is for an earlier prayer of the day
    assert.ok(Date.now() < plan.adhanAt - 2000, "started before the adhan");
    assert.notEqual(await promptKey(), plan.key, "no prompt for dhuhr before");
    assert.ok(
      await until(async () => (await promptKey()) === plan.key, 150_000),
      "the prompt after the adhan",
    );
    assert.ok(Date.now() >= plan.adhanAt - 1000);
    assert.equal(
      await q(
        () => document.querySelector("#prayerReturnPrompt").dataset.prayerKey,
      ),
      plan.key,
    );
    assert.match(
      await q(
        () => document.querySelector("#prayerReturnPrompt p").textContent,
      ),
      /^صلاة الظهر · بعد ما تخلص/,
    );
    await shot("return-prompt");
    await click("#prayerReturnPrompt button", "صليت");
    assert.ok(await appears(".prayer-entry-dialog"));
    assert.match(
      await q(() => document.querySelector("#prayer-entry-title").textContent),
      /تأكيد أداء صلاة الظهر/,
    );
    await shot("record-dialog");
    await click(".prayer-entry-dialog button", "إلغاء");
    assert.ok(await goes(".prayer-entry-dialog"));

    await click("#prayerReturnPrompt button", "لسه ما صليتش");
    assert.ok(await goes("#prayerReturnPrompt"));
    assert.deepEqual(await stored("salvek.prayerReviewDeferred"), [plan.key]);
    await reload();
    assert.ok(await appears("#prayerReview"), "the strip");
    assert.equal(await has("#prayerReturnPrompt"), false, "still put off");
    await q(() => (document.querySelector("#unregisteredFold").open = true));
    assert.ok(
      await q(
        (key) =>
          document.querySelector(`#prayerReview [data-prayer-key="${key}"]`) !==
          null,
        plan.key,
      ),
      "the prayer waits in the strip",
    );
    await shot("review-strip");
  });

  test("the fifth record at the mosque shows the gold overlay for 5.2 s", async () => {
    // the day's other four prayers are recorded at the mosque already
    await q(
      ([date]) => {
        const records = {};
        for (const prayer of ["fajr", "asr", "maghrib", "isha"]) {
          const key = `${date}:${prayer}`;
          records[key] = {
            key,
            dateKey: date,
            prayer,
            place: "mosque",
            recordedAt: Date.now(),
          };
        }
        localStorage.setItem("salvek.prayers", JSON.stringify(records));
      },
      [plan.dateKey],
    );
    await reload();
    assert.equal(
      await has(".history-celebration"),
      false,
      "loading celebrates nothing",
    );
    await q(() => (document.querySelector("#unregisteredFold").open = true));
    await click(`#prayerReview [data-prayer-key="${plan.key}"] button`);
    await saveDialog("mosque");
    const shownAt = Date.now();
    assert.ok(await appears(".history-celebration.gold", 2000), "gold");
    const records = await stored("salvek.prayers");
    assert.equal(records[plan.key].place, "mosque");
    assert.equal(
      await has("#prayerReview"),
      false,
      "nothing left in the strip",
    );
    await sleep(1500);
    await shot("celebration-gold");
    assert.ok(await goes(".history-celebration", 8000));
    const gone = Date.now() - shownAt;
    assert.ok(
      gone >= 4800 && gone <= 7500,
      `the overlay went after ${gone} ms`,
    );
  });

  test("a record moved home shows the silver overlay; a removed one shows none", async () => {
    await click("header nav a:nth-of-type(2)");
    const cell = `[data-record-key="${plan.key}"]`;
    assert.ok(await appears(cell), "the statistics cell");
    await click(cell);
    // The star of the day pops held in steps beside the overlay's: its state as the grid shows it.
    await q(() => {
      const grid = document.getElementById("historyGrid");
      new MutationObserver((_, observer) => {
        const star = grid.querySelector(".history-celebrate");
        if (!star) return;
        observer.disconnect();
        window.__starPop = star
          .getAnimations()
          .map((a) => `${a.animationName} ${a.playState}`);
      }).observe(grid, { childList: true });
    });
    await saveDialog("home");
    assert.ok(await appears(".history-celebration.silver", 2000), "silver");
    await sleep(1500);
    assert.deepEqual(
      await q(() => {
        const star = document.querySelector(".history-celebrate");
        return {
          popped: window.__starPop,
          after: star?.getAnimations().length ?? 0,
          transform: star ? getComputedStyle(star).transform : "none",
        };
      }),
      { popped: ["history-star-pop paused"], after: 0, transform: "none" },
      "the pop held, then at rest",
    );
    await shot("celebration-silver");
    await click(".prayer-celebration-close");
    assert.ok(await goes(".history-celebration"));

    await click(cell);
    assert.ok(await appears(".prayer-entry-dialog"));
    await click(".prayer-entry-dialog button", "حذف التسجيل");
    assert.ok(await goes(".prayer-entry-dialog"));
    assert.equal((await stored("salvek.prayers"))[plan.key], undefined);
    await sleep(500);
    assert.equal(await has(".history-celebration"), false, "no overlay");
    await click("header nav a:nth-of-type(1)");
  });

  test("تجربة المسار maps the ring with an empty schedule at the host; its adhan starts the prayer-screen preview", async () => {
    assert.ok((await app.invoke("main", "__test_runtime_schedule")).length > 0);
    await click(".demo-start");
    await app.waitForMappedWindow(RING_TITLE, 5000);
    assert.ok(
      await until(
        async () =>
          (await app.invoke("main", "__test_runtime_schedule")).length === 0,
      ),
      "the host's schedule is empty while the preview runs",
    );
    // The preview's adhan is brought near instead of waited for.
    await q(() => {
      const p = JSON.parse(localStorage.getItem("salvek.strictPreview"));
      const now = Date.now();
      localStorage.setItem(
        "salvek.strictPreview",
        JSON.stringify({
          ...p,
          start: now - 1000,
          ready: now + 1000,
          adhan: now + 3000,
        }),
      );
    });
    assert.ok(
      await appears("#strictFinalCard", 15_000),
      "the prayer-screen preview at the ring preview's adhan",
    );
    await shot("prayer-screen-preview");
    assert.equal(await stored("salvek.nativeDemoActive"), true);
    assert.ok(await has(".strict-final-preview"), "shown as a preview");
    await click(".strict-final-preview button", "نهاية المسار");
    assert.ok(await goes("#strictFinalCard", 10_000));
    assert.equal(await stored("salvek.nativeDemoActive"), null);
    assert.ok(
      await until(
        async () =>
          (await app.invoke("main", "__test_runtime_schedule")).length > 0,
      ),
      "the schedule comes back",
    );
  });

  test("a demo flag left by a page that died goes when the main page loads again", async () => {
    await q(() => localStorage.setItem("salvek.nativeDemoActive", "true"));
    await reload();
    assert.ok(
      await until(
        async () => (await stored("salvek.nativeDemoActive")) === null,
      ),
    );
  });
});
