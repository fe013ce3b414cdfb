// The road of one prayer in the real program, from the ring widget to the prayer screen, started as at
// login (nobody at the keyboard, no window shown). Once on a ring preview: the checkpoint maps centred and
// focused with its heading, a held Space (xdotool) answers it and the thanks line stands in the coaching
// bubble; at the preview's adhan the prayer screen takes the desktop and its × ends it. Once on a real
// plan a few seconds ahead (found with the program's own engine): the emergency exit writes one entry in
// the day's ledger and puts the go button in the ring; holding it maps the go hint left of the ring with
// its bar filling, the pointer passing through it, and confirms; at the adhan the prayer screen comes.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { loadAdhanHelper } from "./lib/bundle.mjs";
import { start } from "./lib/harness.mjs";
import {
  isFullScreen,
  isMapped,
  mapped,
  sleep,
  until,
} from "./lib/windows.mjs";

const RING = "ولسك — الشريط الدائري";
const CHECKPOINT = "ولسك — وقت القيام";
const BUBBLE = "ولسك — تذكير لطيف";
const GO_HINT = "ولسك — تأكيد القيام";
const MAIN = "ولسك";
const headings = [
  "يلا، وقت القيام للصلاة.",
  "بسم الله… توكلنا على الله.",
  "دلوقتي نسيب الشغل ونقوم نصلي.",
  "خد أول خطوة… قوم من مكانك.",
];
const headingOf = (start) => headings[Math.abs(Math.floor(start / 1000)) % 4];
const shots = process.env.SALVEK_E2E_SHOTS; // a folder for screenshots, when set

describe("from the ring to the prayer screen", () => {
  let app;
  let helper;
  const stored = (label, key) =>
    app.evaluate(
      label,
      (k) => JSON.parse(localStorage.getItem(k) ?? "null"),
      key,
    );
  const click = (label, selector) =>
    app.evaluate(label, (s) => document.querySelector(s).click(), selector);
  const has = (label, selector) =>
    app.evaluate(label, (s) => document.querySelector(s) !== null, selector);
  const text = (label, selector) =>
    app.evaluate(
      label,
      (s) => document.querySelector(s)?.textContent ?? null,
      selector,
    );
  const screenshot = async (name) => {
    if (shots) await app.x("import", "-window", "root", `${shots}/${name}.png`);
  };

  /** The checkpoint comes up centred on the 1920x1080 screen with the keyboard focus. */
  async function checkpointShown(start) {
    await until("the checkpoint mapped", () => isMapped(app, CHECKPOINT), 5000);
    // the window manager may show it a moment before the program's placement lands
    const centred = (w) =>
      w &&
      Math.abs(w.x + w.width / 2 - 960) <= 1 &&
      Math.abs(w.y + w.height / 2 - 540) <= 1;
    let last = null;
    const win = await until(
      "the checkpoint centred",
      async () => {
        last = await mapped(app, CHECKPOINT);
        return centred(last) ? last : null;
      },
      2000,
    ).catch((e) => {
      throw new Error(`${e.message}: ${JSON.stringify(last)}`);
    });
    await until(
      "the checkpoint focused",
      async () => (await app.x("xdotool", "getwindowfocus")).trim() === win.id,
      3000,
    );
    assert.equal(await text("checkpoint", "h1"), headingOf(start));
    return win;
  }

  /** The prayer screen fills the desktop: the main window full screen with the card, a preview or not. */
  async function prayerScreenShown(preview) {
    await until(
      "the prayer screen",
      () => has("main", "#strictFinalCard"),
      5000,
    );
    await until("main full screen", () => isFullScreen(app, MAIN), 5000);
    assert.equal(await has("main", ".strict-final-preview"), preview);
  }

  before(async () => {
    helper = await loadAdhanHelper();
    app = await start({ compositor: true, args: ["--autostart"] });
  });

  after(async () => {
    if (app) assert.equal(await app.stop(), 0);
  });

  test("a ring preview: the checkpoint, a five-second Space and the thanks line", async () => {
    // a preview three seconds before its preparation of 14 s
    const now = Date.now();
    const p = {
      start: now - 17000,
      ready: now + 3000,
      adhan: now + 17000,
      name: "تجربة",
      demo: true,
      variant: "ring",
      attention: "clear",
    };
    await app.evaluate(
      "main",
      async (preview) => {
        localStorage.setItem("salvek.strictPreview", JSON.stringify(preview));
        await window.__SALVEK_BRIDGE__.invoke(
          "plugin:event|emit",
          JSON.stringify({ event: "strict-preview-started", payload: null }),
        );
      },
      p,
    );
    await until("the ring mapped", () => isMapped(app, RING), 3000);
    assert.equal(
      await isMapped(app, CHECKPOINT),
      false,
      "not before the preparation",
    );
    await sleep(Math.max(0, p.ready - Date.now()));
    await checkpointShown(p.start);
    assert.equal(
      await text("checkpoint", ".checkpoint-content > p:nth-of-type(2)"),
      "معاينة: ١٤ ثانية للتجهيز والوصول.",
    );
    await screenshot("checkpoint");

    const pressed = Date.now();
    await app.x("xdotool", "keydown", "space");
    // midway the fill and the line follow the time held (read with the page's clock, this machine's)
    await sleep(2000);
    const midway = await app.evaluate("checkpoint", () => ({
      value: Number(
        document.querySelector(".hold-progress").getAttribute("aria-valuenow"),
      ),
      line: document.querySelector(".conscious-hold small").textContent,
      at: Date.now(),
    }));
    await screenshot("checkpoint-holding");
    const held = midway.at - pressed;
    assert.ok(
      held < 4800 && midway.value > 0 && midway.value <= held / 50 + 2,
      `midway ${JSON.stringify(midway)} after ${held} ms`,
    );
    // the announced value is rounded: the seconds left are those of a progress within half a percent
    const left = [-0.5, 0.5].map(
      (d) =>
        `كمّل الضغط… ${Math.ceil(5 - (midway.value + d) / 20).toLocaleString("ar-EG")}`,
    );
    assert.ok(left.includes(midway.line), `${midway.line} at ${midway.value}`);
    await sleep(Math.max(0, pressed + 5600 - Date.now()));
    await app.x("xdotool", "keyup", "space");

    // the answer is stored once the host has kept it
    const answer = await until("the answer stored", async () => {
      const a = await stored("checkpoint", "salvek.ringAcknowledgement");
      return a?.key === p.start ? a : null;
    });
    assert.deepEqual([answer?.key, answer?.kind], [p.start, "going"]);
    await until(
      "the checkpoint unmapped",
      async () => !(await isMapped(app, CHECKPOINT)),
      2000,
    );
    // the thanks line in the bubble above the ring, for about six seconds. A sample [before, after, state]
    // proves the state at some instant between its two times; the two questions are asked together and
    // at set instants, so a loaded machine's slow answers do not leave the window between them unsampled.
    const sample = async () => {
      const before = Date.now();
      const [shownOnScreen, line] = await Promise.all([
        isMapped(app, BUBBLE),
        text("coaching", ".coaching-bubble p"),
      ]);
      const at = [before - answer.at, Date.now() - answer.at];
      return [...at, shownOnScreen && line === "الحمد لله، ربنا يعينك.", line];
    };
    await sleep(Math.max(0, answer.at + 4000 - Date.now()));
    const late = await sample();
    assert.ok(
      late[0] >= 4000 && late[2],
      `shown past 4 s: ${JSON.stringify(late)}`,
    );
    await screenshot("thanks-line");
    await sleep(Math.max(0, answer.at + 6000 - Date.now()));
    let gone = await sample();
    while (gone[2] && gone[0] <= 8000) {
      await sleep(100);
      gone = await sample();
    }
    assert.ok(
      gone[0] <= 8000 && !gone[2],
      `gone by 8 s: ${JSON.stringify(gone)}`,
    );

    // at the preview's adhan the ring goes
    await sleep(Math.max(0, p.adhan - Date.now()));
    await until(
      "the ring unmapped",
      async () => !(await isMapped(app, RING)),
      3000,
    );
  });

  test("at the preview's adhan the prayer screen takes the desktop and its × ends it", async () => {
    await prayerScreenShown(true);
    await sleep(500);
    await screenshot("prayer-screen-preview");
    await click(
      "main",
      '.strict-final-preview button[aria-label="إنهاء المعاينة"]',
    );
    await until(
      "the screen gone",
      async () => !(await has("main", "#strictFinalCard")),
      5000,
    );
    await until(
      "main out of full screen",
      async () => !(await isFullScreen(app, MAIN)),
      5000,
    );
    assert.equal(await stored("main", "salvek.nativeDemoActive"), null);
  });

  test("a real plan: the emergency exit costs one unlock, the go button and its hint confirm", async () => {
    // dhuhr on a whole minute at least 45 s ahead; stop-work 12 to 16 s from now, the wind-down 3.75 s
    // before it: the preparation lasts 29 s at least, time enough for the steps below on a loaded machine
    // (the go button goes with the preparation). Both spans are sixteenths of a minute, exact in binary,
    // so the program's instants equal the test's to the millisecond.
    let target = Math.ceil((Date.now() + 45000) / 60000) * 60000;
    let found = helper.configWithDhuhrAt(target);
    while (found.plan.adhanAt < Date.now() + 45000) {
      target += 60000;
      found = helper.configWithDhuhrAt(target);
    }
    const lead = 3750;
    const stopAt =
      found.plan.adhanAt -
      lead * Math.floor((found.plan.adhanAt - Date.now() - 12000) / lead);
    const config = {
      ...found.config,
      lead: lead / 60000,
      early: 0,
      simpleJourney: {
        prepare: (found.plan.adhanAt - stopAt) / 60000,
        travel: 0,
      },
    };
    // written where the program writes it: the widgets hear of it through their storage event
    await app.evaluate(
      "main",
      (c) => localStorage.setItem("salvek.config", JSON.stringify(c)),
      config,
    );
    // the main page takes the place with a reload; its prayer screen may now come at a real adhan
    await app.page("main").reload();
    await app.refreshPages();
    await app.holdAdhan(false);
    const start = stopAt - lead;
    await until(
      "the ring mapped",
      () => isMapped(app, RING),
      Math.max(2000, start + 2500 - Date.now()),
    );
    await sleep(Math.max(0, stopAt - Date.now()));
    await checkpointShown(start);
    const minutes = Math.max(
      1,
      Math.ceil((found.plan.adhanAt - stopAt) / 60000),
    );
    assert.equal(
      await text("checkpoint", ".checkpoint-content > p:nth-of-type(2)"),
      `قدامك ${minutes.toLocaleString("ar-EG")} دقيقة تتوضى وتلبس وتوصل المسجد على الأذان.`,
    );

    // the emergency exit in its two steps
    await click("checkpoint", "footer button");
    await until("the confirmation", () =>
      text("checkpoint", ".emergency-confirm"),
    );
    await screenshot("checkpoint-emergency");
    await click("checkpoint", ".emergency-confirm");
    await until(
      "the checkpoint unmapped",
      async () => !(await isMapped(app, CHECKPOINT)),
      3000,
    );
    const answer = await stored("ring", "salvek.ringAcknowledgement");
    assert.deepEqual([answer?.key, answer?.kind], [start, "emergency"]);
    const ledger = await stored("ring", "salvek.strictFinalUsage");
    assert.deepEqual(
      ledger.map((e) => e.key),
      [`checkpoint:${start}`],
    );

    // the go button in the ring; hovered and held with the pointer
    await until("the go button", () =>
      app.evaluate(
        "ring",
        () => document.querySelector(".floating-go") !== null,
      ),
    );
    const ring = await mapped(app, RING);
    const go = await app.evaluate("ring", () => {
      const r = document.querySelector(".floating-go").getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    });
    await app.x(
      "xdotool",
      "mousemove",
      String(Math.round(ring.x + go.x)),
      String(Math.round(ring.y + go.y)),
    );
    const hint = await until(
      "the go hint mapped",
      () => mapped(app, GO_HINT),
      3000,
    );
    assert.deepEqual(
      [hint.x + hint.width + 10, hint.y, hint.width, hint.height],
      [ring.x, ring.y + Math.trunc((ring.height - hint.height) / 2), 235, 56],
    );
    await screenshot("go-button-hovered");
    const fill = () =>
      app.evaluate("go-hint", () => {
        const m = getComputedStyle(
          document.querySelector(".go-hint-panel .floating-go-fill"),
        ).transform;
        return m === "none" ? 0 : Number(m.match(/^matrix\(([^,]+)/)[1]);
      });
    assert.equal(await fill(), 0);
    await app.x("xdotool", "mousedown", "1");
    const pressedAt = Date.now();
    await sleep(1500);
    const early = await fill();
    // the pointer over the hint finds the window below it, not the hint
    await app.x(
      "xdotool",
      "mousemove",
      String(hint.x + hint.width / 2),
      String(hint.y + hint.height / 2),
    );
    const under = (await app.x("xdotool", "getmouselocation", "--shell")).match(
      /WINDOW=(\d+)/,
    )[1];
    assert.notEqual(
      Number(under),
      Number(hint.id),
      "the hint takes no pointer",
    );
    await sleep(Math.max(0, pressedAt + 3000 - Date.now()));
    const later = await fill();
    await screenshot("go-hint-holding");
    assert.ok(
      early > 0.1 && later > early && later < 1,
      `fill ${early} then ${later}`,
    );
    assert.match(
      await text("go-hint", ".go-hint-panel small"),
      /^كمّل الضغط… [١٢٣]$/,
    );

    await until(
      "the go button's hold confirmed",
      async () =>
        (await stored("ring", "salvek.ringAcknowledgement"))?.kind === "going",
      4000,
    );
    await app.x("xdotool", "mouseup", "1");
    await until("the go button gone", () =>
      app.evaluate(
        "ring",
        () => document.querySelector(".floating-go") === null,
      ),
    );
    await until(
      "the go hint unmapped",
      async () => !(await isMapped(app, GO_HINT)),
      3000,
    );
    assert.equal(
      await isMapped(app, CHECKPOINT),
      false,
      "the checkpoint stays away",
    );
    assert.equal((await stored("ring", "salvek.strictFinalUsage")).length, 1);

    // at the adhan the prayer screen, with the exit counted against the day's allowance of four
    await sleep(Math.max(0, found.plan.adhanAt - Date.now()));
    await prayerScreenShown(false);
    assert.equal(await isMapped(app, RING), false);
    assert.match(
      await text("main", ".strict-final-remaining"),
      /متبقي اليوم: ٣/,
    );
    await sleep(500);
    await screenshot("prayer-screen");
  });
});
