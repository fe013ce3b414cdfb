// Start at login from the main window: the restriction for widget windows, the autostart entry with a
// quoted Exec line, an unreadable entry, the login start that the entry runs, and the refusal for a copy
// run from a temporary folder.
import { test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

import { execOfEntry } from "./lib/desktop-entry.mjs";
import { repoRoot, start } from "./lib/harness.mjs";

const program =
  process.env.SALVEK_E2E_PROGRAM ??
  path.join(repoRoot, "build", "test", "salvek");
const RESTRICTED = "This command is restricted to the main window";
const REFUSAL =
  "فك الضغط وانقل ولسك إلى مجلد دائم قبل تفعيل التشغيل مع لينكس. لم نغيّر تسجيل التشغيل الحالي.";
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

test("start at login: widgets are refused, main writes a quoted entry, an unreadable entry blocks", async () => {
  const app = await start({ tray: true });
  const entry = path.join(
    app.dirs.config,
    "autostart",
    "local.salvek.companion.desktop",
  );
  let exec = null;
  try {
    for (const [name, args] of [
      ["startup_status", {}],
      ["sync_startup_setting", { desired: true }],
    ]) {
      assert.deepEqual(
        await app.tryInvoke("ring", name, args),
        { ok: false, error: RESTRICTED },
        name,
      );
    }
    const missing = await app.tryInvoke("strict", "sync_startup_setting", {});
    assert.equal(missing.ok, false);
    assert.match(
      missing.error,
      /^invalid args `desired` for command `sync_startup_setting`/,
    );

    const before = await app.invoke("main", "startup_status", {});
    assert.deepEqual(Object.keys(before), [
      "enabled",
      "registeredHere",
      "temporary",
      "trayHost",
      "windowRulesRefused",
    ]);
    assert.equal(before.enabled, false);
    // This desktop (openbox with tint2) has a tray host and keeps the windows' rules.
    assert.equal(before.trayHost, true);
    assert.equal(before.windowRulesRefused, false);
    if (before.temporary) {
      // This checkout lies in a temporary folder itself: enabling must be refused here.
      assert.deepEqual(
        await app.tryInvoke("main", "sync_startup_setting", { desired: true }),
        {
          ok: false,
          error: REFUSAL,
        },
      );
      return;
    }
    assert.equal(
      await app.invoke("main", "sync_startup_setting", { desired: true }),
      null,
    );
    exec = execOfEntry(entry);
    assert.deepEqual(exec, [fs.realpathSync(program), "--autostart"]);
    assert.deepEqual(await app.invoke("main", "startup_status", {}), {
      enabled: true,
      registeredHere: true,
      temporary: false,
      trayHost: true,
      windowRulesRefused: false,
    });
    // The session tries the entry's program first: once it is removed, nothing is started.
    const entryText = fs.readFileSync(entry, "utf8");
    assert.ok(
      entryText.split("\n").includes(`TryExec=${fs.realpathSync(program)}`),
      entryText,
    );
    assert.ok(
      entryText.split("\n").includes("Icon=local.salvek.companion"),
      entryText,
    );
    assert.equal(
      await app.invoke("main", "plugin:autostart|is_enabled", {}),
      true,
    );

    // A folder where the entry belongs: the save is blocked with a text that names it.
    fs.rmSync(entry);
    fs.mkdirSync(entry);
    const blocked = await app.tryInvoke("main", "sync_startup_setting", {
      desired: true,
    });
    assert.equal(blocked.ok, false);
    assert.ok(blocked.error.includes(entry), blocked.error);
    fs.rmdirSync(entry);

    assert.equal(
      await app.invoke("main", "sync_startup_setting", { desired: false }),
      null,
    );
    assert.equal(fs.existsSync(entry), false);
  } finally {
    await app.stop();
  }

  if (!exec) return;
  // The entry's command starts the program hidden, in the tray.
  const login = await start({
    tray: true,
    program: exec[0],
    args: exec.slice(1),
  });
  try {
    let mapped = [];
    for (let i = 0; i < 20; i += 1) {
      await sleep(100);
      mapped = (await login.wmList()).filter((w) => w.pid === login.pid);
    }
    assert.deepEqual(mapped, [], "no window is mapped after the login start");
    assert.equal(
      await login.invoke("main", "plugin:window|is_visible", {}),
      false,
    );
  } finally {
    await login.stop();
  }
});

test("a copy run from a temporary folder is refused", async () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "salvek-unpacked-"));
  const copy = path.join(folder, "salvek");
  fs.copyFileSync(program, copy);
  fs.chmodSync(copy, 0o755);
  const app = await start({ program: copy });
  try {
    const status = await app.invoke("main", "startup_status", {});
    assert.equal(status.temporary, true);
    assert.deepEqual(
      await app.tryInvoke("main", "sync_startup_setting", { desired: true }),
      {
        ok: false,
        error: REFUSAL,
      },
    );
    assert.equal(
      fs.existsSync(path.join(app.dirs.config, "autostart")),
      false,
      "nothing was written",
    );
  } finally {
    await app.stop();
    fs.rmSync(folder, { recursive: true, force: true });
  }
});
