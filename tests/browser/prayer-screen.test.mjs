// The prayer screen in chromium on the built page set: a preview started on the main page shows the
// adapted template (ids and classes kept, no handler attributes, the template's own buttons gone) and the
// look the screen relies on, and its drift over a drawn picture: an image of its own under a still tint,
// moved by the page's own animation of the drift's keyframes, held paused and set to the present in
// steps; the pause strip shows during an unlock outside the desktop host.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";

import { compareShotsIn, openBrowser } from "./browser.mjs";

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

// Reloads the main page with the background library on `choice` and starts a preview; the drift forced
// on unless `motion` is false.
async function previewOver(choice, motion = true, settings = config) {
  await page.evaluate(
    ([choice, motion]) =>
      localStorage.setItem(
        "salvek.finalBackgroundLibrary",
        JSON.stringify({ choice, pool: [], motion, forceMotion: true }),
      ),
    [choice, motion],
  );
  await page.reload({ waitUntil: "load" });
  await page.waitForSelector('#root [data-view="AppRoot"]', {
    state: "attached",
  });
  await page.evaluate((detail) => {
    window.dispatchEvent(new CustomEvent("salvek-preview-final", { detail }));
  }, settings);
}

before(async () => {
  browser = await openBrowser({ viewport: { width: 1280, height: 900 } });
  page = browser.page;
  await page.goto(`${browser.url}/index.html`, { waitUntil: "load" });
  // Over a drawn picture with its drift (forced on, whatever the machine's motion preference).
  await previewOver("aurora18");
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
      behind: cs('[data-view="AppRoot"]').visibility,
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
  // Covered whole, the page behind draws nothing meanwhile.
  assert.equal(look.behind, "hidden");
});

// ease-in-out, cubic-bezier(0.42, 0, 0.58, 1)
const ease = (x) => {
  const at = (a, b, s) =>
    3 * a * s * (1 - s) ** 2 + 3 * b * s * s * (1 - s) + s ** 3;
  let lo = 0;
  let hi = 1;
  for (let i = 0; i < 50; i += 1) {
    const mid = (lo + hi) / 2;
    if (at(0.42, 0.58, mid) < x) lo = mid;
    else hi = mid;
  }
  return at(0, 1, lo);
};

test("a built-in picture on a window larger than it is drawn once into a canvas of the device pixels it shows at, under a still tint, and looks the same", async () => {
  // A window of more device pixels than the picture's 1920 by 1080; the drift off, so that the picture
  // stands at its box.
  await page.setViewportSize({ width: 2000, height: 1200 });
  await previewOver("aurora18", false);
  await page.waitForSelector("canvas.final-background-art");
  const look = await page.evaluate(() => {
    const art = document.querySelector(".final-background-art");
    const tint = document.querySelector(".final-background-tint");
    return {
      tag: art.tagName,
      size: [art.width, art.height],
      sampling: getComputedStyle(art).imageRendering,
      box: [art.offsetWidth, art.offsetHeight, art.offsetLeft, art.offsetTop],
      order: [...art.parentElement.children].map((c) => c.className),
      tint: getComputedStyle(tint).backgroundImage.startsWith(
        "linear-gradient",
      ),
      tintMoves: tint.getAnimations().length,
    };
  });
  assert.deepEqual(look, {
    tag: "CANVAS",
    // 124 % of the 2000 by 1200 window, 12 % out on every side, in device pixels.
    size: [2480, 1488],
    sampling: "pixelated",
    box: [2480, 1488, -240, -144],
    order: [
      "final-background-art final-background-soft",
      "final-background-tint",
    ],
    tint: true,
    tintMoves: 0,
  });
  // The whole window (the text hidden) over the canvas, then over the picture as the image it replaced.
  const shot = async () =>
    (
      await page.screenshot({ clip: { x: 0, y: 0, width: 2000, height: 1200 } })
    ).toString("base64");
  const picture = await page.evaluate(() => {
    const card = document.querySelector("#strictFinalCard");
    for (const child of card.children)
      if (!child.classList.contains("final-background-clip"))
        child.style.visibility = "hidden";
    return card.dataset.finalBackground;
  });
  const onCanvas = await shot();
  // The card carries the picture's address (as the preparation card's CSS uses it).
  const image = await page.evaluate(() =>
    getComputedStyle(
      document.querySelector("#strictFinalCard"),
    ).getPropertyValue("--notification-art"),
  );
  assert.equal(picture, "aurora18");
  await page.evaluate((art) => {
    const canvas = document.querySelector(".final-background-art");
    const img = document.createElement("img");
    img.className = canvas.className;
    img.src = /^url\("(.*)"\)$/.exec(art.trim())[1];
    canvas.replaceWith(img);
    return img.decode();
  }, image);
  const asImage = await shot();
  // The canvas is resized with smoothing where the image was sampled without: a few levels of 255 apart.
  const diff = await compareShots(onCanvas, asImage, 6);
  assert.ok(diff.same && diff.over === 0, JSON.stringify(diff));
  // Up to the picture's own size it stays the image; back to the drift for the tests after this one.
  await page.setViewportSize({ width: 1280, height: 900 });
  await previewOver("aurora18");
  await page.waitForSelector("#strictFinalCard .strict-final-count");
  await new Promise((r) => setTimeout(r, 1000));
  assert.equal(
    await page.evaluate(
      () => document.querySelector(".final-background-art").tagName,
    ),
    "IMG",
  );
});

test("the drift is held paused and set in steps to its keyframes' place at the moment", async () => {
  // Sampled every 40 ms for 2.2 s in the middle part of a leg, where the eased drift moves several
  // device pixels a second; near its turns it stands almost still and may not step at all.
  const samples = await page.evaluate(async () => {
    const art = document.querySelector(".final-background-art");
    for (let waited = 0; waited < 20000; waited += 100) {
      const within = Number(art.getAnimations()[0]?.currentTime) % 18000;
      if (within >= 4000 && within <= 11500) break;
      await new Promise((r) => setTimeout(r, 100));
    }
    const out = [];
    for (let i = 0; i < 55; i += 1) {
      const drifts = art.getAnimations();
      out.push({
        count: drifts.length,
        state: drifts[0]?.playState,
        current: Number(drifts[0]?.currentTime),
        at: performance.now(),
        transform: getComputedStyle(art).transform,
        width: art.offsetWidth,
        height: art.offsetHeight,
      });
      await new Promise((r) => setTimeout(r, 40));
    }
    return out;
  });
  assert.ok(samples.every((s) => s.count === 1 && s.state === "paused"));
  const places = new Set(samples.map((s) => s.transform));
  // Moved (the drift runs), but in steps on the whole seconds, not at every frame.
  assert.ok(places.size >= 2, `${places.size} places`);
  assert.ok(places.size <= 4, `${places.size} places`);
  // Each place is the keyframes' one at the held time: translate(-2 %, -1 %) scale(1) to
  // translate(2 %, 1 %) scale(1.08) of the picture's box, eased, 18 s each way in turn.
  for (const s of samples) {
    const leg = Math.floor(s.current / 18000);
    const within = s.current / 18000 - leg;
    const q = ease(leg % 2 ? 1 - within : within);
    const m = /^matrix\(([^)]*)\)$/.exec(s.transform)[1].split(",").map(Number);
    assert.ok(Math.abs(m[0] - (1 + 0.08 * q)) < 1e-3, `${s.transform} at ${q}`);
    assert.ok(Math.abs(m[3] - (1 + 0.08 * q)) < 1e-3, `${s.transform} at ${q}`);
    assert.ok(Math.abs(m[4] - (-0.02 + 0.04 * q) * s.width) < 0.1);
    assert.ok(Math.abs(m[5] - (-0.01 + 0.02 * q) * s.height) < 0.1);
  }
  // The held time keeps up with the clock: it falls behind by at most the second's grid (and a late timer).
  const lags = samples.map(
    (s) => s.at - samples[0].at - (s.current - samples[0].current),
  );
  assert.ok(Math.max(...lags) - Math.min(...lags) < 1200, `${lags}`);
  assert.ok(samples.at(-1).current - samples[0].current > 1000);
});

test("each step of the drift is drawn in the frame in which the count turns", async () => {
  const frames = await page.evaluate(async () => {
    const art = document.querySelector(".final-background-art");
    const count = document.querySelector('[data-testid="final-route-count"]');
    const out = [];
    const end = performance.now() + 4500;
    while (performance.now() < end) {
      const at = await new Promise((r) => requestAnimationFrame(r));
      out.push([getComputedStyle(art).transform, count.textContent, at]);
    }
    return out;
  });
  // A step waits for the count's turn up to its grace (300 ms): it steps alone only after a count that
  // came later than that (a stalled machine), never beside a count that turns on time.
  let steps = 0;
  let turnedAt = frames[0][2];
  for (let i = 1; i < frames.length; i += 1) {
    const turned = frames[i][1] !== frames[i - 1][1];
    if (frames[i][0] !== frames[i - 1][0]) {
      steps += 1;
      const countLate = frames[i][2] - turnedAt > 1000 + 300 - 50;
      if (!countLate)
        assert.ok(turned, `a step alone in frame ${i} of ${frames.length}`);
    }
    if (turned) turnedAt = frames[i][2];
  }
  assert.ok(steps >= 2, `${steps} steps`);
});

test("reduced motion without the override stops the drift, and it comes back with the preference", async () => {
  await page.evaluate(() =>
    document
      .querySelector("#strictFinalCard")
      .classList.remove("notification-motion-override"),
  );
  await page.emulateMedia({ reducedMotion: "reduce" });
  const reduced = await page.evaluate(async () => {
    const art = document.querySelector(".final-background-art");
    await new Promise((r) => setTimeout(r, 1200));
    return {
      animations: art.getAnimations().length,
      transform: getComputedStyle(art).transform,
    };
  });
  await page.emulateMedia({ reducedMotion: "no-preference" });
  const back = await page.evaluate(async () => {
    const art = document.querySelector(".final-background-art");
    for (
      let waited = 0;
      waited < 2000 && !art.getAnimations().length;
      waited += 50
    )
      await new Promise((r) => setTimeout(r, 50));
    document
      .querySelector("#strictFinalCard")
      .classList.add("notification-motion-override");
    return art.getAnimations()[0]?.playState;
  });
  assert.deepEqual(reduced, { animations: 0, transform: "none" });
  assert.equal(back, "paused");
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
  // Typed as a hand types, a key at a time (at no delay a loaded machine once took the keys out of order).
  await page.keyboard.type(`${digits}9`, { delay: 30 });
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
      behind: cs('[data-view="AppRoot"]').visibility,
    };
  });
  assert.deepEqual(strip.place, ["fixed", "110", "282px"]);
  // Unlocked, the page is there again.
  assert.equal(strip.behind, "visible");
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

test("the drift holds still under the record dialog and goes on from where it stood once it closes", async () => {
  // The preview's clock moved on until the record button is there.
  for (let i = 0; i < 4; i += 1) {
    if (await page.$(".strict-final-record:not([disabled])")) break;
    await page.click(".strict-final-preview button:first-of-type");
    await page.waitForTimeout(200);
  }
  await page.click(".strict-final-record:not([disabled])");
  await page.waitForSelector(".prayer-entry-backdrop");
  const heldTimes = () =>
    page.evaluate(async () => {
      const drift = document
        .querySelector(".final-background-art")
        .getAnimations()[0];
      const seen = [];
      for (let i = 0; i < 40; i += 1) {
        seen.push(Number(drift.currentTime));
        await new Promise((r) => setTimeout(r, 100));
      }
      return seen;
    });
  const held = await heldTimes();
  assert.equal(new Set(held).size, 1, `${held}`);
  await page.keyboard.press("Escape");
  await page.waitForSelector(".prayer-entry-backdrop", { state: "detached" });
  const after = await heldTimes();
  const moved = after.filter((t) => t !== held[0]);
  assert.ok(moved.length > 0, `${after}`);
  // Four seconds held: the first step after it goes on from the held place, it does not jump by them.
  assert.ok(moved[0] - held[0] < 2600, `${held[0]} then ${moved}`);
});

const compareShots = (a, b, level) => compareShotsIn(page, a, b, level);

test("a light look is drawn once into a layer of its own that the drift moves, and looks the same", async () => {
  await page.emulateMedia({ reducedMotion: "no-preference" });
  await previewOver("cream");
  await page.waitForSelector("#strictFinalCard .final-background-gradient");
  const layer = await page.evaluate(() => {
    const card = document.querySelector("#strictFinalCard");
    const img = card.querySelector(".final-background-gradient");
    const drifts = img.getAnimations();
    return {
      look: card.dataset.background,
      src: img.getAttribute("src").slice(0, 5),
      size: [img.naturalWidth, img.naturalHeight],
      box: [img.offsetWidth, img.offsetHeight, img.offsetLeft, img.offsetTop],
      sampling: getComputedStyle(img).imageRendering,
      drifts: drifts.map((a) => a.playState),
      cardDrifts: card.getAnimations({ subtree: false }).length,
      cardGradient: getComputedStyle(card).backgroundImage,
      first: img.parentElement.firstElementChild === img,
    };
  });
  assert.deepEqual(layer, {
    look: "cream",
    src: "blob:",
    // 180 % of the 1280 by 900 window at a quarter of its device pixels a side.
    size: [576, 405],
    box: [2304, 1620, 0, 0],
    sampling: "pixelated",
    drifts: ["paused"],
    cardDrifts: 0,
    // Under the layer the card is a plain colour.
    cardGradient: "none",
    first: true,
  });
  // The same drift place on the layer and on the card's own background, frozen: the same look. The
  // page's drift is stopped (reduced motion without the override) and its keyframes played by the test.
  await page.evaluate(() => {
    const card = document.querySelector("#strictFinalCard");
    const img = card.querySelector(".final-background-gradient");
    window.__layerFrames = img.getAnimations()[0].effect.getKeyframes();
    window.__plainCard = card.style.background;
    card.classList.remove("notification-motion-override");
    // Only the background is compared: text is smoothed a little differently over a layer of its own.
    for (const child of card.children)
      if (!child.classList.contains("final-background-clip"))
        child.style.visibility = "hidden";
  });
  await page.emulateMedia({ reducedMotion: "reduce" });
  await page.waitForFunction(
    () =>
      !document.querySelector(".final-background-gradient").getAnimations()
        .length,
  );
  const place = async (onLayer, q) => {
    // A time on the way there whose eased place is q (bisected).
    let lo = 0;
    let hi = 18000;
    for (let i = 0; i < 40; i += 1) {
      const mid = (lo + hi) / 2;
      if (ease(mid / 18000) < q) lo = mid;
      else hi = mid;
    }
    await page.evaluate(
      ({ onLayer, q, time }) => {
        const card = document.querySelector("#strictFinalCard");
        const img = card.querySelector(".final-background-gradient");
        for (const a of img.getAnimations()) a.cancel();
        const held = img.animate(window.__layerFrames, {
          duration: 18000,
          easing: "ease-in-out",
          fill: "both",
        });
        held.pause();
        held.currentTime = time;
        img.style.visibility = onLayer ? "" : "hidden";
        // Without the layer, the card's own gradient at the same place.
        card.style.background = onLayer ? window.__plainCard : "";
        card.style.backgroundPosition = `${q * 100}% ${q * 100}%`;
      },
      { onLayer, q, time: hi },
    );
    await page.evaluate(
      () =>
        new Promise((r) =>
          requestAnimationFrame(() => requestAnimationFrame(r)),
        ),
    );
    return (
      await page.screenshot({ clip: { x: 0, y: 0, width: 1280, height: 900 } })
    ).toString("base64");
  };
  for (const q of [0, 0.5]) {
    const onLayer = await place(true, q);
    const onCard = await place(false, q);
    const diff = await compareShots(onLayer, onCard, 3);
    assert.ok(diff.same && diff.over === 0, `at ${q}: ${JSON.stringify(diff)}`);
  }
  await page.emulateMedia({ reducedMotion: "no-preference" });
  // Once a change of the window's size has settled the look is drawn again for the new size.
  await page.setViewportSize({ width: 1000, height: 900 });
  await page.waitForFunction(
    () =>
      document.querySelector(".final-background-gradient").naturalWidth === 450,
  );
  await page.setViewportSize({ width: 1280, height: 900 });
});

// Stores `image` as the one uploaded background and shows it (the drift off, so the picture stands at
// its box) in a preview.
async function previewUpload(image) {
  await page.evaluate(
    (image) =>
      localStorage.setItem(
        "salvek.uploadedBackgrounds",
        JSON.stringify([{ id: "upload-test", name: "صورة", image }]),
      ),
    image,
  );
  await previewOver("upload-test", false);
  await page.waitForSelector("#strictFinalCard .strict-final-count");
}

const endPreview = async () => {
  await page.click(".strict-final-preview button:last-child");
  await page.waitForSelector("#strictFinalCard", { state: "detached" });
};

test("an upload is shown decoded at the size the screen shows it, as object-fit: cover shows it, and freed on close", async () => {
  // Four regions meeting off centre (at a quarter of the height and of the width), so that a picture
  // stretched or cropped off its centre would move their edges; as large as an upload is stored.
  const image = await page.evaluate(() => {
    const canvas = document.createElement("canvas");
    canvas.width = 1600;
    canvas.height = 1200;
    const g = canvas.getContext("2d");
    const regions = [
      ["#c0392b", 0, 0, 400, 300],
      ["#2e86c1", 400, 0, 1200, 300],
      ["#f1c40f", 0, 300, 400, 900],
      ["#1e8449", 400, 300, 1200, 900],
    ];
    for (const [colour, x, y, w, h] of regions) {
      g.fillStyle = colour;
      g.fillRect(x, y, w, h);
    }
    return canvas.toDataURL("image/png");
  });
  await previewUpload(image);
  // Until the decode ends the canvas keeps its default 300 by 150; a picture shown otherwise than on a
  // canvas is reported by the comparison below.
  await page.waitForFunction(() => {
    const art = document.querySelector(".final-background-art");
    return (
      art.tagName !== "CANVAS" ||
      (art.width === Math.round(art.offsetWidth * devicePixelRatio) &&
        art.height === Math.round(art.offsetHeight * devicePixelRatio))
    );
  });
  const shown = await page.evaluate(() => {
    const card = document.querySelector("#strictFinalCard");
    const art = card.querySelector(".final-background-art");
    return {
      look: card.dataset.background,
      tag: art.tagName,
      size: [art.width, art.height],
      box: [art.offsetWidth, art.offsetHeight, art.offsetLeft, art.offsetTop],
      sampling: getComputedStyle(art).imageRendering,
      // The card holds no copy of the stored text.
      text: card.outerHTML.includes("data:image"),
      order: [...art.parentElement.children].map((c) => c.className),
    };
  });
  assert.deepEqual(shown, {
    look: "upload-test",
    tag: "CANVAS",
    // 124 % of the 1280 by 900 window in device pixels.
    size: [1587, 1116],
    box: [1587, 1116, -154, -108],
    sampling: "pixelated",
    text: false,
    order: ["final-background-art", "final-background-tint"],
  });
  // The picture alone (tint and text hidden), then the stored picture as an image in the same box: the same.
  const shot = async () =>
    (
      await page.screenshot({ clip: { x: 0, y: 0, width: 1280, height: 900 } })
    ).toString("base64");
  await page.evaluate(() => {
    const card = document.querySelector("#strictFinalCard");
    for (const child of card.children)
      if (!child.classList.contains("final-background-clip"))
        child.style.visibility = "hidden";
    card.querySelector(".final-background-tint").style.visibility = "hidden";
  });
  const onCanvas = await shot();
  await page.evaluate((image) => {
    const art = document.querySelector(".final-background-art");
    const img = document.createElement("img");
    img.className = "final-background-art";
    img.src = image;
    art.style.visibility = "hidden";
    art.after(img);
    return img.decode();
  }, image);
  const asImage = await shot();
  const diff = await compareShots(onCanvas, asImage, 8);
  // Only the smoothing along the regions' edges may differ (a few pixels each side of two lines).
  assert.ok(diff.same && diff.over < 12_000, JSON.stringify(diff));
  await page.evaluate(() => {
    window.__uploadCanvas = document.querySelector(
      "canvas.final-background-art",
    );
  });
  await endPreview();
  assert.deepEqual(
    await page.evaluate(() => [
      window.__uploadCanvas.width,
      window.__uploadCanvas.height,
    ]),
    [0, 0],
  );
});

test("an upload that cannot be decoded leaves the screen on the default look", async () => {
  for (const image of [
    "data:image/png;base64,AAAAAAAA",
    "data:image/jpeg;base64,%%%",
  ]) {
    await previewUpload(image);
    await page.waitForFunction(
      () =>
        document.querySelector("#strictFinalCard").dataset.background ===
        "sage",
    );
    const look = await page.evaluate(() => {
      const card = document.querySelector("#strictFinalCard");
      return {
        picture: card.classList.contains("custom-notification-background"),
        clip: [...card.querySelector(".final-background-clip").children].map(
          (c) => c.className,
        ),
        background:
          getComputedStyle(card).backgroundImage.startsWith("linear-gradient"),
      };
    });
    assert.deepEqual(
      look,
      { picture: false, clip: [], background: true },
      image,
    );
    await endPreview();
  }
});

test("the challenge opened and closed with the mouse keeps the keyboard in the card, for each method", async () => {
  // The open button goes with the click that opens the challenge; "confirm" has no box to take the keys.
  for (const method of ["confirm", "digits", "word"]) {
    await previewOver("cream", false, { ...config, strictFinalMethod: method });
    await page.waitForSelector("#strictFinalCard .strict-final-open");
    const inCard = () =>
      page.evaluate(() =>
        document
          .querySelector("#strictFinalCard")
          .contains(document.activeElement),
      );
    await page.click(".strict-final-open");
    await page.waitForSelector(".strict-final-challenge");
    assert.equal(await inCard(), true, method);
    await page.keyboard.press("Escape");
    await page.waitForSelector(".strict-final-challenge", {
      state: "detached",
    });
    assert.equal(await inCard(), true, method);
    await page.click(".strict-final-open");
    await page.click(".strict-final-challenge button.strict-final-secondary");
    await page.waitForSelector(".strict-final-challenge", {
      state: "detached",
    });
    assert.equal(await inCard(), true, method);
    if (method === "confirm") {
      await page.click(".strict-final-open");
      await page.waitForSelector(".strict-final-challenge");
      await page.keyboard.press("Enter");
      await page.waitForSelector(".strict-final-pause .pause-strip");
    }
  }
});
