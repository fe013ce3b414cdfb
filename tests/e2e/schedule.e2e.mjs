// The reminder schedule in the real program: a hand-over from main, the ticker presenting a due
// reminder as the ring widget, the event reaching every page once, and the main-window guard.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { labels, start } from "./lib/harness.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const ringTitle = "ولسك — الشريط الدائري";
const eventKeys = [
  "id",
  "prayer",
  "atMs",
  "expiresAtMs",
  "title",
  "body",
  "playSound",
  "sound",
  "playFullAdhan",
  "startFocus",
  "showStrict",
  "finalExperimental",
  "strictStyle",
];

// An event the way the main page builds one: 12 keys, no `sound`.
function ringReminder(id, atMs) {
  return {
    id,
    prayer: "fajr",
    atMs,
    expiresAtMs: atMs + 60000,
    title: "الفجر",
    body: "اقترب وقت الفجر",
    playSound: false,
    playFullAdhan: false,
    startFocus: true,
    showStrict: true,
    finalExperimental: false,
    strictStyle: "ring",
  };
}

describe("reminder schedule", () => {
  let app;
  let reminder;
  before(async () => {
    app = await start();
    // The main page stores the default place at once, and the ring widget then counts down its real
    // prayers by itself. Move the place so that the next journey begins more than an hour from now
    // (dhuhr about 90 minutes ahead, fajr hours behind): no widget shows itself during this file.
    await app
      .page("main")
      .waitForFunction(() => localStorage.getItem("salvek.config") !== null);
    await app.evaluate("main", () => {
      const config = JSON.parse(localStorage.getItem("salvek.config"));
      const now = new Date();
      const noon = now.getUTCHours() + now.getUTCMinutes() / 60 + 1.5;
      config.longitude = (((((12 - noon) * 15 + 180) % 360) + 360) % 360) - 180;
      localStorage.setItem("salvek.config", JSON.stringify(config));
    });
    for (const label of labels) await app.recordEvents(label);
  });
  after(async () => {
    if (app) assert.equal(await app.stop(), 0);
  });

  test("a ring reminder handed over from main maps ring on top when due; every page hears of it once", async () => {
    // A window never shown may have no X window yet, so "hidden" is: no mapped window of that title.
    const mappedRing = async () => {
      for (const id of await app.windowIds(ringTitle))
        if (await app.isMapped(id)) return id;
      return null;
    };
    const hidden = Date.now() + 10000;
    while ((await mappedRing()) !== null && Date.now() < hidden)
      await sleep(200);
    assert.equal(await mappedRing(), null, "ring starts hidden");
    const atMs = Date.now() + 3000;
    reminder = ringReminder(`e2e:fajr:${atMs}`, atMs);
    assert.equal(
      await app.invoke("main", "sync_runtime_schedule_command", {
        payload: { events: [reminder] },
      }),
      null,
    );
    // The list is now only this test's: let the ticker present it.
    assert.equal(
      await app.invoke("main", "__test_hold_reminders", { held: false }),
      null,
    );

    await sleep(1500);
    assert.equal(await mappedRing(), null, "not shown before its time");
    const ring = await app.waitForMappedWindow(ringTitle, 10000);
    const seenAt = Date.now();
    assert.ok(seenAt >= atMs, `shown ${atMs - seenAt} ms early`);
    assert.match(await app.xprop(ring, "_NET_WM_STATE"), /_NET_WM_STATE_ABOVE/);

    for (const label of labels)
      await app.waitForEvent(label, "prayer-runtime-event");
    await sleep(1600); // three more passes of the ticker
    for (const label of labels) {
      const got = await app.events(label, "prayer-runtime-event");
      assert.equal(got.length, 1, `${label} heard of it once`);
      assert.deepEqual(
        Object.keys(got[0].payload),
        eventKeys,
        `${label}: every key, in order`,
      );
      assert.deepEqual(got[0].payload, { ...reminder, sound: null }, label);
    }
  });

  test("the same hand-over from ring is refused and the schedule stays", async () => {
    const atMs = Date.now();
    const fromRing = ringReminder(`e2e:from-ring:${atMs}`, atMs);
    const refused = await app.tryInvoke(
      "ring",
      "sync_runtime_schedule_command",
      { payload: { events: [fromRing] } },
    );
    assert.deepEqual(refused, {
      ok: false,
      error: "This command is restricted to the main window",
    });
    // A malformed one is refused for its argument first, whoever sends it.
    const malformed = await app.tryInvoke(
      "ring",
      "sync_runtime_schedule_command",
      { payload: { events: [{ id: "x" }] } },
    );
    assert.deepEqual(malformed, {
      ok: false,
      error:
        "invalid args `payload` for command `sync_runtime_schedule_command`: missing field `atMs`",
    });

    await sleep(1200);
    for (const label of labels) {
      const ids = (await app.events(label, "prayer-runtime-event")).map(
        (e) => e.payload.id,
      );
      assert.deepEqual(ids, [reminder.id], label);
    }
  });
});
