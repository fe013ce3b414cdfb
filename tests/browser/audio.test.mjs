// The tones and the personal audio store in chromium's own audio and storage engines: the tones are
// rendered offline and checked by their spectral peaks and envelopes; the store runs against IndexedDB.
// The two modules import nothing, so they are compiled on their own and put into a served page.
// @any-instant: the tones and the store read no clock.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";

import { sineWavScript } from "../e2e/lib/wav.mjs";
import { openBrowser } from "./browser.mjs";

const require = createRequire(
  new URL("../../web/package.json", import.meta.url),
);
const ts = require("typescript");

function compiled(path) {
  const source = readFileSync(
    new URL(`../../web/${path}`, import.meta.url),
    "utf8",
  );
  return ts.transpileModule(source, {
    compilerOptions: {
      target: ts.ScriptTarget.ES2021,
      module: ts.ModuleKind.ESNext,
    },
  }).outputText;
}

let browser;
let page;

before(async () => {
  browser = await openBrowser();
  page = browser.page;
  await page.goto(`${browser.url}/index.html`, { waitUntil: "load" });
  for (const [name, path] of [
    ["tones", "strict/audio/tones.ts"],
    ["store", "strict/audio/store.ts"],
  ]) {
    const js = compiled(path);
    const exports = [
      ...js.matchAll(/export (?:async )?(?:function|const) (\w+)/g),
    ].map((m) => m[1]);
    await page.addScriptTag({
      type: "module",
      content: `${js}\nwindow.__${name} = { ${exports.join(", ")} };`,
    });
  }
  await page.addScriptTag({ content: sineWavScript });
  await page.waitForFunction(() => window.__tones && window.__store);
});

after(async () => {
  await browser?.close();
});

const RATE = 48000;

// Renders a tone offline and returns its samples.
async function render(which, args, seconds) {
  return page.evaluate(
    async ([which, args, seconds, rate]) => {
      const context = new OfflineAudioContext(
        1,
        Math.round(seconds * rate),
        rate,
      );
      if (which === "bell") window.__tones.scheduleBell(context, 0);
      else window.__tones.scheduleAttentionTone(context, 0, ...args);
      const buffer = await context.startRendering();
      return Array.from(buffer.getChannelData(0));
    },
    [which, args, seconds, RATE],
  );
}

// Magnitude of the frequency f over samples [from, to) (seconds), Hann window, normalised to amplitude.
function magnitude(samples, f, from, to) {
  const a = Math.round(from * RATE);
  const b = Math.round(to * RATE);
  let re = 0;
  let im = 0;
  let weights = 0;
  for (let i = a; i < b; i += 1) {
    const w = 0.5 - 0.5 * Math.cos((2 * Math.PI * (i - a)) / (b - a - 1));
    const phase = (2 * Math.PI * f * i) / RATE;
    re += samples[i] * w * Math.cos(phase);
    im += samples[i] * w * Math.sin(phase);
    weights += w;
  }
  return (2 * Math.hypot(re, im)) / weights;
}

// The strongest frequencies (2 Hz grid, 200..1200 Hz) that are local maxima, strongest first.
function peaks(samples, from, to, count) {
  const spectrum = [];
  for (let f = 200; f <= 1200; f += 2)
    spectrum.push([f, magnitude(samples, f, from, to)]);
  const local = spectrum.filter(
    ([, m], i) =>
      i > 0 &&
      i < spectrum.length - 1 &&
      m > spectrum[i - 1][1] &&
      m >= spectrum[i + 1][1],
  );
  return local.sort((x, y) => y[1] - x[1]).slice(0, count);
}

const peakOf = (samples, from, to) =>
  Math.max(...samples.slice(from * RATE, to * RATE).map(Math.abs));

test("the attention tone: its notes, their spacing and their loudness by strength", async () => {
  const prepare = await render("attention", ["prepare", "clear"], 1);
  // 660 Hz alone until the second note at 0.22 s, 880 Hz alone after the first stops at 0.5 s
  const [first] = peaks(prepare, 0.02, 0.2, 1);
  const [second] = peaks(prepare, 0.52, 0.7, 1);
  assert.ok(Math.abs(first[0] - 660) <= 2, `first note at ${first[0]} Hz`);
  assert.ok(Math.abs(second[0] - 880) <= 2, `second note at ${second[0]} Hz`);
  assert.ok(
    magnitude(prepare, 880, 0.02, 0.2) < first[1] / 20,
    "the second note waits 0.22 s",
  );
  assert.ok(peakOf(prepare, 0.74, 1) === 0, "silent after both notes");

  for (const [strength, peak] of [
    ["clear", 0.075],
    ["gentle", 0.035],
    ["soft", 0.035],
  ]) {
    const entry = await render("attention", ["entry", strength], 0.6);
    const [only, next] = peaks(entry, 0.02, 0.3, 2);
    assert.ok(
      Math.abs(only[0] - 540) <= 2,
      `${strength}: one note at ${only[0]} Hz`,
    );
    assert.ok(!next || next[1] < only[1] / 20, `${strength}: no second note`);
    const loudest = peakOf(entry, 0, 0.1);
    assert.ok(
      Math.abs(loudest - peak) < 0.004,
      `${strength}: peak ${loudest}, expected ${peak}`,
    );
    assert.ok(
      peakOf(entry, 0.45, 0.5) < peak / 50,
      `${strength}: faded by 0.45 s`,
    );
  }
});

test("the bell: three partials under one envelope, silent after 2.6 s", async () => {
  const bell = await render("bell", [], 3);
  const top = peaks(bell, 0.05, 0.6, 3).map(([f]) => f);
  assert.deepEqual(
    top.map((f) => [432, 864, 540].find((g) => Math.abs(f - g) <= 2) ?? f),
    [432, 864, 540],
  );
  const early = peakOf(bell, 0.04, 0.08);
  assert.ok(early > 0.08 && early < 0.12, `loudest near 0.05 s: ${early}`);
  assert.ok(peakOf(bell, 2.3, 2.5) < early / 100, "faded by 2.5 s");
  assert.equal(peakOf(bell, 2.61, 3), 0);
});

test("validateAudioFile: type or name, and size limits", async () => {
  const cases = [
    ["song.MP3", "", 10, null],
    ["voice.flac", "application/octet-stream", 10, null],
    ["noname", "audio/x-custom", 10, null],
    ["notes.txt", "text/plain", 10, "اختر ملفًا صوتيًا."],
    ["empty.wav", "audio/wav", 0, "اختر ملفًا غير فارغ لا يتجاوز ٣٠ ميجابايت."],
    ["limit.wav", "audio/wav", 31457280, null],
    [
      "large.wav",
      "audio/wav",
      31457281,
      "اختر ملفًا غير فارغ لا يتجاوز ٣٠ ميجابايت.",
    ],
  ];
  const results = await page.evaluate(
    (cases) =>
      cases.map(([name, type, size]) => {
        try {
          window.__store.validateAudioFile({ name, type, size });
          return null;
        } catch (error) {
          return error.message;
        }
      }),
    cases,
  );
  assert.deepEqual(
    results,
    cases.map((c) => c[3]),
  );
});

test("the store keeps added tracks, refuses bad files without storing them, and deletes", async () => {
  const outcome = await page.evaluate(async () => {
    const s = window.__store;
    const wav = window.sineWav(8000, 0.25, 440, 12000);
    const refused = async (file) => {
      try {
        await s.addAudioTrack(file);
        return null;
      } catch (error) {
        return error.message;
      }
    };
    const noise = new Uint8Array(4000).map((_, i) => (i * 7919) % 251);
    const out = {
      corrupt: await refused(
        new File([noise], "broken.wav", { type: "audio/wav" }),
      ),
      wrongType: await refused(
        new File(["hello"], "notes.txt", { type: "text/plain" }),
      ),
      empty: await refused(new File([], "empty.mp3", { type: "audio/mpeg" })),
      afterRefusals: (await s.listAudioTracks()).length,
    };
    const added = await s.addAudioTrack(
      new File([wav], "أذكار.wav", { type: "audio/wav" }),
    );
    const again = await s.getAudioTrack(added.id);
    out.added = {
      name: added.name,
      sameId: again?.id === added.id,
      bytes: again?.blob.size,
      type: again?.blob.type,
    };
    out.listed = (await s.listAudioTracks()).map((t) => t.name);
    await s.deleteAudioTrack(added.id);
    await s.deleteAudioTrack("not-there");
    out.afterDelete = (await s.listAudioTracks()).length;
    out.missing = (await s.getAudioTrack(added.id)) ?? null;
    return out;
  });
  assert.deepEqual(outcome, {
    corrupt: "اختر ملفًا صوتيًا.",
    wrongType: "اختر ملفًا صوتيًا.",
    empty: "اختر ملفًا غير فارغ لا يتجاوز ٣٠ ميجابايت.",
    afterRefusals: 0,
    added: {
      name: "أذكار.wav",
      sameId: true,
      bytes: 44 + 4000,
      type: "audio/wav",
    },
    listed: ["أذكار.wav"],
    afterDelete: 0,
    missing: null,
  });
});
