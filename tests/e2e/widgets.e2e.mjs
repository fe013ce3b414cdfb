// The countdown widgets in the real program, started as at login (no window shown, nobody at the
// keyboard): ring and classic previews map their window at the bottom right, count the work and
// preparation phases, look urgent, carry the coaching bubble above them at its interval, sound through the
// main window's attention tones (recorded on a null sink) and unmap at the adhan (the prayer screen's
// preview that follows is ended); the user's track plays from the widget's button; size and position survive a
// restart. (The five-minute wait of a hidden widget is in widget-idle.e2e.mjs.)
import { after, before, test } from "node:test";
import assert from "node:assert/strict";

import { AUDIO_RATE, start, STORAGE_HOOK_SCRIPT } from "./lib/harness.mjs";
import { sineWav } from "./lib/wav.mjs";
import {
  CLASSIC_TITLE,
  RING_TITLE,
  startPreview as startPreviewOf,
} from "./lib/widgets.mjs";
import {
  isFullScreen,
  isMapped,
  mapped,
  sleep,
  until,
} from "./lib/windows.mjs";

const BUBBLE_TITLE = "ولسك — تذكير لطيف";
const MAIN_TITLE = "ولسك";
const shots = process.env.SALVEK_E2E_SHOTS; // a folder for screenshots, when set

let app;

before(async () => {
  app = await start({
    audio: true,
    compositor: true,
    args: ["--autostart"],
    env: { SALVEK_TEST_PAGE_SCRIPT: STORAGE_HOOK_SCRIPT },
  });
});

after(async () => {
  await app?.stop();
});

async function screenshot(name) {
  if (shots) await app.x("import", "-window", "root", `${shots}/${name}.png`);
}

/** Samples whether a window is mapped every 100 ms until stop(), which gives the changes [ms, mapped]. */
async function watchMapped(title) {
  const [id] = await app.windowIds(title);
  const changes = [];
  let running = true;
  const loop = (async () => {
    let last = null;
    while (running) {
      const now = await app.isMapped(id);
      if (now !== last) changes.push([Date.now(), now]);
      last = now;
      await sleep(100);
    }
  })();
  return {
    stop: async () => {
      running = false;
      await loop;
      return changes;
    },
  };
}

const startPreview = (variant, startAt) =>
  startPreviewOf(app, variant, startAt);

/** What the widget page shows: classes, heading, clock, arc lengths, clock colour. */
function widgetView(label) {
  return app.evaluate(label, () => {
    const root = document.querySelector("main.strict-widget");
    if (!root) return null;
    const arcs = [...root.querySelectorAll(".work-ring circle")].slice(1);
    return {
      classes: [...root.classList],
      heading: root.querySelector("h1")?.textContent,
      clock: root.querySelector(".strict-clock")?.textContent,
      clockColor: getComputedStyle(root.querySelector(".strict-clock")).color,
      background: getComputedStyle(root).backgroundColor,
      arcs: arcs.map((c) =>
        Number(c.getAttribute("stroke-dasharray").split(" ")[0]),
      ),
      label:
        root.querySelector(".work-ring")?.getAttribute("aria-label") ?? null,
      now: Date.now(),
    };
  });
}

const seconds = (clock) => {
  const [m, s] = clock.split(":").map(Number);
  return m * 60 + s;
};

// The amplitude of frequency f in samples [from, to) of a recording.
function amplitude(samples, f, from, to) {
  let re = 0;
  let im = 0;
  const a = Math.max(0, Math.floor(from));
  const b = Math.min(samples.length, Math.floor(to));
  for (let i = a; i < b; i += 1) {
    const phase = (2 * Math.PI * f * i) / AUDIO_RATE;
    re += samples[i] * Math.cos(phase);
    im += samples[i] * Math.sin(phase);
  }
  return b > a ? (2 * Math.hypot(re, im)) / (b - a) / 32768 : 0;
}

// Where in [from, to] seconds (after t0) the frequency f sounds loudest, over 100 ms windows in 10 ms
// steps: { at, level }.
function loudest(rec, f, from, to) {
  let best = { at: from, level: 0 };
  for (let t = from; t <= to; t += 0.01) {
    const i = ((rec.t0 - rec.startedAt) / 1000 + t) * AUDIO_RATE;
    const level = amplitude(rec.samples, f, i, i + 0.1 * AUDIO_RATE);
    if (level > best.level) best = { at: t, level };
  }
  return best;
}

// Asserts the attention tones [seconds, "entry" | "prepare"] in a recording { samples, startedAt, t0 }:
// an entry is one 540 Hz note, a "prepare" a 660 Hz note with an 880 Hz note 0.22 s later. A signal
// crosses two pages and the sound server, so a tone may come up to two seconds late. Elsewhere (outside the
// tones and the `others` spans) the recording is quiet. (The first tone of a page also waits for its
// audio output to open.)
function assertTones(rec, expected, what, others = []) {
  const spans = [];
  for (const [at, kind] of expected) {
    const first = loudest(
      rec,
      kind === "prepare" ? 660 : 540,
      at - 0.25,
      at + 2,
    );
    assert.ok(
      first.level > 0.02,
      `${what}: a ${kind} tone near ${at} s (loudest ${JSON.stringify(first)})`,
    );
    if (kind === "prepare") {
      const second = loudest(rec, 880, first.at + 0.1, first.at + 0.4);
      assert.ok(
        second.level > 0.02,
        `${what}: its 880 Hz note (${JSON.stringify(second)})`,
      );
      assert.ok(
        Math.abs(second.at - first.at - 0.22) < 0.06,
        `${what}: 0.22 s apart (${first.at}, ${second.at})`,
      );
    }
    spans.push([first.at - 0.1, first.at + 0.9]);
  }
  const quietOutside = [];
  const offset = (rec.t0 - rec.startedAt) / 1000;
  for (
    let t = 0.5;
    t + 0.1 < rec.samples.length / AUDIO_RATE - offset;
    t += 0.1
  ) {
    if ([...spans, ...others].some(([a, b]) => t + 0.1 > a && t < b)) continue;
    const i = Math.floor((offset + t) * AUDIO_RATE);
    let peak = 0;
    for (let j = i; j < i + 0.1 * AUDIO_RATE; j += 1)
      peak = Math.max(peak, Math.abs(rec.samples[j] ?? 0));
    if (peak / 32768 > 0.01) quietOutside.push([Math.round(t * 10) / 10, peak]);
  }
  assert.deepEqual(quietOutside, [], `${what}: no other sound`);
}

const prayerScreenPreviewShown = () =>
  app.evaluate("main", () => !!document.querySelector(".strict-final-preview"));

/** Ends the prayer screen's preview with its × and waits for main to leave full screen. */
async function endPrayerScreenPreview() {
  await app
    .page("main")
    .dispatchEvent(
      '.strict-final-preview button[aria-label="إنهاء المعاينة"]',
      "click",
    );
  await until(
    "main out of full screen",
    async () => !(await isFullScreen(app, MAIN_TITLE)),
    5000,
  );
}

/** The bubble window stands 4 px above the widget, right edges aligned, 24 px wider within 220..320.
 * Any of the first texts will do (a loaded machine may come here after the first has gone). */
async function assertBubbleAbove(widget) {
  const text = await until(
    "the bubble listed",
    () => mapped(app, BUBBLE_TITLE),
    10000,
  );
  assert.equal(text.x + text.width, widget.x + widget.width);
  assert.equal(text.y + text.height, widget.y - 4);
  assert.equal(text.width, Math.min(320, Math.max(220, widget.width + 24)));
}

// A preview's texts come every 8 s (the interval scaled to its 20 s wind-down), near in its last 4 s,
// and each stays 3 s plus its two animations of 1.44 s; the bubble goes with the countdown at the end.
// `changes` are [ms, mapped] samples of the bubble window (watchMapped), `start` the preview's start.
function assertBubbleRhythm(changes, start) {
  const shown = changes.map(([t, m]) => [(t - start) / 1000, m]);
  const mapsNear = (at) =>
    shown.some(([t, m]) => m && t >= at - 0.3 && t <= at + 1.5);
  const hiddenBetween = (a, b) => shown.some(([t, m]) => !m && t > a && t < b);
  assert.ok(
    mapsNear(0) && mapsNear(8) && mapsNear(16),
    `bubble shown at ${JSON.stringify(shown)}`,
  );
  assert.ok(
    hiddenBetween(5, 8.5) && hiddenBetween(13, 16.5),
    `bubble hidden between: ${JSON.stringify(shown)}`,
  );
  assert.equal(shown.at(-1)[1], false, "the bubble hidden at the end");
}

test("a ring preview: mapped at the bottom right, two phases, thirds, urgency, tones, unmapped at the adhan", async () => {
  const recorder = await app.recordAudio();
  const bubble = await watchMapped(BUBBLE_TITLE);
  const p = await startPreview("ring");
  await app.waitForMappedWindow(RING_TITLE, 3000);
  const placed = await until("the ring listed", () => mapped(app, RING_TITLE));
  assert.equal(placed.x + placed.width, 1920 - 16);
  assert.equal(placed.y + placed.height, 1080 - 12);
  assert.equal(await isMapped(app, CLASSIC_TITLE), false);

  // Each look is checked against itself (one render): the clock against the instant, the arcs against
  // the progress the ring announces, the urgent look against the stage. A loaded machine may sample late.
  const L = (2 * Math.PI * 19) / 3 - 2;
  const look = async (ms, name) => {
    await sleep(Math.max(0, p.start + ms - Date.now()));
    const v = await widgetView("ring");
    const preparation = v.now >= p.ready;
    const end = preparation ? p.adhan : p.ready;
    assert.equal(
      v.heading,
      preparation ? "وقت القيام للصلاة" : "عداد الاستعداد",
    );
    assert.ok(
      Math.abs(seconds(v.clock) - (end - v.now) / 1000) <= 1.5,
      `${v.clock} at ${v.now - p.start} ms`,
    );
    const q =
      Number(v.label.match(/^انتهاء (\d+) بالمئة من مهلة تقفيل الشغل$/)[1]) /
      100;
    const stage = Math.min(2, Math.floor(3 * q));
    v.arcs.forEach((arc, i) =>
      assert.ok(
        Math.abs(arc - L * Math.min(1, Math.max(0, 3 * q - i))) < 0.03 * L,
        `${JSON.stringify(v.arcs)} at ${q}`,
      ),
    );
    assert.equal(
      v.classes.includes("urgent"),
      stage === 2,
      `urgent at stage ${stage}`,
    );
    assert.equal(v.background, "rgb(30, 30, 30)");
    assert.equal(
      v.clockColor,
      stage === 2 ? "rgb(255, 141, 131)" : "rgb(245, 247, 245)",
    );
    await screenshot(name);
    return { preparation, stage };
  };
  const seen = [await look(2500, "ring-work-stage0")];
  // the coaching bubble's first text stands just above the ring
  await assertBubbleAbove(placed);
  await screenshot("ring-with-bubble");
  seen.push(
    await look(10000, "ring-work-stage1"),
    await look(15000, "ring-work-urgent"),
    await look(22500, "ring-preparation"),
  );
  // the looks came from the first third of the work phase and from preparation at least
  assert.deepEqual(
    [seen[0].stage, seen[0].preparation, seen.at(-1).preparation],
    [0, false, true],
  );

  await sleep(Math.max(0, p.adhan - 2000 - Date.now()));
  assert.equal(
    await isMapped(app, RING_TITLE),
    true,
    "still counting just before the adhan",
  );
  await sleep(Math.max(0, p.adhan - Date.now()));
  await until(
    "the ring unmapped at the adhan",
    async () => !(await isMapped(app, RING_TITLE)),
    1500,
  );
  const samples = await recorder.stop();
  assertBubbleRhythm(await bubble.stop(), p.start);

  // at the preview's adhan the main window goes on to the prayer screen's preview, which holds the
  // desktop; its × gives the desktop back for the next preview
  await until("the prayer screen's preview", prayerScreenPreviewShown, 5000);
  await until("main full screen", () => isFullScreen(app, MAIN_TITLE), 5000);
  await endPrayerScreenPreview();
  assert.equal(
    await app.evaluate("ring", () =>
      localStorage.getItem("salvek.strictPreview"),
    ),
    null,
  );

  // entry at the start and at each third of the work phase, then the two-note "prepare" at 20 s
  assertTones(
    { samples, startedAt: recorder.startedAt, t0: p.start },
    [
      [0, "entry"],
      [20 / 3, "entry"],
      [40 / 3, "entry"],
      [20, "prepare"],
    ],
    "ring",
  );
});

test("a classic preview counts its phases, carries its bubble and plays the user's track from its button", async () => {
  // a ring test that failed after its adhan leaves the prayer screen's preview holding the desktop
  if (await prayerScreenPreviewShown()) await endPrayerScreenPreview();

  // a one-second 440 Hz track in the personal audio store, chosen as the settings would
  // (the page's policy refuses added scripts: the file is made here and handed over as base64)
  const file = Buffer.from(sineWav(48000, 1, 440, 16000)).toString("base64");
  const trackId = await app.evaluate(
    "main",
    async (base64) => {
      const wav = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const id = crypto.randomUUID();
      const db = await new Promise((resolve, reject) => {
        const r = indexedDB.open("salvek-personal-audio", 1);
        r.onupgradeneeded = () =>
          r.result.createObjectStore("tracks", { keyPath: "id" });
        r.onsuccess = () => resolve(r.result);
        r.onerror = () => reject(r.error);
      });
      await new Promise((resolve, reject) => {
        const tx = db.transaction("tracks", "readwrite");
        tx.objectStore("tracks").put({
          id,
          name: "تلاوة.wav",
          blob: new Blob([wav], { type: "audio/wav" }),
        });
        tx.oncomplete = resolve;
        tx.onerror = () => reject(tx.error);
      });
      db.close();
      localStorage.setItem("salvek.audioSelection", id);
      return id;
    },
    file,
  );
  assert.ok(trackId);

  // the bubble in its speech shape, as the settings store the look
  const setShape = (shape) =>
    app.evaluate(
      "main",
      (shape) => {
        localStorage.setItem(
          "salvek.coachingAppearance",
          JSON.stringify({ shape, motion: "side" }),
        );
      },
      shape,
    );
  await setShape("speech");
  const bubbleShape = () =>
    app.evaluate(
      "coaching",
      () => document.querySelector(".coaching-bubble")?.dataset.shape,
    );

  const recorder = await app.recordAudio();
  const bubble = await watchMapped(BUBBLE_TITLE);
  const p = await startPreview("classic");
  await app.waitForMappedWindow(CLASSIC_TITLE, 3000);
  const placed = await until("the classic widget listed", () =>
    mapped(app, CLASSIC_TITLE),
  );
  assert.equal(placed.x + placed.width, 1920 - 16);
  assert.equal(placed.y + placed.height, 1080 - 16);
  assert.equal(await isMapped(app, RING_TITLE), false);

  // the first text above the classic widget
  await assertBubbleAbove(placed);
  await until(
    "the speech shape",
    async () => (await bubbleShape()) === "speech",
  );
  await sleep(1500); // its entry played
  await screenshot("classic-with-bubble-speech");
  await setShape("strip");

  const work = await widgetView("strict");
  assert.equal(work.heading, "عداد الاستعداد");
  assert.ok(
    !work.classes.includes("urgent") && !work.classes.includes("ring-widget"),
  );
  assert.deepEqual(work.arcs, []);
  await until("the audio button", () =>
    app.evaluate(
      "strict",
      () => document.querySelector(".strict-audio")?.textContent === "▶",
    ),
  );
  await screenshot("classic-work-audio");

  await sleep(Math.max(0, p.start + 5000 - Date.now()));
  const playAt = Date.now();
  await app.page("strict").dispatchEvent(".strict-audio", "click");
  await until(
    "playing",
    () =>
      app.evaluate(
        "strict",
        () => document.querySelector(".strict-audio")?.textContent === "Ⅱ",
      ),
    3000,
  );

  // the next text, 8 s after the first, in the strip shape chosen meanwhile (its entry played)
  await sleep(Math.max(0, p.start + 11000 - Date.now()));
  assert.equal(await bubbleShape(), "strip");
  assert.ok(await isMapped(app, BUBBLE_TITLE), "the second text shown");
  await screenshot("classic-with-bubble-strip");

  // urgent in the last fifth of each phase: 4 s of the 20 s work phase, 3 s of the 15 s preparation
  const classicLook = async (ms, name) => {
    await sleep(Math.max(0, p.start + ms - Date.now()));
    const v = await widgetView("strict");
    const preparation = v.heading === "وقت التجهيز والوصول";
    assert.equal(
      preparation,
      v.now >= p.ready,
      `${v.heading} at ${v.now - p.start} ms`,
    );
    const left = seconds(v.clock);
    const urgent = left <= (preparation ? 3 : 4);
    assert.equal(
      v.classes.includes("urgent"),
      urgent,
      `urgent with ${v.clock} left`,
    );
    assert.equal(v.clockColor, urgent ? "rgb(164, 63, 50)" : "rgb(16, 46, 38)");
    await screenshot(name);
    return { preparation, urgent };
  };
  const looks = [
    await classicLook(17700, "classic-work-urgent"),
    await classicLook(22500, "classic-preparation"),
  ];
  assert.deepEqual(
    looks.map((v) => [v.preparation, v.urgent]),
    [
      [false, true],
      [true, false],
    ],
  );

  await sleep(Math.max(0, p.adhan - Date.now()));
  await until(
    "the classic widget unmapped",
    async () => !(await isMapped(app, CLASSIC_TITLE)),
    1500,
  );
  const samples = await recorder.stop();
  assertBubbleRhythm(await bubble.stop(), p.start);
  await app.evaluate("main", () =>
    localStorage.removeItem("salvek.coachingAppearance"),
  );
  const rec = { samples, startedAt: recorder.startedAt, t0: p.start };
  const pressed = (playAt - p.start) / 1000;
  const track = loudest(rec, 440, pressed - 0.25, pressed + 1);
  assert.ok(
    track.level > 0.1,
    `the track after the press at ${pressed} s (${JSON.stringify(track)})`,
  );
  assertTones(
    rec,
    [
      [0, "entry"],
      [20, "prepare"],
    ],
    "classic",
    // the track, from the press on: its loudest moment may come after its start
    [[pressed - 0.25, track.at + 1.3]],
  );
  await app.evaluate("main", () =>
    localStorage.removeItem("salvek.audioSelection"),
  );
});

test("widget size and position survive a restart; a position off every monitor is not restored", async () => {
  await app.invoke("ring", "plugin:window|set_size", {
    width: 360,
    height: 70,
  });
  await app.invoke("ring", "plugin:window|set_position", { x: 1200, y: 300 });
  // Written as the widget itself would write them, through the pages' storage, so that the host keeps them.
  await app.evaluate("strict", async () => {
    const storage = window.__salvekStorage.pageStorage();
    storage.setItem(
      "salvek.strictWidgetSize",
      JSON.stringify({ width: 260, height: 100 }),
    );
    storage.setItem(
      "salvek.strictWidgetPosition",
      JSON.stringify({ x: 5000, y: -4000 }),
    );
    if (!(await window.__salvekStorage.writesKept()))
      throw new Error("the geometry was not kept");
  });
  await until("the ring's geometry stored", () =>
    app.evaluate(
      "ring",
      () =>
        localStorage.getItem("salvek.ringWidgetSize") ===
          '{"width":360,"height":70}' &&
        localStorage.getItem("salvek.ringWidgetPosition") ===
          '{"x":1200,"y":300}',
    ),
  );
  const dirs = app.dirs;
  assert.equal(await app.stop({ keepDirs: true }), 0);
  app = await start({
    dirs,
    compositor: true,
    args: ["--autostart"],
    env: { SALVEK_TEST_PAGE_SCRIPT: STORAGE_HOOK_SCRIPT },
  });

  const geometry = (label) =>
    app.invoke("main", "__test_window_geometry", { label });
  const ring = await until("the ring restored", async () => {
    const g = await geometry("ring");
    return g.width === 360 && g.x === 1200 ? g : null;
  });
  assert.deepEqual(
    [ring.x, ring.y, ring.width, ring.height],
    [1200, 300, 360, 70],
  );
  const classic = await until("the classic widget resized", async () => {
    const g = await geometry("strict");
    return g.width === 260 ? g : null;
  });
  assert.deepEqual(
    [classic.x, classic.y, classic.height],
    [1920 - 260 - 16, 1080 - 100 - 16, 100],
  );

  await app.invoke("main", "set_reminder_widget", {
    variant: "ring",
    visible: true,
  });
  const shown = await until("the ring listed", () => mapped(app, RING_TITLE));
  assert.deepEqual(
    [shown.x, shown.y, shown.width, shown.height],
    [1200, 300, 360, 70],
  );
  if (shots) {
    await sleep(1000); // the first frame after mapping
    await screenshot("ring-idle-restored");
  }
  await app.invoke("main", "set_reminder_widget", {
    variant: "ring",
    visible: false,
  });
});
