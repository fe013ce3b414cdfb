// The program starts as the real host: seven windows with their exact titles, only `main` shown, every
// page served from the page set compiled into the executable under its policy.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import path from "node:path";
import { test } from "node:test";

import { labels, repoRoot, sleep, start, waitFor } from "./lib/harness.mjs";
import { loadAdhanHelper } from "./lib/bundle.mjs";
import { processTree } from "./lib/processes.mjs";
import { windowTitles } from "./lib/windows.mjs";

const titles = windowTitles;

// The engine prints its context report (GL type, surface, switches) as it starts, before any page loads.
const engineReport = /qt\.webenginecontext|GL Type:/;

test("seven windows with their titles, only main mapped, every page on our secure origin", async () => {
  const app = await start();
  try {
    assert.doesNotMatch(
      app.output(),
      engineReport,
      "no engine report on a normal start",
    );
    for (const label of labels) {
      const ids = await app.windowIds(titles[label]);
      assert.equal(ids.length, 1, `one X window titled ${titles[label]}`);
      assert.equal(
        await app.isMapped(ids[0]),
        label === "main",
        `${label} mapped only when main`,
      );
    }
    const managed = (await app.wmList()).filter((w) => w.pid === app.pid);
    assert.deepEqual(
      managed.map((w) => w.title),
      [titles.main],
    );

    for (const label of labels) {
      const where = await app.evaluate(label, () => ({
        origin: location.origin,
        secure: isSecureContext,
        label: window.__SALVEK_BRIDGE__?.label,
      }));
      assert.deepEqual(
        where,
        { origin: "salvek://localhost", secure: true, label },
        label,
      );
    }
  } finally {
    assert.equal(await app.stop(), 0);
  }
});

test("an inline script without its hash does not run, eval is refused", async () => {
  const app = await start();
  try {
    const result = await app.evaluate("main", async () => {
      const violations = [];
      document.addEventListener("securitypolicyviolation", (e) =>
        violations.push(e.violatedDirective),
      );
      const s = document.createElement("script");
      s.textContent = "window.__inlineRan = true;";
      document.head.appendChild(s);
      // Code typed into DevTools may eval; the page's own string timer is the page's eval.
      window.__evalRan = false;
      setTimeout("window.__evalRan = true", 0);
      await new Promise((r) => setTimeout(r, 200));
      return {
        inlineRan: window.__inlineRan === true,
        evalRan: window.__evalRan,
        violations,
      };
    });
    assert.equal(result.inlineRan, false);
    assert.equal(result.evalRan, false);
    assert.ok(
      result.violations.some((d) => d.startsWith("script-src")),
      `violations: ${result.violations}`,
    );
  } finally {
    assert.equal(await app.stop(), 0);
  }
});

test("every page loads with dist/ out of reach of the program", async () => {
  const dist = path.join(repoRoot, "dist");
  const app = await start({ hideDirs: fs.existsSync(dist) ? [dist] : [] });
  try {
    for (const label of labels) {
      const page = await app.evaluate(label, () => ({
        title: document.title,
        scripts: [...document.scripts].filter((s) => s.src).length,
        mounted: document.getElementById("root")?.childElementCount ?? 0,
      }));
      assert.equal(page.title, "ولسك", label);
      assert.ok(page.scripts >= 1, `${label} has its module script`);
      assert.ok(page.mounted >= 1, `${label} mounted a view`);
    }
  } finally {
    assert.equal(await app.stop(), 0);
  }
});

test("a release build opens no DevTools port whatever its environment says", async (t) => {
  const program = path.join(repoRoot, "build", "release", "salvek");
  if (!fs.existsSync(program)) {
    t.skip("build/release/salvek is not built");
    return;
  }
  const other = await new Promise((resolve) => {
    const srv = net.createServer().listen(0, "127.0.0.1", () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
  });
  // Every way the engine takes a DevTools port: the variable, its own switch variable, the command line.
  const app = await start({
    program,
    devtools: false,
    args: [`--remote-debugging-port=${other}`],
    env: {
      QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${other}`,
      QTWEBENGINE_CHROMIUM_FLAGS: `--remote-debugging-port=${other}`,
    },
  });
  const listening = (port) =>
    new Promise((resolve) => {
      const socket = net.connect(port, "127.0.0.1");
      socket.once("connect", () => (socket.destroy(), resolve(true)));
      socket.once("error", () => resolve(false));
    });
  try {
    await app.waitForMappedWindow(titles.main);
    await new Promise((r) => setTimeout(r, 500));
    assert.equal(
      await listening(app.port),
      false,
      `port ${app.port} is closed`,
    );
    assert.equal(await listening(other), false, `port ${other} is closed`);
    assert.doesNotMatch(
      app.output(),
      /DevTools listening|Remote debugging server/,
    );
  } finally {
    assert.equal(await app.stop(), 0);
  }
});

test("the engine report comes back when asked for; the user's own logging rules still apply", async () => {
  const cases = [
    { env: { SALVEK_ENGINE_REPORT: "1" }, report: true },
    {
      env: { QT_LOGGING_RULES: "qt.webenginecontext.info=true" },
      report: true,
    },
    {
      env: { QT_LOGGING_RULES: "qt.webengine.libraryinfo.debug=true" },
      report: false,
      also: /qt\.webengine\.libraryinfo: Qt WebEngine process path/,
    },
  ];
  for (const { env, report, also } of cases) {
    const app = await start({ env });
    try {
      const what = JSON.stringify(env);
      if (report) assert.match(app.output(), engineReport, what);
      else assert.doesNotMatch(app.output(), engineReport, what);
      if (also) assert.match(app.output(), also, what);
    } finally {
      assert.equal(await app.stop(), 0);
    }
  }
});

// KiB of the engine library's code resident in one process.
function engineCodeKib(pid) {
  let kib = 0;
  let engineCode = false;
  for (const line of fs
    .readFileSync(`/proc/${pid}/smaps`, "utf8")
    .split("\n")) {
    const mapping = line.match(
      /^[0-9a-f]+-[0-9a-f]+ (\S+) \S+ \S+ \S+\s*(.*)$/,
    );
    if (mapping)
      engineCode =
        mapping[1] === "r-xp" && /libQt6WebEngineCore/.test(mapping[2]);
    else if (engineCode && line.startsWith("Rss:"))
      kib += Number(line.split(/\s+/)[1]);
  }
  return kib;
}

test("the engine's helpers run the program's helper, which gives back its code pages when told", async () => {
  const app = await start();
  try {
    const helper = path.join(
      path.dirname(
        fs.realpathSync(path.join(repoRoot, "build", "test", "salvek")),
      ),
      "salvek-engine",
    );
    const engine = processTree(app.pid).filter((p) =>
      p.args.some((a) => a.startsWith("--type=")),
    );
    const renderers = engine.filter((p) => p.args.includes("--type=renderer"));
    assert.ok(
      engine.some((p) => p.args.includes("--type=zygote")),
      "a zygote",
    );
    assert.equal(renderers.length, 1, "one renderer for the seven pages");
    for (const p of engine)
      assert.equal(
        p.exe,
        helper,
        `${p.args.find((a) => a.startsWith("--type="))} runs ${helper}`,
      );

    // The signal the host sends (the C library's first real-time signal plus five, by name so that the
    // C library's count is the one used): the renderer lets go of the engine's code, keeps running and
    // comes back with what it runs.
    const [renderer] = renderers;
    await app.evaluate("main", () => document.title);
    const before = engineCodeKib(renderer.pid);
    execFileSync("kill", ["-s", "RTMIN+5", String(renderer.pid)]);
    // Read at once and a few times more: a renderer still building its pages maps back what it runs
    // within a fraction of a second.
    let after = Infinity;
    for (let i = 0; i < 10 && after >= before / 2; i += 1) {
      await new Promise((r) => setTimeout(r, 20));
      after = Math.min(after, engineCodeKib(renderer.pid));
    }
    assert.ok(
      after < before / 2,
      `engine code resident ${before} KiB, then ${after} KiB`,
    );
    assert.equal(await app.evaluate("main", () => 6 * 7), 42);
    assert.equal(
      await app.evaluate("ring", () => typeof document.body),
      "object",
    );
    assert.deepEqual(
      processTree(app.pid)
        .filter((p) => p.args.includes("--type=renderer"))
        .map((p) => p.pid),
      [renderer.pid],
      "the same renderer",
    );
  } finally {
    assert.equal(await app.stop(), 0);
  }
});

test("windows that stand still give back the code their pages ran", async () => {
  const app = await start();
  try {
    const renderer = processTree(app.pid).find((p) =>
      p.args.includes("--type=renderer"),
    );
    const code = () => engineCodeKib(app.pid) + engineCodeKib(renderer.pid);
    // Past the start's own release (3 s after the seven loads), the settings page built in the shown
    // main window: it draws nothing more once built.
    await waitFor(
      "the seven first loads",
      () =>
        (app.output().match(/page loaded: /g) ?? []).length >= labels.length,
    );
    // A place whose prayers are hours away at any hour of the run: nothing counts in any window.
    const { configWithDhuhrAt } = await loadAdhanHelper();
    const { config } = configWithDhuhrAt(Date.now() + 2 * 3_600_000);
    await app.evaluate(
      "main",
      (c) => localStorage.setItem("salvek.config", JSON.stringify(c)),
      config,
    );
    await app.page("main").reload();
    await sleep(4500);
    await app.evaluate("main", () =>
      document.querySelector(".header-context > button").click(),
    );
    await waitFor("the settings page", () =>
      app.evaluate(
        "main",
        () => document.querySelector("#settings-panel-0") !== null,
      ),
    );
    await sleep(500);
    const built = code();
    let still = Infinity;
    await waitFor(
      "the code given back",
      () => {
        still = Math.min(still, code());
        return still < built * 0.7;
      },
      10000,
      250,
    ).catch(() => {});
    assert.ok(
      still < built * 0.7,
      `engine code resident ${built} KiB once the page was built, then ${still} KiB`,
    );
    // What runs again comes back: the page still answers and draws.
    await app.evaluate("main", () =>
      document.querySelector("#settings-panel-0").scrollIntoView(),
    );
    assert.equal(await app.evaluate("main", () => 6 * 7), 42);
  } finally {
    assert.equal(await app.stop(), 0);
  }
});
