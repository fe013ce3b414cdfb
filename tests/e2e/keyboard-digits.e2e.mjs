// Digits from an Arabic keyboard in the real program: on an X keyboard whose number row gives Arabic-Indic
// digits (and on the Persian one, Extended Arabic-Indic), the keys typed into a settings number box read
// as 0-9; the number is saved, and the range check keeps its text.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { start } from "./lib/harness.mjs";
import {
  openSettings,
  present,
  press,
  save,
  storedConfig,
  text,
  waitUntil,
} from "./lib/settings.mjs";

let app;
const LEAD = 'input[data-field="lead"]';

before(async () => {
  app = await start();
  await present(app, ".header-context > button");
  await openSettings(app);
  await press(app, "#settings-tab-2");
  await present(app, LEAD);
  const win = await app.waitForMappedWindow("ولسك");
  await app.x("xdotool", "windowactivate", "--sync", String(win));
});

after(async () => {
  if (app) assert.equal(await app.stop(), 0);
});

const shown = () =>
  app.evaluate("main", (s) => document.querySelector(s).value, LEAD);

// Empties the lead box, gives it the focus and types the keys on the given keyboard layout.
async function typeOn(layout, digits) {
  await app.x("setxkbmap", ...layout);
  await app.evaluate(
    "main",
    (s) => {
      const box = document.querySelector(s);
      box.scrollIntoView({ block: "center" });
      box.value = "";
      box.focus();
    },
    LEAD,
  );
  await app.x("xdotool", "type", "--delay", "100", digits);
  await waitUntil(
    `${digits} typed`,
    async () => (await shown()).length === digits.length,
  );
  return shown();
}

test("Arabic-Indic keys go into the lead box as 0-9 and the number is saved; the range check holds", async () => {
  assert.equal(
    await typeOn(["-layout", "ara", "-variant", "digits"], "٤٥"),
    "45",
  );
  await save(app);
  await waitUntil(
    "the saved lead",
    async () => (await storedConfig(app))?.lead === 45,
  );
  assert.equal(typeof (await storedConfig(app)).lead, "number");

  assert.equal(await typeOn(["-layout", "ir"], "۱۵۰"), "150");
  assert.equal(
    await text(app, "#settings-error-lead"),
    "أدخل قيمة من 0 إلى 120.",
  );
  assert.equal(
    await app.evaluate(
      "main",
      () => document.querySelector("#btn-save").disabled,
    ),
    true,
  );
});
