// The page/host bridge of the real program: events between windows, window rights per window, the
// external-link allow-list behind the stub opener, shared storage, and what a page cannot reach.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";

import { labels, repoRoot, start, waitFor } from "./lib/harness.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const allowed = JSON.parse(
  fs.readFileSync(path.join(repoRoot, "config", "external-links.json"), "utf8"),
).links.map((l) => l.url);

describe("bridge", () => {
  let app;
  before(async () => {
    app = await start();
    for (const label of labels) await app.recordEvents(label);
  });
  after(async () => {
    if (app) assert.equal(await app.stop(), 0);
  });

  test("an event emitted from ring reaches every window, ring included", async () => {
    await app.invoke("ring", "plugin:event|emit", {
      event: "e2e-ping",
      payload: { from: "ring", n: 1 },
    });
    for (const label of labels) {
      const got = await app.waitForEvent(label, "e2e-ping");
      assert.deepEqual(
        got,
        [{ name: "e2e-ping", payload: { from: "ring", n: 1 } }],
        label,
      );
    }
  });

  test("a host event to main reaches main only", async () => {
    await app.invoke("main", "__test_emit_to_window", {
      label: "main",
      event: "e2e-main-only",
      payload: { k: "v" },
    });
    assert.deepEqual(await app.waitForEvent("main", "e2e-main-only"), [
      { name: "e2e-main-only", payload: { k: "v" } },
    ]);
    await sleep(300);
    for (const label of labels.filter((l) => l !== "main")) {
      assert.deepEqual(await app.events(label, "e2e-main-only"), [], label);
    }
  });

  test("set_size works from ring and tells ring; main and coaching are refused", async () => {
    const before = await app.invoke("ring", "plugin:window|inner_size");
    assert.deepEqual(before, { width: 300, height: 56 });
    assert.equal(
      await app.invoke("ring", "plugin:window|set_size", {
        width: 320,
        height: 60,
      }),
      null,
    );
    assert.deepEqual(await app.invoke("ring", "plugin:window|inner_size"), {
      width: 320,
      height: 60,
    });
    const resized = await app.waitForEvent("ring", "salvek://window-resized");
    assert.deepEqual(resized.at(-1).payload, { width: 320, height: 60 });
    assert.deepEqual(
      await app.events("main", "salvek://window-resized"),
      [],
      "only the resized window hears of it",
    );

    for (const label of ["main", "coaching"]) {
      const r = await app.tryInvoke(label, "plugin:window|set_size", {
        width: 200,
        height: 200,
      });
      assert.equal(r.ok, false, label);
      assert.match(r.error, /plugin:window\|set_size not allowed/, label);
    }
    assert.deepEqual(await app.invoke("main", "plugin:window|inner_size"), {
      width: 1280,
      height: 900,
    });
  });

  test("bad arguments and unknown commands are answered with their texts", async () => {
    const bad = await app.tryInvoke("ring", "plugin:window|set_size", {
      width: "wide",
      height: 60,
    });
    assert.deepEqual(bad, {
      ok: false,
      error: "invalid args `width` for command `set_size`: expected a number",
    });
    const unknownShell = await app.tryInvoke("main", "plugin:menu|new", {});
    assert.deepEqual(unknownShell, {
      ok: false,
      error: "Command plugin:menu|new not found",
    });
    const unknownApp = await app.tryInvoke("main", "no_such_command", {});
    assert.deepEqual(unknownApp, {
      ok: false,
      error: "Command no_such_command not found",
    });
  });

  test("openExternal is refused from ring; from main it opens exactly the allowed addresses", async () => {
    const fromRing = await app.tryInvoke("ring", "plugin:shell|open", {
      url: allowed[0],
    });
    assert.equal(fromRing.ok, false);
    assert.match(fromRing.error, /plugin:shell\|open not allowed/);

    for (const url of allowed)
      assert.equal(
        await app.invoke("main", "plugin:shell|open", { url }),
        null,
        url,
      );

    const altered = [
      allowed[0] + "\n",
      allowed[0].replace("https://", "http://"),
      allowed[0].toUpperCase(),
      allowed[1] + "/",
      allowed[5].slice(0, -1),
      allowed[4].replace("://www.", "://"),
      allowed[5].replace("://", "://www."),
      allowed[4] + "?q=x",
      allowed[4] + "#here",
      "mailto:someone@example.org",
      "file:///etc/passwd",
    ];
    for (const url of altered) {
      const r = await app.tryInvoke("main", "plugin:shell|open", { url });
      assert.equal(r.ok, false, JSON.stringify(url));
    }
    // The stub opener sees each allowed address once, as its one argument, and nothing else.
    let opened = [];
    for (let i = 0; i < 50 && opened.length < allowed.length; i++) {
      await sleep(100);
      opened = app.openedUrls();
    }
    await sleep(300);
    opened = app.openedUrls();
    assert.deepEqual(
      opened.map((argv) => argv.length),
      allowed.map(() => 1),
    );
    assert.deepEqual(opened.map((argv) => argv[0]).sort(), [...allowed].sort());
  });

  test("start-at-login query is main only and false on a fresh profile", async () => {
    assert.equal(
      await app.invoke("main", "plugin:autostart|is_enabled"),
      false,
    );
    const r = await app.tryInvoke("ring", "plugin:autostart|is_enabled");
    assert.equal(r.ok, false);
    for (const key of [
      "plugin:autostart|enable",
      "plugin:autostart|disable",
      "plugin:notification|notify",
    ]) {
      assert.equal((await app.tryInvoke("main", key)).ok, false, key);
    }
  });

  test("a localStorage write in main fires storage in ring", async () => {
    await app.evaluate("ring", () => {
      window.__e2eStorage = [];
      window.addEventListener("storage", (e) =>
        window.__e2eStorage.push({ key: e.key, value: e.newValue }),
      );
    });
    await app.evaluate("main", () =>
      localStorage.setItem("salvek.e2eProbe", JSON.stringify({ at: 1 })),
    );
    let got = [];
    for (let i = 0; i < 50 && !got.length; i++) {
      await sleep(100);
      got = await app.evaluate("ring", () => window.__e2eStorage);
    }
    assert.deepEqual(got, [{ key: "salvek.e2eProbe", value: '{"at":1}' }]);
  });

  test("window queries answer for the calling window", async () => {
    assert.equal(await app.invoke("main", "plugin:window|is_visible"), true);
    assert.equal(
      await app.invoke("coaching", "plugin:window|is_visible"),
      false,
    );
    assert.equal(await app.invoke("pause", "plugin:window|scale_factor"), 1);
    const monitors = await app.invoke(
      "strict",
      "plugin:window|available_monitors",
    );
    assert.equal(monitors.length, 1);
    assert.deepEqual(monitors[0].size, { width: 1920, height: 1080 });
    assert.ok(monitors[0].workArea.size.height <= 1080);
  });

  // (window.open is not driven from here: the DevTools client pauses every new target it sees.)
  test("the page cannot leave its origin; a blank or data document is refused and the page stays", async () => {
    for (const label of ["main", "ring"]) {
      await app.evaluate(label, () => {
        window.__e2eStays = true;
      });
      for (const target of [
        "https://example.org/",
        "about:blank",
        "data:text/html,<p>x</p>",
      ]) {
        await app.evaluate(
          label,
          (t) => {
            location.href = t;
          },
          target,
        );
        await sleep(300);
        assert.deepEqual(
          await app.evaluate(label, () => [location.origin, window.__e2eStays]),
          ["salvek://localhost", true],
          `${label} ${target}`,
        );
      }
      assert.equal(await app.invoke(label, "plugin:window|scale_factor"), 1);
    }
    // A blank document that got in all the same (here from the DevTools side) gives way to the
    // window's own page.
    await app.page("ring").goto("about:blank");
    // The window's page comes back in a page object of its own (a reload makes the page anew), so the
    // pages are found again rather than the blank one watched.
    await waitFor("ring's own page with its bridge", async () => {
      await app.refreshPages();
      return app
        .evaluate("ring", () => window.__SALVEK_BRIDGE__ !== undefined)
        .catch(() => false);
    });
    assert.equal(
      app.page("ring").url(),
      "salvek://localhost/index.html?ringWidget=true",
    );
    await app.recordEvents("ring");
  });

  test("a payload nested 100,000 levels deep is refused, and the program goes on", async () => {
    const r = await app.evaluate("ring", async () => {
      const deep = "[".repeat(100000) + "]".repeat(100000);
      try {
        await window.__SALVEK_BRIDGE__.invoke(
          "plugin:event|emit",
          `{"event":"e2e-deep","payload":${deep}}`,
        );
        return "sent";
      } catch (e) {
        return e.message;
      }
    });
    assert.equal(
      r,
      "invalid args for command `plugin:event|emit`: not a JSON text",
    );
    const command = await app.evaluate("main", async () => {
      try {
        await window.__SALVEK_BRIDGE__.invoke(
          "sync_runtime_schedule_command",
          `{"payload":${'{"a":'.repeat(100000)}1${"}".repeat(100000)}}`,
        );
        return "accepted";
      } catch (e) {
        return e.message;
      }
    });
    assert.match(command, /not valid JSON \(nested deeper than 256 levels\)/);
    assert.equal(await app.invoke("ring", "plugin:window|scale_factor"), 1);
    assert.equal(app.exitCode(), null);
  });

  test("event names outside the rule are refused on emit, listen and unlisten, and reach no window", async () => {
    const names = ["has space", "<img src=x>", "nul\u0000inside"];
    for (const event of names) {
      for (const command of ["emit", "listen", "unlisten"]) {
        const r = await app.tryInvoke("main", `plugin:event|${command}`, {
          event,
          payload: 1,
        });
        assert.deepEqual(
          r,
          {
            ok: false,
            error:
              'invalid event name: only letters, digits, "-", "/", ":" and "_" are allowed',
          },
          `${command} ${JSON.stringify(event)}`,
        );
      }
    }
    await app.invoke("main", "plugin:event|emit", { event: "e2e-after-names" });
    for (const label of labels) {
      await app.waitForEvent(label, "e2e-after-names");
      const seen = (await app.events(label)).map((e) => e.name);
      for (const event of names) assert.ok(!seen.includes(event), label);
    }
  });

  test("a reply the host sends after the page was loaded anew answers none of the new page's calls", async () => {
    // Calls the host answers seconds later, then the page loaded anew at once: the new page's calls
    // count from 1 again, past its own start's, and are still open when the host answers the old ones.
    const calls = 100;
    const late = await app.evaluate(
      "go-hint",
      (n) => {
        for (let i = 1; i <= n; i += 1)
          window.__SALVEK_BRIDGE__
            .invoke(
              "__test_answer_later",
              JSON.stringify({ ms: 5000, value: "before" }),
            )
            .catch(() => {});
        return performance.timeOrigin + performance.now();
      },
      calls,
    );
    await app.page("go-hint").reload({ waitUntil: "load" });
    const answers = await app.evaluate(
      "go-hint",
      async (n) => {
        const asked = performance.timeOrigin + performance.now();
        const values = await Promise.all(
          Array.from({ length: n }, (_, i) =>
            window.__SALVEK_BRIDGE__.invoke(
              "__test_answer_later",
              JSON.stringify({ ms: 7000, value: i }),
            ),
          ),
        );
        return { asked, values: values.map((v) => JSON.parse(v)) };
      },
      calls,
    );
    await app.recordEvents("go-hint");
    // The new calls were open when the old ones were answered: otherwise this run shows nothing.
    assert.ok(
      answers.asked < late + 5000,
      `asked ${answers.asked - late} ms after the old calls`,
    );
    assert.deepEqual(
      answers.values,
      Array.from({ length: calls }, (_, i) => i),
    );
  });

  // Last: a second channel client takes the page's transport over, so this page's own bridge is spent.
  test("deleteLater, visible on the channel object, does not take the host object away", async () => {
    const r = await app.evaluate(
      "coaching",
      () =>
        new Promise(
          (resolve) =>
            new QWebChannel(qt.webChannelTransport, (ch) => {
              const host = ch.objects.salvekHost;
              const callables = Object.keys(host).filter(
                (k) =>
                  typeof host[k] === "function" &&
                  !/^(unwrap|propertyUpdate|signalEmitted)/.test(k),
              );
              host.deleteLater();
              setTimeout(() => {
                host.reply.connect((id, ok, payload) =>
                  resolve({ id, ok, payload, callables }),
                );
                host.call(99, "plugin:window|scale_factor", "{}");
              }, 300);
            }),
        ),
    );
    assert.deepEqual(r.callables.filter((k) => !k.includes("(")).sort(), [
      "call",
      "deleteLater",
    ]);
    assert.deepEqual(
      { id: r.id, ok: r.ok, scale: JSON.parse(r.payload) },
      { id: "99", ok: true, scale: 1 },
    );
  });
});
