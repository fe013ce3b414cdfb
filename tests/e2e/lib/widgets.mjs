// Small helpers shared by the end-to-end files that drive the countdown widgets.

export const RING_TITLE = "ولسك — الشريط الدائري";
export const CLASSIC_TITLE = "ولسك — العدّاد";

/** Stores a preview as the settings do and tells the other windows it started. */
export async function storePreview(app, preview) {
  await app.evaluate(
    "main",
    async (p) => {
      localStorage.setItem("salvek.strictPreview", JSON.stringify(p));
      await window.__SALVEK_BRIDGE__.invoke(
        "plugin:event|emit",
        JSON.stringify({ event: "strict-preview-started", payload: null }),
      );
    },
    preview,
  );
}

/** Stores a widget preview as the settings do and asks for its widget (shown at once when it is due). */
export async function startPreview(app, variant, startAt = Date.now()) {
  const preview = {
    start: startAt,
    ready: startAt + 20000,
    adhan: startAt + 35000,
    name: "تجربة",
    demo: true,
    variant,
    attention: "clear",
  };
  await storePreview(app, preview);
  if (startAt <= Date.now())
    await app.invoke("main", "set_reminder_widget", { variant, visible: true });
  return preview;
}
