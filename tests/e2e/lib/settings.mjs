// Driving the settings page and the day page of the main window from end-to-end tests.

// The settings save's own words, as the page shows them.
export const SAVED = "تم حفظ التفضيلات محليًا.";
// The save button's line once the draft is the saved settings.
export const SAVED_STATUS = "إعدادات الصلاة والصارم محفوظة";
export const SAVE_FAILED = "تعذر الحفظ المحلي؛ صدّر إعداداتك قبل إغلاق الصفحة.";

export const main = (app) => app.page("main");

export const text = (app, selector) =>
  app.evaluate(
    "main",
    (s) => document.querySelector(s)?.textContent ?? null,
    selector,
  );

export async function waitUntil(what, check, timeoutMs = 10000) {
  const end = Date.now() + timeoutMs;
  let last;
  for (;;) {
    last = await check();
    if (last) return last;
    if (Date.now() > end)
      throw new Error(
        `timed out waiting for ${what} (last: ${JSON.stringify(last)})`,
      );
    await new Promise((r) => setTimeout(r, 50));
  }
}

// Playwright's own selector waits fail in this engine's main page; a plain query is polled instead.
export const present = (app, selector) =>
  waitUntil(selector, () =>
    app.evaluate("main", (s) => document.querySelector(s) !== null, selector),
  );

export const isHidden = (app, selector) =>
  app.evaluate("main", (s) => document.querySelector(s).hidden, selector);

// A value put into a control as the user's typing or choosing would, with its events.
export const enter = (app, selector, value, type = "input") =>
  app.evaluate(
    "main",
    ([s, v, t]) => {
      const control = document.querySelector(s);
      control.focus();
      control.value = v;
      control.dispatchEvent(new Event(t, { bubbles: true }));
    },
    [selector, value, type],
  );

// A click dispatched in the page: quicker than a pointer click, for the buttons that only lead somewhere.
export const press = (app, selector) =>
  app.evaluate("main", (s) => document.querySelector(s).click(), selector);

// Saves the settings page's draft once the save button takes it, and waits for the saved status.
export async function save(app) {
  await waitUntil(
    "the save button enabled",
    async () =>
      !(await app.evaluate(
        "main",
        () => document.querySelector("#btn-save").disabled,
      )),
  );
  await press(app, "#btn-save");
  await waitUntil(
    "the saved status",
    async () => (await text(app, "#settingsSaveStatus")) === SAVED_STATUS,
  );
}

export const storedConfig = (app) =>
  app.evaluate("main", () => JSON.parse(localStorage.getItem("salvek.config")));

export async function openSettings(app) {
  await press(app, ".header-context > button");
  await present(app, "#settings-panel-0");
}

// The settings page's data tab, once its calendar card takes an export.
export async function openDataTab(app) {
  await openSettings(app);
  await press(app, "#settings-tab-4");
  await waitUntil("the calendar card", () =>
    app.evaluate("main", () => {
      const b = document.querySelector("#exportPrayerCalendar");
      return b !== null && !b.disabled && b.checkVisibility();
    }),
  );
}

export async function onSettings(app) {
  const there = await app.evaluate(
    "main",
    () => document.querySelector("#settings-panel-0") !== null,
  );
  if (!there) await openSettings(app);
}

export async function openDay(app) {
  await press(app, "header nav a");
  await present(app, "#timelineTrack [data-plan]");
}

// Today's adhan times on the day page's timeline, by prayer id.
export const dayTimes = (app, dateKey) =>
  app.evaluate(
    "main",
    (key) =>
      Object.fromEntries(
        [...document.querySelectorAll("#timelineTrack [data-plan]")]
          .filter((b) => b.dataset.plan.startsWith(`${key}:`))
          .map((b) => [
            b.dataset.plan.split(":")[1],
            b.querySelector(".timeline-adhan").textContent,
          ]),
      ),
    dateKey,
  );

export const dateKeyIn = (zone) =>
  new Intl.DateTimeFormat("en-CA", { timeZone: zone }).format(new Date());
