// Window questions of the end-to-end tests, asked of the X server itself: the coaching bubble and the go
// hint bypass the window manager, so its client list never holds them.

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
