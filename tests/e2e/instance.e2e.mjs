// The single instance and the profile folder at their edges, as an unlucky user and another local user
// meet them: a profile folder that cannot be written, no runtime folder, hand-over connections that
// never end, a removed socket, an instance that does not answer, and another user's listener. Needs
// root (a read-only mount, a second uid).
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";

import { labels, makeEnvironmentDirs, start } from "./lib/harness.mjs";
import { launch } from "./lib/launch.mjs";

const IDENTIFIER = "local.salvek.companion";
const OTHER_UID = 4242;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const asRoot = process.getuid?.() === 0;

async function until(what, fn, timeoutMs = 10000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const v = await fn();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

/** A shared temporary folder of our own (mode 1777), standing in for /tmp. */
function sharedTmp(root, name) {
  const dir = path.join(root, name);
  fs.mkdirSync(dir);
  fs.chmodSync(dir, 0o1777);
  return dir;
}

/** Connects to the socket, writes `data`; resolves with how long the host took to close it (ms). */
function closedAfter(socketPath, data) {
  return new Promise((resolve, reject) => {
    const started = Date.now();
    const socket = net.createConnection(socketPath);
    socket.on("error", () => {}); // a reset while writing is the host dropping us
    socket.on("connect", () => {
      if (data) socket.write(data);
    });
    socket.on("close", () => resolve(Date.now() - started));
    setTimeout(() => {
      socket.destroy();
      reject(new Error("the host kept the connection"));
    }, 10000);
  });
}

describe(
  "single instance and profile folder",
  { skip: !asRoot && "needs root" },
  () => {
    let app;
    let tmp;
    let folder;
    let socketPath;
    let launchEnv;
    const dirs = makeEnvironmentDirs();

    before(async () => {
      tmp = sharedTmp(dirs.root, "tmp");
      folder = path.join(tmp, `${IDENTIFIER}-${process.getuid()}`);
      socketPath = path.join(folder, `${IDENTIFIER}.sock`);
      // No runtime folder: the lock and the socket fall back to the shared temporary folder. The data
      // folder is read-only for the program. A launch that cannot reach it tells the user in a
      // notification.
      app = await start({
        dirs,
        env: { XDG_RUNTIME_DIR: undefined, TMPDIR: tmp },
        readOnlyDirs: [dirs.data],
        notifications: true,
      });
      launchEnv = { ...app.env };
      delete launchEnv.SALVEK_DEVTOOLS_PORT;
    });
    after(async () => {
      if (app) {
        try {
          process.kill(app.pid, "SIGCONT");
        } catch {
          /* gone */
        }
        assert.equal(await app.stop(), 0);
      }
    });

    test("a profile folder that cannot be written is said, and no page gets a store that forgets", async () => {
      assert.match(
        app.output(),
        /profile: cannot write the profile folder .*Read-only file system; nothing is stored in this session/,
      );
      for (const label of labels) {
        const refused = await app.evaluate(label, () =>
          ["localStorage", "indexedDB"].map((name) => {
            try {
              return window[name] ? "open" : "none";
            } catch (e) {
              return e.name;
            }
          }),
        );
        assert.deepEqual(refused, ["SecurityError", "SecurityError"], label);
      }
      await app
        .page("main")
        .waitForFunction(
          () =>
            document.querySelector("#runtimeStatus > span")?.textContent ===
            "تعذر الحفظ المحلي؛ صدّر إعداداتك.",
          null,
          { timeout: 5000 },
        );
    });

    test("without a runtime folder the lock and the socket are in a folder of the user's own", () => {
      const st = fs.lstatSync(folder);
      assert.ok(st.isDirectory());
      assert.equal(st.mode & 0o777, 0o700);
      assert.equal(st.uid, process.getuid());
      assert.deepEqual(fs.readdirSync(folder).sort(), [
        `${IDENTIFIER}.lock`,
        `${IDENTIFIER}.sock`,
      ]);
    });

    test("hand-over connections that pass the size or the time limit are dropped", async () => {
      // Thirty connections, each a line of 1 MiB without its end: dropped for their size, at once.
      const megabyte = Buffer.alloc(1 << 20, "x");
      const flood = await Promise.all(
        Array.from({ length: 30 }, () => closedAfter(socketPath, megabyte)),
      );
      for (const ms of flood) assert.ok(ms < 2500, `dropped after ${ms} ms`);
      // One that never finishes its line: dropped at the time limit.
      const slow = await closedAfter(socketPath, '{"args":["salvek"],');
      assert.ok(slow >= 2500 && slow < 8000, `dropped after ${slow} ms`);
      // A real hand-over still arrives.
      await app.invoke("main", "hide_main");
      assert.equal((await launch(launchEnv)).code, 0);
      await until("main shown", () =>
        app.invoke("main", "plugin:window|is_visible"),
      );
    });

    test("a removed socket is listened on again, and a later launch still hands over", async () => {
      fs.unlinkSync(socketPath);
      await until("the socket back", () => fs.existsSync(socketPath), 3000);
      await app.invoke("main", "hide_main");
      const second = await launch(launchEnv);
      assert.equal(second.code, 0, second.output);
      await until("main shown", () =>
        app.invoke("main", "plugin:window|is_visible"),
      );
    });

    test("a lock held by an instance that does not answer ends the launch with a message, before the profile", async () => {
      process.kill(app.pid, "SIGSTOP");
      try {
        fs.unlinkSync(socketPath);
        const second = await launch(launchEnv);
        assert.equal(second.code, 1, second.output);
        assert.match(
          second.output,
          /single instance: another instance holds .* but no instance of this user answers on .*; not starting a second instance on the same profile/,
        );
        // The data folder is writable for this launch: it made no profile there.
        assert.deepEqual(fs.readdirSync(dirs.data), []);
        // The user, who expected a window, hears why none comes.
        await app.x("dunstctl", "close-all"); // the history holds the closed ones
        const history = await app.x("dunstctl", "history");
        assert.match(history, /ولسك — يعمل بالفعل/);
      } finally {
        process.kill(app.pid, "SIGCONT");
      }
      await until("the socket back", () => fs.existsSync(socketPath), 3000);
    });

    test("a launch hands over only to a listener of the same user", async () => {
      // Another user's listener in a folder of ours (it got in while the folder was open), holding the
      // lock: a launch must neither hand its arguments over nor start a second instance.
      // (Beside our test folders, which the other user cannot enter.)
      const otherTmp = fs.mkdtempSync(
        path.join(os.tmpdir(), "salvek-e2e-other-"),
      );
      fs.chmodSync(otherTmp, 0o1777);
      const theirFolder = path.join(
        otherTmp,
        `${IDENTIFIER}-${process.getuid()}`,
      );
      fs.mkdirSync(theirFolder, { mode: 0o777 });
      fs.chmodSync(theirFolder, 0o777);
      const received = path.join(otherTmp, "received");
      const listener = spawn(
        process.execPath,
        [
          "-e",
          `const fs = require("fs");
           require("net").createServer((s) => s.on("data", (d) => fs.appendFileSync(process.argv[2], d)))
             .listen(process.argv[1], () => console.log("listening"));`,
          path.join(theirFolder, `${IDENTIFIER}.sock`),
          received,
        ],
        {
          uid: OTHER_UID,
          gid: OTHER_UID,
          stdio: ["ignore", "pipe", "inherit"],
        },
      );
      try {
        await new Promise((resolve, reject) => {
          listener.stdout.once("data", resolve);
          listener.once("exit", (code) =>
            reject(new Error(`the listener ended with ${code}`)),
          );
        });
        fs.chmodSync(theirFolder, 0o700);
        // Their process holds the lock (a live pid and its program name, as the lock file keeps them).
        const exe = path.basename(fs.readlinkSync(`/proc/${listener.pid}/exe`));
        fs.writeFileSync(
          path.join(theirFolder, `${IDENTIFIER}.lock`),
          `${listener.pid}\n${exe}\n${os.hostname()}\n`,
        );
        const env = {
          ...launchEnv,
          TMPDIR: otherTmp,
          XDG_DATA_HOME: path.join(otherTmp, "data"),
        };
        const launched = await launch(env, ["--from-another-launch"]);
        assert.equal(launched.code, 1, launched.output);
        assert.match(
          launched.output,
          /the listener there belongs to another user/,
        );
        assert.equal(fs.existsSync(received), false, "they got nothing");
        assert.equal(fs.existsSync(env.XDG_DATA_HOME), false);
      } finally {
        listener.kill("SIGKILL");
        fs.rmSync(otherTmp, { recursive: true, force: true });
      }
    });
  },
);
