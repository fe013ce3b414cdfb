// GNOME's window manager: mutter with XWayland (gnome-shell runs the same window manager).
import { test } from "node:test";

import { desktopChecks, loginStartChecks, mutterSession } from "./lib.mjs";

test("on mutter (Wayland session, XWayland): widgets, bubble and prayer screen", async () => {
  await desktopChecks(mutterSession);
});

test("on mutter: a start at login without a tray host leaves the main window minimized", async () => {
  await loginStartChecks(mutterSession);
});
