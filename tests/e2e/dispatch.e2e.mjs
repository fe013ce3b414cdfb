// The application's own commands through the real bridge: exact names, argument refusals, the
// main-window guard, a widget shown on top, and quitting.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { start } from "./lib/harness.mjs";

const mainTitle = "ولسك";
const strictTitle = "ولسك — العدّاد";
const restricted = "This command is restricted to the main window";

describe("dispatch", () => {
  let app;
  before(async () => {
    app = await start();
  });
  after(async () => {
    // The last test quits the program itself; stop() then only collects the code and the desktop.
    if (app) await app.stop();
  });

  test("sync_final_focus with valid arguments from pause is restricted to main", async () => {
    const r = await app.tryInvoke("pause", "sync_final_focus", {
      endMs: Date.now() + 60000,
      pauseUntilMs: 0,
    });
    assert.deepEqual(r, { ok: false, error: restricted });
  });

  test('set_go_hint with visible "true" gets the invalid-arguments text', async () => {
    const r = await app.tryInvoke("ring", "set_go_hint", {
      visible: "true",
      progress: 0.5,
      message: "x",
    });
    assert.deepEqual(r, {
      ok: false,
      error:
        'invalid args `visible` for command `set_go_hint`: invalid type: string "true", expected a boolean',
    });
  });

  test('names match exactly: "quit", a case change and a trailing space are not commands', async () => {
    for (const name of ["quit", "Quit_app", "quit_app "]) {
      assert.deepEqual(await app.tryInvoke("main", name, {}), {
        ok: false,
        error: `Command ${name} not found`,
      });
    }
  });

  test("show_strict_widget maps strict and keeps it above other windows", async () => {
    assert.equal(await app.invoke("ring", "show_strict_widget", {}), null);
    const id = await app.waitForMappedWindow(strictTitle);
    let state = "";
    for (let i = 0; i < 50 && !/_NET_WM_STATE_ABOVE/.test(state); i++) {
      state = await app.xprop(id, "_NET_WM_STATE");
      if (!/_NET_WM_STATE_ABOVE/.test(state))
        await new Promise((r) => setTimeout(r, 100));
    }
    assert.match(state, /_NET_WM_STATE_ABOVE/);
    // Already shown: only on-top is set again, on the same native window, which stays mapped.
    assert.equal(await app.invoke("ring", "show_strict_widget", {}), null);
    assert.deepEqual(await app.windowIds(strictTitle), [id]);
    assert.equal(await app.isMapped(id), true);
    assert.equal(await app.invoke("strict", "hide_strict_widget", {}), null);
  });

  test("focus mode puts main full screen and back on the same native window", async () => {
    const id = await app.waitForMappedWindow(mainTitle);
    const stateOf = () => app.xprop(id, "_NET_WM_STATE");
    const waitState = async (re, want) => {
      let s = "";
      for (let i = 0; i < 50; i++) {
        s = await stateOf();
        if (re.test(s) === want) break;
        await new Promise((r) => setTimeout(r, 100));
      }
      return s;
    };
    assert.equal(await app.invoke("main", "start_focus_mode", {}), null);
    assert.match(
      await waitState(/_NET_WM_STATE_FULLSCREEN/, true),
      /_NET_WM_STATE_FULLSCREEN/,
    );
    assert.equal(await app.invoke("main", "end_focus_mode", {}), null);
    assert.doesNotMatch(
      await waitState(/_NET_WM_STATE_FULLSCREEN/, false),
      /_NET_WM_STATE_FULLSCREEN/,
    );
    assert.deepEqual(await app.windowIds(mainTitle), [id]);
    assert.equal(await app.isMapped(id), true);
  });

  test("quit_app ends the process with code 0", async () => {
    // The process may end before the reply travels back: do not wait for it.
    app.tryInvoke("strict", "quit_app", {}).catch(() => {});
    const code = await Promise.race([
      app.exited,
      new Promise((r) => setTimeout(() => r("still running"), 15000)),
    ]);
    assert.equal(code, 0);
  });
});
