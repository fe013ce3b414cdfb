// The keeper of the user's keys in the real program, in the orders of events that lost or brought back data
// when two stores were reconciled by notes: windows writing one key close together and a kill; a kill, then
// a start ended as it begins, then a start; a save, a full disk and an orderly quit; a manifest cut by a kill in
// the middle of a record being appended; values too large or without a text; a keeper folder open to others; and
// rounds of mixed writes from several windows, each ended by a kill at a random moment.
//
// The pages write a key as `web/frame/storage.ts` does: into web storage, then to the host with
// `keep_stored_value`; what the host answered is what the program may announce.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { describe, test } from "node:test";

import {
  makeEnvironmentDirs,
  start,
  STORAGE_HOOK_SCRIPT,
  waitFor,
} from "./lib/harness.mjs";

const IDENTIFIER = "local.salvek.companion";
const KEY = "salvek.e2eKeeperList";
const RESTORED = /استعدنا بياناتك/;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const profileOf = (dirs) => path.join(dirs.data, IDENTIFIER, "profile");
const keeperOf = (dirs) => path.join(dirs.data, IDENTIFIER, "keeper");

// Writes as a page does; resolves with the host's answer ("kept" or its error text).
function write(app, label, key, text) {
  return app.evaluate(
    label,
    async ([k, t]) => {
      try {
        if (t === null) localStorage.removeItem(k);
        else localStorage.setItem(k, t);
        await window.__SALVEK_BRIDGE__.invoke(
          "keep_stored_value",
          JSON.stringify({ key: k, text: t }),
        );
        return "kept";
      } catch (error) {
        return String(error?.message ?? error);
      }
    },
    [key, text],
  );
}

const withStorage = (dirs) =>
  start({ dirs, env: { SALVEK_TEST_PAGE_SCRIPT: STORAGE_HOOK_SCRIPT } });

// Appends `entry` to the list under KEY through the pages' own storage (read, change, write: sent to the
// host at once); `answered` waits for the window's word that all it wrote is kept.
function append(app, label, entry) {
  return app.evaluate(
    label,
    ([k, e]) => {
      const storage = window.__salvekStorage.pageStorage();
      const list = JSON.parse(storage.getItem(k) ?? "[]");
      list.push(e);
      storage.setItem(k, JSON.stringify(list));
    },
    [KEY, entry],
  );
}
const answered = (app, label) =>
  app.evaluate(label, () => window.__salvekStorage.writesKept());

const read = (app, key) =>
  app.evaluate("main", (k) => localStorage.getItem(k), key);

async function stopQuietly(app) {
  await app
    ?.stop()
    .catch((error) => console.log(`# clean-up: ${error.message}`));
}

describe("one keeper, one order", () => {
  test("two windows appending to one key 300 times in close pairs, then a kill: every entry there, in order", async () => {
    const dirs = makeEnvironmentDirs();
    let app = await withStorage(dirs);
    try {
      await waitFor("the pages' storage", async () => {
        for (const label of ["main", "ring"]) {
          if (!(await app.evaluate(label, () => !!window.__salvekStorage)))
            return false;
        }
        return true;
      });
      const expected = [];
      for (let i = 0; i < 300; i += 1) {
        await Promise.all([
          append(app, "main", `m${i}`),
          append(app, "ring", `r${i}`),
        ]);
      }
      assert.ok((await answered(app, "main")) && (await answered(app, "ring")));
      const written = JSON.parse(await read(app, KEY));
      assert.equal(
        written.length,
        600,
        "the pages' own list holds every entry",
      );
      expected.push(...written);
      await app.stop({ keepDirs: true, signal: "SIGKILL" });
      app = await start({ dirs });
      assert.deepEqual(JSON.parse(await read(app, KEY)), expected);
    } finally {
      await stopQuietly(app);
    }
  });

  test("a kill, then a start ended 0 to 600 ms after it began, then a start: the kept value is there", async () => {
    const dirs = makeEnvironmentDirs();
    let app = await start({ dirs });
    try {
      for (const delay of [0, 150, 300, 600]) {
        const text = JSON.stringify(
          `kept before the kill, then a stop after ${delay} ms`,
        );
        assert.equal(await write(app, "main", KEY, text), "kept");
        await app.stop({ keepDirs: true, signal: "SIGKILL" });
        // Ended in an orderly way by the session, before or while its pages start.
        app = await start({ dirs, devtools: false });
        await sleep(delay);
        await app.stop({ keepDirs: true, signal: "SIGTERM" });
        app = await start({ dirs });
        assert.equal(
          await read(app, KEY),
          text,
          `a stop ${delay} ms after the start`,
        );
      }
    } finally {
      await stopQuietly(app);
    }
  });

  test("the bounds: a 32 MiB value and a keep without a text are refused, and nothing of them is kept", async () => {
    const dirs = makeEnvironmentDirs();
    let app = await start({ dirs });
    try {
      assert.equal(await write(app, "main", KEY, '"small"'), "kept");
      const big = await app.evaluate(
        "go-hint",
        async (k) => {
          try {
            await window.__SALVEK_BRIDGE__.invoke(
              "keep_stored_value",
              JSON.stringify({ key: k, text: "x".repeat(32 * 1024 * 1024) }),
            );
            return "kept";
          } catch (error) {
            return String(error?.message ?? error);
          }
        },
        KEY,
      );
      assert.match(big, /more than the 10485760 that can be kept/);
      const bare = await app.evaluate(
        "go-hint",
        async (k) => {
          try {
            await window.__SALVEK_BRIDGE__.invoke(
              "keep_stored_value",
              JSON.stringify({ key: k }),
            );
            return "kept";
          } catch (error) {
            return String(error?.message ?? error);
          }
        },
        KEY,
      );
      assert.match(bare, /text/);
      assert.notEqual(bare, "kept");
      await app.stop({ keepDirs: true, signal: "SIGKILL" });
      app = await start({ dirs });
      assert.equal(
        await read(app, KEY),
        '"small"',
        "neither the refused value nor a removal",
      );
    } finally {
      await stopQuietly(app);
    }
  });
});

describe("whatever happens to the folders", () => {
  test("a save, then a full disk, then an orderly quit: the save is there at the next start", async (t) => {
    const dirs = makeEnvironmentDirs();
    try {
      execFileSync("mount", [
        "-t",
        "tmpfs",
        "-o",
        "size=400m,mode=0700",
        "tmpfs",
        dirs.data,
      ]);
    } catch (error) {
      t.skip(`a small file system cannot be mounted here: ${error.message}`);
      return;
    }
    let app;
    try {
      app = await start({ dirs });
      assert.equal(
        await write(app, "main", KEY, '"before the disk filled"'),
        "kept",
      );
      for (const [name, bs] of [
        ["filler", "1M"],
        ["filler-small", "4k"],
      ]) {
        try {
          execFileSync(
            "dd",
            ["if=/dev/zero", `of=${path.join(dirs.data, name)}`, `bs=${bs}`],
            { stdio: "ignore" },
          );
        } catch {
          // dd ends with "no space left", which is the point
        }
      }
      const refused = await write(
        app,
        "main",
        KEY,
        JSON.stringify("after the disk filled ".repeat(100_000)),
      );
      assert.notEqual(
        refused,
        "kept",
        "a write the disk cannot take is not announced",
      );
      await app.stop({ keepDirs: true, signal: "SIGTERM" });
      for (const name of ["filler", "filler-small"])
        fs.rmSync(path.join(dirs.data, name));
      app = await start({ dirs });
      assert.equal(await read(app, KEY), '"before the disk filled"');
    } finally {
      await stopQuietly(app);
      try {
        execFileSync("umount", ["-l", dirs.data]);
      } catch {
        /* already gone */
      }
    }
  });

  test("a keeper folder open to others: every write refused, nothing brought back, nothing said to be restored", async () => {
    const dirs = makeEnvironmentDirs();
    let app = await start({ dirs });
    try {
      assert.equal(await write(app, "main", KEY, '"kept"'), "kept");
      await app.stop({ keepDirs: true });
      fs.chmodSync(keeperOf(dirs), 0o755);
      app = await start({ dirs });
      assert.match(
        app.output(),
        /keeper: nothing can be kept: .*open to other users/,
      );
      const storage = await app.evaluate("main", () =>
        window.__SALVEK_BRIDGE__
          .invoke("check_storage", "{}")
          .then((r) => JSON.parse(r)),
      );
      assert.equal(
        storage.writable,
        false,
        "the pages are told a write cannot be kept",
      );
      assert.notEqual(
        await write(app, "main", KEY, null),
        "kept",
        "a removal is refused too",
      );
      await app.stop({ keepDirs: true, signal: "SIGKILL" });
      app = await start({ dirs });
      await sleep(1500);
      const shown = await app.evaluate("main", () => document.body.innerText);
      assert.doesNotMatch(shown, RESTORED);
      assert.doesNotMatch(app.output(), /put back/);
    } finally {
      await stopQuietly(app);
    }
  });

  test("a manifest cut in the middle of a record being appended: nothing set aside, no word to the user", async () => {
    const dirs = makeEnvironmentDirs();
    let app = await start({ dirs });
    try {
      assert.equal(await write(app, "main", KEY, '"kept"'), "kept");
      await app.stop({ keepDirs: true });
      const db = path.join(profileOf(dirs), "Local Storage", "leveldb");
      const manifest = path.join(
        db,
        fs.readFileSync(path.join(db, "CURRENT"), "utf8").trim(),
      );
      // A kill in the middle of appending the next edit leaves its header and the first of its bytes.
      const half = Buffer.alloc(7 + 40, 0x65);
      half.writeUInt32LE(0x12345678, 0);
      half.writeUInt16LE(200, 4);
      half[6] = 1;
      fs.appendFileSync(manifest, half);
      app = await start({ dirs });
      await sleep(1500);
      assert.doesNotMatch(app.output(), /set aside/);
      assert.deepEqual(
        fs
          .readdirSync(profileOf(dirs))
          .filter((n) => n.startsWith("Local Storage.unreadable")),
        [],
      );
      const shown = await app.evaluate("main", () => document.body.innerText);
      assert.doesNotMatch(shown, RESTORED);
      assert.equal(await read(app, KEY), '"kept"');
    } finally {
      await stopQuietly(app);
    }
  });
});

describe("rounds of writes ended by kills", () => {
  test("50 rounds of mixed writes from three windows, each killed at a random moment: what was kept is there, nothing removed comes back", async () => {
    const dirs = makeEnvironmentDirs();
    // Each key has one writing window, so the order of its answers is the order of its writes; the windows
    // write side by side. (The order of writes of one key from two windows is the first test's.)
    const owners = {
      main: ["salvek.e2eKeeperA", "salvek.e2eKeeperB"],
      ring: ["salvek.e2eKeeperC"],
      "go-hint": ["salvek.e2eKeeperD"],
    };
    const keys = Object.values(owners).flat();
    const windows = Object.keys(owners);
    // Per key: the texts whose keep was answered, in the order answered, and every text sent.
    const kept = new Map(keys.map((k) => [k, []]));
    const sentAfter = new Map(keys.map((k) => [k, []]));
    let app = await start({ dirs });
    let n = 0;
    try {
      for (let round = 0; round < 50; round += 1) {
        for (const k of keys) sentAfter.set(k, []);
        let stop = false;
        const writers = windows.map(async (label) => {
          while (!stop) {
            const mine = owners[label];
            const key = mine[Math.floor(Math.random() * mine.length)];
            const text =
              Math.random() < 0.2
                ? null
                : JSON.stringify(`${label}-${(n += 1)}`);
            sentAfter.get(key).push(text);
            const outcome = await write(app, label, key, text).catch(
              () => "gone",
            );
            if (outcome === "kept") kept.get(key).push(text);
          }
        });
        await sleep(100 + Math.random() * 900);
        stop = true;
        await app.stop({ keepDirs: true, signal: "SIGKILL" });
        await Promise.all(writers);
        app = await start({ dirs });
        for (const key of keys) {
          const now = await read(app, key);
          const answered = kept.get(key);
          const last = answered.length
            ? answered[answered.length - 1]
            : undefined;
          if (last === undefined) continue;
          // The last answered text, or one written after it whose answer the kill cut off.
          const sent = sentAfter.get(key);
          const laterSent = sent.slice(sent.lastIndexOf(last) + 1);
          assert.ok(
            now === last || laterSent.includes(now),
            `round ${round}, ${key}: ${now} where ${last} was kept (sent after it: ${laterSent.join(", ")})`,
          );
          // What the start shows becomes the baseline of the next round.
          answered.length = 0;
          answered.push(now);
        }
      }
    } finally {
      await stopQuietly(app);
    }
  });
});
