// The prayer settings in the real program: method, madhab and offsets reach the day page after save and
// match the engine run in the program's own web engine for the same settings; a value out of range blocks
// the save; the mosque editor adds, edits, assigns and removes mosques and the route preview follows; the
// temporary-opening options are saved with the draft; the preview icons start the real widget previews
// (the short one and the attention test) and the prayer-screen preview, which takes the validated draft
// and asks for the saved way of confirming an opening.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { bundleScript } from "./lib/bundle.mjs";
import { start } from "./lib/harness.mjs";
import {
  dateKeyIn,
  dayTimes,
  enter,
  onSettings,
  openDay,
  openSettings,
  present,
  press,
  save,
  storedConfig,
  text,
  waitUntil,
} from "./lib/settings.mjs";

const RING_TITLE = "ولسك — الشريط الدائري";
const shots = process.env.SALVEK_E2E_SHOTS; // a folder for screenshots, when set

async function screenshot(app, name) {
  if (shots) await app.x("import", "-window", "root", `${shots}/${name}.png`);
}

// Today's adhan times by prayer id, by the engine for a configuration, in the main window's engine.
async function engineTimes(app, code, config) {
  const key = dateKeyIn(config.timeZone);
  return app.evaluate(
    "main",
    `(() => { ${code}\n; const c = SalvekEngine.validateConfig(${JSON.stringify(config)});` +
      ` return Object.fromEntries(SalvekEngine.buildDayPlans(Date.now(), c)` +
      `.filter((p) => p.dateKey === ${JSON.stringify(key)})` +
      `.map((p) => [p.prayer, SalvekEngine.formatTimeOfDay(p.adhanAt, c)])); })()`,
  );
}

const statusReads = (app, wanted) =>
  waitUntil(
    `the status "${wanted}"`,
    async () => (await text(app, "#strictPreviewStatus")) === wanted,
  );

const routeNotes = (app) =>
  app.evaluate("main", () =>
    [...document.querySelectorAll(".settings-compact-route li small")].map(
      (n) => n.textContent,
    ),
  );

describe("prayer settings", () => {
  let app;
  let engine;

  before(async () => {
    engine = await bundleScript(
      "settings/test-support/engine-entry.ts",
      "SalvekEngine",
    );
    app = await start();
    await present(app, ".header-context > button");
    await openSettings(app);
  });

  after(async () => {
    if (app) assert.equal(await app.stop(), 0);
  });

  test("method, madhab and offsets change the day page's times after save, as the engine gives them", async () => {
    await onSettings(app);
    await press(app, "#settings-tab-0");
    const before = await storedConfig(app);
    await app.evaluate("main", () => {
      document.querySelector(".location-advanced").open = true;
    });
    await enter(app, ".location-calculation-select", "mwl");
    await press(app, 'input[name="settingsMadhab"][value="hanafi"]');
    const presses = { fajr: 3, dhuhr: 1, asr: -2, maghrib: 0, isha: -4 };
    for (const [prayer, count] of Object.entries(presses))
      for (let n = 0; n < Math.abs(count); n++)
        await app.evaluate(
          "main",
          ([p, step]) =>
            document
              .querySelector(`#val-${p}`)
              .parentElement.querySelector(`[data-step="${step}"]`)
              .click(),
          [prayer, count > 0 ? 1 : -1],
        );
    assert.equal(await text(app, "#val-isha"), "-4");
    await save(app);
    const config = await storedConfig(app);
    assert.equal(config.method, "mwl");
    assert.equal(config.hanafi, true);
    assert.deepEqual(config.offsets, presses);

    await openDay(app);
    const shown = await dayTimes(app, dateKeyIn(config.timeZone));
    const expected = await engineTimes(app, engine, config);
    assert.ok(Object.keys(shown).length > 0, "today's plans on the timeline");
    for (const [prayer, time] of Object.entries(shown))
      assert.equal(time, expected[prayer], prayer);
    // The settings moved the times: the earlier ones differ from what the page shows now.
    const earlier = await engineTimes(app, engine, before);
    assert.notEqual(shown.asr, earlier.asr);
    await openSettings(app);
  });

  test("a value out of range shows its field error and blocks the save", async () => {
    await onSettings(app);
    await press(app, "#settings-tab-2");
    await enter(app, 'input[data-field="lead"]', "150");
    assert.equal(
      await text(app, "#settings-error-lead"),
      "أدخل قيمة من 0 إلى 120.",
    );
    const state = await app.evaluate("main", () => ({
      disabled: document.querySelector("#btn-save").disabled,
      status: document.querySelector("#settingsSaveStatus").textContent,
      invalid: document
        .querySelector('input[data-field="lead"]')
        .getAttribute("aria-invalid"),
    }));
    assert.deepEqual(state, {
      disabled: true,
      status: "راجع الحقول المحددة قبل الحفظ.",
      invalid: "true",
    });
    await enter(app, 'input[data-field="lead"]', "15");
    await waitUntil(
      "the page clean again",
      async () =>
        (await text(app, "#settingsSaveStatus")) ===
        "إعدادات الصلاة والصارم محفوظة",
    );
  });

  test("the mosque editor adds, edits, assigns and removes mosques; the route preview follows", async () => {
    await onSettings(app);
    await press(app, "#settings-tab-2");
    await press(app, "#useCustomMosques");
    assert.equal(
      await app.evaluate(
        "main",
        () => document.querySelector("#settingsAdvancedRoute").open,
      ),
      true,
    );
    await press(app, "#addMosque");
    const id = await waitUntil("the new mosque's block", () =>
      app.evaluate("main", () =>
        document
          .querySelector(".editable-mosque:nth-child(2) [data-property=name]")
          ?.getAttribute("data-mosque"),
      ),
    );
    const box = (property) =>
      `input[data-mosque="${id}"][data-property="${property}"]`;
    await enter(app, box("name"), "مسجد النور");
    await enter(app, box("prepare"), "4");
    await enter(app, box("travel"), "9");
    await enter(app, box("returnMinutes"), "6");
    for (const prayer of ["fajr", "dhuhr", "asr", "maghrib", "isha"])
      await enter(
        app,
        `#mosqueAssignments select[data-assignment="${prayer}"]`,
        id,
        "change",
      );
    let notes = await routeNotes(app);
    assert.deepEqual(notes.slice(1, 3), ["٤ دقيقة", "٩ دقيقة"]);
    assert.match(notes[4], /^٦ دقيقة · متاح مجددًا /);
    await enter(app, box("travel"), "11");
    assert.equal((await routeNotes(app))[2], "١١ دقيقة");
    await screenshot(app, "settings-mosques");
    await save(app);
    let config = await storedConfig(app);
    assert.equal(config.useCustomMosques, true);
    assert.deepEqual(
      config.mosques.map((m) => [m.name, m.prepare, m.travel]),
      [
        ["المسجد الافتراضي", 2, 3],
        ["مسجد النور", 4, 11],
      ],
    );
    assert.deepEqual(
      new Set(Object.values(config.mosqueByPrayer)),
      new Set([id]),
    );

    // Removing it asks for the mosque its prayers go to.
    await press(app, '.editable-mosque:nth-child(2) [data-action="delete"]');
    await enter(
      app,
      ".editable-mosque:nth-child(2) .mosque-replacement select",
      "main",
      "change",
    );
    await app.evaluate("main", () =>
      [
        ...document.querySelectorAll(
          ".editable-mosque:nth-child(2) .mosque-replacement button",
        ),
      ]
        .find((b) => b.textContent === "تأكيد")
        .click(),
    );
    assert.equal(
      await app.evaluate(
        "main",
        () => document.querySelectorAll(".editable-mosque").length,
      ),
      1,
    );
    notes = await routeNotes(app);
    assert.deepEqual(notes.slice(1, 3), ["٢ دقيقة", "٣ دقيقة"]);
    await save(app);
    config = await storedConfig(app);
    assert.equal(config.mosques.length, 1);
    assert.deepEqual(
      new Set(Object.values(config.mosqueByPrayer)),
      new Set(["main"]),
    );
  });

  test("the temporary-opening options are saved with the draft", async () => {
    await onSettings(app);
    await press(app, "#settings-tab-2");
    await enter(app, "#strictFinalMethod", "digits", "change");
    await enter(app, "#strictFinalMinutes", "4", "change");
    await enter(app, "#strictFinalLimit", "3", "change");
    assert.equal(await text(app, "#settingsSaveStatus"), "تغييرات غير محفوظة");
    await save(app);
    const config = await storedConfig(app);
    assert.deepEqual(
      [
        config.strictFinalMethod,
        config.strictFinalMinutes,
        config.strictFinalDailyLimit,
      ],
      ["digits", 4, 3],
    );
  });

  test("the preview icons start the widget previews and send the prayer-screen preview the validated draft", async () => {
    await onSettings(app);
    await press(app, "#settings-tab-2");
    await app.recordEvents("ring");

    // The attention test with no preview running starts the two-minute one.
    await press(app, "#testStrictAttention");
    await statusReads(
      app,
      "معاينة دقيقتين: ٨٠ ثانية تقفيل شغل ثم ٤٠ ثانية تجهيز. لا تكتب في سجل الصلاة.",
    );
    await app.waitForMappedWindow(RING_TITLE, 5000);
    await app.waitForEvent("ring", "strict-attention-test");
    const long = await app.evaluate("main", () =>
      JSON.parse(localStorage.getItem("salvek.strictPreview")),
    );
    assert.deepEqual(
      [long.ready - long.start, long.adhan - long.start, long.variant],
      [80000, 120000, "ring"],
    );

    // Again while it runs: only the attention test, inside that preview.
    await press(app, "#testStrictAttention");
    await statusReads(app, "تم تشغيل جذب الانتباه في المعاينة الحالية.");
    const same = await app.evaluate("main", () =>
      JSON.parse(localStorage.getItem("salvek.strictPreview")),
    );
    assert.equal(same.start, long.start);

    // The short preview replaces it.
    await press(app, "#previewStrictMode");
    await statusReads(
      app,
      "معاينة قصيرة: ٢٠ ثانية تقفيل شغل ثم ١٥ ثانية تجهيز. لا تكتب في سجل الصلاة.",
    );
    const short = await app.evaluate("main", () =>
      JSON.parse(localStorage.getItem("salvek.strictPreview")),
    );
    assert.deepEqual(
      [short.ready - short.start, short.adhan - short.start],
      [20000, 35000],
    );
    await app.waitForMappedWindow(RING_TITLE, 5000);
    const ring = await app.evaluate("ring", () => document.body.textContent);
    assert.match(ring, /عداد الاستعداد|وقت القيام للصلاة/);

    // The prayer-screen preview takes the draft as the configuration validates it.
    const detail = await app.evaluate("main", () => {
      let seen = null;
      const listener = (event) => {
        seen = event.detail;
      };
      window.addEventListener("salvek-preview-final", listener);
      document.querySelector("#previewStrictFinal").click();
      window.removeEventListener("salvek-preview-final", listener);
      return seen;
    });
    assert.equal(detail.strictFinalMethod, "digits");
    assert.equal(detail.method, "mwl");
    assert.equal(detail.strictStyle, "ring");

    // The prayer screen shows the preview and asks for the saved way of confirming an opening.
    await present(app, "#strictFinalCard .strict-final-open");
    // The saved length and allowance of an opening: four minutes, three a day.
    assert.match(await text(app, ".strict-final-open"), /٤ دقائق/);
    assert.match(await text(app, ".strict-final-remaining"), /٣/);
    await press(app, ".strict-final-open");
    await present(app, ".strict-final-code");
    await screenshot(app, "settings-final-preview");
    assert.match((await text(app, ".strict-final-code")).trim(), /^[0-9]{5}$/);
  });
});
