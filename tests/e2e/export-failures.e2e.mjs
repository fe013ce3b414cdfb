// Exports into a download folder that cannot take them, in the real program: a read-only folder and a
// full one (a small file system filled up, in the program's own mount namespace; needs root). The
// calendar card and the records export say which it is and what to do.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { describe, test } from "node:test";

import { makeEnvironmentDirs, start } from "./lib/harness.mjs";
import { openDataTab, press, text, waitUntil } from "./lib/settings.mjs";

const READ_ONLY =
  "تعذّر حفظ ملف التقويم. السبب: مجلد التنزيلات للقراءة فقط ولا يقبل ملفات جديدة. لم نغيّر إعداداتك؛ اسمح بالكتابة فيه أو غيّر مجلد التنزيلات من إعدادات سطح المكتب، ثم صدّر مرة تانية.";
const FULL =
  "تعذّر حفظ ملف التقويم. السبب: القرص اللي عليه مجلد التنزيلات ممتلئ. لم نغيّر إعداداتك؛ فضّي مساحة على القرص، ثم صدّر مرة تانية.";
const RECORDS_FULL =
  "تعذر حفظ الملف في مجلد التنزيلات. السبب: القرص اللي عليه مجلد التنزيلات ممتلئ. فضّي مساحة على القرص، ثم صدّر مرة تانية.";

const isRoot = process.getuid?.() === 0;

/** Starts the program on a fresh home whose Downloads folder is made read-only or full for it. */
async function startWith(kind) {
  const dirs = makeEnvironmentDirs();
  const downloads = path.join(dirs.home, "Downloads");
  fs.mkdirSync(downloads);
  const app = await start({
    dirs,
    ...(kind === "read-only"
      ? { readOnlyDirs: [downloads] }
      : { fullDirs: [downloads] }),
  });
  await app.polyfill("main");
  return app;
}

async function exportCalendar(app) {
  await openDataTab(app);
  await press(app, "#exportPrayerCalendar");
  return waitUntil(
    "the export's failure",
    async () => {
      const status = await text(app, "#calendarExportStatus");
      return status?.startsWith("تعذّر") ? status : null;
    },
    20000,
  );
}

describe(
  "exports into a folder that cannot take them",
  { skip: !isRoot && "needs root (mounts)" },
  () => {
    test("a read-only download folder: the calendar card names it and what to do", async () => {
      const app = await startWith("read-only");
      try {
        assert.equal(await exportCalendar(app), READ_ONLY);
        assert.equal(
          await app.evaluate(
            "main",
            () => document.querySelector("#calendarExportPath").hidden,
          ),
          true,
        );
      } finally {
        await app.stop();
      }
    });

    test("a full download folder: the calendar card and the records export say the disk is full", async () => {
      const app = await startWith("full");
      try {
        assert.equal(await exportCalendar(app), FULL);
        await press(app, "header nav a:nth-of-type(2)");
        await waitUntil("the statistics page", () =>
          app.evaluate(
            "main",
            () => document.querySelector("#historyExport") !== null,
          ),
        );
        await press(app, "#historyExport");
        await waitUntil(
          "the records export's report",
          async () =>
            (await text(app, ".toast")) === RECORDS_FULL ? true : null,
          20000,
        );
      } finally {
        await app.stop();
      }
    });
  },
);
