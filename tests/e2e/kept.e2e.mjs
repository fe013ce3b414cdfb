// What the program announced as saved is kept, in the real program: a settings save, a record and a saved
// place each survive a SIGKILL 0, 100, 500 and 1,500 ms after the announcement (the engine puts its store
// on the disk only about a minute later; the host's keeper has it at once); a store whose index cannot be read
// (CURRENT naming a missing manifest, a manifest's bytes overwritten) is set aside under its date and what
// was saved comes back, with a word to the user and on standard error; a "Local Storage" folder removed
// while the program runs refuses the next save, and what was saved is back after a restart; the X server
// ended 300 ms after a record keeps it. Screenshots go to $SALVEK_E2E_SHOTS when it is set.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { describe, test } from "node:test";

import { makeEnvironmentDirs, start } from "./lib/harness.mjs";
import {
  enter,
  openSettings,
  press,
  SAVE_FAILED,
  SAVED,
  storedConfig,
  text,
  waitUntil,
} from "./lib/settings.mjs";

const IDENTIFIER = "local.salvek.companion";
const PLACE_SAVED = "تم حفظ المكان والمواقيت.";
const RESTORED = /استعدنا بياناتك/;
const DAY = 86_400_000;
const shots = process.env.SALVEK_E2E_SHOTS;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const profileOf = (dirs) => path.join(dirs.data, IDENTIFIER, "profile");
const storeOf = (dirs) =>
  path.join(profileOf(dirs), "Local Storage", "leveldb");

async function shot(app, name) {
  if (!shots) return;
  fs.mkdirSync(shots, { recursive: true });
  await app
    .page("main")
    .screenshot({ path: path.join(shots, `kept-${name}.png`) });
}

const toast = (app) => text(app, "[role='status'].toast");
const stored = (app, key) =>
  app.evaluate(
    "main",
    (k) => JSON.parse(localStorage.getItem(k) ?? "null"),
    key,
  );

// Picks a city other than the stored one; resolves with its name as the configuration keeps it.
async function pickOtherCity(app) {
  const current = (await storedConfig(app)).city;
  const [value, city] = await app.evaluate(
    "main",
    (stored) =>
      [...document.querySelectorAll("#settingsCity option")]
        .filter((o) => o.value !== "")
        .map((o) => [o.value, o.textContent.split(" — ")[0]])
        .filter(([, name]) => name !== stored)[Math.floor(Math.random() * 5)],
    current,
  );
  await enter(app, "#settingsCity", value, "change");
  return city;
}

// The three saves, each resolving once the program announced it, with the check of a later start.
const saves = {
  async settings(app) {
    await openSettings(app);
    const city = await pickOtherCity(app);
    await waitUntil("the save button enabled", () =>
      app.evaluate("main", () => !document.querySelector("#btn-save").disabled),
    );
    await press(app, "#btn-save");
    let shown = null;
    await waitUntil(
      `the notice ${SAVED}`,
      async () => {
        shown = await toast(app);
        return shown === SAVED;
      },
      15_000,
    ).catch((error) => {
      throw new Error(
        `${error.message}; shown: ${shown}\n${app.output().slice(-3000)}`,
      );
    });
    return async (later) =>
      assert.equal(
        (await storedConfig(later)).city,
        city,
        "the saved settings",
      );
  },
  async place(app) {
    await openSettings(app);
    const city = await pickOtherCity(app);
    await press(app, "#saveLocation");
    const status = await waitUntil(
      "the place's outcome",
      () =>
        app.evaluate("main", () => {
          const shown =
            document.querySelector(".city-location-status")?.textContent ?? "";
          return shown === "" || shown === "جارٍ الحفظ…" ? null : shown;
        }),
      15_000,
    );
    assert.equal(status, PLACE_SAVED);
    return async (later) =>
      assert.equal((await storedConfig(later)).city, city, "the saved place");
  },
  async record(app) {
    // (the header may not be there yet right after a start)
    await waitUntil("the statistics tab", () =>
      app.evaluate("main", () => {
        const nav = document.querySelectorAll("header nav a")[1];
        nav?.click();
        return nav !== undefined;
      }),
    );
    await waitUntil("the statistics", () =>
      app.evaluate("main", () => !!document.querySelector("#historyPrevWeek")),
    );
    await press(app, "#historyPrevWeek");
    const key = await waitUntil("an open cell of last week", () =>
      app.evaluate("main", () => {
        const records = JSON.parse(
          localStorage.getItem("salvek.prayers") ?? "{}",
        );
        const cell = [...document.querySelectorAll("[data-record-key]")].find(
          (c) => !(c.dataset.recordKey in records),
        );
        if (!cell) return null;
        cell.click();
        return cell.dataset.recordKey;
      }),
    );
    // An open prayer of the past is reviewed first: "prayed on time" leads to the record's details.
    await waitUntil("the record dialog", () =>
      app.evaluate("main", () => {
        if (document.querySelector(".prayer-entry-dialog select")) return true;
        document
          .querySelector(".prayer-review-actions .prayer-entry-primary")
          ?.click();
        return false;
      }),
    );
    await app.evaluate("main", () => {
      const select = document.querySelector(".prayer-entry-dialog select");
      Object.getOwnPropertyDescriptor(
        HTMLSelectElement.prototype,
        "value",
      ).set.call(select, "mosque");
      select.dispatchEvent(new Event("change", { bubbles: true }));
      document
        .querySelector(".prayer-entry-dialog .prayer-entry-primary")
        .click();
    });
    await waitUntil(
      "the dialog closed",
      () =>
        app.evaluate(
          "main",
          () => !document.querySelector(".prayer-entry-dialog"),
        ),
      15_000,
    );
    return async (later) => {
      const records = await stored(later, "salvek.prayers");
      assert.equal(records?.[key]?.place, "mosque", `the record ${key}`);
    };
  },
};

// A profile with a tracking start two weeks back, so that last week's prayers can be recorded.
async function seeded(dirs) {
  const app = await start({ dirs });
  const startKey = new Date(Date.now() - 14 * DAY).toISOString().slice(0, 10);
  await app.evaluate(
    "main",
    (day) => localStorage.setItem("salvek.trackingStart", JSON.stringify(day)),
    startKey,
  );
  await app.page("main").reload({ waitUntil: "load" });
  await app.refreshPages();
  return app;
}

describe("what was announced as saved is kept", () => {
  test("a SIGKILL 0, 100, 500 and 1,500 ms after a settings save, a record and a saved place", async () => {
    const dirs = makeEnvironmentDirs();
    let app = await seeded(dirs);
    let restores = 0;
    try {
      for (const delay of [0, 100, 500, 1500]) {
        for (const [kind, save] of Object.entries(saves)) {
          const check = await save(app);
          await sleep(delay);
          await app.stop({ keepDirs: true, signal: "SIGKILL" });
          app = await start({ dirs });
          await check(app);
          const restored =
            /keeper: the web store missed what was kept; put back: /.test(
              app.output(),
            );
          if (restored) restores += 1;
          console.log(
            `# ${kind}, killed ${delay} ms after the announcement: kept${restored ? " (put back)" : ""}`,
          );
        }
      }
      console.log(
        `# the keeper put back what the engine lost after ${restores} of 12 kills`,
      );
    } finally {
      await stopQuietly(app);
    }
  });
});

// The last stop of a test: a failure to clean up does not hide the test's own.
async function stopQuietly(app) {
  await app
    .stop()
    .catch((error) => console.log(`# clean-up: ${error.message}`));
}

// Before the pages run: the tour counts as done (as the harness has it), and every notice the main window
// shows is noted, however briefly it shows.
const NOTING_SCRIPT =
  "try { if (!localStorage.getItem('salvek.onboarding.v1')) localStorage.setItem('salvek.onboarding.v1', " +
  "JSON.stringify({ status: 'skipped', at: 0 })); } catch (e) {}" +
  "window.__notices = []; new MutationObserver(() => { for (const el of document.querySelectorAll(" +
  "'#quickToastMessage, [role=status].toast')) { const t = el.textContent; " +
  "if (t && !window.__notices.includes(t)) window.__notices.push(t); } })" +
  ".observe(document, { subtree: true, childList: true, characterData: true });";
const notices = (app) => app.evaluate("main", () => window.__notices ?? []);

// Starts on `dirs`, noting the main window's notices.
const startNoting = (dirs) =>
  start({ dirs, env: { SALVEK_TEST_PAGE_SCRIPT: NOTING_SCRIPT } });

// Starts on `dirs` and waits for the main window's word that the data came back; resolves with it too.
async function startRestored(dirs) {
  const app = await startNoting(dirs);
  const word = await waitUntil(
    "the word that the data came back",
    async () => (await notices(app)).find((t) => RESTORED.test(t)) ?? null,
    15_000,
  ).catch(async (error) => {
    throw new Error(
      `${error.message}; notices: ${JSON.stringify(await notices(app))}\n${app.output()}`,
    );
  });
  return [app, word];
}

describe("a store the engine cannot read, or loses", () => {
  const damages = [
    {
      what: "CURRENT names a missing manifest",
      damage: (store) =>
        fs.writeFileSync(path.join(store, "CURRENT"), "MANIFEST-999999\n"),
    },
    {
      what: "the manifest's bytes are overwritten",
      damage: (store) => {
        const name = fs
          .readFileSync(path.join(store, "CURRENT"), "utf8")
          .trim();
        const manifest = path.join(store, name);
        fs.writeFileSync(
          manifest,
          Buffer.alloc(fs.statSync(manifest).size, 0x5a),
        );
      },
    },
  ];
  for (const [n, { what, damage }] of damages.entries()) {
    test(`${what}: the store is set aside, the saved data comes back, the user is told`, async () => {
      const dirs = makeEnvironmentDirs();
      let app = await seeded(dirs);
      try {
        const checks = [];
        // A record and a saved place (a settings save would change the same city).
        for (const save of [saves.record, saves.place])
          checks.push(await save(app));
        assert.equal(await app.stop({ keepDirs: true }), 0);
        const store = storeOf(dirs);
        assert.ok(
          fs.existsSync(path.join(store, "CURRENT")),
          "the engine wrote its store",
        );
        damage(store);
        const logs = fs.readdirSync(store).filter((f) => f.endsWith(".log"));

        let word;
        [app, word] = await startRestored(dirs);
        for (const check of checks) await check(app);
        const aside = fs
          .readdirSync(profileOf(dirs))
          .filter((f) => f.startsWith("Local Storage.unreadable-"));
        assert.equal(aside.length, 1, "one store set aside");
        assert.match(
          aside[0],
          /^Local Storage\.unreadable-\d{4}-\d\d-\d\d-\d{6}$/,
        );
        const kept = path.join(profileOf(dirs), aside[0], "leveldb");
        assert.deepEqual(
          fs.readdirSync(kept).filter((f) => f.endsWith(".log")),
          logs,
          "nothing of it deleted",
        );
        assert.ok(word.includes(aside[0]), `the notice names it: ${word}`);
        assert.match(
          app.output(),
          /web store: cannot be read \(.+\); set aside as /,
        );
        await shot(app, `set-aside-${n}`);
        // Told once: a later start on the new store says nothing of it.
        assert.equal(await app.stop({ keepDirs: true }), 0);
        app = await startNoting(dirs);
        await sleep(1000);
        assert.deepEqual(
          (await notices(app)).filter((t) => RESTORED.test(t)),
          [],
        );
        for (const check of checks) await check(app);
      } finally {
        await stopQuietly(app);
      }
    });
  }

  test("Local Storage removed while the program runs: the next save is refused, what was saved is back after a restart", async () => {
    const dirs = makeEnvironmentDirs();
    let app = await start({ dirs });
    try {
      const check = await saves.settings(app);
      fs.rmSync(path.join(profileOf(dirs), "Local Storage"), {
        recursive: true,
        force: true,
      });
      const city = await pickOtherCity(app);
      await press(app, "#btn-save");
      await waitUntil(
        `the notice ${SAVE_FAILED}`,
        async () => (await toast(app)) === SAVE_FAILED,
        15_000,
      );
      assert.notEqual(
        (await storedConfig(app)).city,
        city,
        "the refused save changed nothing",
      );
      assert.match(
        app.output(),
        /profile: the profile folder cannot keep a write: .*Local Storage: is missing/,
      );
      assert.equal(await app.stop({ keepDirs: true }), 0);
      app = await start({ dirs });
      await check(app);
    } finally {
      await stopQuietly(app);
    }
  });

  test("the X server ended 300 ms after a record: the record is there after a restart", async () => {
    const dirs = makeEnvironmentDirs();
    let app = await seeded(dirs);
    try {
      const check = await saves.record(app);
      await sleep(300);
      process.kill(app.xServerPid, "SIGTERM");
      const code = await Promise.race([
        app.exited,
        sleep(20_000).then(() => "still running"),
      ]);
      assert.notEqual(
        code,
        "still running",
        "the program ends with its display",
      );
      console.log(`# the program ended with ${code} once its display had gone`);
      await app.stop({ keepDirs: true }).catch(() => {});
      app = await start({ dirs });
      await check(app);
    } finally {
      await stopQuietly(app);
    }
  });
});

// Ten years of records, as a long use leaves them.
function tenYearsOfRecords() {
  const records = {};
  const first = Date.UTC(2016, 0, 1);
  for (let day = 0; day < 3650; day += 1) {
    const dateKey = new Date(first + day * DAY).toISOString().slice(0, 10);
    for (const prayer of ["fajr", "dhuhr", "asr", "maghrib", "isha"]) {
      const key = `${dateKey}:${prayer}`;
      records[key] = {
        key,
        dateKey,
        prayer,
        place: "mosque",
        recordedAt: first + day * DAY,
      };
    }
  }
  return records;
}

describe("exports into the download folder", () => {
  test("a kill during a slowed calendar and records export leaves no file under its final name; the next start clears what was left", async (t) => {
    const dirs = makeEnvironmentDirs();
    // The program's temporary folder on another file system than the download folder.
    const temporary = fs.mkdtempSync("/dev/shm/salvek-e2e-tmp-");
    if (fs.statSync(temporary).dev === fs.statSync(dirs.home).dev) {
      fs.rmSync(temporary, { recursive: true, force: true });
      t.skip("/dev/shm is the temporary folder's file system");
      return;
    }
    const downloads = path.join(dirs.home, "Downloads");
    const slow = {
      TMPDIR: temporary,
      SALVEK_TEST_SAVE_DELAY_MS: "4000",
      SALVEK_TEST_PAGE_SCRIPT: NOTING_SCRIPT,
    };
    const staged = () =>
      fs.existsSync(downloads)
        ? fs.readdirSync(downloads).filter((f) => /^\.salvek-.*\.part$/.test(f))
        : [];
    const finals = () =>
      fs.existsSync(downloads)
        ? fs.readdirSync(downloads).filter((f) => !f.startsWith("."))
        : [];
    let app = await start({ dirs, env: slow });
    try {
      const records = tenYearsOfRecords();
      await app.evaluate(
        "main",
        (text) => localStorage.setItem("salvek.prayers", text),
        JSON.stringify(records),
      );
      await app.page("main").reload({ waitUntil: "load" });
      await app.refreshPages();
      // The calendar: the download folder is missing, made at the save; killed while the bytes are written.
      await openSettings(app);
      await press(app, "#settings-tab-4");
      await waitUntil("the calendar card", () =>
        app.evaluate("main", () => {
          const b = document.querySelector("#exportPrayerCalendar");
          return b !== null && !b.disabled;
        }),
      );
      await press(app, "#exportPrayerCalendar");
      await waitUntil("the calendar staged", () => staged().length === 1);
      assert.deepEqual(
        finals(),
        [],
        "nothing under a final name while it is written",
      );
      await app.stop({ keepDirs: true, signal: "SIGKILL" });
      assert.deepEqual(finals(), [], "nor after the kill");

      // The records: the engine's download into the temporary folder, then the copy, killed on its way.
      app = await start({ dirs, env: slow });
      assert.deepEqual(staged(), [], "the start removed the cut calendar");
      assert.match(
        app.output(),
        /downloads: removed .*\.salvek-.*\.part, left by an earlier run/,
      );
      await app.evaluate("main", () =>
        document.querySelectorAll("header nav a")[1].click(),
      );
      await waitUntil("the export button", () =>
        app.evaluate("main", () => !!document.querySelector("#historyExport")),
      );
      await press(app, "#historyExport");
      await waitUntil(
        "the records staged",
        () => staged().length === 1,
        30_000,
      );
      assert.deepEqual(
        finals(),
        [],
        "nothing under a final name while it is copied",
      );
      await app.stop({ keepDirs: true, signal: "SIGKILL" });
      assert.deepEqual(finals(), [], "nor after the kill");
      assert.ok(
        fs.readdirSync(temporary).some((f) => /^Salvek-/.test(f)),
        "the staging folder the kill left",
      );

      app = await start({ dirs, env: { TMPDIR: temporary } });
      assert.deepEqual(staged(), []);
      assert.deepEqual(
        fs.readdirSync(temporary).filter((f) => /^Salvek-/.test(f)),
        [],
        "staging folders cleared",
      );
    } finally {
      await stopQuietly(app);
      fs.rmSync(temporary, { recursive: true, force: true });
    }
  });
});
