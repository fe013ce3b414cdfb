// The prayer screen in the real program: at the adhan the main window goes full screen with the screen,
// the count runs to the session's end, a digits challenge typed in Arabic-Indic digits unlocks for the set
// minutes (main hides, the pause window counts down) and the pause window's return brings the screen back;
// with the allowance spent the open button is refused, and once the prayer is recorded the host lets the
// desktop go. The configuration is found with the program's own engine: dhuhr a minute ahead.
// Screenshots of the screen, its challenge and the pause window go to $SALVEK_E2E_SHOTS when it is set.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { loadAdhanHelper } from "./lib/bundle.mjs";
import { start } from "./lib/harness.mjs";
import { isFullScreen, isMapped } from "./lib/windows.mjs";

const mainTitle = "ولسك";
const pauseTitle = "ولسك — فتح مؤقت";
const arabicDigits = (text) =>
  text.replace(/[0-9]/g, (d) => String.fromCharCode(0x0660 + Number(d)));
const seconds = (text) => {
  const [m, s] = text.trim().split(":").map(Number);
  return m * 60 + s;
};

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const shots = process.env.SALVEK_E2E_SHOTS;
/** Polls `check` until it gives a truthy value or the time is up; gives the last value. */
async function until(check, timeoutMs = 10_000) {
  const deadline = Date.now() + timeoutMs;
  let value = await check();
  while (!value && Date.now() < deadline) {
    await sleep(200);
    value = await check();
  }
  return value;
}

// Page queries through evaluate: this engine lacks what the client's own waiting and visibility checks use.
const dom = {
  has: (app, label, selector) =>
    app.evaluate(
      label,
      (sel) => document.querySelector(sel) !== null,
      selector,
    ),
  text: (app, label, selector) =>
    app.evaluate(
      label,
      (sel) => document.querySelector(sel)?.textContent ?? null,
      selector,
    ),
  disabled: (app, label, selector) =>
    app.evaluate(
      label,
      (sel) => document.querySelector(sel)?.disabled,
      selector,
    ),
  click: (app, label, selector) =>
    app.evaluate(label, (sel) => document.querySelector(sel).click(), selector),
  type: (app, label, selector, value) =>
    app.evaluate(
      label,
      ([sel, text]) => {
        const input = document.querySelector(sel);
        const set = Object.getOwnPropertyDescriptor(
          HTMLInputElement.prototype,
          "value",
        ).set;
        set.call(input, text);
        input.dispatchEvent(new Event("input", { bubbles: true }));
      },
      [selector, value],
    ),
};

describe("prayer screen", () => {
  let app;
  let plan;
  const appears = (label, selector, timeoutMs) =>
    until(() => dom.has(app, label, selector), timeoutMs);
  const goes = (label, selector, timeoutMs) =>
    until(async () => !(await dom.has(app, label, selector)), timeoutMs);
  // A shown text and the page's clock at the moment it was read.
  const shownAt = (label, selector) =>
    app.evaluate(
      label,
      (sel) => [document.querySelector(sel)?.textContent ?? "", Date.now()],
      selector,
    );
  const LAG_S = 6;
  const screenshot = async (name) => {
    if (!shots) return;
    await sleep(1500); // a frame or two of software painting after the change
    await app.x("import", "-window", "root", `${shots}/${name}.png`);
  };

  before(async () => {
    const { configWithDhuhrAt } = await loadAdhanHelper();
    const found = configWithDhuhrAt(Date.now() + 45_000, {
      strictFinalMethod: "digits",
      strictFinalMinutes: 1,
      strictFinalDailyLimit: 1,
    });
    plan = found.plan;
    // The harness holds real adhans: the configuration goes in first, then the screen is let go.
    app = await start();
    await app.evaluate(
      "main",
      (config) => localStorage.setItem("salvek.config", JSON.stringify(config)),
      found.config,
    );
    await app.page("main").reload();
    await app.refreshPages();
    await app.holdAdhan(false);
    await app.waitForMappedWindow(mainTitle);
  });

  after(async () => {
    if (app) assert.equal(await app.stop(), 0);
  });

  test("at the adhan main goes full screen with the screen; the count runs to the session end", async () => {
    assert.equal(
      await dom.has(app, "main", "#strictFinalCard"),
      false,
      "no screen before the adhan",
    );
    assert.ok(
      await appears("main", "#strictFinalCard", 90_000),
      "the screen at the adhan",
    );
    assert.ok(Date.now() >= plan.adhanAt, "not before the adhan");
    assert.ok(
      await until(() => isFullScreen(app, mainTitle)),
      "main is full screen",
    );
    const sessions = JSON.parse(
      await app.evaluate("main", () =>
        localStorage.getItem("salvek.strictFinalSessions"),
      ),
    );
    const session = sessions[plan.key];
    assert.equal(session.end, plan.availableAgainAt);
    const [countText, at] = await shownAt(
      "main",
      '[data-testid="final-route-count"]',
    );
    const count = seconds(countText);
    const expected = (session.end - at) / 1000;
    // The page redraws twice a second; a loaded machine delays a redraw by a few seconds, never by more.
    assert.ok(
      count >= expected - 1 && count <= expected + LAG_S,
      `count ${count} s, session end in ${expected} s`,
    );
    assert.equal(await dom.disabled(app, "main", ".strict-final-record"), true);
    await screenshot("prayer-screen");
    const wait = seconds(
      await dom.text(app, "main", '[data-testid="final-record-count"]'),
    );
    assert.ok(wait <= 300 && wait >= 280, `record opens in ${wait} s`);
  });

  test("a digits challenge typed in Arabic-Indic digits unlocks; the pause window counts and returns", async () => {
    await dom.click(app, "main", ".strict-final-open");
    assert.ok(await appears("main", ".strict-final-code"));
    const digits = (await dom.text(app, "main", ".strict-final-code")).trim();
    assert.match(digits, /^[0-9]{5}$/);
    await dom.type(
      app,
      "main",
      ".strict-final-challenge input",
      arabicDigits(digits),
    );
    await screenshot("prayer-screen-challenge");
    assert.ok(
      await until(
        async () =>
          !(await dom.disabled(
            app,
            "main",
            '.strict-final-challenge button[type="submit"]',
          )),
      ),
    );
    await dom.click(
      app,
      "main",
      '.strict-final-challenge button[type="submit"]',
    );

    const pauseId = await app.waitForMappedWindow(pauseTitle);
    assert.ok(await appears("pause", ".pause-strip strong"));
    const [leftText, at] = await shownAt("pause", ".pause-strip strong");
    const left = seconds(leftText);
    const { pauseUntil } = JSON.parse(
      await app.evaluate("main", () =>
        localStorage.getItem("salvek.strictFinalSessions"),
      ),
    )[plan.key];
    const unlock = (pauseUntil - at) / 1000;
    assert.ok(
      unlock <= 60,
      `an unlock of at most the set minute (${unlock} s)`,
    );
    assert.ok(
      left >= unlock - 1 && left <= unlock + LAG_S,
      `pause shows ${left} s, the unlock ends in ${unlock} s`,
    );
    assert.ok(
      await until(async () => !(await isMapped(app, mainTitle))),
      "main is hidden during the unlock",
    );
    await screenshot("pause-window");

    await dom.click(app, "pause", ".pause-strip-controls button:first-child");
    await app.waitForMappedWindow(mainTitle);
    assert.ok(await appears("main", "#strictFinalCard"));
    assert.ok(
      await until(async () => !(await app.isMapped(pauseId))),
      "the pause window hides on return",
    );
  });

  test("with the allowance spent the open button is refused with its text", async () => {
    assert.ok(await appears("main", ".strict-final-remaining"));
    assert.equal(await dom.disabled(app, "main", ".strict-final-open"), true);
    assert.match(
      await dom.text(app, "main", ".strict-final-remaining"),
      /استُخدمت فرص اليوم/,
    );
  });

  test("the record button opens after 5:00; saving the record removes the screen and frees the desktop", async () => {
    // Five minutes are not waited for: the stored session is moved five minutes back and main reloads.
    await app.evaluate(
      "main",
      (key) => {
        const all = JSON.parse(
          localStorage.getItem("salvek.strictFinalSessions"),
        );
        all[key].shownAt -= 300_000;
        localStorage.setItem("salvek.strictFinalSessions", JSON.stringify(all));
      },
      plan.key,
    );
    await app.page("main").reload();
    await app.refreshPages();
    assert.ok(
      await appears("main", ".strict-final-record:not([disabled])"),
      "the record button opens",
    );
    await dom.click(app, "main", ".strict-final-record");
    assert.ok(await appears("main", ".prayer-entry-dialog"));
    await dom.click(app, "main", ".prayer-entry-dialog .prayer-entry-primary");
    assert.ok(await goes("main", "#strictFinalCard"), "the screen is gone");
    const records = JSON.parse(
      await app.evaluate("main", () => localStorage.getItem("salvek.prayers")),
    );
    assert.ok(records[plan.key], "the record is stored");
    const released = await until(async () => {
      const status = await app.invoke("pause", "get_final_pause", {});
      return status.endMs === 0 ? status : null;
    });
    assert.deepEqual(released, { active: false, endMs: 0, pauseUntilMs: 0 });
    assert.ok(
      await until(async () => !(await isFullScreen(app, mainTitle))),
      "main leaves full screen",
    );
  });
});
