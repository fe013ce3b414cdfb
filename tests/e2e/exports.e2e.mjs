// The calendar export card in the real program: the card's text lands byte for byte in the XDG download
// folder under the dated name, a second export of the same period gets the " (2)" name, the desktop opener
// is asked for the folder (one argument), and the card shows where the file went.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";

import { start, waitFor } from "./lib/harness.mjs";
import { openDataTab, press, text } from "./lib/settings.mjs";

let app;

before(async () => {
  app = await start();
  await app.polyfill("main");
});

after(async () => {
  await app?.stop();
});

/**
 * Records the arguments the page hands to save_prayer_calendar. The bridge object is frozen, so the
 * messages are read one level down, where the web channel's transport sends them to the host.
 */
function recordSaves() {
  return app.evaluate("main", () => {
    const transport = window.qt.webChannelTransport;
    const send = transport.send.bind(transport);
    window.__savedCalendars = [];
    const argsOf = (value) => {
      if (typeof value === "string") {
        try {
          const parsed = JSON.parse(value);
          if (parsed && typeof parsed.content === "string") return parsed;
        } catch {
          return null;
        }
      } else if (value && typeof value === "object") {
        for (const v of Object.values(value)) {
          const found = argsOf(v);
          if (found) return found;
        }
      }
      return null;
    };
    transport.send = (message) => {
      if (String(message).includes("save_prayer_calendar")) {
        const found = argsOf(JSON.parse(message));
        if (found) window.__savedCalendars.push(found);
      }
      return send(message);
    };
  });
}

async function exportOnce(count) {
  await press(app, "#exportPrayerCalendar");
  await waitFor(
    `export ${count}`,
    async () =>
      (await app.evaluate("main", () => window.__savedCalendars.length)) >=
        count &&
      (await app.evaluate(
        "main",
        () => !document.querySelector("#calendarExportPath").hidden,
      )),
  );
  const sent = await app.evaluate(
    "main",
    (i) => window.__savedCalendars[i],
    count - 1,
  );
  return { sent, shown: await text(app, "#calendarExportPath") };
}

describe("calendar export card", () => {
  test("exports into the download folder, never over a file, and opens the folder", async () => {
    await openDataTab(app);
    await recordSaves();
    // The folder must exist: the host never makes it (a missing one is "Downloads folder is unavailable").
    const downloads = path.join(app.dirs.home, "Downloads");
    fs.mkdirSync(downloads);

    const first = await exportOnce(1);
    const name = `salvek-calendar-${first.sent.startDate}-to-${first.sent.endDate}.ics`;
    assert.equal(first.shown, path.join(downloads, name));
    assert.ok(
      fs
        .readFileSync(first.shown)
        .equals(Buffer.from(first.sent.content, "utf8")),
      "the file holds the card's text byte for byte",
    );
    assert.match(first.sent.content, /^BEGIN:VCALENDAR\r\n/);

    const second = await exportOnce(2);
    assert.equal(
      second.shown,
      path.join(downloads, name.replace(/\.ics$/, " (2).ics")),
    );
    assert.ok(
      fs
        .readFileSync(second.shown)
        .equals(Buffer.from(second.sent.content, "utf8")),
    );
    assert.ok(fs.existsSync(first.shown), "the first file is kept");

    await waitFor("the opener called twice", () =>
      app.openedUrls().length >= 2 ? true : null,
    );
    assert.deepEqual(app.openedUrls(), [[downloads], [downloads]]);
    assert.ok(
      (await text(app, "#calendarExportStatus")).length > 0,
      "a status line says it is saved",
    );
  });
});
