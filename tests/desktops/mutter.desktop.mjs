// GNOME's window manager: mutter with XWayland (gnome-shell runs the same window manager).
import { test } from "node:test";

import { desktopChecks, mutterSession } from "./lib.mjs";

test("on mutter (Wayland session, XWayland): widgets, bubble and prayer screen", async () => {
  await desktopChecks(mutterSession);
});
