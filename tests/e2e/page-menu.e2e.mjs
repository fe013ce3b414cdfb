// The pages' context menu in the real program: a right click on a page (the settings page, the prayer
// screen) opens nothing, so the engine's own back, reload, save page and view source never show; a
// right click in a text field opens the edit menu (its four Arabic actions are the Qt test's).
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { start, waitFor } from "./lib/harness.mjs";
import { storePreview } from "./lib/widgets.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/**
 * The program's menus mapped on the display now (X window ids): its windows that bypass the window
 * manager without one of the program's window titles (the go hint and the coaching bubble have theirs).
 */
async function popupMenus(app) {
  const tree = await app.x("xwininfo", "-root", "-children");
  const ids = [...tree.matchAll(/^\s+(0x[0-9a-f]+)/gm)].map((m) => m[1]);
  const menus = [];
  for (const id of ids) {
    const info = await app.x("xwininfo", "-id", id).catch(() => "");
    if (!/IsViewable/.test(info) || !/Override Redirect State: yes/.test(info))
      continue;
    const wmClass = await app.x("xprop", "-id", id, "WM_CLASS").catch(() => "");
    if (!/"Salvek"\s*$/.test(wmClass)) continue;
    const title = (await app.windowTitle(id).catch(() => null)) ?? "";
    if (!title.startsWith("ولسك")) menus.push(id);
  }
  return menus;
}

describe("context menus", () => {
  let app;
  let main;

  before(async () => {
    app = await start({});
    main = await app.waitForMappedWindow("ولسك");
  });
  after(async () => {
    if (app) assert.equal(await app.stop(), 0);
  });

  /** A right click at the centre of `selector` in the main window, then the menus it opened. */
  async function rightClick(selector) {
    const [x, y] = await app.evaluate(
      "main",
      (s) => {
        const el = document.querySelector(s);
        el.scrollIntoView({ block: "center" });
        const box = el.getBoundingClientRect();
        return [
          (box.left + box.width / 2) * devicePixelRatio,
          (box.top + box.height / 2) * devicePixelRatio,
        ];
      },
      selector,
    );
    await app.x(
      "xdotool",
      "mousemove",
      "--window",
      main,
      String(Math.round(x)),
      String(Math.round(y)),
    );
    await sleep(150);
    await app.x("xdotool", "click", "3");
    await sleep(700);
    return popupMenus(app);
  }

  async function closeMenus() {
    await app.x("xdotool", "key", "Escape");
    await waitFor(
      "the menu closed",
      async () => (await popupMenus(app)).length === 0,
    );
  }

  test("the settings page: none on its text, the edit menu in a field", async () => {
    await app.evaluate("main", () =>
      document.querySelector(".header-context > button").click(),
    );
    await waitFor("the place field", () =>
      app.evaluate("main", () => document.querySelector("#placeName") !== null),
    );
    assert.deepEqual(await popupMenus(app), [], "no menu before the clicks");
    assert.deepEqual(
      await rightClick(".settings-card-subtitle"),
      [],
      "no menu on the page's text",
    );
    await app.evaluate("main", () => {
      const field = document.querySelector("#placeName");
      field.value = "البيت";
      field.focus();
      field.select();
    });
    assert.equal(
      (await rightClick("#placeName")).length,
      1,
      "the edit menu in the field",
    );
    await closeMenus();
    // the field keeps its text: the menu ran nothing
    assert.equal(
      await app.evaluate(
        "main",
        () => document.querySelector("#placeName").value,
      ),
      "البيت",
    );
  });

  test("the prayer screen: none anywhere", async () => {
    const now = Date.now();
    const preview = {
      start: now - 17000,
      ready: now - 14000,
      adhan: now + 1500,
      name: "تجربة",
      demo: true,
      variant: "ring",
      attention: "clear",
    };
    await storePreview(app, preview);
    await waitFor(
      "the prayer screen",
      () =>
        app.evaluate(
          "main",
          () => document.querySelector("#strictFinalCard") !== null,
        ),
      15000,
    );
    await sleep(800);
    for (const selector of ["#strictFinalCard h2", ".strict-final-root"]) {
      assert.deepEqual(
        await rightClick(selector),
        [],
        `no menu on ${selector}`,
      );
    }
    await app.evaluate("main", () =>
      document
        .querySelector(
          '.strict-final-preview button[aria-label="إنهاء المعاينة"]',
        )
        ?.click(),
    );
  });
});
