// The tray icon on the test desktop's panel (tint2), found and clicked through the X server.
import { waitFor } from "./harness.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** The tray icon: the program's window embedded in the panel (XEmbed), as {x, y, width, height}. */
export async function trayIcon(app) {
  for (const id of await app.windowIds()) {
    if (!(await app.isMapped(id))) continue;
    const info = await app.x("xwininfo", "-id", id);
    const num = (label) =>
      Number(info.match(new RegExp(`${label}:\\s+(-?\\d+)`))[1]);
    const geometry = {
      id,
      x: num("Absolute upper-left X"),
      y: num("Absolute upper-left Y"),
      width: num("Width"),
      height: num("Height"),
    };
    // The panel sits at the bottom of the 1080-pixel screen; nothing else of ours lives there.
    if (geometry.y >= 1040 && geometry.width <= 64) return geometry;
  }
  return null;
}

// Two clicks on the icon closer than the double-click interval (400 ms) reach the program as a double
// click, which is not a toggle; every click here is meant as a single one.
const lastTrayClick = new WeakMap();

export async function clickTray(app, button = 1) {
  const icon = await waitFor("the tray icon", () => trayIcon(app));
  const since = Date.now() - (lastTrayClick.get(app) ?? 0);
  if (since < 600) await sleep(600 - since);
  await app.x(
    "xdotool",
    "mousemove",
    String(icon.x + Math.floor(icon.width / 2)),
    String(icon.y + Math.floor(icon.height / 2)),
  );
  await app.x("xdotool", "click", String(button));
  lastTrayClick.set(app, Date.now());
}
