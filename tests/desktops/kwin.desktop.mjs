// Plasma's window manager: kwin_wayland with XWayland, KWin's own view read through its scripting.
import { test } from "node:test";

import { desktopChecks, kwinSession, kwinWindows } from "./lib.mjs";

test("on KWin (Wayland session, XWayland): widgets, bubble and prayer screen", async () => {
  let session;
  await desktopChecks(
    async (context) => (session = await kwinSession(context)),
    (app) => kwinWindows(app, session),
  );
});
