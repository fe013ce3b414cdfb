// The events only the host sends: pages listen for them and may not send them (the host refuses such an
// emit). The host names the same events in src/commands/host_events.h; a native test holds the two lists
// together.

/** To the main window when the final pause ended early: `{ atMs }`. */
export const FINAL_PAUSE_RETURNED_EVENT = 'final-pause-returned';
/** To every window: the go-hint's state, for its window to mirror. */
export const GO_HINT_STATE_EVENT = 'go-hint-state';
/** To every window once the coaching bubble's window is shown. */
export const COACHING_PRESENTED_EVENT = 'coaching-presented';
/** To every window at each instant of the runtime schedule. */
export const RUNTIME_EVENT = 'prayer-runtime-event';
/** To the window whose page started a download: `{ fileName, path }` once saved, `{ fileName, error }` if not. */
export const DOWNLOAD_EVENT = 'download-finished';
/** To every window when the host saw the wall clock set or the machine resume (payload null). */
export const WALL_CLOCK_CHANGED_EVENT = 'wall-clock-changed';
/** The host's event: whether the profile can keep a write. */
export const STORAGE_STATE_EVENT = 'storage-state';
