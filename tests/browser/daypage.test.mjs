// The main window's day page on the built page set in a plain browser (no host): its structure and the
// computed looks of what the page host builds, at the three widths the page is laid out for, and its
// behaviour where a plain browser can show it.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";

import {
  assertCountApart,
  compareShotsIn,
  countAfterDot,
  openBrowser,
  pageAt,
  wideIconNames,
} from "./browser.mjs";

let browser;

before(async () => {
  browser = await openBrowser();
});

after(async () => {
  await browser?.close();
});

// A settings object the page accepts, with a few fields changed.
function config(fields = {}) {
  return {
    version: 1,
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
    reflectionKind: "verse",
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
    ...fields,
  };
}

// A morning of an ordinary day in the configured place: dhuhr's journey, in today's bar, is the one ahead
// (after isha the one ahead is tomorrow's fajr, which today's bar does not hold).
const MORNING = "2026-11-18T10:00:00+02:00";

// A fresh page at the given width whose local storage holds `stored` (key → text) before the page runs,
// its clock at `at` when given.
async function openDay(width, stored = {}, init = null, at = undefined) {
  const page = await browser.context.newPage();
  if (at !== undefined) await pageAt(page, at);
  await page.setViewportSize({ width, height: 800 });
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.addInitScript(
    ([entries, initSource]) => {
      if (sessionStorage.getItem("seeded") === null) {
        localStorage.clear();
        for (const [k, v] of entries) localStorage.setItem(k, v);
        sessionStorage.setItem("seeded", "1");
      }
      if (initSource) (0, eval)(initSource);
    },
    [Object.entries(stored), init],
  );
  await page.goto(`${browser.url}/index.html`, { waitUntil: "load" });
  await page.waitForSelector("#journeyCompact", { state: "attached" });
  page.errors = errors;
  return page;
}

const ARABIC_DIGIT = /[٠-٩]/;
const LATIN_DIGIT = /[0-9]/;

for (const width of [1280, 767, 540]) {
  test(`day page at ${width} px: structure, layout and digits`, async () => {
    const page = await openDay(
      width,
      { "salvek.config": JSON.stringify(config()) },
      null,
      MORNING,
    );
    try {
      const r = await page.evaluate(async () => {
        await document.fonts.ready;
        const q = (s) => document.querySelector(s);
        const cs = (s) => getComputedStyle(q(s));
        const track = q("#timelineTrack");
        const pieces = [...track.children].filter((el) => el.id !== "livePin");
        return {
          host: [q(".stitch").dir, cs(".stitch").fontFamily.split(",")[0]],
          firstInMain: q("main").firstElementChild.id,
          status: q("#runtimeStatus > span").textContent,
          wrapped:
            track.parentElement.className +
            " < " +
            track.parentElement.parentElement.className,
          plans: track.querySelectorAll("[data-plan]").length,
          pressed: track.querySelectorAll('[aria-pressed="true"]').length,
          piecesWidth: pieces.reduce(
            (sum, el) => sum + el.getBoundingClientRect().width,
            0,
          ),
          trackWidth: track.clientWidth,
          scaleWidth: q(".stitch-timeline-scale").getBoundingClientRect().width,
          pin:
            !!q("#livePin") &&
            q("#livePin").firstElementChild.textContent.startsWith("الآن "),
          details: cs("#journeyDetails").display,
          compact: cs("#journeyCompact").display,
          minis: document.querySelectorAll("#journeyCompact > .journey-mini")
            .length,
          badges: [
            ...document.querySelectorAll("#journeyCompact .journey-number"),
          ]
            .map((b) => b.textContent)
            .join(""),
          nav: cs("header nav").display,
          calendarAlign: cs(".header-calendar").textAlign,
          compactOverflow: cs("#journeyCompact").overflowX,
          miniMinWidth: cs(".journey-mini").minWidth,
          utilityWrap: cs(".stitch-utility").flexWrap,
          clock: [
            q("#countdownClock").textContent,
            cs("#countdownClock").direction,
          ],
          hijri: q("#headerHijri").textContent,
          gregorian: q("#headerGregorian").textContent,
          // A 12-hour time ("11:26 صباحًا") read right to left: its word stands left of its digits.
          wordSides: [
            ...document.querySelectorAll("#journeyCompact strong"),
          ].map((el) => {
            const node = el.firstChild;
            const cut = node.textContent.indexOf(" ");
            const rect = (from, to) => {
              const range = document.createRange();
              range.setStart(node, from);
              range.setEnd(node, to);
              return range.getBoundingClientRect();
            };
            const digits = rect(0, cut);
            const word = rect(cut + 1, node.textContent.length);
            return `${node.textContent}: ${word.right <= digits.left ? "word left" : "word right"}`;
          }),
          total: q("#journeyTotal").textContent,
          chips: q("#timelineGaps").lastElementChild.textContent,
          toast: q("#quickToast").classList.contains("opacity-0"),
          overflowX: document.documentElement.scrollWidth - window.innerWidth,
        };
      });
      const narrow = width <= 767;
      assert.deepEqual(r.host, ["rtl", "Alexandria"]);
      assert.equal(r.firstInMain, "runtimeStatus");
      assert.equal(
        r.status,
        "معاينة متصفح محلية • التنبيه يتطلب بقاء الصفحة مفتوحة • المواقيت محسوبة",
      );
      assert.equal(r.wrapped, "stitch-timeline-scale < stitch-timeline-scroll");
      assert.equal(r.plans, 5);
      assert.equal(r.pressed, 1);
      assert.ok(
        Math.abs(r.piecesWidth - r.trackWidth) < 1.5,
        `${r.piecesWidth} of ${r.trackWidth}`,
      );
      assert.ok(r.scaleWidth >= 1100);
      assert.ok(r.pin);
      assert.equal(r.details, "none");
      assert.equal(r.compact, "flex");
      assert.equal(r.minis, 5);
      assert.equal(r.badges, "١٢٣٤٥");
      assert.equal(r.nav, "flex");
      assert.equal(r.calendarAlign, narrow ? "right" : "left");
      assert.equal(r.compactOverflow, narrow ? "auto" : "visible");
      assert.equal(r.miniMinWidth, narrow ? "140px" : "auto");
      assert.equal(r.utilityWrap, width <= 640 ? "wrap" : "nowrap");
      // Times and countdowns left to right in 0-9; counts in running text in Arabic-Indic digits.
      assert.match(r.clock[0], /^\d+:\d\d(:\d\d)?$/);
      assert.equal(r.clock[1], "ltr");
      assert.equal(r.wordSides.length, 5);
      for (const side of r.wordSides) assert.match(side, /: word left$/);
      for (const text of [r.hijri, r.gregorian, r.total, r.chips]) {
        assert.match(text, ARABIC_DIGIT, text);
        assert.doesNotMatch(text, LATIN_DIGIT, text);
      }
      assert.ok(r.toast, "no notice at start");
      assert.deepEqual(await page.evaluate(wideIconNames), []);
      assert.ok(r.overflowX <= 0, "the page itself never scrolls sideways");
      assert.deepEqual(page.errors, []);
    } finally {
      await page.close();
    }
  });
}

test("looks of the stages, the selected journey and the pin; fonts", async () => {
  const page = await openDay(
    1280,
    { "salvek.config": JSON.stringify(config()) },
    null,
    MORNING,
  );
  try {
    // Show the details and make sure one stage is active (the journey of a plan under way now).
    await page.click("#journeyToggle");
    const r = await page.evaluate(async () => {
      await document.fonts.ready;
      const cs = (el) => getComputedStyle(el);
      // Read the stage looks apart from the stage under way at this hour.
      for (const el of document.querySelectorAll(
        "#journeyDetails [data-stage]",
      )) {
        el.style.transition = "none";
        el.classList.remove("stage-active");
      }
      const adhan = document.querySelector("#journeyDetails .journey-adhan");
      const iqamah = document.querySelector("#journeyDetails .journey-iqamah");
      const plain = document.querySelector('#journeyDetails [data-stage="0"]');
      plain.style.transition = "none"; // read the active look at once, not half-way
      plain.classList.add("stage-active");
      const highlighted = document.querySelector(
        '#timelineTrack [aria-pressed="true"]',
      );
      const loaded = new Set();
      document.fonts.forEach(
        (f) => f.status === "loaded" && loaded.add(f.family.replace(/"/g, "")),
      );
      return {
        toggle: [
          document
            .querySelector("#journeyToggle")
            .getAttribute("aria-expanded"),
          document.querySelector("#journeyToggle").textContent,
        ],
        views: [
          cs(document.querySelector("#journeyDetails")).display,
          cs(document.querySelector("#journeyCompact")).display,
        ],
        adhan: [
          cs(adhan).backgroundColor,
          cs(adhan).borderTopColor,
          cs(adhan.querySelector("h4")).color,
        ],
        iqamah: [cs(iqamah).backgroundColor, cs(iqamah).borderTopColor],
        active: [
          cs(plain).backgroundImage.startsWith("linear-gradient"),
          cs(plain).borderTopColor,
          cs(plain.querySelector(".journey-number")).backgroundColor,
        ],
        highlight:
          cs(highlighted).backgroundImage.startsWith("linear-gradient"),
        pin: [
          cs(document.querySelector(".live-pin-label")).backgroundColor,
          cs(document.querySelector(".live-pin-line")).width,
        ],
        verse: cs(document.querySelector("#reflectionText")).fontFamily.split(
          ",",
        )[0],
        faces: [...loaded].sort(),
      };
    });
    assert.deepEqual(r.toggle, ["true", "عرض مختصر ⌃"]);
    assert.deepEqual(r.views, ["grid", "none"]);
    assert.deepEqual(r.adhan, [
      "rgb(238, 247, 242)",
      "rgb(167, 205, 185)",
      "rgb(35, 104, 79)",
    ]);
    assert.deepEqual(r.iqamah, ["rgb(255, 247, 233)", "rgb(223, 191, 136)"]);
    assert.deepEqual(r.active, [
      true,
      "rgb(200, 126, 35)",
      "rgb(184, 111, 24)",
    ]);
    assert.ok(r.highlight);
    assert.deepEqual(r.pin, ["rgb(138, 79, 13)", "2px"]);
    assert.equal(r.verse, "Amiri");
    assert.deepEqual(r.faces, [
      "Alexandria",
      "Amiri",
      "Material Symbols Outlined",
    ]);
  } finally {
    await page.close();
  }
});

test("a click on a segment selects its journey; the demo button explains it needs the desktop program", async () => {
  const page = await openDay(1280, {
    "salvek.config": JSON.stringify(config()),
  });
  try {
    const key = await page.evaluate(() => {
      const other = document.querySelector(
        '#timelineTrack [aria-pressed="false"]',
      );
      other.click();
      return other.dataset.plan;
    });
    await page.waitForFunction(
      (k) =>
        document
          .querySelector(`#timelineTrack [data-plan="${k}"]`)
          .getAttribute("aria-pressed") === "true",
      key,
    );
    const title = await page.textContent("#journeyTitle");
    const name = await page.textContent(
      `#timelineTrack [data-plan="${key}"] span`,
    );
    assert.equal(title, `مسار صلاة ${name} للمسجد والعودة`);
    assert.equal(
      await page.evaluate(
        () =>
          document.querySelectorAll('#timelineTrack [aria-pressed="true"]')
            .length,
      ),
      1,
    );

    await page.click(".demo-start");
    await page.waitForFunction(
      () =>
        !document.querySelector("#quickToast").classList.contains("opacity-0"),
    );
    assert.equal(
      await page.textContent("#quickToastMessage"),
      "معاينة الصارم الكاملة متاحة في نسخة لينكس.",
    );
    // The notice goes after five seconds; the element stays.
    await page.waitForFunction(
      () =>
        document.querySelector("#quickToast").classList.contains("opacity-0"),
      null,
      {
        timeout: 7000,
      },
    );
  } finally {
    await page.close();
  }
});

test("the quick notice fades in and out held in steps, and each fade ends at rest", async () => {
  const page = await openDay(1280);
  try {
    // Each fade, from the class change on: the transition's state at once, the opacities met at each
    // frame for 600 ms, and what runs on the notice after it.
    const watchFade = () =>
      page.evaluate(
        () =>
          new Promise((done) => {
            const toast = document.querySelector("#quickToast");
            const seen = [];
            new MutationObserver((_, observer) => {
              observer.disconnect();
              const states = toast.getAnimations().map((a) => a.playState);
              const end = performance.now() + 600;
              const frame = () => {
                seen.push(Number(getComputedStyle(toast).opacity));
                if (performance.now() < end) requestAnimationFrame(frame);
                else
                  done({
                    states,
                    seen,
                    left: toast.getAnimations().length,
                  });
              };
              frame();
            }).observe(toast, { attributes: true, attributeFilter: ["class"] });
          }),
      );
    const fadeIn = watchFade();
    await page.click(".demo-start");
    const shown = await fadeIn;
    const hidden = await watchFade();
    for (const [fade, from, to] of [
      [shown, 0, 1],
      [hidden, 1, 0],
    ]) {
      assert.deepEqual(fade.states, ["paused"]);
      assert.equal(fade.left, 0);
      assert.equal(fade.seen.at(-1), to);
      // Every frame a place of the fade between its ends, in order.
      const ordered = fade.seen.every(
        (o, i) => i === 0 || (o - fade.seen[i - 1]) * (to - from) >= 0,
      );
      assert.ok(ordered, fade.seen.join(" "));
      assert.ok(
        fade.seen.some((o) => o > 0 && o < 1),
        fade.seen.join(" "),
      );
    }
  } finally {
    await page.close();
  }
});

test("the celebration's two glows, each a layer cut at its blur radius past the ring, look as the ring's uncut shadows do", async () => {
  const page = await openDay(1280);
  try {
    // On the card's colour, for each award's halo colour and each glow at its full opacity: the overlay's
    // glow in a halo of the overlay's size (168 px with its 1 px border), then the shadow it stands for
    // on the same ring's border box, uncut.
    const scene = (halo, wide, cut) =>
      page.evaluate(
        ({ halo, wide, cut }) => {
          document.querySelector("#glowScene")?.remove();
          const box = document.createElement("div");
          box.id = "glowScene";
          box.style.cssText = `position: fixed; left: 0; top: 0; z-index: 9999; width: 460px; height: 460px; background: #fffdf9; --halo: ${halo}`;
          const ring = document.createElement("span");
          ring.style.cssText =
            "position: absolute; left: 146px; top: 146px; width: 166px; height: 166px; border: 1px solid transparent; border-radius: 50%";
          if (cut) {
            const glow = document.createElement("span");
            glow.className = `prayer-celebration-glow${wide ? " wide" : ""}`;
            glow.style.animation = "none";
            glow.style.opacity = "1";
            ring.append(glow);
          } else ring.style.boxShadow = `0 0 ${wide ? 70 : 35}px ${halo}`;
          box.append(ring);
          document.body.append(box);
          return ring.firstElementChild
            ? getComputedStyle(ring.firstElementChild, "::before").boxShadow
            : "";
        },
        { halo, wide, cut },
      );
    // A shot once the scene has settled (the page's own fade in at its load can still run): two alike.
    const shot = async () => {
      const take = async () =>
        (
          await page.screenshot({
            clip: { x: 0, y: 0, width: 460, height: 460 },
          })
        ).toString("base64");
      let last = await take();
      for (let tries = 0; tries < 40; tries += 1) {
        const next = await take();
        if (next === last) return next;
        last = next;
      }
      throw new Error("the scene does not settle");
    };
    const blank = await (async () => {
      await scene("transparent", false, false);
      return shot();
    })();
    for (const halo of ["#cbd5e180", "#b8791955"])
      for (const wide of [false, true]) {
        const drawn = await scene(halo, wide, true);
        assert.match(drawn, new RegExp(`${wide ? 70 : 35}px`));
        const cut = await shot();
        await scene(halo, wide, false);
        const uncut = await shot();
        const diff = await compareShotsIn(page, cut, uncut, 2);
        assert.ok(
          diff.same && diff.most <= 3,
          `${halo} ${wide}: ${JSON.stringify(diff)}`,
        );
        // A glow is drawn at all: a ring of thousands of pixels differs from the bare card.
        const shown = await compareShotsIn(page, cut, blank, 2);
        assert.ok(
          shown.most > 5 && shown.over > 5000,
          `${halo} ${wide}: ${JSON.stringify(shown)}`,
        );
      }
  } finally {
    await page.close();
  }
});

test("the celebration's sheen keeps the places of the light's eased 1.8 s pass while it crosses the medal, and stands outside the medal before and after", async () => {
  const page = await openDay(1280);
  try {
    const r = await page.evaluate(() => {
      // A medal of 128 px, as the overlay's, clipping a sheen of the page's style sheet; beside it the
      // pass it stands for: from 1 s, 1.8 s, eased, the light at half its way.
      const medal = document.createElement("div");
      medal.style.cssText =
        "position: relative; width: 128px; height: 128px; overflow: hidden; border-radius: 50%";
      const sheen = document.createElement("span");
      sheen.className = "prayer-celebration-sheen";
      const pass = document.createElement("span");
      pass.className = "prayer-celebration-sheen";
      pass.style.animation = "none";
      medal.append(sheen, pass);
      document.body.append(medal);
      const across = "rotate(25deg)";
      pass.animate(
        [
          {
            offset: 0,
            opacity: 0,
            transform: `translateX(180%) ${across}`,
            easing: "ease",
          },
          { offset: 0.5, opacity: 0.5, easing: "ease" },
          { offset: 1, opacity: 0, transform: `translateX(-180%) ${across}` },
        ],
        { duration: 1800, delay: 1000, fill: "both" },
      );
      const held = [...sheen.getAnimations(), ...pass.getAnimations()];
      held.forEach((a) => a.pause());
      const read = (el) => {
        const cs = getComputedStyle(el);
        return {
          x: new DOMMatrix(cs.transform).e,
          opacity: Number(cs.opacity),
        };
      };
      const samples = [];
      for (let t = 0; t <= 3000; t += 10) {
        held.forEach((a) => (a.currentTime = t));
        samples.push({ t, sheen: read(sheen), pass: read(pass) });
      }
      const names = getComputedStyle(sheen).animationName;
      medal.remove();
      return { names, samples };
    });
    assert.equal(
      r.names,
      "prayer-celebration-sheen-cross, prayer-celebration-sheen-light",
    );
    // The band (30 % of a box 1.4 times the medal, turned 25°) reaches into the circle while its centre
    // is nearer than about 0.99 of the medal's width.
    const inside = (x) => Math.abs(x) < 0.99 * 128;
    let crossing = 0;
    for (const { t, sheen, pass } of r.samples) {
      if (inside(pass.x)) {
        crossing += 1;
        assert.ok(
          Math.abs(sheen.x - pass.x) < 0.5,
          `${t} ms: ${sheen.x} / ${pass.x}`,
        );
        assert.ok(
          Math.abs(sheen.opacity - pass.opacity) < 0.005,
          `${t} ms: ${sheen.opacity} / ${pass.opacity}`,
        );
      } else
        assert.ok(!inside(sheen.x), `${t} ms: ${sheen.x} outside as ${pass.x}`);
    }
    assert.ok(crossing > 20, `${crossing} samples crossing`);
  } finally {
    await page.close();
  }
});

test("a failing storage write shows the storage warning", async () => {
  const page = await openDay(
    1280,
    {},
    `Storage.prototype.setItem = function (k) { if (k === "salvek.logs") throw new DOMException("full", "QuotaExceededError"); };`,
  );
  try {
    await page.waitForFunction(
      () =>
        document.querySelector("#runtimeStatus > span").textContent ===
        "تعذر الحفظ المحلي؛ صدّر إعداداتك.",
    );
  } finally {
    await page.close();
  }
});

test("stored text is shown as text, and unreadable stored data is announced once", async () => {
  const city = '<img src="x" onerror="window.__ran = 1">مدينة';
  const page = await openDay(1280, {
    "salvek.config": JSON.stringify(config({ city })),
    "salvek.responses": "[1,2,3]",
  });
  try {
    const r = await page.evaluate(() => ({
      city: document.querySelector("#headerLocation").textContent,
      images: document.querySelectorAll("#headerCalendar img").length,
      ran: window.__ran ?? 0,
      notice: document.querySelector("#quickToastMessage").textContent,
      shown: !document
        .querySelector("#quickToast")
        .classList.contains("opacity-0"),
      keptApart: localStorage.getItem("salvek.unreadableResponses"),
    }));
    assert.deepEqual(r, {
      city,
      images: 0,
      ran: 0,
      notice: "تعذر قراءة بعض بياناتك المحفوظة، فاحتفظنا بها جانبًا ولم نحذفها.",
      shown: true,
      keptApart: '["[1,2,3]"]',
    });
  } finally {
    await page.close();
  }
});

test("the header's dates follow the configured zone", async () => {
  const dates = [];
  // 25 hours apart: the two zones never share a calendar date.
  for (const timeZone of ["Pacific/Kiritimati", "Pacific/Pago_Pago"]) {
    const page = await openDay(1280, {
      "salvek.config": JSON.stringify(config({ timeZone })),
    });
    dates.push(
      await page.evaluate(() => [
        document.querySelector("#headerGregorian").textContent,
        document.querySelector("#headerHijri").textContent,
      ]),
    );
    await page.close();
  }
  assert.notEqual(dates[0][0], dates[1][0]);
});

// Maghrib's own mosque leaves only the wind-down and the way there: about 18 px of a 1100 px bar. Its
// piece grows to hold its name and time whole, each on one line, in both time formats and at both
// widths; the pin's label never stands over a ruler label it could hide.
for (const width of [1280, 540]) {
  for (const timeFormat of ["12h", "24h"]) {
    test(`${width} px, ${timeFormat}: every journey's name and time whole, the pin clear of the ruler`, async () => {
      const base = config();
      const quick = {
        ...base.mosques[0],
        id: "near",
        name: "مسجد قريب",
        congregation: 0,
        iqamah: { ...base.mosques[0].iqamah, maghrib: 0 },
      };
      const page = await openDay(
        width,
        {
          "salvek.config": JSON.stringify(
            config({
              timeFormat,
              mosques: [...base.mosques, quick],
              mosqueByPrayer: { ...base.mosqueByPrayer, maghrib: "near" },
            }),
          ),
        },
        null,
        MORNING,
      );
      try {
        const r = await page.evaluate(async () => {
          await document.fonts.ready;
          await new Promise((done) => setTimeout(done, 1200));
          const box = (el) => el.getBoundingClientRect();
          const track = document.querySelector("#timelineTrack");
          const spans = [...track.querySelectorAll("[data-plan] > span")].map(
            (span) => {
              const piece = box(span.parentElement);
              const own = box(span);
              const range = document.createRange();
              range.selectNodeContents(span);
              return {
                text: span.textContent,
                inside:
                  own.left >= piece.left - 0.5 &&
                  own.right <= piece.right + 0.5,
                whole: span.scrollWidth <= span.clientWidth,
                // a line's bidi runs share its top
                lines: new Set(
                  [...range.getClientRects()].map((rect) =>
                    Math.round(rect.top),
                  ),
                ).size,
              };
            },
          );
          const pieces = [...track.children].filter(
            (el) => el.id !== "livePin",
          );
          const pin = box(document.querySelector("#livePin .live-pin-label"));
          const covered = [
            ...document.querySelectorAll("#timelineRuler > span"),
          ]
            .filter((mark) => getComputedStyle(mark).visibility !== "hidden")
            .map(box)
            .filter(
              (mark) =>
                mark.left < pin.right &&
                mark.right > pin.left &&
                mark.top < pin.bottom &&
                mark.bottom > pin.top,
            );
          return {
            spans,
            covered: covered.length,
            piecesWidth: pieces.reduce((sum, el) => sum + box(el).width, 0),
            trackWidth: track.clientWidth,
          };
        });
        assert.equal(r.spans.length, 10);
        for (const span of r.spans) {
          assert.ok(span.inside, `${span.text} stands inside its piece`);
          assert.ok(span.whole, `${span.text} is whole`);
          assert.equal(span.lines, 1, `${span.text} on one line`);
        }
        assert.equal(r.covered, 0, "no ruler label under the pin's label");
        assert.ok(
          Math.abs(r.piecesWidth - r.trackWidth) < 1.5,
          `${r.piecesWidth} of ${r.trackWidth}`,
        );
        assert.deepEqual(page.errors, []);
      } finally {
        await page.close();
      }
    });
  }
}

// 21:00 in Ismailia, after the day's five adhans; tracking since two days before.
const EVENING = "2026-01-17T21:00:00+02:00";

for (const width of [1280, 540]) {
  test(`${width} px: the count of unrecorded prayers stands apart from the dot before it`, async () => {
    const page = await openDay(
      width,
      {
        "salvek.config": JSON.stringify(config()),
        "salvek.trackingStart": JSON.stringify("2026-01-15"),
      },
      null,
      EVENING,
    );
    try {
      await page.waitForSelector("#unregisteredFold summary", {
        state: "attached",
      });
      await page.evaluate(() => document.fonts.ready);
      const r = await page.evaluate(countAfterDot, "#unregisteredFold summary");
      // isha asks in the prompt; the day's four others wait in the fold
      assertCountApart(r, "صلوات غير مسجلة · ٤", "٤");
      assert.deepEqual(page.errors, []);
    } finally {
      await page.close();
    }
  });
}

test("the footer's About button looks like its feedback link, at rest and hovered", async () => {
  const page = await openDay(1280, {
    "salvek.config": JSON.stringify(config()),
  });
  try {
    const look = (selector) =>
      page.evaluate((s) => {
        const el = document.querySelector(s);
        const cs = getComputedStyle(el);
        return {
          text: el.textContent,
          height: el.getBoundingClientRect().height,
          ...Object.fromEntries(
            [
              "font-family",
              "font-size",
              "font-weight",
              "line-height",
              "color",
              "text-decoration-line",
              "text-underline-offset",
              "background-color",
              "border-top-width",
              "border-right-width",
              "border-bottom-width",
              "border-left-width",
              "border-radius",
              "padding",
              "box-shadow",
            ].map((p) => [p, cs.getPropertyValue(p)]),
          ),
        };
      }, selector);
    const button = "#homeFooterLinks button";
    const link = "#homeFooterLinks a";
    const states = [
      // state, colour, underline
      ["at rest", "rgb(120, 113, 108)", "none"],
      ["hovered", "rgb(16, 46, 38)", "underline"],
    ];
    for (const [state, color, line] of states) {
      const looks = {};
      for (const selector of [button, link]) {
        if (state === "hovered") await page.hover(selector);
        else await page.mouse.move(0, 0);
        looks[selector] = await look(selector);
      }
      const { text: buttonText, ...buttonLook } = looks[button];
      const { text: linkText, ...linkLook } = looks[link];
      assert.deepEqual([buttonText, linkText], ["عن ولسك", "شاركنا رأيك"]);
      assert.deepEqual(buttonLook, linkLook, state);
      assert.equal(buttonLook.color, color, state);
      assert.equal(buttonLook["text-decoration-line"], line, state);
      assert.equal(buttonLook["font-size"], "11px");
      assert.equal(buttonLook["text-underline-offset"], "4px");
      assert.equal(buttonLook["border-top-width"], "0px");
      assert.equal(buttonLook["background-color"], "rgba(0, 0, 0, 0)");
    }
    assert.deepEqual(page.errors, []);
  } finally {
    await page.close();
  }
});
