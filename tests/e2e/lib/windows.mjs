// Window questions of the end-to-end tests, asked of the X server itself: the coaching bubble and the go
// hint bypass the window manager, so its client list never holds them.
import { processTree } from "./processes.mjs";

/** The program's windows' titles, by label. */
export const windowTitles = {
  main: "ولسك",
  strict: "ولسك — العدّاد",
  ring: "ولسك — الشريط الدائري",
  checkpoint: "ولسك — وقت القيام",
  coaching: "ولسك — تذكير لطيف",
  "go-hint": "ولسك — تأكيد القيام",
  pause: "ولسك — فتح مؤقت",
};
const MAIN = windowTitles.main;

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** Polls `fn` until it gives a truthy value; throws when `timeoutMs` passed first. */
export async function until(what, fn, timeoutMs = 10000, stepMs = 50) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const v = await fn();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(stepMs);
  }
}

/** A mapped window of the program by title, with its geometry on the screen; null when none is mapped. */
export async function mapped(app, title) {
  for (const id of await app.windowIds(title)) {
    const info = await app.x("xwininfo", "-id", id);
    if (!/Map State: IsViewable/.test(info)) continue;
    const field = (name) =>
      Number(info.match(new RegExp(`${name}:\\s+(-?\\d+)`))[1]);
    return {
      id,
      title,
      x: field("Absolute upper-left X"),
      y: field("Absolute upper-left Y"),
      width: field("Width"),
      height: field("Height"),
    };
  }
  return null;
}

/** Whether any window of that title is mapped. */
export async function isMapped(app, title) {
  for (const id of await app.windowIds(title))
    if (await app.isMapped(id).catch(() => false)) return true;
  return false;
}

/**
 * Whether the mapped window of that title is full screen. Qt may replace the X window when its flags
 * change, so the window is looked up by its title each time.
 */
export async function isFullScreen(app, title) {
  for (const id of await app.windowIds(title)) {
    try {
      if (await app.isMapped(id))
        return /_NET_WM_STATE_FULLSCREEN/.test(
          await app.xprop(id, "_NET_WM_STATE"),
        );
    } catch {
      // the window went away between the two questions
    }
  }
  return false;
}

/** Process ids of the program's renderers. */
export const renderers = (root) =>
  processTree(root)
    .filter((p) => p.args.includes("--type=renderer"))
    .map((p) => p.pid);

/** The main window's state as the window manager sees it. */
export async function mainState(app) {
  for (const id of await app.windowIds(MAIN)) {
    if (!(await app.isMapped(id).catch(() => false))) continue;
    const state = (await app.xprop(id, "_NET_WM_STATE").catch(() => "")) ?? "";
    const active = (
      await app.x("xdotool", "getactivewindow").catch(() => "")
    ).trim();
    return {
      mapped: true,
      fullscreen: state.includes("FULLSCREEN"),
      above: state.includes("ABOVE"),
      focused: active === id,
      id,
    };
  }
  return { mapped: false };
}
/** Held for the prayer screen: mapped, full screen, on top and focused. */
export const isHeld = async (app) => {
  const s = await mainState(app);
  return s.mapped && s.fullscreen && s.above && s.focused;
};
export const isFree = async (app) => {
  const s = await mainState(app);
  return !s.fullscreen && !s.above;
};

/** The main window's frame on the X screen: its client rectangle grown by the frame extents. */
export async function mainFrame(app) {
  const w = await until("main mapped", () => mapped(app, MAIN), 10000);
  const extents =
    (await app.xprop(w.id, "_NET_FRAME_EXTENTS").catch(() => "")) ?? "";
  const [left, right, top, bottom] = (
    extents.match(/=\s*(.*)$/)?.[1] ?? "0, 0, 0, 0"
  )
    .split(",")
    .map(Number);
  return {
    x: w.x - left,
    y: w.y - top,
    right: w.x + w.width + right,
    bottom: w.y + w.height + bottom,
    w,
  };
}
