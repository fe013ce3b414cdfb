// The countdown widgets and the coaching bubble on the built page set in chromium, without the host:
// the markup the views render for a running preview, and the sizes and colours the sheet gives them at
// the windows' default and smallest sizes.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";

import { fakeBridge, openBrowser } from "./browser.mjs";

let browser;
let page;

before(async () => {
  browser = await openBrowser();
  page = browser.page;
});

after(async () => {
  await browser?.close();
});

// Opens a window's address at a viewport size with the given local storage.
async function open(query, width, height, stored = {}) {
  await page.setViewportSize({ width, height });
  await page.goto(`${browser.url}/index.html`, { waitUntil: "load" });
  await page.evaluate((items) => {
    localStorage.clear();
    for (const [k, v] of Object.entries(items))
      localStorage.setItem(k, JSON.stringify(v));
  }, stored);
  await page.goto(`${browser.url}/index.html${query}`, { waitUntil: "load" });
  await page.waitForSelector("#root [data-view]", { state: "attached" });
  await page.evaluate(() => document.fonts.ready);
}

const preview = (variant, offsetMs) => {
  const start = browser.now() - offsetMs;
  return {
    start,
    ready: start + 20000,
    adhan: start + 35000,
    name: "تجربة",
    demo: true,
    variant,
  };
};

const px = (selector, prop) =>
  page.evaluate(
    ([s, p]) =>
      parseFloat(
        getComputedStyle(document.querySelector(s)).getPropertyValue(p),
      ),
    [selector, prop],
  );

test("the classic widget: its markup in the work phase, its clock size at the default and smallest window", async () => {
  const p = preview("classic", 3000);
  await open("?strictWidget=true", 220, 90, { "salvek.strictPreview": p });
  const view = await page.evaluate(() => {
    const root = document.querySelector("main");
    return {
      now: Date.now(),
      classes: [...root.classList].sort(),
      dir: root.dir,
      heading: root.querySelector(".strict-digits > h1").textContent,
      clock: root.querySelector(".strict-digits > .strict-clock").textContent,
      close: root
        .querySelector(".strict-preview-close")
        ?.getAttribute("aria-label"),
      resize: root.querySelector(".strict-resize")?.title,
      ring: root.querySelector(".work-ring"),
      audio: root.querySelector(".strict-audio"),
      body: document.body.className,
      bodyBackground: getComputedStyle(document.body).backgroundColor,
      fill: getComputedStyle(root).backgroundColor,
      radius: getComputedStyle(root).borderTopLeftRadius,
      font: getComputedStyle(root).fontFamily,
    };
  });
  assert.deepEqual(view, {
    now: view.now,
    classes: [
      "attention-gentle",
      "motion-override",
      "strict-widget",
      "widget-enter",
    ],
    dir: "rtl",
    heading: "عداد الاستعداد",
    clock: view.clock,
    close: "إنهاء المعاينة",
    resize: "اسحب لتغيير الحجم",
    ring: null,
    audio: null,
    body: "strict-widget-body",
    bodyBackground: "rgba(0, 0, 0, 0)",
    fill: "rgba(239, 247, 242, 0.66)",
    radius: "12px",
    font: view.font,
  });
  // the work phase's seconds left, rounded up, as read (a loaded machine may open the page late)
  const [m, sec] = view.clock.split(":").map(Number);
  assert.match(view.clock, /^\d+:\d\d$/);
  assert.ok(
    Math.abs(m * 60 + sec - (p.ready - view.now) / 1000) <= 1.25,
    `${view.clock} with ${p.ready - view.now} ms left`,
  );
  assert.match(view.font, /^Alexandria/);
  assert.equal(await px(".strict-clock", "font-size"), 37.8);

  await page.setViewportSize({ width: 150, height: 68 });
  assert.equal(await px(".strict-clock", "font-size"), 27);
});

test("the classic widget turns urgent in the last fifth of a phase and shows the preparation heading", async () => {
  await open("?strictWidget=true", 220, 90, {
    "salvek.strictPreview": preview("classic", 17000),
  });
  assert.ok(
    (await page.getAttribute("main", "class")).split(" ").includes("urgent"),
  );
  const urgent = await page.evaluate(() => ({
    fill: getComputedStyle(document.querySelector("main")).backgroundColor,
    clock: getComputedStyle(document.querySelector(".strict-clock")).color,
  }));
  assert.deepEqual(urgent, {
    fill: "rgba(255, 235, 229, 0.7)",
    clock: "rgb(164, 63, 50)",
  });

  await open("?strictWidget=true", 220, 90, {
    "salvek.strictPreview": preview("classic", 21000),
  });
  assert.equal(await page.textContent("h1"), "وقت التجهيز والوصول");
});

test("the ring widget: arcs by thirds, side by side at its default size, stacked when narrow", async () => {
  // Two fifths of the work phase gone: the second third, with room for a page that opens late.
  const p = preview("ring", 8000);
  await open("?ringWidget=true", 300, 56, { "salvek.strictPreview": p });
  const ring = await page.evaluate(() => {
    const circles = [...document.querySelectorAll(".work-ring circle")];
    return {
      now: Date.now(),
      label: document.querySelector(".work-ring").getAttribute("aria-label"),
      strokes: circles.map((c) => c.getAttribute("stroke")),
      dashes: circles
        .slice(1)
        .map((c) => c.getAttribute("stroke-dasharray").split(" ").map(Number)),
      turns: circles.slice(1).map((c) => c.getAttribute("transform")),
      fill: getComputedStyle(document.querySelector("main")).backgroundColor,
      digits: getComputedStyle(document.querySelector(".strict-digits"))
        .flexDirection,
    };
  });
  const L = (2 * Math.PI * 19) / 3 - 2;
  const percent = Number(
    ring.label.match(/^انتهاء (\d+) بالمئة من مهلة تقفيل الشغل$/)[1],
  );
  // The share of the work phase gone when it was read, within a second's ticks.
  const gone = ((ring.now - p.start) / (p.ready - p.start)) * 100;
  assert.ok(Math.abs(percent - gone) <= 6, `${ring.label} at ${gone} %`);
  assert.ok(percent > 100 / 3 && percent < 200 / 3, ring.label);
  assert.deepEqual(ring.strokes, ["#444947", "#79d8a2", "#f3d16f", "#ff8d83"]);
  assert.ok(Math.abs(ring.dashes[0][0] - L) < 1e-6);
  assert.ok(
    Math.abs(ring.dashes[1][0] - (3 * (percent / 100) - 1) * L) < 0.03 * L,
    JSON.stringify(ring.dashes),
  );
  assert.equal(ring.dashes[2][0], 0);
  assert.deepEqual(ring.turns, [
    "rotate(-90 24 24)",
    "rotate(30 24 24)",
    "rotate(150 24 24)",
  ]);
  assert.equal(ring.fill, "rgb(30, 30, 30)");
  assert.equal(ring.digits, "row");
  assert.equal(await px(".strict-clock", "font-size"), 29.12);

  await page.setViewportSize({ width: 190, height: 44 });
  assert.equal(
    await page.evaluate(
      () =>
        getComputedStyle(document.querySelector(".strict-digits"))
          .flexDirection,
    ),
    "column",
  );
  assert.equal(await px("h1", "font-size"), 8);
  assert.ok(Math.abs((await px(".strict-clock", "font-size")) - 18.48) < 0.01);
  assert.ok(Math.abs((await px(".work-ring", "width")) - 35.2) < 0.02);
});

test("the ring looks urgent through its last third and in preparation, keeping its dark fill, its clock pulsing", async () => {
  await open("?ringWidget=true", 300, 56, {
    "salvek.strictPreview": preview("ring", 23000),
  });
  const view = await page.evaluate(() => ({
    classes: [...document.querySelector("main").classList].sort(),
    heading: document.querySelector("h1").textContent,
    fill: getComputedStyle(document.querySelector("main")).backgroundColor,
    border: getComputedStyle(document.querySelector("main")).borderTopColor,
    clock: getComputedStyle(document.querySelector(".strict-clock")).color,
    label: document.querySelector(".work-ring").getAttribute("aria-label"),
  }));
  assert.deepEqual(view, {
    classes: [
      "attention-gentle",
      "motion-override",
      "ring-widget",
      "strict-widget",
      "urgent",
      "widget-enter",
    ],
    heading: "وقت القيام للصلاة",
    fill: "rgb(30, 30, 30)",
    border: "rgb(65, 71, 68)",
    clock: "rgb(255, 141, 131)",
    label: "انتهاء 100 بالمئة من مهلة تقفيل الشغل",
  });
  // The pulse over two cycles, sampled every 20 ms once the look has settled after the page's first
  // renders: the clock's drawn scale above the widget's own, and whether any animation ran meanwhile (the
  // steps are set, not animated).
  const pulse = await page.evaluate(async () => {
    await new Promise((r) => setTimeout(r, 1000));
    const clock = document.querySelector(".strict-clock");
    const root = document.querySelector("main");
    const samples = [];
    let animated = false;
    const end = performance.now() + 3100;
    while (performance.now() < end) {
      const base = Number(root.style.getPropertyValue("--attention-scale"));
      const m = new DOMMatrix(getComputedStyle(clock).transform);
      samples.push({ t: performance.now(), rise: m.a - base });
      animated ||= clock.getAnimations().length > 0;
      await new Promise((r) => setTimeout(r, 20));
    }
    return { samples, animated };
  });
  assert.equal(pulse.animated, false);
  const rises = pulse.samples.map((s) => s.rise);
  assert.ok(
    Math.abs(Math.min(...rises)) < 1e-6,
    `lowest ${Math.min(...rises)}`,
  );
  assert.ok(
    Math.abs(Math.max(...rises) - 0.045) < 1e-6,
    `top ${Math.max(...rises)}`,
  );
  // from one arrival at the top to the next: one cycle of 1.5 s
  const atTop = (s) => Math.abs(s.rise - 0.045) < 1e-6;
  const arrivals = pulse.samples
    .filter((s, i) => i > 0 && atTop(s) && !atTop(pulse.samples[i - 1]))
    .map((s) => s.t);
  assert.ok(arrivals.length >= 2, `arrivals ${arrivals}`);
  assert.ok(
    Math.abs(arrivals[1] - arrivals[0] - 1500) < 100,
    `arrivals ${arrivals}`,
  );
});

test("a widget whose variant is not the preview's shows no countdown", async () => {
  await open("?strictWidget=true", 220, 90, {
    "salvek.strictPreview": preview("ring", 3000),
  });
  assert.equal(await page.textContent(".strict-clock"), "0:00");
  assert.equal(await page.textContent("h1"), "عداد الاستعداد");
});

test("the coaching bubble: its shapes, and its side below the widget", async () => {
  const bubble = {
    text: "خد نَفَس هادي، وراجع اللي باقي قبل ما تقوم.",
    until: browser.now() + 60000,
    variant: "ring",
    start: 1,
  };
  const styles = async () =>
    page.evaluate(() => {
      const el = document.querySelector(".coaching-bubble");
      const cs = getComputedStyle(el);
      const after = getComputedStyle(el, "::after");
      const box = el.getBoundingClientRect();
      // the entry played to its end: its last frame is the resting clip
      for (const a of el.getAnimations()) a.finish();
      return {
        // all four insets zero, and the rounding (none for square corners)
        clip: [
          /^inset\(0(px|%)?( 0(px|%)?)*( round |\)$)/.test(cs.clipPath),
          cs.clipPath.match(/ round ([^)]*)\)$/)?.[1] ?? null,
        ],
        corners: ["TopLeft", "TopRight", "BottomRight", "BottomLeft"].map(
          (c) => cs[`border${c}Radius`],
        ),
        shape: el.dataset.shape,
        text: el.querySelector("p").textContent,
        visibility: cs.visibility,
        background: cs.backgroundColor,
        borderRight: `${cs.borderRightWidth} ${cs.borderRightColor}`,
        align: cs.textAlign,
        font: `${cs.fontSize} ${cs.lineHeight}`,
        pointer: cs.pointerEvents,
        tail:
          after.content === "none"
            ? null
            : { bottom: after.bottom, top: after.top, right: after.right },
        top: Math.round(box.top),
        bottom: Math.round(window.innerHeight - box.bottom),
      };
    });

  await open("?coaching=true", 320, 112, { "salvek.coachingBubble": bubble });
  const note = await styles();
  assert.deepEqual(
    { ...note, top: undefined },
    {
      shape: "note",
      text: bubble.text,
      visibility: "visible",
      background: "rgb(44, 48, 38)",
      borderRight: "3px rgb(183, 198, 142)",
      align: "right",
      font: "11.5px 21.275px",
      pointer: "none",
      tail: null,
      top: undefined,
      bottom: 6,
      // at rest the clip keeps the small bottom-right corner and the edge line
      corners: ["12px", "12px", "3px", "12px"],
      clip: [true, "12px 12px 3px"],
    },
  );

  await open("?coaching=true", 320, 112, {
    "salvek.coachingBubble": bubble,
    "salvek.coachingAppearance": { shape: "strip" },
  });
  const strip = await styles();
  assert.equal(strip.background, "rgba(29, 37, 30, 0.94)");
  assert.equal(strip.borderRight, "2px rgb(169, 198, 138)");
  assert.deepEqual(
    [strip.corners, strip.clip],
    [
      ["0px", "0px", "0px", "0px"],
      [true, null],
    ],
    "square corners at rest",
  );

  await open("?coaching=true", 320, 112, {
    "salvek.coachingBubble": bubble,
    "salvek.coachingAppearance": { shape: "speech", motion: "reveal" },
  });
  const speech = await styles();
  assert.equal(speech.background, "rgba(0, 0, 0, 0)");
  assert.equal(speech.tail.bottom, "6px");
  assert.equal(speech.tail.right, "24px");
  assert.deepEqual(speech.clip, [true, "11px"]);
  await page.evaluate(
    () => (document.documentElement.dataset.bubbleSide = "below"),
  );
  const below = await styles();
  assert.equal(below.top, 6, "at the top of its window");
  assert.equal(below.tail.top, "6px");
});

test("a bubble whose time is over is not drawn", async () => {
  await open("?coaching=true", 320, 112, {
    "salvek.coachingBubble": {
      text: "انتهى",
      until: browser.now() - 1000,
      variant: "ring",
      start: 1,
    },
  });
  assert.equal(
    await page.evaluate(
      () =>
        getComputedStyle(document.querySelector(".coaching-bubble")).visibility,
    ),
    "hidden",
  );
});

test("with a host: the bubble page asks once to hide its window when its time is up, unless a newer bubble came", async () => {
  await page.addInitScript(fakeBridge);
  const until = browser.now() + 1500;
  await open("?coaching=true", 320, 112, {
    "salvek.coachingBubble": {
      text: "قوم افرد جسمك شوية.",
      until,
      variant: "classic",
      start: 1,
    },
  });
  await page.waitForTimeout(Math.max(0, until - browser.now()) + 600);
  const hides = await page.evaluate(() =>
    window.__calls.filter(([, n]) => n === "set_coaching_bubble"),
  );
  assert.deepEqual(
    hides.map(([, , args]) => args),
    [{ variant: "classic", visible: false }],
  );
  assert.ok(hides[0][0] >= until, "not before its end");

  // The newer bubble must be stored before the first one's end: room for a page that is slow to open.
  const first = browser.now() + 5000;
  await open("?coaching=true", 320, 112, {
    "salvek.coachingBubble": {
      text: "الأول",
      until: first,
      variant: "ring",
      start: 1,
    },
  });
  await page.evaluate(
    (b) => localStorage.setItem("salvek.coachingBubble", JSON.stringify(b)),
    { text: "الثاني", until: first + 60000, variant: "ring", start: 1 },
  );
  assert.ok(
    browser.now() < first,
    "the newer bubble stored before the first one's end",
  );
  await page.waitForTimeout(Math.max(0, first - browser.now()) + 600);
  assert.deepEqual(
    await page.evaluate(() =>
      window.__calls.filter(([, n]) => n === "set_coaching_bubble"),
    ),
    [],
  );
});

test("with a host: a counting widget shows its window, signals attention and asks its bubble to show", async () => {
  await page.addInitScript(fakeBridge);
  await open("?ringWidget=true", 300, 56, {
    "salvek.strictPreview": preview("ring", 500),
  });
  await page.waitForFunction(
    () => window.__calls.some(([, n]) => n === "set_coaching_bubble"),
    null,
    { timeout: 3000 },
  );
  const calls = await page.evaluate(() =>
    window.__calls.map(([, n, a]) => [n, a]),
  );
  const named = (name) => calls.filter(([n]) => n === name).map(([, a]) => a);
  assert.deepEqual(named("set_reminder_widget").at(-1), {
    variant: "ring",
    visible: true,
  });
  assert.deepEqual(
    named("plugin:event|emit").filter((a) => a.event === "strict-attention"),
    [
      {
        event: "strict-attention",
        payload: { kind: "entry", strength: "clear" },
      },
    ],
  );
  assert.deepEqual(named("set_coaching_bubble")[0], {
    variant: "ring",
    visible: true,
    shape: "note",
  });
  const bubble = await page.evaluate(() =>
    JSON.parse(localStorage.getItem("salvek.coachingBubble")),
  );
  assert.equal(bubble.variant, "ring");
  assert.ok(
    bubble.until - bubble.start >= 2880 + 3000,
    "a preview text stays 3 s besides its animations",
  );
  assert.deepEqual(named("set_ring_checkpoint").at(-1), { visible: false });

  // an attention test from the settings: a new signal and the test look, even in the work phase
  await page.evaluate(() =>
    window.__sendEvent("strict-attention-test", { at: Date.now() }),
  );
  await page.waitForFunction(
    () =>
      window.__calls.filter(
        ([, n, a]) =>
          n === "plugin:event|emit" && a.event === "strict-attention",
      ).length === 2,
    null,
    { timeout: 2000 },
  );
  const look = await page.evaluate(() => ({
    urgent: document.querySelector("main").classList.contains("urgent"),
    scale: document
      .querySelector("main")
      .style.getPropertyValue("--attention-scale"),
  }));
  assert.deepEqual(look, { urgent: true, scale: "1.08" });
});

test("with a host: the pause window's grip stays inside the strip's rounded corner", async () => {
  await page.addInitScript(fakeBridge);
  await page.addInitScript(() => {
    const base = window.__SALVEK_BRIDGE__;
    window.__SALVEK_BRIDGE__ = Object.freeze({
      ...base,
      invoke: async (name, args) =>
        name === "get_final_pause"
          ? JSON.stringify({
              active: true,
              endMs: Date.now() + 60000,
              pauseUntilMs: Date.now() + 30000,
            })
          : base.invoke(name, args),
    });
  });
  for (const [width, height] of [
    [294, 76],
    [588, 152],
  ]) {
    await open("?pauseWidget=true", width, height);
    await page.waitForSelector(".pause-resize");
    // the grip's lower right corner against the circle of the strip's lower right corner
    const outside = await page.evaluate(() => {
      const strip = document.querySelector(".pause-strip");
      const r = parseFloat(getComputedStyle(strip).borderBottomRightRadius);
      const s = strip.getBoundingClientRect();
      const g = document.querySelector(".pause-resize").getBoundingClientRect();
      const dx = Math.max(0, g.right - (s.right - r));
      const dy = Math.max(0, g.bottom - (s.bottom - r));
      return Math.hypot(dx, dy) - r;
    });
    assert.ok(outside <= 0, `${width}x${height}: ${outside} px outside`);
  }
});
