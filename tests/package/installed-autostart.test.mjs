// Start at login for an installed program: the test build installed like the package (under
// SALVEK_INSTALLED_PREFIX, default /usr) writes its autostart entry for the installed program, and the
// entry's command line is that program with --autostart.
import assert from "node:assert/strict";
import path from "node:path";
import { test } from "node:test";

import { execOfEntry } from "../e2e/lib/desktop-entry.mjs";
import { start } from "../e2e/lib/harness.mjs";

const prefix = process.env.SALVEK_INSTALLED_PREFIX ?? "/usr";
const program = path.join(prefix, "bin", "salvek");

test(
  "the start-at-login entry points at the installed program",
  { timeout: 180000 },
  async () => {
    const app = await start({ program });
    try {
      const before = await app.invoke("main", "startup_status", {});
      assert.deepEqual(before, {
        enabled: false,
        registeredHere: false,
        temporary: false,
        trayHost: false,
        windowRulesRefused: false,
      });
      await app.invoke("main", "sync_startup_setting", { desired: true });
      const entry = path.join(
        app.dirs.config,
        "autostart",
        "local.salvek.companion.desktop",
      );
      assert.deepEqual(execOfEntry(entry), [program, "--autostart"]);
      assert.deepEqual(await app.invoke("main", "startup_status", {}), {
        enabled: true,
        registeredHere: true,
        temporary: false,
        trayHost: false,
        windowRulesRefused: false,
      });
    } finally {
      assert.equal(await app.stop(), 0);
    }
  },
);
