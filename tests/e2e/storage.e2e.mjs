// Saves that cannot be kept, in the real program: a full local storage and a profile disk (a small tmpfs
// under XDG_DATA_HOME) that fills while the program runs each turn a settings save and a saved place into
// a failure the user sees, with nothing announced as saved; once there is room the same buttons save, and
// what they saved survives a restart, as does what was saved before the disk filled. One copy per profile
// whatever is removed from the runtime folder; a 1 GiB download moved into a download folder on another
// file system without the host holding it in memory. The tmpfs, the lock and the download need root.
// Screenshots go to $SALVEK_E2E_SHOTS when it is set.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { describe, test } from "node:test";

import { makeEnvironmentDirs, start } from "./lib/harness.mjs";
import { launch } from "./lib/launch.mjs";
import {
  enter,
  openSettings,
  present,
  press,
  SAVE_FAILED,
  SAVED,
  storedConfig,
  text,
  waitUntil,
} from "./lib/settings.mjs";

const IDENTIFIER = "local.salvek.companion";
const PLACE_FAILED = "تعذر حفظ المكان؛ حاول مجددًا.";
const STATUS_FAILED = "تعذر الحفظ المحلي؛ صدّر إعداداتك من تبويب البيانات.";
const asRoot = process.getuid?.() === 0;
const shots = process.env.SALVEK_E2E_SHOTS;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function shot(app, name) {
  if (!shots) return;
  fs.mkdirSync(shots, { recursive: true });
  await app
    .page("main")
    .screenshot({ path: path.join(shots, `storage-${name}.png`) });
}

// Picks a ready city other than the stored one (with `longer`, the one of the longest name, so that the
// stored settings grow); resolves with its name as the configuration keeps it.
async function pickOtherCity(app, longer = false) {
  const current = (await storedConfig(app)).city;
  const [value, city] = await app.evaluate(
    "main",
    ([stored, longest]) => {
      const others = [...document.querySelectorAll("#settingsCity option")]
        .filter((o) => o.value !== "")
        .map((o) => [o.value, o.textContent.split(" — ")[0]])
        .filter(([, name]) => name !== stored);
      if (longest) others.sort((a, b) => b[1].length - a[1].length);
      return others[0];
    },
    [current, longer],
  );
  if (longer)
    assert.ok(
      city.length > current.length,
      `${city} is longer than ${current}`,
    );
  await enter(app, "#settingsCity", value, "change");
  return city;
}

const toast = (app) => text(app, "[role='status'].toast");
const saveEnabled = (app) =>
  app.evaluate("main", () => !document.querySelector("#btn-save").disabled);

// The settings save, with the outcome the user sees.
async function saveSettings(app, expected) {
  await waitUntil("the save button enabled", () => saveEnabled(app));
  await press(app, "#btn-save");
  return waitUntil(`the notice ${expected}`, async () => {
    const shown = await toast(app);
    return shown === expected ? shown : null;
  });
}

// The saved place, with the outcome the location card shows ("" while it saves).
async function savePlace(app) {
  await press(app, "#saveLocation");
  return waitUntil("the place's outcome", () =>
    app.evaluate("main", () => {
      const status =
        document.querySelector(".city-location-status")?.textContent ?? "";
      return status === "جارٍ الحفظ…" ? null : status;
    }),
  );
}

describe("saves that cannot be kept", () => {
  test("a full local storage: the save says so, stays dirty, and the same button saves once there is room", async () => {
    const dirs = makeEnvironmentDirs();
    let app = await start({ dirs });
    try {
      await openSettings(app);
      // A write that replaces a value with one no longer still fits a full storage; this one grows.
      const city = await pickOtherCity(app, true);
      // Fill this origin's storage to within a character of its quota.
      const keys = await app.evaluate("main", () => {
        let size = 1 << 20;
        let n = 0;
        while (size >= 1) {
          try {
            localStorage.setItem(`e2e.filler.${n}`, "x".repeat(size));
            n += 1;
          } catch {
            size = Math.floor(size / 2);
          }
        }
        return n;
      });
      assert.ok(keys > 0);
      await saveSettings(app, SAVE_FAILED);
      assert.notEqual((await storedConfig(app)).city, city);
      assert.equal(await saveEnabled(app), true, "the same button retries");
      await shot(app, "full-local-storage");

      await app.evaluate(
        "main",
        (n) => {
          for (let i = 0; i < n; i += 1)
            localStorage.removeItem(`e2e.filler.${i}`);
        },
        keys,
      );
      await saveSettings(app, SAVED);
      assert.equal((await storedConfig(app)).city, city);
      assert.equal(await app.stop({ keepDirs: true }), 0);
      app = await start({ dirs });
      assert.equal(
        (await storedConfig(app)).city,
        city,
        "kept across a restart",
      );
    } finally {
      await app.stop();
    }
  });

  test(
    "a profile disk that fills while the program runs: saves fail visibly, and are kept once there is room",
    { skip: !asRoot && "needs root (a tmpfs)" },
    async () => {
      const dirs = makeEnvironmentDirs();
      execFileSync("mount", [
        "-t",
        "tmpfs",
        "-o",
        "size=96m",
        "tmpfs",
        dirs.data,
      ]);
      const filler = path.join(dirs.data, "filler");
      let app;
      try {
        app = await start({ dirs });
        await openSettings(app);
        const before = await pickOtherCity(app);
        await saveSettings(app, SAVED);
        // The engine puts the write on the disk a few seconds later: wait for the store's log to take it.
        const store = path.join(
          dirs.data,
          IDENTIFIER,
          "profile",
          "Local Storage",
          "leveldb",
        );
        // The engine keeps the values' text as UTF-16.
        const onDisk = (value) =>
          fs
            .readdirSync(store)
            .filter((f) => f.endsWith(".log"))
            .some((f) =>
              fs
                .readFileSync(path.join(store, f))
                .includes(Buffer.from(value, "utf16le")),
            );
        const saved = Date.now();
        await waitUntil(
          "the first save on the disk",
          () => onDisk(before),
          70_000,
        );
        console.log(
          `# the engine wrote the save to its store ${Date.now() - saved} ms after it`,
        );

        // Another program fills the disk.
        try {
          execFileSync("dd", ["if=/dev/zero", `of=${filler}`, "bs=1M"], {
            stdio: "ignore",
          });
        } catch {
          /* dd ends with "no space left" */
        }
        const after = await pickOtherCity(app);
        await saveSettings(app, SAVE_FAILED);
        assert.equal(
          (await storedConfig(app)).city,
          before,
          "the stored settings stay",
        );
        assert.equal(await saveEnabled(app), true, "the same button retries");
        await waitUntil(
          "the storage warning",
          async () =>
            (await text(app, "#settingsSaveStatus")) === STATUS_FAILED,
        );
        assert.equal(await savePlace(app), PLACE_FAILED);
        assert.equal(
          (await storedConfig(app)).city,
          before,
          "the stored place stays",
        );
        assert.match(
          app.output(),
          /profile: the profile folder cannot keep a write: .*bytes free/,
        );
        await shot(app, "full-disk");

        fs.rmSync(filler);
        await waitUntil(
          "the host's word that the profile keeps writes again",
          () =>
            /profile: the profile folder keeps writes again/.test(app.output()),
        );
        await saveSettings(app, SAVED);
        assert.equal((await storedConfig(app)).city, after);
        assert.equal(await app.stop({ keepDirs: true }), 0);
        app = await start({ dirs });
        assert.equal(
          (await storedConfig(app)).city,
          after,
          "kept across a restart",
        );
      } finally {
        await app?.stop({ keepDirs: true });
        try {
          execFileSync("umount", [dirs.data]);
        } catch {
          /* not mounted */
        }
        fs.rmSync(dirs.root, { recursive: true, force: true });
      }
    },
  );
});

describe("one copy per profile", () => {
  test("with the lock file or the socket removed a second launch hands over, and the first keeps its socket", async () => {
    const app = await start({});
    try {
      const socket = path.join(app.dirs.runtime, `${IDENTIFIER}.sock`);
      const lock = path.join(app.dirs.runtime, `${IDENTIFIER}.lock`);
      const env = { ...app.env };
      delete env.SALVEK_DEVTOOLS_PORT;
      for (const removed of [[lock], [socket], [lock, socket]]) {
        for (const file of removed) fs.rmSync(file, { force: true });
        await waitUntil("the socket", () => fs.existsSync(socket), 3000);
        const inode = fs.statSync(socket).ino;
        await app.invoke("main", "hide_main");
        const second = await launch(env);
        assert.equal(second.code, 0, `${removed}: ${second.output}`);
        assert.equal(
          fs.statSync(socket).ino,
          inode,
          `${removed}: the first keeps its socket`,
        );
        await waitUntil("main shown by the hand-over", () =>
          app.invoke("main", "plugin:window|is_visible"),
        );
      }
      assert.equal(app.exitCode(), null, "the first copy still runs");
    } finally {
      assert.equal(await app.stop(), 0);
    }
  });
});

// The host's resident size and its peak (kB) from /proc.
function memory(pid) {
  const status = fs.readFileSync(`/proc/${pid}/status`, "utf8");
  const kb = (name) =>
    Number(status.match(new RegExp(`^${name}:\\s+(\\d+) kB`, "m"))[1]);
  return { rss: kb("VmRSS"), peak: kb("VmHWM") };
}

describe(
  "downloads",
  { skip: !asRoot && "needs root (a tmpfs, the peak's reset)" },
  () => {
    test("a 1 GiB download moves into a download folder on another file system within a few MiB of the host", async () => {
      const dirs = makeEnvironmentDirs();
      const downloads = path.join(dirs.home, "Downloads");
      fs.mkdirSync(downloads);
      execFileSync("mount", [
        "-t",
        "tmpfs",
        "-o",
        "size=1200m",
        "tmpfs",
        downloads,
      ]);
      let app;
      try {
        app = await start({ dirs });
        await sleep(4000); // the start's own pages given back (the host's code pages go 3 s after the loads)
        const startRss = memory(app.pid).rss;
        await app.recordEvents("main");
        // The page's file: the engine keeps a blob the page makes in the host process (its browser process),
        // whatever the host does with the download; it is made first, and the download is measured after it.
        await app.evaluate("main", async () => {
          const chunk = new Uint8Array(1 << 20);
          for (let i = 0; i < chunk.length; i += 1) chunk[i] = i & 0xff;
          const blob = new Blob(Array.from({ length: 1024 }, () => chunk));
          await blob.slice(blob.size - 1).arrayBuffer(); // the whole blob is with the engine
          window.__e2eBlob = URL.createObjectURL(blob);
        });
        const blobRss = memory(app.pid).rss;
        fs.writeFileSync(`/proc/${app.pid}/clear_refs`, "5"); // the peak starts again from here
        await app.evaluate("main", () => {
          const link = document.createElement("a");
          link.href = window.__e2eBlob;
          link.download = "big.bin";
          document.body.append(link);
          link.click();
          link.remove();
        });
        const [finished] = await app.waitForEvent(
          "main",
          "download-finished",
          180_000,
        );
        const saved = path.join(downloads, "big.bin");
        assert.equal(finished.payload.path, saved, JSON.stringify(finished));
        assert.equal(fs.statSync(saved).size, 1 << 30);
        const { peak } = memory(app.pid);
        console.log(
          `# host resident ${startRss} kB at the start, ${blobRss} kB with the page's blob, peak ${peak} kB during the download`,
        );
        assert.ok(
          peak - blobRss < 100 * 1024,
          `the host's peak grew by ${(peak - blobRss) >> 10} MiB`,
        );
      } finally {
        await app?.stop({ keepDirs: true });
        try {
          execFileSync("umount", [downloads]);
        } catch {
          /* not mounted */
        }
        fs.rmSync(dirs.root, { recursive: true, force: true });
      }
    });
  },
);
