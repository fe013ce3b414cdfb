// The settings page's cards that act at once, in the real program: the coaching preferences, the bubble's
// look and the content manager's coaching texts reach the next bubble of a widget preview; a track added
// in settings is played by the widget's button and deleted again; the reflection shuffle changes the day
// page; the time format switches the times shown once saved. One program start for all of them.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { start } from "./lib/harness.mjs";
import { sineWav } from "./lib/wav.mjs";

const shots = process.env.SALVEK_E2E_SHOTS;
const OWN_TEXT = "نص تجربة من إدارة المحتوى";

async function waitUntil(what, check, timeoutMs = 10000) {
  const end = Date.now() + timeoutMs;
  let last;
  for (;;) {
    last = await check();
    if (last) return last;
    if (Date.now() > end)
      throw new Error(
        `timed out waiting for ${what} (last: ${JSON.stringify(last)})`,
      );
    await new Promise((r) => setTimeout(r, 50));
  }
}

describe("settings that act at once", () => {
  let app;
  const inMain = (fn, arg) => app.evaluate("main", fn, arg);
  const text = (selector) =>
    inMain((s) => document.querySelector(s)?.textContent ?? null, selector);
  const press = (selector) =>
    inMain((s) => document.querySelector(s).click(), selector);
  // A value chosen as the user would, with the change event the cards listen to.
  const choose = (selector, value) =>
    inMain(
      ([s, v]) => {
        const control = document.querySelector(s);
        if (control.type === "checkbox") control.checked = v;
        else control.value = v;
        control.dispatchEvent(new Event("input", { bubbles: true }));
        control.dispatchEvent(new Event("change", { bubbles: true }));
      },
      [selector, value],
    );
  const stored = (key) => inMain((k) => localStorage.getItem(k), key);
  const shot = async (name) => {
    if (shots)
      await app.page("main").screenshot({ path: `${shots}/${name}.png` });
  };

  async function openSettingsTab(tab) {
    const there = await inMain(
      () => document.querySelector("#settings-panel-0") !== null,
    );
    if (!there) await press(".header-context > button");
    await waitUntil("the settings page", () =>
      inMain(() => document.querySelector("#settings-tab-0") !== null),
    );
    await press(`#settings-tab-${tab}`);
  }

  async function openDay() {
    await press("header nav a");
    await waitUntil("the day page", () =>
      inMain(() => document.querySelector("#reflectionText") !== null),
    );
  }

  /** A short widget preview of the ring, as the settings' preview writes it. */
  async function startPreview() {
    const now = Date.now();
    const preview = {
      start: now,
      ready: now + 20000,
      adhan: now + 35000,
      name: "تجربة",
      demo: true,
      variant: "ring",
      attention: "gentle",
    };
    await inMain(async (p) => {
      localStorage.setItem("salvek.strictPreview", JSON.stringify(p));
      await window.__SALVEK_BRIDGE__.invoke(
        "plugin:event|emit",
        JSON.stringify({ event: "strict-preview-started", payload: null }),
      );
    }, preview);
    await app.invoke("main", "set_reminder_widget", {
      variant: "ring",
      visible: true,
    });
    return preview;
  }

  async function endPreview() {
    await inMain(() => localStorage.removeItem("salvek.strictPreview"));
    await app.invoke("main", "set_reminder_widget", {
      variant: "ring",
      visible: false,
    });
  }

  before(async () => {
    app = await start();
    await app.polyfill("main");
  });

  after(async () => {
    if (app) assert.equal(await app.stop(), 0);
  });

  test("coaching texts edited in the content manager, the preferences and the look reach the next bubble", async () => {
    await openSettingsTab(2);
    await choose("#coachingMode", "stage");
    await choose("#bubbleShape", "speech");
    assert.deepEqual(JSON.parse(await stored("salvek.coachingPreferences")), {
      enabled: true,
      mode: "stage",
      interval: 180,
      duration: 6,
    });
    assert.deepEqual(JSON.parse(await stored("salvek.coachingAppearance")), {
      shape: "speech",
      motion: "side",
    });
    assert.equal(
      await text("#coachingSettingsStatus"),
      "تم حفظ شكل الرسالة وحركتها.",
    );

    // The manager: every built-in text of the first group hidden, one of the user's own added. Its button
    // sits in the alert card's folded messages section, opened first as a user would.
    await inMain(() => {
      document.querySelector("details#timerMessages").open = true;
    });
    await app.page("main").click("#manageCoaching", { force: true });
    await waitUntil("the dialog focused", () =>
      inMain(() => document.activeElement?.getAttribute("role") === "dialog"),
    );
    assert.equal(
      await inMain(
        () =>
          document
            .querySelector("[data-view='AppRoot']")
            ?.closest("[inert]") !== null,
      ),
      true,
    );
    const keyboard = app.page("main").keyboard;
    for (let i = 0; i < 14; i += 1)
      await keyboard.press(i % 3 === 2 ? "Shift+Tab" : "Tab");
    assert.equal(
      await inMain(
        () => document.activeElement?.closest(".content-manager") !== null,
      ),
      true,
    );
    const builtIns = await inMain(
      () => document.querySelectorAll(".content-manager-list > button").length,
    );
    assert.equal(builtIns, 7);
    for (let i = 0; i < builtIns; i += 1) {
      await inMain(
        (n) =>
          document
            .querySelectorAll(".content-manager-list > button")
            [n].click(),
        i,
      );
      await inMain(() =>
        document.querySelector(".content-enabled input").click(),
      );
    }
    await inMain(() =>
      [
        ...document.querySelectorAll(".content-manager-footer button"),
      ][0].click(),
    );
    await app.page("main").keyboard.type(OWN_TEXT);
    await shot("content-manager-coaching");
    await inMain(() => document.querySelector(".content-save").click());
    await waitUntil("the dialog closed", () =>
      inMain(() => document.querySelector(".content-manager") === null),
    );
    const library = JSON.parse(await stored("salvek.contentLibrary.coaching"));
    assert.equal(library.disabled.length, 7);
    assert.deepEqual(
      library.custom.map((item) => [item.group, item.text]),
      [["intention", OWN_TEXT]],
    );
    assert.equal(
      await inMain(() => document.activeElement?.id),
      "manageCoaching",
    );

    // Stage mode: one text of the first group for the whole wind-down, which is now the user's own.
    const preview = await startPreview();
    try {
      const bubble = await waitUntil(
        "the bubble of the preview",
        async () => {
          const state = JSON.parse(
            (await stored("salvek.coachingBubble")) ?? "null",
          );
          return state?.start === preview.start && state;
        },
        8000,
      );
      assert.equal(bubble.text, OWN_TEXT);
      const shown = await waitUntil(
        "the bubble drawn",
        () =>
          app.evaluate("coaching", () => {
            const el = document.querySelector(".coaching-bubble");
            return el?.textContent.includes("نص تجربة")
              ? el.getAttribute("data-shape")
              : null;
          }),
        8000,
      );
      assert.equal(shown, "speech");
    } finally {
      await endPreview();
    }
  });

  test("a track added in settings is listed, chosen, played by the widget's button and deleted", async () => {
    await openSettingsTab(2);
    const wav = Buffer.from(sineWav(48000, 1, 440, 16000)).toString("base64");
    await inMain((base64) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const input = document.querySelector("#personalAudioUpload");
      const files = new DataTransfer();
      files.items.add(
        new File([bytes], "تلاوة <b>قصيرة</b>.wav", { type: "audio/wav" }),
      );
      input.files = files.files;
      input.dispatchEvent(new Event("change", { bubbles: true }));
    }, wav);
    await waitUntil(
      "the track added",
      async () =>
        (await text("#coachingSettingsStatus")) ===
        "تمت إضافة المقطع؛ تشغيله يدوي من عداد الاستعداد.",
    );
    const listed = await inMain(() =>
      [...document.querySelectorAll("#personalAudioSelection option")].map(
        (o) => [o.value, o.textContent],
      ),
    );
    assert.equal(listed.length, 2);
    assert.equal(listed[1][1], "تلاوة <b>قصيرة</b>.wav");
    const id = await stored("salvek.audioSelection");
    assert.equal(id, listed[1][0]);
    assert.equal(
      await inMain(
        () => document.querySelector("#personalAudioSelection").value,
      ),
      id,
    );
    await inMain(() =>
      document.querySelector("#personalAudioLibrary").scrollIntoView(),
    );
    await shot("settings-audio-added");

    const preview = await startPreview();
    try {
      await waitUntil("the audio button", () =>
        app.evaluate(
          "ring",
          () => document.querySelector(".strict-audio")?.textContent === "▶",
        ),
      );
      await app.page("ring").dispatchEvent(".strict-audio", "click");
      await waitUntil(
        "playing",
        () =>
          app.evaluate(
            "ring",
            () => document.querySelector(".strict-audio")?.textContent === "Ⅱ",
          ),
        5000,
      );
      assert.ok(Date.now() < preview.adhan);

      await press("#personalAudioDelete");
      await waitUntil(
        "the track deleted",
        async () =>
          (await text("#coachingSettingsStatus")) === "تم حذف المقطع المختار.",
      );
      assert.equal(await stored("salvek.audioSelection"), null);
      assert.equal(
        await inMain(
          () =>
            document.querySelectorAll("#personalAudioSelection option").length,
        ),
        1,
      );
      await waitUntil("the audio button gone", () =>
        app.evaluate(
          "ring",
          () => document.querySelector(".strict-audio") === null,
        ),
      );
    } finally {
      await endPreview();
    }
  });

  test("another reflection from the settings changes the day page's reflection", async () => {
    await openDay();
    const before = await text("#reflectionText");
    await openSettingsTab(0);
    const preview = await text("#reflectionPreview");
    assert.equal(`«${preview.split("\n")[0]}»`, before);
    await press("#shuffleReflection");
    const after = (await text("#reflectionPreview")).split("\n")[0];
    assert.notEqual(`«${after}»`, before);
    await inMain(() =>
      document.querySelector("#reflectionPreview").scrollIntoView(),
    );
    await shot("settings-reflection");
    await openDay();
    assert.equal(await text("#reflectionText"), `«${after}»`);

    // A thought of the user's own, added in the reflection manager, is among the texts from then on.
    await openSettingsTab(0);
    await app.page("main").click("#manageReflections", { force: true });
    await waitUntil("the reflection manager", () =>
      inMain(() => document.activeElement?.getAttribute("role") === "dialog"),
    );
    await choose(".content-group select", "thought");
    await inMain(() =>
      [
        ...document.querySelectorAll(".content-manager-footer button"),
      ][0].click(),
    );
    await app.page("main").keyboard.type("خاطرة من إضافتي");
    await inMain(() => document.querySelector(".content-save").click());
    await waitUntil("the dialog closed", () =>
      inMain(() => document.querySelector(".content-manager") === null),
    );
    const library = JSON.parse(
      await stored("salvek.contentLibrary.reflection"),
    );
    assert.deepEqual(
      library.custom.map((item) => [item.group, item.text]),
      [["thought", "خاطرة من إضافتي"]],
    );
  });

  test("the time format, once saved, switches the times shown", async (t) => {
    await openDay();
    const times = () =>
      inMain(() =>
        [...document.querySelectorAll("#timelineTrack .timeline-adhan")].map(
          (el) => el.textContent,
        ),
      );
    const twelve = await times();
    assert.ok(
      twelve.length > 0 &&
        twelve.every((s) => /^\u2068\d{1,2}:\d\d (صباحًا|مساءً)\u2069$/.test(s)),
      twelve.join(", "),
    );
    await openSettingsTab(3);
    await choose('[data-field="timeFormat"]', "24h");
    await shot("settings-appearance");
    await press("#btn-save");
    const outcome = await waitUntil("the save's outcome", async () => {
      const config = JSON.parse(await stored("salvek.config"));
      if (config.timeFormat === "24h") return "saved";
      const toast = await text(".toast");
      return toast && toast.includes("not available yet") ? "refused" : null;
    });
    if (outcome === "refused") {
      t.skip("the page's save waits for the host's start-at-login sync");
      return;
    }
    await openDay();
    const shown = await times();
    assert.ok(
      shown.every((s) => /^\d\d:\d\d$/.test(s)),
      shown.join(", "),
    );
    assert.equal(shown.length, twelve.length);
  });
});
