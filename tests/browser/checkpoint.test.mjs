// The ring checkpoint, the go button and the go hint on the built page set in chromium: their markup and
// look at the windows' sizes, a pointer hold on the checkpoint and on the go button, and (with a stand-in
// host bridge) the go button's state mirrored to the host and drawn by the go-hint page.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";

import { fakeBridge, openBrowser } from "./browser.mjs";

let browser;
let page;

before(async () => {
  browser = await openBrowser();
});

after(async () => {
  await browser?.close();
});

// Opens a window's address on a fresh page at a viewport size with the given local storage.
async function open(query, width, height, stored = {}, { host = false } = {}) {
  await page?.close();
  page = await browser.context.newPage();
  if (host) await page.addInitScript(fakeBridge);
  await page.setViewportSize({ width, height });
  // storage is filled from a light page of the same origin (the main page would start its own work)
  await page.goto(`${browser.url}/index.html?goHint=true`, {
    waitUntil: "load",
  });
  await page.evaluate((items) => {
    localStorage.clear();
    for (const [k, v] of Object.entries(items))
      localStorage.setItem(k, JSON.stringify(v));
  }, stored);
  await page.goto(`${browser.url}/index.html${query}`, { waitUntil: "load" });
  await page.waitForSelector("#root [data-view]", { state: "attached" });
  await page.evaluate(() => document.fonts.ready);
  // the widget's entry animation moves it while it plays
  await page.evaluate(() =>
    Promise.all(
      document
        .getAnimations()
        .filter((a) => a.animationName === "strict-entry")
        .map((a) => a.finished),
    ),
  );
}

// A ring preview `offsetMs` into its 20 s work phase and 15 s preparation.
const preview = (offsetMs) => {
  const start = browser.now() - offsetMs;
  return {
    start,
    ready: start + 20000,
    adhan: start + 60000,
    name: "تجربة",
    demo: true,
    variant: "ring",
  };
};

const style = (selector, props, pseudo) =>
  page.evaluate(
    ([s, p, ps]) => {
      const cs = getComputedStyle(document.querySelector(s), ps);
      return Object.fromEntries(p.map((name) => [name, cs[name]]));
    },
    [selector, props, pseudo ?? null],
  );

test("the checkpoint: its texts in order, its look, centred in its window", async () => {
  const p = preview(21000);
  await open("?checkpoint=true", 530, 280, { "salvek.strictPreview": p });
  const view = await page.evaluate(() => {
    const content = document.querySelector(
      ".ring-checkpoint > .checkpoint-content",
    );
    const box = content.getBoundingClientRect();
    return {
      dir: document.querySelector(".ring-checkpoint").dir,
      order: [...content.children].map(
        (el) => `${el.tagName.toLowerCase()}.${el.className}`,
      ),
      texts: [
        ...content.querySelectorAll("p, h1, .hold-label, small, footer > *"),
      ].map((el) => el.textContent),
      bar: [
        "role",
        "aria-label",
        "aria-valuemin",
        "aria-valuemax",
        "aria-valuenow",
      ].map((a) => document.querySelector(".hold-progress").getAttribute(a)),
      above: Math.round(box.top),
      below: Math.round(innerHeight - box.bottom),
      scrolls:
        document.querySelector(".ring-checkpoint").scrollHeight > innerHeight,
    };
  });
  const headings = [
    "يلا، وقت القيام للصلاة.",
    "بسم الله… توكلنا على الله.",
    "دلوقتي نسيب الشغل ونقوم نصلي.",
    "خد أول خطوة… قوم من مكانك.",
  ];
  assert.deepEqual(view.order, [
    "p.checkpoint-eyebrow",
    "h1.",
    "p.",
    "button.conscious-hold",
    "div.hold-progress",
    "footer.",
  ]);
  assert.deepEqual(view.texts, [
    "وقت القيام للصلاة",
    headings[Math.abs(Math.floor(p.start / 1000)) % 4],
    "معاينة: ٤٠ ثانية للتجهيز والوصول.",
    "أنا قايم أهو، بسم الله",
    "اضغط باستمرار ٥ ثوانٍ",
    "إغلاق الرسالة لا يوقف العدّاد ولا يسجّل الصلاة.",
    "خروج للضرورة",
  ]);
  assert.deepEqual(view.bar, [
    "progressbar",
    "تأكيد القيام بالضغط المطول",
    "0",
    "100",
    "0",
  ]);
  assert.equal(view.dir, "rtl");
  assert.ok(
    Math.abs(view.above - view.below) <= 1,
    `${view.above} above, ${view.below} below`,
  );
  assert.equal(view.scrolls, false);

  assert.deepEqual(await style("body", ["backgroundColor"]), {
    backgroundColor: "rgb(250, 248, 245)",
  });
  assert.deepEqual(await style(".checkpoint-eyebrow", ["color", "fontSize"]), {
    color: "rgb(138, 79, 13)",
    fontSize: "10px",
  });
  assert.deepEqual(await style(".ring-checkpoint h1", ["fontSize", "color"]), {
    fontSize: "22px",
    color: "rgb(16, 46, 38)",
  });
  const hold = [
    "backgroundColor",
    "color",
    "borderTopLeftRadius",
    "minHeight",
    "touchAction",
    "userSelect",
  ];
  const resting = await style(".conscious-hold", hold);
  assert.deepEqual(resting, {
    backgroundColor: "rgb(16, 46, 38)",
    color: "rgb(255, 255, 255)",
    borderTopLeftRadius: "13px",
    minHeight: "64px",
    touchAction: "none",
    userSelect: "none",
  });
  assert.deepEqual(
    await style(".hold-label", ["fontSize", "fontWeight", "whiteSpace"]),
    {
      fontSize: "18px",
      fontWeight: "600",
      whiteSpace: "nowrap",
    },
  );
  assert.deepEqual(
    await style("footer", ["fontSize", "color", "justifyContent"]),
    {
      fontSize: "9px",
      color: "rgb(120, 113, 108)",
      justifyContent: "space-between",
    },
  );
  assert.match(
    (await style(".ring-checkpoint", ["fontFamily"])).fontFamily,
    /^Alexandria/,
  );
  // hovered, the button stays dark under its white label
  await page.hover(".conscious-hold");
  assert.equal(
    (await style(".conscious-hold", ["backgroundColor"])).backgroundColor,
    "rgb(23, 61, 46)",
  );

  // the emergency step opens below the button as a white box with its border
  await page.click("footer button");
  assert.deepEqual(
    await style(".emergency-confirm", [
      "backgroundColor",
      "borderTopColor",
      "borderTopLeftRadius",
    ]),
    {
      backgroundColor: "rgb(255, 255, 255)",
      borderTopColor: "rgb(215, 187, 170)",
      borderTopLeftRadius: "8px",
    },
  );
});

test("a pointer hold fills the checkpoint's button from the right and a release empties it", async () => {
  await open("?checkpoint=true", 530, 280, {
    "salvek.strictPreview": preview(21000),
  });
  const box = await page.locator(".conscious-hold").boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  await page.waitForTimeout(1200);
  const during = await page.evaluate(() => {
    const fill = document.querySelector(".hold-fill").getBoundingClientRect();
    const button = document
      .querySelector(".conscious-hold")
      .getBoundingClientRect();
    return {
      share: fill.width / button.width,
      right: Math.round(button.right - fill.right),
      small: document.querySelector(".conscious-hold small").textContent,
      value: Number(
        document.querySelector(".hold-progress").getAttribute("aria-valuenow"),
      ),
    };
  });
  assert.ok(during.share > 0.2 && during.share < 0.4, `fill ${during.share}`);
  assert.equal(during.right, 0);
  assert.match(during.small, /^كمّل الضغط… [٣٤]$/);
  assert.ok(during.value >= 20 && during.value <= 40);
  await page.mouse.up();
  assert.equal(
    await page.evaluate(() => document.querySelector(".hold-fill").style.width),
    "0%",
  );
  assert.equal(
    await page.evaluate(() =>
      localStorage.getItem("salvek.ringAcknowledgement"),
    ),
    null,
  );
});

test("the go button in the ring after an emergency exit: its place, tip and a five-second hold", async () => {
  const p = preview(21000);
  await open("?ringWidget=true", 300, 56, {
    "salvek.strictPreview": p,
    "salvek.ringAcknowledgement": {
      key: p.start,
      kind: "emergency",
      at: p.ready + 500,
    },
  });
  const view = await page.evaluate(() => {
    const root = document.querySelector("main");
    const go = root.firstElementChild;
    const box = go.getBoundingClientRect();
    const cs = getComputedStyle(go);
    return {
      classes: root.classList.contains("has-floating-go"),
      first: go.className,
      next: go.nextElementSibling.className,
      label: go.getAttribute("aria-label"),
      left: cs.left,
      middle: Math.round(box.top + box.height / 2),
      size: [Math.round(box.width), Math.round(box.height)],
      fill: cs.backgroundColor,
      glyph: cs.color,
      radius: cs.borderTopLeftRadius,
      close: getComputedStyle(root.querySelector(".strict-preview-close"))
        .right,
    };
  });
  assert.deepEqual(view, {
    classes: true,
    first: "floating-go",
    next: "floating-go-tip",
    label: "خلصت الحمد لله.. أنا قايم أهو",
    left: "3px",
    middle: 28,
    size: [22, 22],
    fill: "rgb(23, 61, 46)",
    glyph: "rgb(213, 235, 220)",
    radius: "50%",
    close: "4px",
  });
  const tip = [
    "opacity",
    "visibility",
    "backgroundColor",
    "left",
    "right",
    "top",
    "bottom",
  ];
  assert.deepEqual(await style(".floating-go-tip", ["opacity", "visibility"]), {
    opacity: "0",
    visibility: "hidden",
  });
  await page.hover(".floating-go");
  // One tip at a time: the widget's own drag tooltip (its title) does not reach the button or its tip.
  assert.deepEqual(
    await page.evaluate(() =>
      [".floating-go", ".floating-go-tip", ".floating-go-tip small"].map(
        (s) => document.querySelector(s).closest("[title]")?.title ?? "",
      ),
    ),
    ["", "", ""],
  );
  assert.deepEqual(await style(".floating-go-tip", tip), {
    opacity: "1",
    visibility: "visible",
    backgroundColor: "rgba(23, 61, 46, 0.96)",
    left: "28px",
    right: "28px",
    top: "3px",
    bottom: "3px",
  });
  assert.deepEqual(
    await style(".floating-go-phrase", ["color", "fontWeight"]),
    {
      color: "rgb(255, 255, 255)",
      fontWeight: "600",
    },
  );

  // a full hold with the pointer confirms: "going" is stored and the button goes
  await page.mouse.down();
  await page.waitForTimeout(2500);
  const midway = await page.evaluate(() => ({
    tip: document.querySelector(".floating-go-tip").dataset.visible,
    small: document.querySelector(".floating-go-tip small").textContent,
    offset: Number(
      document
        .querySelectorAll(".floating-go circle")[1]
        .getAttribute("stroke-dashoffset"),
    ),
  }));
  assert.equal(midway.tip, "true");
  assert.match(midway.small, /^كمّل الضغط… [٢٣]$/);
  assert.ok(
    midway.offset > 81.682 * 0.3 && midway.offset < 81.682 * 0.7,
    `offset ${midway.offset}`,
  );
  await page.waitForFunction(
    () => !document.querySelector(".floating-go"),
    null,
    { timeout: 4000 },
  );
  await page.mouse.up();
  const answer = await page.evaluate(() =>
    JSON.parse(localStorage.getItem("salvek.ringAcknowledgement")),
  );
  assert.deepEqual([answer.key, answer.kind], [p.start, "going"]);
  assert.ok(answer.at - p.start >= 21000 + 4900);
  assert.equal(
    await page.evaluate(() =>
      document.querySelector("main").classList.contains("has-floating-go"),
    ),
    false,
  );
});

test("with a host: the go button's state goes to set_go_hint, its own tip stays away, and the hint page draws it", async () => {
  const p = preview(21000);
  await open(
    "?ringWidget=true",
    300,
    56,
    {
      "salvek.strictPreview": p,
      "salvek.ringAcknowledgement": {
        key: p.start,
        kind: "emergency",
        at: p.ready + 500,
      },
    },
    { host: true },
  );
  await page.hover(".floating-go");
  await page.waitForFunction(() =>
    window.__calls.some(([, n, a]) => n === "set_go_hint" && a.visible),
  );
  const sent = await page.evaluate(() =>
    window.__calls.filter(([, n]) => n === "set_go_hint").map(([, , a]) => a),
  );
  assert.deepEqual(sent.slice(0, 2), [
    { visible: false, progress: 0, message: "اضغط باستمرار ٥ ثوانٍ" },
    { visible: true, progress: 0, message: "اضغط باستمرار ٥ ثوانٍ" },
  ]);
  assert.deepEqual(await style(".floating-go-tip", ["display"]), {
    display: "none",
  });
  assert.ok(
    await page.evaluate(() =>
      document
        .querySelector(".floating-go-tip")
        .classList.contains("native-go-hint"),
    ),
  );

  await open("?goHint=true", 235, 56, {}, { host: true });
  const panel = () =>
    page.evaluate(() => {
      const el = document.querySelector(".go-hint-panel");
      const cs = getComputedStyle(el);
      const box = el.getBoundingClientRect();
      const fill = getComputedStyle(el.querySelector(".floating-go-fill"));
      return {
        display: cs.display,
        box: [box.left, box.top, box.width, box.height],
        background: cs.backgroundColor,
        radius: cs.borderTopLeftRadius,
        pointer: cs.pointerEvents,
        fill: [fill.backgroundColor, fill.transform, fill.transformOrigin],
        phrase: [
          el.querySelector(".floating-go-phrase").textContent,
          getComputedStyle(el.querySelector(".floating-go-phrase")).color,
          getComputedStyle(el.querySelector(".floating-go-phrase")).fontSize,
        ],
        small: [
          el.querySelector("small").textContent,
          getComputedStyle(el.querySelector("small")).color,
          getComputedStyle(el.querySelector("small")).fontSize,
        ],
        page: getComputedStyle(document.body).backgroundColor,
      };
    });
  assert.equal((await panel()).display, "none");
  await page.waitForFunction(() =>
    window.__calls.some(
      ([, n, a]) => n === "plugin:event|listen" && a.event === "go-hint-state",
    ),
  );
  await page.evaluate(() =>
    window.__sendEvent("go-hint-state", {
      message: "كمّل الضغط… ٣",
      progress: 0.4,
      visible: true,
    }),
  );
  // The panel shows the new state, then the fill's transition runs to its end.
  await page.waitForFunction(
    () =>
      document.querySelector(".go-hint-panel small")?.textContent ===
      "كمّل الضغط… ٣",
  );
  await page.evaluate(() =>
    Promise.all(
      document
        .querySelector(".floating-go-fill")
        .getAnimations()
        .map((a) => a.finished),
    ),
  );
  assert.deepEqual(await panel(), {
    display: "flex",
    box: [0, 0, 235, 56],
    background: "rgba(23, 61, 46, 0.96)",
    radius: "9px",
    pointer: "none",
    fill: ["rgb(49, 107, 81)", "matrix(0.4, 0, 0, 1, 0, 0)", "233px 27px"],
    phrase: ["خلصت الحمد لله.. أنا قايم أهو", "rgb(255, 255, 255)", "11px"],
    small: ["كمّل الضغط… ٣", "rgb(224, 235, 228)", "9px"],
    page: "rgba(0, 0, 0, 0)",
  });
  await page.evaluate(() =>
    window.__sendEvent("go-hint-state", {
      message: "",
      progress: 0,
      visible: false,
    }),
  );
  assert.equal((await panel()).display, "none");
});
