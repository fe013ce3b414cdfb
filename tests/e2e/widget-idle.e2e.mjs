// @alongside: this file waits most of its time, so the runner starts it alongside the others.
//
// A ring widget planned five minutes ahead in a program started as at login, with no DevTools client
// attached in between (nothing wakes the pages from outside), still maps within a second of its start;
// closing the preview from the widget ends it.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";

import { sleep, start, waitFor } from "./lib/harness.mjs";
import { RING_TITLE, startPreview } from "./lib/widgets.mjs";
import { isMapped } from "./lib/windows.mjs";

let app;

before(async () => {
  app = await start({ args: ["--autostart"] });
});

after(async () => {
  await app?.stop();
});

test("a widget hidden for five minutes without DevTools maps within a second of its countdown", async () => {
  const startAt = Date.now() + 5 * 60_000;
  await startPreview(app, "ring", startAt);
  await sleep(1000);
  assert.equal(await isMapped(app, RING_TITLE), false);
  await app.disconnect();
  let mappedAt = null;
  while (Date.now() < startAt + 3000 && mappedAt === null) {
    if (await isMapped(app, RING_TITLE)) mappedAt = Date.now();
    else await sleep(Date.now() < startAt - 2000 ? 1000 : 50);
  }
  await app.reconnect();
  assert.ok(mappedAt !== null, "the ring never mapped");
  assert.ok(
    mappedAt >= startAt - 100 && mappedAt - startAt <= 1000,
    `mapped ${mappedAt - startAt} ms after the start`,
  );

  // closing the preview from its widget ends it and hides the window
  await app.recordEvents("main");
  await app.page("ring").dispatchEvent(".strict-preview-close", "click");
  await waitFor(
    "the ring unmapped after closing",
    async () => !(await isMapped(app, RING_TITLE)),
    2000,
  );
  await app.waitForEvent("main", "strict-preview-cancelled");
  assert.equal(
    await app.evaluate("main", () =>
      localStorage.getItem("salvek.strictPreview"),
    ),
    null,
  );
});
