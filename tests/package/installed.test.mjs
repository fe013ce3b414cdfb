// The program as the Debian package installs it (under SALVEK_INSTALLED_PREFIX, default /usr): started
// from its menu entry's command line on a fresh profile, it shows its seven windows with the main window
// titled "ولسك" and its page drawn from the page set inside the program, its engine runs the installed
// helper program, and it quits cleanly on SIGTERM.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";

import { parseExec } from "../e2e/lib/desktop-entry.mjs";
import { start, waitFor } from "../e2e/lib/harness.mjs";

const prefix = process.env.SALVEK_INSTALLED_PREFIX ?? "/usr";
const id = "local.salvek.companion";
const MAIN_TITLE = "ولسك";

function entryValues(file) {
  const values = {};
  for (const line of fs.readFileSync(file, "utf8").split("\n")) {
    const m = line.match(/^([A-Za-z0-9-]+(?:\[[^\]]+\])?)=(.*)$/);
    if (m) values[m[1]] = m[2];
  }
  return values;
}

/** The program a command name runs, found through PATH as a launcher finds it. */
function onPath(command) {
  for (const dir of (process.env.PATH ?? "").split(":")) {
    const candidate = path.join(dir, command);
    try {
      fs.accessSync(candidate, fs.constants.X_OK);
      return candidate;
    } catch {
      /* not here */
    }
  }
  return null;
}

/** The ids of the processes below `root`, read from /proc. */
function descendants(root) {
  const parent = new Map();
  for (const name of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, "utf8");
      parent.set(+name, +stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
    } catch {
      /* gone */
    }
  }
  const below = [];
  for (const pid of parent.keys()) {
    for (let p = parent.get(pid); p; p = parent.get(p)) {
      if (p === root) {
        below.push(pid);
        break;
      }
    }
  }
  return below;
}

test(
  "the installed program starts from its menu entry and quits on SIGTERM",
  { timeout: 180000 },
  async () => {
    const entry = entryValues(
      path.join(prefix, "share/applications", `${id}.desktop`),
    );
    assert.equal(entry.Name, MAIN_TITLE);
    assert.equal(entry.Icon, id);
    assert.ok(entry.GenericName, "a generic name");
    assert.ok(
      entry.Categories.split(";").includes("Utility"),
      entry.Categories,
    );
    const exec = parseExec(entry.Exec);
    assert.ok(
      !exec.includes("--autostart"),
      "only the login entry starts hidden",
    );
    const program = onPath(exec[0]);
    assert.equal(
      program,
      path.join(prefix, "bin", "salvek"),
      "the menu entry runs the installed program",
    );
    for (const size of ["16x16", "256x256"])
      assert.ok(
        fs.existsSync(
          path.join(prefix, "share/icons/hicolor", size, "apps", `${id}.png`),
        ),
        size,
      );

    const app = await start({ program, args: exec.slice(1), devtools: false });
    let code;
    try {
      const main = await app.waitForMappedWindow(MAIN_TITLE, 60000);
      const titles = await waitFor(
        "seven windows",
        async () => {
          const found = [];
          for (const w of await app.windowIds())
            found.push([w, await app.windowTitle(w)]);
          return found.filter(([, t]) => t?.startsWith(MAIN_TITLE)).length === 7
            ? found
            : null;
        },
        30000,
      );
      const named = titles.filter(([, t]) => t?.startsWith(MAIN_TITLE));
      assert.equal(
        new Set(named.map(([, t]) => t)).size,
        7,
        "seven distinct titles",
      );
      for (const [w, t] of named)
        assert.equal(
          await app.isMapped(w),
          t === MAIN_TITLE,
          `${t}: only the main window shows`,
        );

      // The page is drawn: a blank or unloaded window is one colour, the day page has text and pictures.
      await waitFor(
        "the main page drawn",
        async () => {
          const colours = await app.x(
            "sh",
            "-c",
            `import -window ${main} png:- | identify -format %k -`,
          );
          return Number(colours) > 64;
        },
        60000,
        500,
      );

      const helper = path.join(prefix, "libexec", "salvek", "salvek-engine");
      await waitFor(
        "the engine's helpers running the installed helper program",
        () =>
          descendants(app.pid).some((pid) => {
            try {
              return fs.readlinkSync(`/proc/${pid}/exe`) === helper;
            } catch {
              return false;
            }
          }),
        30000,
      );
    } finally {
      code = await app.stop();
    }
    assert.equal(code, 0, `a clean quit on SIGTERM; output:\n${app.output()}`);
  },
);
