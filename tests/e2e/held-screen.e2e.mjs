// The prayer screen holds the desktop alone. At Reykjavik on 21 December (the default journey) dhuhr's
// journey lasts past asr's wind-down, stop-work and adhan: from dhuhr's adhan until the screen passes to
// asr no window of the program but the main window is mapped, the coaching bubble included, and asr's
// screen follows dhuhr's when dhuhr's journey ends. And a preview during a real wind-down (the prayer screen's, then the ring's)
// does not make the wind-down's reminder fire again.
//
// The whole program runs on a clock set to that day: the host's wall clock through its test hook, the
// pages' through a `Date` that adds the same offset (read from local storage, so a reloaded page keeps it).
import assert from "node:assert/strict";
import { afterEach, before, describe, test } from "node:test";

import { loadHeldDay } from "./lib/bundle.mjs";
import { labels, start, TOUR_DONE_SCRIPT } from "./lib/harness.mjs";
import { storePreview } from "./lib/widgets.mjs";
import {
  isFullScreen,
  isHeld,
  isMapped,
  sleep,
  until,
  windowTitles,
} from "./lib/windows.mjs";

const CLOCK_KEY = "salvek.testClockOffset";
const CLOCK_SCRIPT = `(() => {
  const Real = Date;
  const offset = () => { try { return Number(localStorage.getItem(${JSON.stringify(CLOCK_KEY)})) || 0; } catch (e) { return 0; } };
  class Shifted extends Real {
    constructor(...args) { if (args.length === 0) super(Real.now() + offset()); else super(...args); }
    static now() { return Real.now() + offset(); }
  }
  globalThis.Date = Shifted;
})();`;

// Every window but the main one, by title.
const BESIDE = Object.fromEntries(
  Object.entries(windowTitles).filter(([label]) => label !== "main"),
);
const shots = process.env.SALVEK_E2E_SHOTS; // a folder for screenshots, when set

describe("the prayer screen holds the desktop alone", () => {
  let app;
  let day;

  /** The whole program's clock at `at` from now on: every page sees it before the host is told. */
  async function setClock(at) {
    const offset = at - Date.now();
    await app.evaluate("main", ([k, o]) => localStorage.setItem(k, String(o)), [
      CLOCK_KEY,
      offset,
    ]);
    for (const label of labels)
      await until(`${label} on the new clock`, () =>
        app.evaluate(label, (t) => Math.abs(Date.now() - t) < 5000, at),
      );
    await app.invoke("main", "__test_shift_wall_clock", { offsetMs: offset });
    await app.invoke("main", "__test_emit_to_all", {
      event: "wall-clock-changed",
      payload: null,
    });
  }
  const shifted = () => app.evaluate("main", () => Date.now());

  /** The windows beside the main one that are mapped now. */
  async function mappedBeside() {
    const found = [];
    for (const [label, title] of Object.entries(BESIDE))
      if (await isMapped(app, title)) found.push(label);
    return found;
  }

  /** Watches until the program's clock reaches `until`: nothing but the main window is mapped, held. */
  async function aloneUntil(what, end) {
    while ((await shifted()) < end) {
      const beside = await mappedBeside();
      assert.deepEqual(beside, [], `${what}: mapped beside the prayer screen`);
      assert.ok(
        await isFullScreen(app, "ولسك"),
        `${what}: the prayer screen holds`,
      );
      await sleep(150);
    }
  }

  const screenTitle = () =>
    app.evaluate(
      "main",
      () => document.querySelector("#strictFinalCard h2")?.textContent ?? null,
    );

  before(async () => {
    day = (await loadHeldDay()).reykjavikInDecember();
  });

  afterEach(async () => {
    if (app) assert.equal(await app.stop(), 0);
    app = null;
  });

  /**
   * A fresh program (the host's fired ids are those of one run) with the place stored and the clock set to
   * `at`; the main page reloaded on it, adhans and reminders let go.
   */
  async function onTheDay(at) {
    app = await start({
      compositor: true,
      args: ["--autostart"],
      env: { SALVEK_TEST_PAGE_SCRIPT: `${TOUR_DONE_SCRIPT}\n${CLOCK_SCRIPT}` },
    });
    await app.evaluate(
      "main",
      (c) => localStorage.setItem("salvek.config", JSON.stringify(c)),
      day.config,
    );
    await setClock(at);
    await app.page("main").reload();
    await app.refreshPages();
    await app.recordEvents("main");
    await app.holdAdhan(false);
    await app.invoke("main", "__test_hold_reminders", { held: false });
  }

  test("from dhuhr's adhan until asr's screen, through asr's wind-down and stop-work", async () => {
    const { dhuhr, asr } = day;
    assert.ok(
      dhuhr.availableAgainAt > asr.adhanAt && asr.windDownAt > dhuhr.adhanAt,
      "dhuhr's journey reaches over asr's wind-down and adhan",
    );
    await onTheDay(dhuhr.adhanAt - 15_000);
    await until(
      "dhuhr's screen",
      async () => (await screenTitle()) === "حان وقت صلاة الظهر",
      30_000,
    );
    await until("the prayer screen holds", () => isHeld(app), 10_000);
    // What stood beside before the adhan (dhuhr's own ring and checkpoint) goes with it.
    await until("alone", async () => (await mappedBeside()).length === 0, 5000);
    const presentedBefore = (await app.events("main", "coaching-presented"))
      .length;

    // Asr's wind-down: the host's own reminder and the ring page ask for the ring, the bubble driver
    // for its bubble.
    await setClock(asr.windDownAt - 3000);
    await aloneUntil("asr's wind-down", asr.windDownAt + 12_000);
    if (shots)
      await app.x(
        "import",
        "-window",
        "root",
        `${shots}/held-asr-wind-down.png`,
      );
    // Asr's stop-work: the ring asks for its checkpoint.
    await setClock(asr.stopWorkAt - 3000);
    await aloneUntil("asr's stop-work", asr.stopWorkAt + 12_000);
    // Asr's adhan: its screen waits for dhuhr's journey to end, as it did.
    await setClock(asr.adhanAt - 3000);
    await aloneUntil("asr's adhan", asr.adhanAt + 8000);
    assert.equal(await screenTitle(), "حان وقت صلاة الظهر");
    // Dhuhr's journey ends: the screen passes to asr, and still nothing stands beside it.
    await setClock(dhuhr.availableAgainAt - 5000);
    await aloneUntil("dhuhr's last seconds", dhuhr.availableAgainAt - 500);
    await until(
      "asr's screen",
      async () => {
        assert.deepEqual(await mappedBeside(), [], "as the screen passes");
        return (await screenTitle()) === "حان وقت صلاة العصر";
      },
      10_000,
    );
    await until("asr's screen holds the desktop", () => isHeld(app), 5000);
    await aloneUntil("asr's screen", (await shifted()) + 5000);
    if (shots)
      await app.x("import", "-window", "root", `${shots}/held-asr-screen.png`);
    // Asr's countdown did ask for its bubble meanwhile; none was presented since the screen came.
    const bubble = await app.evaluate("main", () =>
      JSON.parse(localStorage.getItem("salvek.coachingBubble") ?? "null"),
    );
    assert.equal(bubble?.start, asr.windDownAt, "asr's bubble was asked for");
    assert.equal(
      (await app.events("main", "coaching-presented")).length,
      presentedBefore,
      "no bubble was presented beside the screen",
    );
  });

  test("a prayer-screen preview and a ring preview during a real wind-down: its reminder is heard once", async () => {
    const { dhuhr } = day;
    const windDownId = `${dhuhr.key}:strict-side:ring:${dhuhr.windDownAt}`;
    await onTheDay(dhuhr.windDownAt - 5000);
    const heard = async () =>
      (await app.events("main", "prayer-runtime-event")).filter(
        (e) => e.payload?.id === windDownId,
      ).length;
    await until(
      "the wind-down's reminder",
      async () => (await heard()) === 1,
      20_000,
    );
    const listed = async () =>
      (await app.invoke("main", "__test_runtime_schedule")).length > 0;

    // The prayer screen's preview, ended by its button.
    await app.evaluate(
      "main",
      (c) =>
        window.dispatchEvent(
          new CustomEvent("salvek-preview-final", { detail: c }),
        ),
      day.config,
    );
    await until("held by the preview", () => isHeld(app), 10_000);
    await until("the list emptied", async () => !(await listed()), 5000);
    await app.evaluate("main", () =>
      document
        .querySelector(
          '.strict-final-preview button[aria-label="إنهاء المعاينة"]',
        )
        .click(),
    );
    await until(
      "the screen gone",
      async () => !(await isFullScreen(app, "ولسك")),
      10_000,
    );
    await until("the plan back", listed, 10_000);
    // the ring of the wind-down that stood before the screen comes back
    await until("the ring back", () => isMapped(app, BESIDE.ring), 10_000);
    await sleep(3000);
    assert.equal(await heard(), 1, "after the prayer screen's preview");

    // The ring's preview, closed by its button.
    const now = await shifted();
    await storePreview(app, {
      start: now,
      ready: now + 20_000,
      adhan: now + 35_000,
      name: "تجربة",
      demo: true,
      variant: "ring",
      attention: "clear",
    });
    await until("the list emptied", async () => !(await listed()), 5000);
    await until("the preview in the ring", () =>
      app.evaluate(
        "ring",
        () => document.querySelector(".strict-preview-close") !== null,
      ),
    );
    await app.evaluate("ring", () =>
      document.querySelector(".strict-preview-close").click(),
    );
    await until("the plan back", listed, 10_000);
    await sleep(3000);
    assert.equal(await heard(), 1, "after the ring's preview");
  });
});
