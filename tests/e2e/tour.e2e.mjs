// The onboarding tour and About in the real program: the tour on a fresh profile's first visible start
// (not again, and not while started hidden at login), start at login enabled from the tour and from a
// settings save with a quoted Exec line, About from the tray, the logo and the footer, and neither over
// the prayer screen.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";

import { execOfEntry } from "./lib/desktop-entry.mjs";
import { repoRoot, start, waitFor } from "./lib/harness.mjs";
import { clickTray } from "./lib/tray.mjs";

const program =
  process.env.SALVEK_E2E_PROGRAM ??
  path.join(repoRoot, "build", "test", "salvek");
const shots = process.env.SALVEK_E2E_SHOTS ?? "";
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const entryOf = (app) =>
  path.join(app.dirs.config, "autostart", "local.salvek.companion.desktop");

const cardTitle = (app) =>
  app.evaluate(
    "main",
    () =>
      document.querySelector(".salvek-tour .tour-card h2")?.textContent ?? null,
  );

// A real click in the main window (the page's own input path), after the visibility polyfill.
async function click(app, selector) {
  await app.polyfill("main");
  await app.page("main").click(selector, { force: true });
}

// With SALVEK_E2E_SHOTS set, a picture of the whole screen into that folder.
async function shot(app, name) {
  if (shots === "") return;
  fs.mkdirSync(shots, { recursive: true });
  // Two frames painted, and a moment for the window to show them (and a step's target search to settle).
  await app.evaluate(
    "main",
    () =>
      new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))),
  );
  await sleep(500);
  await app.x("import", "-window", "root", path.join(shots, `${name}.png`));
}

describe("a fresh profile's first visible start", () => {
  let app;
  let exec = null;

  before(async () => {
    app = await start({ tray: true, tour: true });
  });
  after(async () => {
    await app?.stop({ keepDirs: true });
  });

  test("shows the tour, which walks its steps and enables start at login", async () => {
    assert.equal(
      await waitFor("the tour", () => cardTitle(app)),
      "مهم: ولسك هيوقف استخدامك للجهاز وقت الصلاة",
    );
    await shot(app, "tour-0-intro");
    await click(app, ".tour-card .tour-primary");
    const titles = [];
    for (let i = 1; i <= 6; i += 1) {
      titles.push(await cardTitle(app));
      await shot(app, `tour-${i}`);
      if (i < 6) await click(app, ".tour-card .tour-primary");
    }
    assert.deepEqual(titles, [
      "المكان والمواقيت",
      "متى أنبّهك؟",
      "مسار يومك",
      "الفتح المؤقت وتسجيل الصلاة",
      "جرّب قبل ما تبدأ",
      "ولسك شغّال في الخلفية",
    ]);
    // The last step points at the start-up card and offers start at login.
    assert.equal(
      await app.evaluate(
        "main",
        () =>
          document.querySelector("#settings-panel-3 .settings-native-card h2")
            ?.textContent,
      ),
      "تشغيل ولسك",
    );
    await click(app, ".tour-startup button");
    await waitFor("the enabled status", () =>
      app.evaluate(
        "main",
        () =>
          document.querySelector(".tour-startup [role=status]")?.textContent ===
          "مفعّل ✓",
      ),
    );
    exec = execOfEntry(entryOf(app));
    assert.deepEqual(exec, [fs.realpathSync(program), "--autostart"]);
    assert.equal(
      await app.evaluate(
        "main",
        () => JSON.parse(localStorage.getItem("salvek.config")).launchAtLogin,
      ),
      true,
    );
    await shot(app, "tour-6-enabled");

    // The skip confirmation, then back, then the closing card and the end on the place panel.
    await click(app, ".tour-card .tour-skip");
    assert.equal(await cardTitle(app), "هتتخطّى الجولة؟");
    await shot(app, "tour-skip");
    await click(app, ".tour-card .tour-primary");
    await click(app, ".tour-card .tour-primary");
    assert.equal(await cardTitle(app), "بداية موفقة مع ولسك");
    await shot(app, "tour-7-closing");
    await click(app, ".tour-card .tour-primary");
    const after = await app.evaluate("main", () => ({
      tour: document.querySelector(".salvek-tour") !== null,
      outcome: JSON.parse(localStorage.getItem("salvek.onboarding.v1")).status,
      tab: document
        .querySelector("#settings-tab-0")
        ?.getAttribute("aria-selected"),
    }));
    assert.deepEqual(after, { tour: false, outcome: "completed", tab: "true" });
  });

  test("a settings save removes and writes the entry as the check box says, and stops at an unreadable one", async () => {
    await click(app, "#settings-tab-3");
    await click(app, "#launchAtLogin");
    await click(app, "#btn-save");
    await waitFor("the entry removed", () => !fs.existsSync(entryOf(app)));
    await click(app, "#launchAtLogin");
    await click(app, "#btn-save");
    await waitFor("the entry written", () => fs.existsSync(entryOf(app)));
    assert.deepEqual(execOfEntry(entryOf(app)), exec);

    // An entry that cannot be read blocks the save with a text that names it; nothing is stored.
    fs.rmSync(entryOf(app));
    fs.mkdirSync(entryOf(app));
    try {
      await click(app, "#launchAtLogin");
      await click(app, "#btn-save");
      const toast = await waitFor("the refusal", () =>
        app.evaluate(
          "main",
          () => document.querySelector(".toast")?.textContent,
        ),
      );
      assert.ok(toast.includes(entryOf(app)), toast);
      assert.equal(
        await app.evaluate(
          "main",
          () => JSON.parse(localStorage.getItem("salvek.config")).launchAtLogin,
        ),
        true,
      );
    } finally {
      fs.rmdirSync(entryOf(app));
    }
  });

  test("About opens from the tray, the logo and the footer", async () => {
    const aboutOpen = () =>
      app.evaluate(
        "main",
        () => document.querySelector(".salvek-about") !== null,
      );
    await app.invoke("main", "__test_tray_menu", { id: "about" });
    await waitFor("About from the tray", aboutOpen);
    await shot(app, "about-top");
    await app.evaluate("main", () => {
      const box = document.querySelector(".salvek-about");
      for (const d of box.querySelectorAll("details")) d.open = true;
      box.scrollTop = box.scrollHeight;
    });
    await shot(app, "about-bottom");
    // A narrow window: the box reaches 12 px from the edges and its text is smaller.
    const ids = [];
    for (const id of await app.windowIds("ولسك"))
      if (await app.isMapped(id)) ids.push(id);
    await app.x("xdotool", "windowsize", ids[0], "500", "760");
    await waitFor("the narrow look", () =>
      app.evaluate(
        "main",
        () =>
          getComputedStyle(document.querySelector(".salvek-about")).fontSize ===
          "12px",
      ),
    );
    await shot(app, "about-narrow");
    await app.x("xdotool", "windowsize", ids[0], "1280", "900");
    await app.x("xdotool", "key", "Escape");
    await waitFor("About closed", async () => !(await aboutOpen()));

    await click(app, ".salvek-about-logo");
    await waitFor("About from the logo", aboutOpen);
    await click(app, ".salvek-about-close");
    await waitFor("About closed", async () => !(await aboutOpen()));

    await app.evaluate("main", () =>
      document
        .querySelector("header nav a")
        ?.dispatchEvent(new MouseEvent("click", { bubbles: true })),
    );
    await waitFor("the day page", () =>
      app.evaluate(
        "main",
        () => document.querySelector("#homeFooterLinks button") !== null,
      ),
    );
    await click(app, "#homeFooterLinks button");
    await waitFor("About from the footer", aboutOpen);
    await click(app, ".salvek-about-close");
  });

  test("over the prayer screen neither About nor the tour opens; About open when it starts closes", async () => {
    const has = (selector) =>
      app.evaluate(
        "main",
        (sel) => document.querySelector(sel) !== null,
        selector,
      );
    const blocks = () =>
      app.evaluate("main", () =>
        document.documentElement.classList.contains("strict-final-active"),
      );
    await app.invoke("main", "__test_tray_menu", { id: "about" });
    await waitFor("About", () => has(".salvek-about"));
    // The settings page's preview of the prayer screen: the real screen, blocking the window.
    await app.evaluate("main", () =>
      window.dispatchEvent(
        new CustomEvent("salvek-preview-final", {
          detail: JSON.parse(localStorage.getItem("salvek.config")),
        }),
      ),
    );
    await waitFor("the prayer screen", blocks);
    assert.equal(
      await has(".salvek-about"),
      false,
      "About closed when the screen started",
    );
    await app.invoke("main", "__test_tray_menu", { id: "about" });
    await app.evaluate("main", () =>
      window.dispatchEvent(new Event("salvek-start-tour")),
    );
    await sleep(1000);
    assert.equal(await has("#strictFinalCard"), true);
    assert.deepEqual(
      [await has(".salvek-about"), await has(".salvek-tour")],
      [false, false],
    );
    await shot(app, "prayer-screen-no-about");
    await app.evaluate("main", () =>
      document
        .querySelector('.strict-final-preview [aria-label="إنهاء المعاينة"]')
        .click(),
    );
    await waitFor("the screen gone", async () => !(await blocks()));
    await app.invoke("main", "__test_tray_menu", { id: "about" });
    await waitFor("About after the screen", () => has(".salvek-about"));
    await click(app, ".salvek-about-close");
  });

  test("the next start on the same profile shows no tour; a start at login neither, until shown", async () => {
    await app.stop({ keepDirs: true });
    const dirs = app.dirs;
    app = await start({ tray: true, tour: true, dirs });
    // The settings want start at login, but the entry is gone: the start check says so and changes nothing.
    assert.equal(
      await waitFor("the start check", () =>
        app.evaluate(
          "main",
          () => document.querySelector("#quickToastMessage")?.textContent,
        ),
      ),
      "إعداد التشغيل مع لينكس يحتاج مراجعة من الإعدادات؛ لم نغيّره تلقائيًا.",
    );
    assert.equal(fs.existsSync(entryOf(app)), false);
    await sleep(1000);
    assert.equal(await cardTitle(app), null);
    await app.stop({ keepDirs: true });

    // A fresh profile started by the entry's command: hidden, so no tour until the window is shown.
    app = await start({
      tray: true,
      tour: true,
      program: exec[0],
      args: exec.slice(1),
    });
    await sleep(1500);
    assert.equal(
      await app.invoke("main", "plugin:window|is_visible", {}),
      false,
    );
    assert.equal(await cardTitle(app), null);
    // While DevTools is attached every page counts as visible: the click on the icon that shows the
    // window is made without it, so the page sees its visibility change as a user's would.
    await app.disconnect();
    await clickTray(app);
    await sleep(2000);
    await app.reconnect();
    assert.equal(
      await waitFor("the tour once shown", () => cardTitle(app)),
      "مهم: ولسك هيوقف استخدامك للجهاز وقت الصلاة",
    );
  });
});
